// The choice of display refreshes a browser's frames run on: the target rate holds on any
// display, and at 60 Hz with jittery callbacks the frames fall on every other refresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/FramePacer.h"

namespace {

struct Display {
    const char* name;
    double hz;
    double jitter;  // seconds, each call early or late by up to this
    int frameRate;
    int expectedFrames;  // over 10 s
};

// The refreshes (by index) that took a frame in `seconds` of calls.
std::vector<int> Refreshes(engine::FramePacer& pacer, const Display& d, double seconds) {
    std::vector<int> taken;
    std::uint32_t rng = 12345;
    const int calls = static_cast<int>(seconds * d.hz);
    for (int i = 0; i < calls; ++i) {
        rng = rng * 1664525u + 1013904223u;
        const double offset = (double(rng >> 8) / double(1u << 24) * 2 - 1) * d.jitter;
        if (pacer.Due(i / d.hz + offset, d.frameRate)) taken.push_back(i);
    }
    return taken;
}

class FramePacerTest : public ::testing::TestWithParam<Display> {};

TEST_P(FramePacerTest, KeepsTheTargetRateOnAnyDisplay) {
    const Display& d = GetParam();
    engine::FramePacer pacer;
    const std::vector<int> taken = Refreshes(pacer, d, 10.0);
    EXPECT_NEAR(static_cast<double>(taken.size()), d.expectedFrames, 2.0);
    // Evenly: the refreshes between frames never differ by more than one.
    int shortest = 1 << 30, longest = 0;
    for (std::size_t i = 1; i < taken.size(); ++i) {
        shortest = std::min(shortest, taken[i] - taken[i - 1]);
        longest = std::max(longest, taken[i] - taken[i - 1]);
    }
    EXPECT_LE(longest - shortest, 1) << "gaps from " << shortest << " to " << longest;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FramePacerTest,
    ::testing::Values(Display{"Hz60", 60, 0.001, 30, 300}, Display{"Hz60Steady", 60, 0, 30, 300},
                      Display{"Hz120", 120, 0.001, 30, 300}, Display{"Hz144", 144, 0.0005, 30, 300},
                      Display{"Hz90", 90, 0.001, 30, 300}, Display{"Hz30", 30, 0.002, 30, 300},
                      // A display slower than the target: every refresh, no catching up.
                      Display{"Hz20", 20, 0.001, 30, 200}, Display{"Hz60At60", 60, 0.001, 60, 600}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

TEST(FramePacer, AtSixtyHertzEveryOtherRefresh) {
    engine::FramePacer pacer;
    const std::vector<int> taken = Refreshes(pacer, {"", 60, 0.002, 30, 0}, 5.0);
    ASSERT_GT(taken.size(), 100u);
    for (std::size_t i = 1; i < taken.size(); ++i)
        ASSERT_EQ(taken[i] - taken[i - 1], 2) << "refresh " << taken[i];
}

TEST(FramePacer, AfterAStallOrAResetItStartsFromNow) {
    engine::FramePacer pacer;
    ASSERT_TRUE(pacer.Due(0.0, 30));
    EXPECT_FALSE(pacer.Due(1.0 / 60, 30));
    EXPECT_TRUE(pacer.Due(2.0 / 60, 30));
    // Two seconds without a call: one frame, not sixty to catch up.
    EXPECT_TRUE(pacer.Due(2.0, 30));
    EXPECT_FALSE(pacer.Due(2.0 + 1.0 / 60, 30));
    EXPECT_TRUE(pacer.Due(2.0 + 2.0 / 60, 30));
    // Back from a time away, the first refresh takes a frame at once.
    pacer.Reset();
    EXPECT_TRUE(pacer.Due(2.0 + 3.0 / 60, 30));
    EXPECT_FALSE(pacer.Due(2.0 + 4.0 / 60, 30));
}

}  // namespace
