// Rotation conventions (+Y up, +Z forward, Euler degrees applied Z, then X, then Y), the
// Euler round trip, look and from-to rotations, and composition.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathTestUtil.h"

namespace engine {
namespace {

using mathtest::Near;
using mathtest::SameRotation;

// Pins down how quaternions turn vectors, mostly by rotating known vectors and comparing where
// they land. Rotations are compared by their effect through SameRotation instead of by components,
// because q and -q turn everything alike. Hand-worked cases fix the axes, signs and order; seeded
// random samples then cover the angle measure and the Euler round trip over wide ranges. Many
// later expectations are written with Quaternion::Euler, so when several tests fail, begin with
// the Euler conventions checked first.
TEST(Quaternion, EulerFollowsTheEngineAxesAndOrder) {
    struct Case {
        Vector3 euler, input, output;
    };
    // In the case (0, 90, 90), the roll first takes right to up, and the yaw leaves up alone. With
    // the yaw first, right would go to back and stay there, so the case tells the two orders
    // apart.
    const std::vector<Case> cases = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},  // yaw turns +Z into +X
        {{0, 90, 0}, Vector3::right(), Vector3::back()},
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},  // pitch tips forward downwards
        {{90, 0, 0}, Vector3::up(), Vector3::forward()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},  // roll
        {{0, 180, 0}, {1, 2, 3}, {-1, 2, -3}},
        // The order: Z before Y, Z before X, X before Y.
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.output))
            << "Euler" << c.euler << " * " << c.input;
        // The rightmost factor acts on the vector first, so this product rolls about Z, then
        // pitches about X, then yaws about Y.
        const Quaternion composed = Quaternion::Euler(0, c.euler.y, 0) *
                                    Quaternion::Euler(c.euler.x, 0, 0) *
                                    Quaternion::Euler(0, 0, c.euler.z);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(c.euler), composed)) << c.euler;
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(0, 0, 0), Quaternion::identity()));
}

TEST(Quaternion, AngleAxisTurnsAboutTheAxisByTheAngle) {
    struct Case {
        float angle;
        Vector3 axis, input, output;
    };
    // A third of a turn about (1, 1, 1) cycles the axes, X to Y to Z to X. The 45 degree case
    // spreads length 2 evenly: 2 * cos(45°) = 1.41421356 on both axes.
    const std::vector<Case> cases = {
        {90, Vector3::up(), Vector3::forward(), Vector3::right()},
        {90, {0, 5, 0}, Vector3::forward(), Vector3::right()},  // the axis length does not matter
        {-90, Vector3::right(), Vector3::up(), Vector3::back()},
        {120, {1, 1, 1}, Vector3::right(), Vector3::up()},
        {45, Vector3::forward(), {2, 0, 0}, {1.41421356f, 1.41421356f, 0}},
        {30, Vector3::zero(), {1, 2, 3}, {1, 2, 3}},  // no axis: no rotation
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::AngleAxis(c.angle, c.axis) * c.input, c.output))
            << c.angle << " about " << c.axis;
    EXPECT_TRUE(
        SameRotation(Quaternion::AngleAxis(90, Vector3::up()), Quaternion::Euler(0, 90, 0)));
}

