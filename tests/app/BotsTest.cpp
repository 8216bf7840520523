// The steering bot's following of the rig: a point it sets aside as out of reach is looked
// at again before the rig's motion could bring it in, however the rig moves and turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "app/runner/Bots.h"
#include "engine/math/Quaternion.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// The box the steering bot looks in: a little way ahead, a few lanes either side.
double Gap(Vector3 p) {
    return std::max({0.5 - p.z, p.z - 14.0, std::fabs(static_cast<double>(p.x)) - 4.91});
}

struct Ride {
    const char* name;
    float speed;        // world units a frame
    float turn;         // degrees a frame while turning
    int straight;       // frames between turns
    float scale;        // of the rig
    float spinAt = -1;  // a frame where the rig turns right round at once
};

void PrintTo(const Ride& ride, std::ostream* os) {
    *os << ride.name;
}

class FrameMotionRides : public testing::TestWithParam<Ride> {};

TEST_P(FrameMotionRides, APointSetAsideIsNeverInReachUnseen) {
    const Ride& ride = GetParam();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-120.0f, 120.0f), height(-3.0f, 6.0f);
    std::vector<Vector3> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({spread(random), height(random), spread(random)});

    app::FrameMotion motion;
    std::vector<app::FrameMotion::Seen> seen(points.size());
    std::vector<bool> aside(points.size(), false);
    Vector3 at{0, 0, -100};
    float heading = 0, goal = 0;
    int skipped = 0, entered = 0;
    for (int frame = 0; frame < 1500; ++frame) {
        // Straight stretches joined by turns of a right angle, left and right by turns.
        if (frame % ride.straight == 0) goal += (frame / ride.straight) % 2 ? -90.0f : 90.0f;
        heading += std::clamp(goal - heading, -ride.turn, ride.turn);
        if (frame == ride.spinAt) heading += 180.0f, goal += 180.0f;
        const Quaternion q = Quaternion::AngleAxis(heading, {0, 1, 0});
        at = at + q * Vector3{0, 0, ride.speed};
        const Matrix4x4 toRig =
            Matrix4x4::TRS(at, q, {ride.scale, ride.scale, ride.scale}).inverse();
        motion.Follow(toRig, at);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double gap = Gap(toRig.MultiplyPoint3x4(points[i]));
            if (aside[i] && !motion.MayHaveCome(seen[i])) {
                ASSERT_GT(gap, 0) << "point " << i << " came into reach unseen at frame " << frame;
                ++skipped;
                continue;
            }
            if (gap > 0) {
                seen[i] = motion.Note(gap, points[i]);
                aside[i] = true;
            } else {
                aside[i] = false;
                ++entered;
            }
        }
    }
    // The ride passes points, and most looks at the far ones are spared.
    EXPECT_GT(entered, 0);
    EXPECT_GT(skipped, static_cast<int>(points.size()) * 1500 / 2);
}

INSTANTIATE_TEST_SUITE_P(Bot, FrameMotionRides,
                         testing::Values(Ride{"Walk", 0.3f, 10.0f, 120, 1.0f},
                                         Ride{"Sharp", 0.5f, 45.0f, 60, 1.0f},
                                         Ride{"Fast", 2.0f, 15.0f, 40, 1.0f},
                                         Ride{"Shrunk", 0.3f, 10.0f, 120, 0.5f},
                                         Ride{"Grown", 0.3f, 10.0f, 120, 2.0f},
                                         Ride{"SpunRound", 0.3f, 10.0f, 120, 1.0f, 300}),
                         [](const testing::TestParamInfo<Ride>& info) { return info.param.name; });

// On a straight ride a point far ahead waits until the rig has come far enough to close
// its gap.
TEST(FrameMotion, AFarPointWaitsUntilTheRideCouldCloseItsGap) {
    app::FrameMotion motion;
    motion.Follow(Matrix4x4::TRS({0, 0, 0}, Quaternion::identity(), {1, 1, 1}).inverse(),
                  {0, 0, 0});
    const app::FrameMotion::Seen far = motion.Note(80, {0, 0, 94});
    EXPECT_FALSE(motion.MayHaveCome(far));
    motion.Follow(Matrix4x4::TRS({0, 0, 1}, Quaternion::identity(), {1, 1, 1}).inverse(),
                  {0, 0, 1});
    EXPECT_FALSE(motion.MayHaveCome(far)) << "a step of 1 cannot close a gap of 80";
    motion.Follow(Matrix4x4::TRS({0, 0, 90}, Quaternion::identity(), {1, 1, 1}).inverse(),
                  {0, 0, 90});
    EXPECT_TRUE(motion.MayHaveCome(far));
}

}  // namespace
