// Quaternion, matrix and noise maths, computed with glm underneath.
#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"

namespace engine {
namespace {

glm::quat ToGlm(Quaternion q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}

glm::mat4 ToGlm(const Matrix4x4& m) {
    // A default glm matrix may start with unset elements, so the loops write all sixteen. Both
    // sides index column first, so nothing is transposed.
    glm::mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r[c][row] = m.m[c][row];
    return r;
}
Matrix4x4 FromGlm(const glm::mat4& g) {
    Matrix4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[c][row] = g[c][row];
    return r;
}

// Brings an angle into [0, 360). fmod keeps the sign of its input, so -90 stays -90 and needs the
// added turn to become 270.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // An angle a hair below a full turn is rounding noise around zero; without this, -0.00001
    // would read as about 360.
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
    return AngleAxisNormalized(angleDeg, axis.normalized());
}

Quaternion Quaternion::AngleAxisNormalized(float angleDeg, Vector3 n) {
    // An exact test is enough, because normalized() returns exactly zero for an axis too short to
    // have a direction. Building from a zero axis would give a quaternion that isn't of unit
    // length.
    if (n.sqrMagnitude() == 0.0f) return identity();
    return FromGlm(glm::angleAxis(angleDeg * Mathf::Deg2Rad, ToGlm(n)));
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // Roll about Z first, then pitch about X, then yaw about Y. The axes are unit already:
    // normalizing them gives them back bit for bit.
    Quaternion qx = AngleAxisNormalized(xDeg, Vector3::right());
    Quaternion qy = AngleAxisNormalized(yDeg, Vector3::up());
    Quaternion qz = AngleAxisNormalized(zDeg, Vector3::forward());
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of the Z-X-Y composition above, from the rotation matrix.
    glm::mat3 r = glm::mat3_cast(ToGlm(normalized()));
    // r[col][row]; the matrix of Ry*Rx*Rz has m12 = -sin(x), and m02, m22 carry cos(x).
    float m12 = r[2][1];
    // As a square root this is never negative, so pitch comes out between -90 and 90 before
    // wrapping. Euler(100, 0, 0) therefore reads back as the equal rotation (80, 180, 180), and a
    // pitch of -10 as 350.
    float cosX = std::sqrt(r[2][0] * r[2][0] + r[2][2] * r[2][2]);
    float x = std::atan2(-m12, cosX);
    float y, z;
    // Fold only when cos(x) is down at float noise; any earlier and the fold itself is off
    // by about cos(x) radians.
    if (cosX > 3e-4f) {
        // Both arguments of each atan2 carry the same positive factor cos(x), which cancels out of
        // the angle.
        y = std::atan2(r[2][0], r[2][2]);
        z = std::atan2(r[0][1], r[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-r[0][2], r[0][0]);
        // With pitch at 90 or -90, yaw and roll turn about the same axis and can't be told apart.
        // Euler(90, 50, 20) reads back as about (90, 30, 0), which is the same rotation.
        z = 0.0f;
    }
    return {WrapDegrees(x * Mathf::Rad2Deg), WrapDegrees(y * Mathf::Rad2Deg),
            WrapDegrees(z * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    // A zero forward has no direction to look in, so the result is no rotation.
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // Forward parallel to up: pick any perpendicular right.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f);
    }
    // The cross product's length depends on up's length and its angle to forward, so it must be
    // normalized before it can serve as an axis.
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // The columns are where X, Y and Z end up: right, up and forward.
    glm::mat3 m(ToGlm(r), ToGlm(u), ToGlm(f));
    return FromGlm(glm::normalize(glm::quat_cast(m)));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    // For nearly equal directions the cross product is close to zero and gives no usable axis.
    if (d > 1.0f - 1e-6f) return identity();
    // Opposite directions have no single axis, so any perpendicular one will do for the half turn.
    // X crossed with the direction serves unless the direction lies along X; then Y is used.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    // The two tests above keep d inside acos's range. From +X to +Y, d is 0 and the turn is 90
    // degrees about +Z. A zero input also gives d = 0, but its zero axis makes AngleAxis return
    // the identity.
    return AngleAxis(std::acos(d) * Mathf::Rad2Deg, Vector3::Cross(a, b));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    // glm flips one input's sign when their dot product is negative, so the turn takes the shorter
    // way round.
    return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), Mathf::Clamp01(t)));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // From the relative rotation with atan2: acos of a dot product near 1 loses most of its
    // digits in single precision, so equal rotations read as several hundredths of a degree.
    Quaternion r = Inverse(a.normalized()) * b.normalized();
    float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // s is the sine of half the angle and w its cosine, so a quarter turn gives 0.7071 for both,
    // 45 degrees, doubled to 90. Dropping w's sign makes q and -q count as the same rotation and
    // keeps the result within [0, 180].
    return 2.0f * std::atan2(s, std::fabs(r.w)) * Mathf::Rad2Deg;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion rot, Vector3 scale) {
    glm::mat4 t = glm::translate(glm::mat4(1.0f), ToGlm(pos));
    glm::mat4 r = glm::mat4_cast(ToGlm(rot));
    glm::mat4 s = glm::scale(glm::mat4(1.0f), ToGlm(scale));
    // Read right to left: a point is scaled, then rotated, then moved, so the scale doesn't affect
    // pos.
    return FromGlm(t * r * s);
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float zNear, float zFar) {
    return FromGlm(glm::perspective(fovDeg * Mathf::Deg2Rad, aspect, zNear, zFar));
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    return FromGlm(glm::ortho(l, r, b, t, n, f));
}

