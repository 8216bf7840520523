// World-space collision shapes and the overlap tests between them: axis-aligned boxes for
// the broad phase, and oriented boxes, spheres and capsules for the exact test.
#pragma once

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"

namespace engine {

// An axis-aligned box in world space.
struct Aabb {
    Vector3 min, max;

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Intersects(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    bool Contains(Vector3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
               p.z <= max.z;
    }
    static Aabb FromCenterExtents(Vector3 c, Vector3 e) { return {c - e, c + e}; }
};

// One collider's shape placed in the world. Spheres are capsules whose segment has no
// length, so the round shapes share one set of tests.
struct WorldShape {
    enum class Kind { Box, Round };
    Kind kind = Kind::Round;
    Vector3 center;   // box centre, or the middle of the segment
    Vector3 axes[3];  // box axes (unit length)
    Vector3 half;     // box half extents along its axes
    Vector3 p0, p1;   // segment of a round shape (equal for a sphere)
    float radius = 0;

    static WorldShape Box(const Matrix4x4& m, Vector3 localCenter, Vector3 localSize);
    static WorldShape Sphere(const Matrix4x4& m, Vector3 localCenter, float radius);
    // `direction`: 0, 1 or 2 for a capsule along the local X, Y or Z axis.
    static WorldShape Capsule(const Matrix4x4& m, Vector3 localCenter, float radius, float height,
                              int direction);

    Aabb Bounds() const;
};

bool Overlaps(const WorldShape& a, const WorldShape& b);

// Helpers shared with the tests.
float SegmentSegmentDistanceSq(Vector3 p0, Vector3 p1, Vector3 q0, Vector3 q1);
float SegmentBoxDistanceSq(Vector3 p0, Vector3 p1, const WorldShape& box);

}  // namespace engine
