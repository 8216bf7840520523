// Puts its object at a travelled distance along a spline, turned along the path, and
// keeps it there when the spline changes.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"
#include "engine/spline/SplineComputer.h"

namespace engine {

class SplinePositionerSystem;

// A distance or spline written straight into the fields is taken at the next SetDistance,
// SetSpline or OnValidate, or when the spline changes: nothing is polled while the spline
// stands still.
class SplinePositioner final : public Behaviour {
  public:
    Ref<SplineComputer> spline;
    double distance = 0.0;  // world units of arc from the spline's start

    void SetSpline(SplineComputer* s);
    void SetDistance(double d);
    const SplineSample& result() const { return result_; }

    void Awake() override { Place(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnValidate() override { Place(); }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("spline", &T::spline)
            .Field("distance", &T::distance)
            .Method("SetDistance", &T::SetDistance);
    }

  private:
    friend class SplinePositionerSystem;
    void Place();
    // Whether the fields or the spline moved on since the last placement.
    bool Stale() const;

    ObjectId placedSpline_;
    std::uint64_t placedVersion_ = 0;
    double placedDistance_ = 0.0;
    SplineSample result_;
    SplinePositionerSystem* system_ = nullptr;  // while enabled
    std::uint32_t slot_ = 0;                    // place in its list + 1
};

// Puts the enabled positioners again, once a frame after every Update, when a spline they
// stand on changed or one of them was switched on: the frame reads each such spline's
// version once and visits no positioner while they all stand still.
class SplinePositionerSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::Update;
    static constexpr int kOrder = 5;  // before the animators

    explicit SplinePositionerSystem(World&) {
        list_.reserve(256);
        splines_.reserve(4);
    }
    static SplinePositionerSystem& Of(World& w) { return w.GetSystem<SplinePositionerSystem>(); }

    void Update() override;
    void Add(SplinePositioner& p);
    void Remove(SplinePositioner& p);
    // p was just placed: its spline is watched from now on.
    void Placed(const SplinePositioner& p);
    std::size_t count() const { return list_.size() - removed_; }
    // Positioners visited by the last frame's pass (0 while every spline stood still).
    std::size_t visitedLastFrame() const { return visited_; }

  private:
    struct Watched {
        ObjectId spline;
        std::uint64_t version;  // as the positioners on it were last checked
    };
    void Rescan();

    std::vector<SplinePositioner*> list_;  // in the order they were enabled; null: removed
    std::vector<Watched> splines_;
    std::size_t removed_ = 0;
    std::size_t visited_ = 0;
    bool rescan_ = false;  // someone was switched on
};

}  // namespace engine
