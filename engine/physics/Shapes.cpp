// Shape construction from a transform matrix and the exact overlap tests.
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Turns a transform matrix and local sizes into world shapes and tests whether two of them
// overlap. A box becomes a centre, three unit axes and half sizes; spheres and capsules both
// become a segment from p0 to p1 with a radius, where a sphere has both ends at its centre.
// Overlaps picks the test by kind: separating axes for two boxes, otherwise a squared segment
// distance against the radii.
Vector3 Column(const Matrix4x4& m, int i) {
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

Vector3 Basis(int i) {
    return i == 0 ? Vector3::right() : (i == 1 ? Vector3::up() : Vector3::forward());
}

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Point in the box's own frame (relative to its centre, along its axes).
Vector3 ToBoxFrame(const WorldShape& box, Vector3 p) {
    Vector3 d = p - box.center;
    return {Vector3::Dot(d, box.axes[0]), Vector3::Dot(d, box.axes[1]),
            Vector3::Dot(d, box.axes[2])};
}

// Only axes on which the point lies beyond the half size add to the sum, so a point inside gives
// 0. Point (3, 0, 0) with half sizes of 1 gives 4.
float PointBoxDistanceSq(Vector3 local, Vector3 half) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
        float excess = std::fabs(local[i]) - half[i];
        if (excess > 0) s += excess * excess;
    }
    return s;
}

// Does the segment a..b (box frame) cross the box? Slab clipping.
bool SegmentHitsBox(Vector3 a, Vector3 b, Vector3 half) {
    float t0 = 0, t1 = 1;
    Vector3 d = b - a;
    for (int i = 0; i < 3; ++i) {
        // The segment runs parallel to this slab, so there is no crossing to divide for: it lies
        // within the slab for its whole length or not at all.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(a[i]) > half[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float n = (-half[i] - a[i]) * inv;
        float f = (half[i] - a[i]) * inv;
        if (n > f) std::swap(n, f);
        // t0 to t1 is the part of the segment inside all slabs so far. From x = -3 to 3 with a
        // half size of 1, the x slab leaves 1/3 to 2/3.
        t0 = std::max(t0, n);
        t1 = std::min(t1, f);
        if (t0 > t1) return false;
    }
    return true;
}

// Looks for a separating axis among 15: three of each box and nine cross products. Boxes are
// convex, so if none of these divides them they overlap. The comparisons are strict, so touching
// counts as overlap.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
    constexpr float kEps = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::Dot(a.axes[i], b.axes[j]);
            // The cross product of two nearly parallel axes is almost zero, where rounding alone
            // could seem to separate the boxes; the added margin guards against that.
            absR[i][j] = std::fabs(r[i][j]) + kEps;
        }
    Vector3 d = b.center - a.center;
    float t[3] = {Vector3::Dot(d, a.axes[0]), Vector3::Dot(d, a.axes[1]),
                  Vector3::Dot(d, a.axes[2])};
    const Vector3& ea = a.half;
    const Vector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > ra + eb[j]) return false;
    }
    // Cross products of one axis of each box.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float tv = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tv) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

WorldShape WorldShape::Box(const Matrix4x4& m, Vector3 localCenter, Vector3 localSize) {
    WorldShape s;
    s.kind = Kind::Box;
    s.center = m.MultiplyPoint3x4(localCenter);
    for (int i = 0; i < 3; ++i) {
        Vector3 c = Column(m, i);
        float len = c.magnitude();
        // The scale moves into the half size: scale 2 and size 3 give 3. A column scaled to zero
        // has no direction, so a world axis takes its place.
        s.axes[i] = len > 1e-12f ? c / len : Basis(i);
        s.half[i] = len * std::fabs(localSize[i]) * 0.5f;
    }
    s.p0 = s.p1 = s.center;
    return s;
}

WorldShape WorldShape::Sphere(const Matrix4x4& m, Vector3 localCenter, float radius) {
    WorldShape s;
    s.kind = Kind::Round;
    s.center = s.p0 = s.p1 = m.MultiplyPoint3x4(localCenter);
    // Under uneven scale the shape stays a sphere and takes the largest: scales 1, 3 and 2 turn
    // radius 0.5 into 1.5.
    float scale =
        std::max({Column(m, 0).magnitude(), Column(m, 1).magnitude(), Column(m, 2).magnitude()});
    s.radius = std::fabs(radius) * scale;
    return s;
}

