// Scalar helpers: rounding halves to even, clamping, interpolation, approximate equality,
// and the range and smoothness of the Perlin noise.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Feeds fixed inputs to the stateless Mathf helpers and compares the results with values worked
// out by hand, so the tests share nothing and can run in any order. Small tables of cases drive
// the rounding, clamping, interpolation and equality checks, and a failing case prints its input.
// The noise has no hand-made values except at whole-number points, so it is sampled over a grid
// and judged by its properties.
TEST(Mathf, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float in;
        int out;
    };
    // The last input is an exact half, because floats near a million are 0.0625 apart, so it must
    // go down to the even 1000000.
    const std::vector<Case> cases = {{0.5f, 0},
                                     {1.5f, 2},
                                     {2.5f, 2},
                                     {3.5f, 4},
                                     {-0.5f, 0},
                                     {-1.5f, -2},
                                     {-2.5f, -2},
                                     {2.49f, 2},
                                     {2.51f, 3},
                                     {-2.51f, -3},
                                     {7.0f, 7},
                                     {0.0f, 0},
                                     {1e6f + 0.5f, 1000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        // The comparison is exact, yet a result of -0.0 for the input -0.5 still passes because it
        // equals 0.0.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Floor and ceiling go by direction, not towards zero: truncation would turn -1.5 into -1 in
    // both.
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
}

TEST(Mathf, ClampsAndInterpolates) {
    struct Case {
        float v, lo, hi, out;
    };
    for (const auto& c :
         std::vector<Case>{{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}})
        EXPECT_EQ(Mathf::Clamp(c.v, c.lo, c.hi), c.out) << c.v;
    EXPECT_EQ(Mathf::Clamp(-7, -3, 3), -3);
    EXPECT_EQ(Mathf::Clamp(7, -3, 3), 3);
    EXPECT_EQ(Mathf::Clamp(2, -3, 3), 2);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);

    struct Lerp {
        float a, b, t, clamped, unclamped;
    };
    // With ends 10 and 20, t = 1.5 gives 10 + 10 * 1.5 = 25 unclamped, while the clamped form
    // stops at 20.
    for (const auto& c : std::vector<Lerp>{{0, 10, 0.25f, 2.5f, 2.5f},
                                           {10, 20, 1.5f, 20, 25},
                                           {10, 20, -1, 10, 0},
                                           {-4, 4, 0.5f, 0, 0}}) {
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.clamped) << c.t;
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.unclamped) << c.t;
    }
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    // Equal ends leave a span of zero to divide by, and the result must be 0 rather than NaN.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    struct Case {
        float a, b;
        bool equal;
    };
    // A gap of 0.5 passes at a million but 0.01 fails at 1000, so the tolerance is relative; near
    // zero a small absolute one takes over, accepting 1e-7 and refusing 1e-5.
    const std::vector<Case> cases = {
        {1.0f, 1.0f, true},         {1.0f, 1.0f + 1e-7f, true}, {0.0f, 1e-7f, true},
        {0.0f, 1e-5f, false},       {1.0f, 1.001f, false},      {1000.0f, 1000.0001f, true},
        {1000.0f, 1000.01f, false}, {1e6f, 1e6f + 0.5f, true},  {-1.0f, 1.0f, false},
        {0.1f + 0.2f, 0.3f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(Mathf, PerlinNoiseStaysInRangeAndVariesSmoothly) {
    float lo = 1, hi = 0;
    // The fractional steps land at varied places inside the noise cells; whole steps from -40
    // would only meet lattice points, where the value is 0.5.
    for (float x = -40.0f; x < 40.0f; x += 0.37f) {
        for (float y = -40.0f; y < 40.0f; y += 0.41f) {
            const float n = Mathf::PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f) << x << ", " << y;
            ASSERT_LE(n, 1.0f) << x << ", " << y;
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            EXPECT_NEAR(Mathf::PerlinNoise(x + 1e-3f, y), n, 0.01f) << x << ", " << y;
            EXPECT_EQ(Mathf::PerlinNoise(x, y), n) << "the same point, the same value";
        }
    }
    // A constant 0.5 would pass the range and smoothness checks, so the samples must also spread
    // widely.
    EXPECT_LT(lo, 0.25f);
    EXPECT_GT(hi, 0.75f);
    // On the lattice every gradient term vanishes.
    for (float p : {0.0f, 3.0f, -17.0f, 255.0f, 256.0f})
        EXPECT_FLOAT_EQ(Mathf::PerlinNoise(p, p + 1), 0.5f) << p;
    // Far from the origin it stays defined and in range.
    for (float far : {1e7f, -3e9f, 1e20f}) {
        // The sizes 3e9 and 1e20 exceed 32-bit and 64-bit integers respectively, so a plain cast
        // of the cell coordinate would overflow.
        const float n = Mathf::PerlinNoise(far + 0.5f, 0.25f - far);
        EXPECT_GE(n, 0.0f) << far;
        EXPECT_LE(n, 1.0f) << far;
    }
}

}  // namespace
}  // namespace engine
