// The spline component: control points, their interpolation, and evaluation in world space
// at a fraction of the path or at a travelled distance, through an arc-length table that is
// rebuilt once after the points (or, for local points, the object) change.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Quaternion.h"
#include "engine/reflect/Reflect.h"
#include "engine/spline/SplinePoint.h"

namespace engine {

enum class SplineType : std::uint8_t {
    Linear,      // straight lines between the points
    CatmullRom,  // a smooth curve through every point (centripetal, so corners do not loop)
    Bezier,      // cubic curves shaped by each point's handles
};
inline constexpr std::string_view kSplineTypeNames[] = {"Linear", "CatmullRom", "Bezier"};
static_assert(NamesEveryValue(kSplineTypeNames, SplineType::Bezier), "one name per SplineType");

// Where point coordinates live: in the world, or relative to the spline's own object.
enum class SplineSpace : std::uint8_t { World, Local };
inline constexpr std::string_view kSplineSpaceNames[] = {"World", "Local"};
static_assert(NamesEveryValue(kSplineSpaceNames, SplineSpace::Local), "one name per SplineSpace");

// One evaluated place on a spline, in world space.
struct SplineSample {
    Vector3 position;
    Vector3 forward = Vector3::forward();  // unit direction of travel
    Vector3 up = Vector3::up();            // unit, square to forward
    Color color = Color::white();
    float size = 1.0f;
    double percent = 0.0;

    Vector3 right() const { return Vector3::Cross(up, forward); }
    Quaternion rotation() const { return Quaternion::LookRotation(forward, up); }
};

class SplineComputer final : public Behaviour {
  public:
    SplineType type = SplineType::CatmullRom;
    SplineSpace space = SplineSpace::World;
    // Arc-length samples per segment between two points.
    int sampleRate = 16;

    int pointCount() const { return static_cast<int>(points_.size()); }
    // The points as stored, in `space`.
    const std::vector<SplinePoint>& GetPoints() const { return points_; }
    SplinePoint GetPoint(int index, SplineSpace mode = SplineSpace::World) const;

    // Replaces every point; `mode` says in which space the given points are.
    void SetPoints(const std::vector<SplinePoint>& points, SplineSpace mode = SplineSpace::World);
    // Sets one point, first growing the spline to index + 1 points when it holds fewer.
    void SetPoint(int index, const SplinePoint& point, SplineSpace mode = SplineSpace::World);
    void SetPointSize(int index, float size);
    // Replaces every point with points already in `space` (what content writes).
    void AssignPoints(const std::vector<SplinePoint>& points);

    // --- evaluation (world space; percent in [0, 1] runs evenly over the segments) ---
    double CalculateLength() const;
    double CalculateLength(double from, double to) const;
    SplineSample Evaluate(double percent) const;
    void Evaluate(double percent, SplineSample& out) const;
    Vector3 EvaluatePosition(double percent) const;
    // `distance` along the arc from the start, clamped to the spline.
    SplineSample EvaluateAtDistance(double distance) const;
    double DistanceAt(double percent) const;
    double PercentAtDistance(double distance) const;
    // The percent reached by travelling `distance` (negative: backwards) from `from`.
    double Travel(double from, double distance) const;

    // Bumped whenever the evaluated shape changes; users compare it to know when to refresh.
    std::uint64_t version() const;

    void OnValidate() override { dirty_ = true; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t);

  private:
    struct Segment {
        Vector3 a, b, c, d;  // position = a + b t + c t^2 + d t^3
    };

    void EnsureBuilt() const;
    void Build() const;
    SplinePoint ToStored(const SplinePoint& p, SplineSpace mode) const;
    SplinePoint ToWorld(const SplinePoint& p) const;
    void EvaluateBuilt(double percent, SplineSample& out) const;
    Vector3 PositionBuilt(double percent) const;

    std::vector<SplinePoint> points_;

    mutable std::vector<SplinePoint> world_;  // the points in world space
    mutable std::vector<Segment> segments_;
    mutable std::vector<double> table_;  // arc length at evenly spaced percents
    mutable bool dirty_ = true;
    mutable std::uint64_t version_ = 1;
    mutable std::uint64_t builtTransform_ = 0;
    mutable SplineType builtType_ = SplineType::CatmullRom;
    mutable SplineSpace builtSpace_ = SplineSpace::World;
    mutable int builtRate_ = 0;
};

template <class T>
void SplineComputer::Reflect(TypeBuilder<T>& t) {
    t.Field("type", &T::type)
        .Field("space", &T::space)
        .Field("sampleRate", &T::sampleRate)
        .Property("points", &T::GetPoints, &T::AssignPoints);
}

}  // namespace engine