TEST(Quaternion, AngleMeasuresTheTurnBetweenRotations) {
    // The fixed seed makes a failure repeatable on the same standard library.
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> any(-180, 180);
    std::uniform_real_distribution<float> turn(0, 180);
    for (int i = 0; i < 2000; ++i) {
        const Quaternion q = Quaternion::Euler(any(rng), any(rng), any(rng));
        // This bound is tight for float arithmetic: if the dot product came out one float step
        // below 1, twice its arc cosine would already be about 0.04 degrees. Check it before
        // simplifying Angle.
        EXPECT_LT(Quaternion::Angle(q, q), 1e-3f) << q;
        const Quaternion negated{-q.x, -q.y, -q.z, -q.w};
        EXPECT_LT(Quaternion::Angle(q, negated), 1e-3f) << "the same rotation " << q;
        // The turn stays within 0 to 180 because Angle reports the shorter way: a turn of 200
        // degrees would measure as 160.
        const float t = turn(rng);
        // The fixed z of 1 keeps the random axis from being zero, which would mean no rotation at
        // all.
        const Quaternion turned = q * Quaternion::AngleAxis(t, {any(rng), any(rng), 1});
        EXPECT_NEAR(Quaternion::Angle(q, turned), t, 2e-3f) << q;
        EXPECT_NEAR(Quaternion::Angle(turned, q), t, 2e-3f) << q;
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> any(-720, 720);
    // Pitch ranges include values close to straight up and down.
    std::uniform_real_distribution<float> pitch(-89.99f, 89.99f);
    for (int i = 0; i < 2000; ++i) {
        const Vector3 in{pitch(rng), any(rng), any(rng)};
        const Quaternion q = Quaternion::Euler(in);
        const Vector3 out = q.eulerAngles();
        // Even a negative pitch must be reported in [0, 360), so -30 comes back as 330.
        for (float a : {out.x, out.y, out.z}) {
            EXPECT_GE(a, 0.0f) << in;
            EXPECT_LT(a, 360.0f) << in;
        }
        // The angles themselves may differ from the input, for instance a yaw of 400 returns as
        // 40, so only the rotations are compared.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q, 1e-3f)) << in << " -> " << out;
    }
    // Within the plain range each angle comes back as itself, wrapped into [0, 360).
    struct Case {
        Vector3 in, out;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, -45, -60}, {330, 315, 300}},
        {{0, 450, 0}, {0, 90, 0}},
        {{60, 270, 15}, {60, 270, 15}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.in).eulerAngles(), c.out, 1e-2f)) << c.in;
    // Straight up or down the roll folds into the yaw, but the rotation is kept.
    for (Vector3 in : {Vector3{90, 30, 40}, Vector3{-90, 30, 40}, Vector3{90, 0, 0}}) {
        // With pitch 90 only yaw minus roll matters, so (90, 30, 40) is the same rotation as (90,
        // -10, 0); with pitch -90 it is their sum, here 70. No unique pair of angles can be
        // expected back.
        const Quaternion q = Quaternion::Euler(in);
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 1e-3f)) << in;
    }
}

TEST(Quaternion, LookRotationFacesTheDirectionWithUpKeptUp) {
    // The list includes directions that are not unit length, and ones along or almost along the
    // vertical, where the cross product with an up vector of +Y vanishes or is tiny.
    const std::vector<Vector3> directions = {{0, 0, 1},      {1, 0, 0}, {0, 0, -1}, {3, 4, 5},
                                             {-1, -2, 0.5f}, {0, 1, 0}, {0, -1, 0}, {1e-3f, 1, 0}};
    for (Vector3 d : directions) {
        const Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::forward(), d.normalized())) << d;
        const Vector3 up = q * Vector3::up();
        EXPECT_NEAR(up.magnitude(), 1.0f, 1e-4f) << d;
        // Up must be perpendicular to the view direction, including when looking straight up or
        // down.
        EXPECT_NEAR(Vector3::Dot(up, d.normalized()), 0.0f, 1e-4f) << d;
        // Not looking straight up or down: the right vector stays level and up points up.
        if (std::fabs(d.normalized().y) < 0.99f) {
            EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-4f) << d;
            EXPECT_GT(up.y, 0.0f) << d;
        }
    }
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::back()), Quaternion::Euler(0, 180, 0)));
    // The second argument says which way up should point: a roll of -90 takes up to right.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward(), Vector3::right()),
                             Quaternion::Euler(0, 0, -90)));
    // A zero direction gives nothing to face, and the identity is expected rather than NaN
    // components.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity()));
}

TEST(Quaternion, FromToInverseAndSlerp) {
    // Opposite vectors have a zero cross product and so no unique axis. The check only asks where
    // from lands, which leaves the choice of half-turn axis free.
    const std::vector<std::pair<Vector3, Vector3>> pairs = {
        {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {-1, 0, 0}},
        {{1, 2, 3}, {1, 2, 3}}, {{2, 0, 0}, {0, 0, 7}},
    };
    for (auto [from, to] : pairs) {
        EXPECT_TRUE(Near(Quaternion::FromToRotation(from, to) * from.normalized(), to.normalized()))
            << from << " -> " << to;
    }
    const Quaternion q = Quaternion::Euler(20, 130, -40);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));

    // The yaws are 100 degrees apart, so the midpoint is 10 + 50 = 60.
    const Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 110, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 60, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b)) << "t is clamped";
    // The short way round, also when the second is given with the opposite sign.
    const Quaternion nb{-b.x, -b.y, -b.z, -b.w};
    // Blending towards nb without flipping its sign would go 260 degrees the other way and reach a
    // yaw of 240 at the midpoint.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, nb, 0.5f), Quaternion::Euler(0, 60, 0)));
}

}  // namespace
}  // namespace engine
