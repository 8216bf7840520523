// Spline construction (per-segment cubic coefficients and the arc-length table) and
// evaluation.
#include "engine/spline/SplineComputer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Turns control points into one cubic polynomial per pair of neighbours plus a table of cumulative
// lengths, then answers position, direction and distance queries from both. Setters only mark
// these caches dirty; the public evaluation calls pass through EnsureBuilt, which reruns Build
// once something relevant has changed. Build fills world_, then segments_, then table_, each stage
// reading the one before. Percent gives every segment an equal share whatever its length, so
// travel at constant speed has to go through the distance table.
constexpr double kTiny = 1e-12;

Vector3 Poly(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float t) {
    return a + (b + (c + d * t) * t) * t;
}

// Knot spacing of the centripetal Catmull-Rom curve: the square root of the chord length.
float Knot(Vector3 p, Vector3 q) {
    // The inner root gives the chord length and the outer one its square root: a chord of 16 units
    // yields a knot spacing of 4.
    return std::sqrt(std::sqrt((q - p).sqrMagnitude()));
}

}  // namespace

// ---------------------------------------------------------------- points

SplinePoint SplineComputer::ToStored(const SplinePoint& p, SplineSpace mode) const {
    // A world-space spline stores what it is given whatever `mode` says; only a local spline
    // receiving world points has to convert.
    if (space == SplineSpace::World || mode == SplineSpace::Local) return p;
    const Transform& t = transform();
    SplinePoint out = p;
    out.position = t.InverseTransformPoint(p.position);
    // Handles are absolute positions rather than offsets, so they convert as points; only the
    // normal converts as a direction.
    out.tangent = t.InverseTransformPoint(p.tangent);
    out.tangent2 = t.InverseTransformPoint(p.tangent2);
    out.normal = t.InverseTransformDirection(p.normal);
    return out;
}

SplinePoint SplineComputer::ToWorld(const SplinePoint& p) const {
    if (space == SplineSpace::World) return p;
    const Transform& t = transform();
    SplinePoint out = p;
    out.position = t.TransformPoint(p.position);
    out.tangent = t.TransformPoint(p.tangent);
    out.tangent2 = t.TransformPoint(p.tangent2);
    out.normal = t.TransformDirection(p.normal);
    return out;
}

SplinePoint SplineComputer::GetPoint(int index, SplineSpace mode) const {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError("Spline point " + std::to_string(index) + " is out of range");
        return {};
    }
    return mode == SplineSpace::World ? ToWorld(points_[index]) : points_[index];
}

void SplineComputer::SetPoints(const std::vector<SplinePoint>& points, SplineSpace mode) {
    points_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) points_[i] = ToStored(points[i], mode);
    dirty_ = true;
}

void SplineComputer::SetPoint(int index, const SplinePoint& point, SplineSpace mode) {
    if (index < 0) {
        Debug::LogError("Spline point " + std::to_string(index) + " is out of range");
        return;
    }
    // Growing leaves default points in the gap: setting index 5 on a two-point spline creates 2, 3
    // and 4 as defaults.
    if (index >= pointCount()) points_.resize(static_cast<std::size_t>(index) + 1);
    points_[index] = ToStored(point, mode);
    dirty_ = true;
}

void SplineComputer::SetPointSize(int index, float size) {
    if (index < 0 || index >= pointCount()) {
        Debug::LogError("Spline point " + std::to_string(index) + " is out of range");
        return;
    }
    points_[index].size = size;
    dirty_ = true;
}

void SplineComputer::AssignPoints(const std::vector<SplinePoint>& points) {
    points_ = points;
    dirty_ = true;
}

// ---------------------------------------------------------------- building

void SplineComputer::EnsureBuilt() const {
    // `type`, `space` and `sampleRate` are public and can change without a setter, so they are
    // compared with the values last built. The rate is compared after clamping: going from 300 to
    // 400 rebuilds nothing, since both mean 256.
    bool stale = dirty_ || type != builtType_ || space != builtSpace_ ||
                 std::clamp(sampleRate, 1, 256) != builtRate_;
    // Moving the object alters the world shape only when the points are local to it.
    if (!stale && space == SplineSpace::Local) stale = transform().version() != builtTransform_;
    if (stale) Build();
}

