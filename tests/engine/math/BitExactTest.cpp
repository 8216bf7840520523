// The engine's own forms of glm's quaternion product and of the noise's cell give the very
// bits of the forms they replace: seeded runs depend on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <random>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace engine {
namespace {

// A NaN's sign and payload are the compiler's to choose (it may swap the operands of a
// product), so any NaN matches any NaN; everything else, signed zeros included, bit for bit.
bool SameBits(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Signed zeros, tiny and huge values, and a few that are not finite.
std::vector<float> Specials() {
    const float inf = std::numeric_limits<float>::infinity();
    return {0.0f,    -0.0f, 1.0f,   -1.0f,      0.5f,        -2.0f, 3.25f, 1e-39f,
            -1e-39f, 1e30f, 1e-20f, 0.7071068f, -0.7071068f, inf,   -inf,  std::nanf("")};
}

TEST(BitExact, QuaternionProductTurnAndNormalizingGiveGlmsBits) {
    std::mt19937 rng(5);
    const std::vector<float> special = Specials();
    std::uniform_int_distribution<std::size_t> pick(0, special.size() - 1);
    std::uniform_real_distribution<float> any(-2, 2);
    std::uniform_int_distribution<int> coin(0, 2);
    auto value = [&] { return coin(rng) ? any(rng) : special[pick(rng)]; };
    for (int n = 0; n < 100000; ++n) {
        const Quaternion a{value(), value(), value(), value()};
        const Quaternion b{value(), value(), value(), value()};
        const Quaternion got = a * b;
        const glm::quat want = glm::quat(a.w, a.x, a.y, a.z) * glm::quat(b.w, b.x, b.y, b.z);
        ASSERT_TRUE(SameBits(got.x, want.x) && SameBits(got.y, want.y) && SameBits(got.z, want.z) &&
                    SameBits(got.w, want.w))
            << a << " * " << b;
        const Vector3 v{value(), value(), value()};
        const Vector3 turned = a * v;
        const glm::vec3 glmTurned = glm::quat(a.w, a.x, a.y, a.z) * glm::vec3(v.x, v.y, v.z);
        ASSERT_TRUE(SameBits(turned.x, glmTurned.x) && SameBits(turned.y, glmTurned.y) &&
                    SameBits(turned.z, glmTurned.z))
            << a << " * " << v;
        const Quaternion u = a.normalized();
        const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
        if (len > 0) {
            ASSERT_TRUE(SameBits(u.x, a.x / len) && SameBits(u.w, a.w / len)) << a;
        }
    }
}

// The noise's lattice repeats every 256 cells, on both sides of zero, and its bits are
// those the former form (the cell reduced with fmod) gave, pinned here for a few points
// near, below and far from zero.
TEST(BitExact, NoiseReadsOnlyItsCellModulo256) {
    const float fractions[] = {0.0f, 0.125f, 0.25f, 0.5f, 0.875f};
    for (int cell = -700; cell <= 700; cell += 7) {
        for (float fx : fractions) {
            const float x = static_cast<float>(cell) + fx, y = 0.375f - static_cast<float>(cell);
            ASSERT_TRUE(SameBits(Mathf::PerlinNoise(x, y), Mathf::PerlinNoise(x + 256.0f, y)))
                << x << ", " << y;
            ASSERT_TRUE(SameBits(Mathf::PerlinNoise(x, y), Mathf::PerlinNoise(x, y - 512.0f)))
                << x << ", " << y;
        }
    }
    struct Pinned {
        float x, y;
        std::uint32_t bits;
    };
    const Pinned pinned[] = {
        {0.25f, 0.5f, 0x3f32c000u},
        {-0.75f, 3.125f, 0x3f07249du},
        {-255.5f, -17.25f, 0x3e27c000u},
        {-256.25f, 1.5f, 0x3e93e000u},
        {300.375f, -600.625f, 0x3ea932fcu},
        {-1000.125f, 77.75f, 0x3f0802c6u},
        {12345.5f, -9876.25f, 0x3ed3e000u},
        {3e+09f, 0.25f, 0x3f26a000u},
        {-7.50000013e+12f, 2.5f, 0x3f000000u},
        {1.00000002e+20f, -0.5f, 0x3e800000u},
    };
    for (const Pinned& p : pinned) {
        const float v = Mathf::PerlinNoise(p.x, p.y);
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        EXPECT_EQ(bits, p.bits) << p.x << ", " << p.y;
    }
}

}  // namespace
}  // namespace engine