Matrix4x4 Matrix4x4::inverse() const {
    // The matrix must be invertible; a zero scale on any axis makes the determinant zero.
    return FromGlm(glm::inverse(ToGlm(*this)));
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    return FromGlm(ToGlm(*this) * ToGlm(o));
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.0f);
    // For w = 1, as TRS matrices give, the division would change nothing. With w = 0 there is no
    // finite point, so the undivided values are returned.
    if (r.w != 0.0f && r.w != 1.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.0f);
    // Drops w without dividing, which suits matrices whose last row is (0, 0, 0, 1), not a
    // perspective projection.
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // A w of 0 cancels the translation, so v is treated as a direction. Scale still applies, and
    // the result isn't normalized.
    glm::vec4 r = ToGlm(*this) * glm::vec4(v.x, v.y, v.z, 0.0f);
    return {r.x, r.y, r.z};
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    glm::vec4 r = ToGlm(*this) * glm::vec4(v.x, v.y, v.z, v.w);
    return {r.x, r.y, r.z, r.w};
}

// Ken Perlin's improved noise, two dimensions, with the reference permutation.
namespace {
constexpr unsigned char kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103,
    30,  69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,
    197, 62,  94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174,
    20,  125, 136, 171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231,
    83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143,
    54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196,
    135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124,
    123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,
    182, 189, 28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101,
    155, 167, 43,  172, 9,   129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185,
    112, 104, 218, 246, 97,  228, 251, 34,  242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,
    51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,  181, 199, 106, 157, 184, 84,  204, 176,
    115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114, 67,  29,  24,  72,  243,
    141, 128, 195, 78,  66,  215, 61,  156, 180};
int P(int i) {
    return kPerm[i & 255];
}
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}
float Grad(int hash, float x, float y) {
    switch (hash & 3) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        default:
            return -x - y;
    }
}

// The cell of a floored coordinate modulo 256: every use below goes through `& 255`, so
// its low byte is all that counts (the remainder of fmod, for cells too far for an integer).
int Cell(float floored) {
    if (std::fabs(floored) < 1e18f)
        return static_cast<int>(static_cast<std::int64_t>(floored) & 255);
    return static_cast<int>(std::fmod(floored, 256.0f));
}
}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    int xi = Cell(std::floor(x));
    int yi = Cell(std::floor(y));
    float xf = x - std::floor(x), yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1);
    int ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    // Raw range is about [-1, 1]; map to [0, 1].
    return Clamp01((LerpUnclamped(x1, x2, v) + 1.0f) * 0.5f);
}

}  // namespace engine
