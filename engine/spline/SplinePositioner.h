// Puts its object at a travelled distance along a spline, turned along the path, and
// keeps it there when the spline changes.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/spline/SplineComputer.h"

namespace engine {

class SplinePositioner final : public Behaviour {
  public:
    Ref<SplineComputer> spline;
    double distance = 0.0;  // world units of arc from the spline's start

    void SetSpline(SplineComputer* s);
    void SetDistance(double d);
    const SplineSample& result() const { return result_; }

    void Awake() override { Place(); }
    void Update() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("spline", &T::spline)
            .Field("distance", &T::distance)
            .Method("SetDistance", &T::SetDistance);
    }

  private:
    void Place();

    ObjectId placedSpline_;
    std::uint64_t placedVersion_ = 0;
    double placedDistance_ = 0.0;
    SplineSample result_;
};

}  // namespace engine
