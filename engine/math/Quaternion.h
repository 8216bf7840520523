// Rotations as unit quaternions. +Y is up, +Z forward; a yaw of +90 degrees turns +Z into +X.
// Euler angles are degrees applied in Z, X, Y order (roll, then pitch, then yaw).
#pragma once

#include <cmath>
#include <ostream>

#include "engine/math/Vector.h"

namespace engine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float angleDeg, Vector3 axis);
    // The same for an axis already normalized (as AngleAxis normalizes it), for callers that
    // turn about one axis every frame; a zero axis gives the identity.
    static Quaternion AngleAxisNormalized(float angleDeg, Vector3 unitAxis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // Angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b);

    // Euler angles in degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    // Inline: every transform's rotation goes through these once a move.
    Quaternion normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 0 ? Quaternion{x / n, y / n, z / n, w / n} : identity();
    }
    // The Hamilton product, term for term in glm's order, so the bits are glm's.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Turns v: v + 2 (w (q x v) + q x (q x v)), term for term in glm's order.
    Vector3 operator*(Vector3 v) const {
        const Vector3 uv{y * v.z - v.y * z, z * v.x - v.z * x, x * v.y - v.x * y};
        const Vector3 uuv{y * uv.z - uv.y * z, z * uv.x - uv.z * x, x * uv.y - uv.x * y};
        return {v.x + (uv.x * w + uuv.x) * 2.0f, v.y + (uv.y * w + uuv.y) * 2.0f,
                v.z + (uv.z * w + uuv.z) * 2.0f};
    }
    bool operator==(const Quaternion& o) const { return Dot(*this, o) > 1.0f - 1e-6f; }
};

inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