void SplineComputer::Build() const {
    builtType_ = type;
    builtSpace_ = space;
    builtRate_ = std::clamp(sampleRate, 1, 256);
    builtTransform_ = space == SplineSpace::Local ? transform().version() : 0;
    dirty_ = false;
    ++version_;

    world_.resize(points_.size());
    for (std::size_t i = 0; i < points_.size(); ++i) world_[i] = ToWorld(points_[i]);

    const std::size_t n = world_.size();
    // Tested before subtracting because the count is unsigned: with no points, n - 1 would wrap to
    // a huge number.
    const std::size_t segs = n > 1 ? n - 1 : 0;
    segments_.resize(segs);
    for (std::size_t i = 0; i < segs; ++i) {
        const Vector3 p1 = world_[i].position;
        const Vector3 p2 = world_[i + 1].position;
        Segment& s = segments_[i];
        switch (type) {
            case SplineType::Linear:
                s = {p1, p2 - p1, Vector3::zero(), Vector3::zero()};
                break;
            case SplineType::CatmullRom: {
                // The ends mirror their neighbour so the curve starts and ends on its points.
                const Vector3 p0 = i > 0 ? world_[i - 1].position : p1 * 2.0f - p2;
                const Vector3 p3 = i + 2 < n ? world_[i + 2].position : p2 * 2.0f - p1;
                float d1 = Knot(p1, p2);
                // Coincident points give a zero knot interval, which the tangent formulas divide
                // by, so the segment becomes a straight line.
                if (d1 < 1e-6f) {
                    s = {p1, p2 - p1, Vector3::zero(), Vector3::zero()};
                    break;
                }
                float d0 = Knot(p0, p1);
                float d2 = Knot(p2, p3);
                // A neighbour lying on this segment's end would also cause a division by zero;
                // borrowing d1 keeps the tangent finite.
                if (d0 < 1e-6f) d0 = d1;
                if (d2 < 1e-6f) d2 = d1;
                // Tangents for uneven knot spacing, multiplied by d1 to suit a t that runs from 0
                // to 1. On a line with p0 = 0, p1 = 4 and p2 = 5, d0 is 2 and d1 is 1, so m1 = 4/2
                // - 5/3 + 1/1, about 1.33.
                Vector3 m1 = ((p1 - p0) / d0 - (p2 - p0) / (d0 + d1) + (p2 - p1) / d1) * d1;
                Vector3 m2 = ((p2 - p1) / d1 - (p3 - p1) / (d1 + d2) + (p3 - p2) / d2) * d1;
                // Hermite form expanded into powers of t: at t = 1 the four terms add up to p2 and
                // the slope is m2, so adjoining segments meet.
                s = {p1, m1, (p2 - p1) * 3.0f - m1 * 2.0f - m2, (p1 - p2) * 2.0f + m1 + m2};
                break;
            }
            case SplineType::Bezier: {
                // A segment is shaped by the second handle of its first point and the first handle
                // of its last point.
                const Vector3 c1 = world_[i].tangent2;
                const Vector3 c2 = world_[i + 1].tangent;
                s = {p1, (c1 - p1) * 3.0f, (p1 - c1 * 2.0f + c2) * 3.0f,
                     p2 - p1 + (c1 - c2) * 3.0f};
                break;
            }
        }
    }

    const std::size_t steps = segs * static_cast<std::size_t>(builtRate_);
    // The table holds at least one entry even without segments, which the back() and size() - 1 of
    // the distance queries rely on. Three points at rate 16 give 32 steps and 33 entries.
    table_.assign(steps + 1, 0.0);
    if (steps == 0) return;
    Vector3 prev = PositionBuilt(0.0);
    for (std::size_t k = 1; k <= steps; ++k) {
        Vector3 p = PositionBuilt(static_cast<double>(k) / static_cast<double>(steps));
        // Sums straight chords between samples, so a curve measures slightly short; a higher
        // sampleRate narrows the gap.
        table_[k] = table_[k - 1] + (p - prev).magnitude();
        prev = p;
    }
}

// ---------------------------------------------------------------- evaluation

Vector3 SplineComputer::PositionBuilt(double percent) const {
    if (world_.empty()) return transform().position();
    if (segments_.empty()) return world_[0].position;
    const double x = std::clamp(percent, 0.0, 1.0) * static_cast<double>(segments_.size());
    // The whole part of x picks the segment and the remainder is t: 0.5 over three segments gives
    // x = 1.5, the middle of segment 1. The min keeps percent 1 in the last segment, at t = 1.
    const std::size_t i = std::min(static_cast<std::size_t>(x), segments_.size() - 1);
    const float t = static_cast<float>(x - static_cast<double>(i));
    const Segment& s = segments_[i];
    return Poly(s.a, s.b, s.c, s.d, t);
}

