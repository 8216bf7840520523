// Axis-aligned bounding box: a centre and half-extents, as meshes and colliders use it.
#pragma once

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector.h"

namespace engine {

// Stores an axis-aligned box as centre and half-size, and derives the corners from those two
// whenever they are asked for. Growing the box goes through its corners: both Encapsulate
// overloads take the componentwise min and max and hand them to SetMinMax, which turns them back
// into centre and extents. Transformed builds on the same path, one corner at a time.
struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size on each axis

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    constexpr void SetMinMax(Vector3 lo, Vector3 hi) {
        // Extents must be set first, because the centre is derived from them: lo 2 and hi 6 on an
        // axis give extents 2, then centre 4.
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    constexpr void Encapsulate(Vector3 p) {
        SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p));
    }
    constexpr void Encapsulate(const Bounds& b) {
        SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max()));
    }
    constexpr bool Contains(Vector3 p) const {
        Vector3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
               p.z <= hi.z;
    }
    constexpr bool Intersects(const Bounds& b) const {
        Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
        // Inclusive comparisons, so boxes that only share a face count as intersecting.
        return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z &&
               hi.z >= blo.z;
    }
    // The box that holds these bounds after `m` moves, turns and scales them.
    Bounds Transformed(const Matrix4x4& m) const {
        // Starts as a zero-size box at the moved centre, so the world origin is not drawn into the
        // result.
        Bounds out(m.MultiplyPoint3x4(center), Vector3::zero());
        for (int i = 0; i < 8; ++i) {
            Vector3 corner{(i & 1) ? extents.x : -extents.x, (i & 2) ? extents.y : -extents.y,
                           (i & 4) ? extents.z : -extents.z};
            out.Encapsulate(m.MultiplyPoint3x4(center + corner));
        }
        return out;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
