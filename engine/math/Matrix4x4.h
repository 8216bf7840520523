// 4x4 column-major matrix for transform composition (translation, rotation, scale).
#pragma once

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

// Holds a 4x4 matrix, the identity by default, that combines transforms and applies them to
// points, directions and Vector4 values. In a product the right-hand matrix acts first.
struct Matrix4x4 {
    // m[column][row], as glm keeps it.
    std::array<std::array<float, 4>, 4> m{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 pos, Quaternion rot, Vector3 scale);
    static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar);

    Matrix4x4 inverse() const;
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Vector4 operator*(Vector4 v) const;
    // Takes row before column, the reverse of m: (0, 3) reads m[3][0], the x translation.
    float operator()(int row, int col) const { return m[col][row]; }
    // Points at sixteen floats, column after column, valid only while this matrix exists.
    const float* data() const { return &m[0][0]; }
};

}  // namespace engine