// Reads the caches as they are, so the caller must have run EnsureBuilt first.
void SplineComputer::EvaluateBuilt(double percent, SplineSample& out) const {
    percent = std::clamp(percent, 0.0, 1.0);
    out.percent = percent;
    if (world_.empty()) {
        out.position = transform().position();
        out.forward = transform().forward();
        out.up = transform().up();
        out.color = Color::white();
        out.size = 1.0f;
        return;
    }
    if (segments_.empty()) {
        const SplinePoint& p = world_[0];
        out.position = p.position;
        // One point defines no direction, so the world axes are used and its normal is ignored.
        out.forward = Vector3::forward();
        out.up = Vector3::up();
        out.color = p.color;
        out.size = p.size;
        return;
    }
    const double x = percent * static_cast<double>(segments_.size());
    const std::size_t i = std::min(static_cast<std::size_t>(x), segments_.size() - 1);
    const float t = static_cast<float>(x - static_cast<double>(i));
    const Segment& s = segments_[i];
    const SplinePoint& p1 = world_[i];
    const SplinePoint& p2 = world_[i + 1];

    out.position = Poly(s.a, s.b, s.c, s.d, t);
    // The derivative of the cubic, b + 2ct + 3dt^2.
    Vector3 forward = s.b + (s.c * 2.0f + s.d * (3.0f * t)) * t;
    // The derivative vanishes where, for example, a Bezier handle sits on its own point. The chord
    // then supplies the direction, or world forward if the two points coincide as well.
    if (forward.sqrMagnitude() < kTiny) forward = p2.position - p1.position;
    forward = forward.sqrMagnitude() < kTiny ? Vector3::forward() : forward.normalized();

    // Points with no normal (the common case for a flat path) keep the world's up.
    Vector3 up = Vector3::LerpUnclamped(p1.normal, p2.normal, t);
    if (up.sqrMagnitude() < kTiny) up = Vector3::up();
    // Two cross products square the frame: a normal leaning along the path keeps only its part
    // perpendicular to forward. If up is parallel to forward, as on a vertical path without
    // normals, the first product is zero and another axis replaces up.
    Vector3 right = Vector3::Cross(up, forward);
    if (right.sqrMagnitude() < kTiny) right = Vector3::Cross(Vector3::back(), forward);
    right = right.normalized();
    out.forward = forward;
    out.up = Vector3::Cross(forward, right);
    out.color = Color::LerpUnclamped(p1.color, p2.color, t);
    out.size = p1.size + (p2.size - p1.size) * t;
}

void SplineComputer::Evaluate(double percent, SplineSample& out) const {
    EnsureBuilt();
    EvaluateBuilt(percent, out);
}

SplineSample SplineComputer::Evaluate(double percent) const {
    SplineSample s;
    Evaluate(percent, s);
    return s;
}

Vector3 SplineComputer::EvaluatePosition(double percent) const {
    EnsureBuilt();
    return PositionBuilt(percent);
}

double SplineComputer::CalculateLength() const {
    EnsureBuilt();
    return table_.back();
}

double SplineComputer::CalculateLength(double from, double to) const {
    // Negative when `from` lies beyond `to`.
    return DistanceAt(to) - DistanceAt(from);
}

double SplineComputer::DistanceAt(double percent) const {
    EnsureBuilt();
    const std::size_t steps = table_.size() - 1;
    if (steps == 0) return 0.0;
    const double x = std::clamp(percent, 0.0, 1.0) * static_cast<double>(steps);
    // Capped so that entry k + 1 exists at percent 1. With a table of 0, 2, 6, percent 0.75 gives
    // x = 1.5 and k = 1, hence 2 + 4 * 0.5 = 4.
    const std::size_t k = std::min(static_cast<std::size_t>(x), steps - 1);
    return table_[k] + (table_[k + 1] - table_[k]) * (x - static_cast<double>(k));
}

double SplineComputer::PercentAtDistance(double distance) const {
    EnsureBuilt();
    const std::size_t steps = table_.size() - 1;
    const double length = table_.back();
    // These early returns leave a distance strictly between 0 and the length, so the search below
    // ends on an entry that has a predecessor.
    if (steps == 0 || length <= 0.0 || distance <= 0.0) return 0.0;
    if (distance >= length) return 1.0;
    // The first entry past the distance; the one before it is at or below it.
    const std::size_t k =
        static_cast<std::size_t>(std::upper_bound(table_.begin(), table_.end(), distance) -
                                 table_.begin()) -
        1;
    const double span = table_[k + 1] - table_[k];
    const double frac = span > 0.0 ? (distance - table_[k]) / span : 0.0;
    // Inverse of DistanceAt: in a table of 0, 2, 6, distance 4 gives k = 1 and frac = 0.5, so 1.5
    // / 2 = 0.75.
    return (static_cast<double>(k) + frac) / static_cast<double>(steps);
}

SplineSample SplineComputer::EvaluateAtDistance(double distance) const {
    return Evaluate(PercentAtDistance(distance));
}

double SplineComputer::Travel(double from, double distance) const {
    // Without length, PercentAtDistance would return 0 and lose the caller's place, so `from` is
    // kept.
    if (CalculateLength() <= 0.0) return std::clamp(from, 0.0, 1.0);
    // Stops at the ends instead of wrapping: from distance 8 on a length of 10, travelling 5 gives
    // percent 1.
    return PercentAtDistance(DistanceAt(from) + distance);
}

std::uint64_t SplineComputer::version() const {
    // Building first lets pending edits raise the number before the caller compares it.
    EnsureBuilt();
    return version_;
}

}  // namespace engine