WorldShape WorldShape::Capsule(const Matrix4x4& m, Vector3 localCenter, float radius, float height,
                               int direction) {
    WorldShape s;
    s.kind = Kind::Round;
    int d = std::clamp(direction, 0, 2);
    s.center = m.MultiplyPoint3x4(localCenter);
    Vector3 axis = Column(m, d);
    float axisLen = axis.magnitude();
    // Only the scale across the capsule widens it; the scale along it stretches the height.
    // Unscaled, height 2 and radius 0.5 leave a segment half length of 0.5.
    float side = std::max(Column(m, (d + 1) % 3).magnitude(), Column(m, (d + 2) % 3).magnitude());
    s.radius = std::fabs(radius) * side;
    // The height includes both caps; a capsule shorter than its width is a sphere.
    float segHalf = std::max(0.0f, std::fabs(height) * axisLen * 0.5f - s.radius);
    Vector3 unit = axisLen > 1e-12f ? axis / axisLen : Vector3::zero();
    s.p0 = s.center - unit * segHalf;
    s.p1 = s.center + unit * segHalf;
    return s;
}

Aabb WorldShape::Bounds() const {
    if (kind == Kind::Box) {
        // Sums what each axis reaches in x, y and z. Half sizes of 0.5 turned 45 degrees about Y
        // reach about 0.707 along X and Z.
        Vector3 e = Abs(axes[0]) * half.x + Abs(axes[1]) * half.y + Abs(axes[2]) * half.z;
        return Aabb::FromCenterExtents(center, e);
    }
    Vector3 r{radius, radius, radius};
    return {Vector3::Min(p0, p1) - r, Vector3::Max(p0, p1) + r};
}

float SegmentSegmentDistanceSq(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2) {
    // Closest points of two segments (clamped parametric solution).
    constexpr float kEps = 1e-12f;
    Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    float s = 0, t = 0;
    if (a <= kEps && e <= kEps) return r.sqrMagnitude();
    if (a <= kEps) {
        t = Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e <= kEps) {
            s = Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // Parallel segments have no single closest pair, so s is set to 0 and t follows from
            // it.
            s = denom > kEps ? Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is held at an end of its segment, s no longer fits and is solved again for
            // that end.
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((b - c) / a);
            }
        }
    }
    Vector3 c1 = p1 + d1 * s, c2 = p2 + d2 * t;
    return (c1 - c2).sqrMagnitude();
}

float SegmentBoxDistanceSq(Vector3 p0, Vector3 p1, const WorldShape& box) {
    Vector3 a = ToBoxFrame(box, p0), b = ToBoxFrame(box, p1);
    if ((b - a).sqrMagnitude() < 1e-12f) return PointBoxDistanceSq(a, box.half);
    if (SegmentHitsBox(a, b, box.half)) return 0.0f;
    // The squared distance to a convex set is convex along the segment: a golden-section
    // search finds its minimum.
    auto f = [&](float t) { return PointBoxDistanceSq(a + (b - a) * t, box.half); };
    constexpr float kPhi = 0.6180339887f;
    float lo = 0, hi = 1;
    float x1 = hi - kPhi * (hi - lo), x2 = lo + kPhi * (hi - lo);
    float f1 = f(x1), f2 = f(x2);
    // Each round keeps about 0.618 of the interval and reuses one inner value, so it needs one new
    // evaluation. After 40 rounds about 4e-9 of the interval is left.
    for (int i = 0; i < 40; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kPhi * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kPhi * (hi - lo);
            f2 = f(x2);
        }
    }
    // The search closes in on an end without ever evaluating it, so both ends are compared as
    // well.
    return std::min({f(0), f(1), f1, f2});
}

bool Overlaps(const WorldShape& a, const WorldShape& b) {
    using K = WorldShape::Kind;
    if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b);
    if (a.kind == K::Round && b.kind == K::Round) {
        // Squares are compared, which saves a root; equality counts, so shapes that just touch
        // overlap.
        float r = a.radius + b.radius;
        return SegmentSegmentDistanceSq(a.p0, a.p1, b.p0, b.p1) <= r * r;
    }
    const WorldShape& round = a.kind == K::Round ? a : b;
    const WorldShape& box = a.kind == K::Box ? a : b;
    return SegmentBoxDistanceSq(round.p0, round.p1, box) <= round.radius * round.radius;
}

}  // namespace engine
