// Frame timing: physics steps per frame at different frame rates and time scales, the
// clamp on long frames, and what the Time values read inside and outside a step.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Counts physics steps from the very first frame (a system takes part before any Start).
class StepCounter : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::FixedStep;
    static constexpr int kOrder = 100;

    explicit StepCounter(World&) {}
    void FixedStep() override {
        ++steps;
        stepTimes.push_back(Time::time);
        EXPECT_TRUE(Time::inFixedTimeStep);
        EXPECT_FLOAT_EQ(Time::deltaTime, Time::fixedDeltaTime);
    }
    int steps = 0;
    std::vector<float> stepTimes;
};

class Ticker : public Behaviour {
  public:
    void FixedUpdate() override { ++fixed; }
    void Update() override {
        ++updates;
        lastDelta = Time::deltaTime;
        EXPECT_FALSE(Time::inFixedTimeStep);
    }
    int fixed = 0, updates = 0;
    float lastDelta = -1;
};

struct StepCase {
    const char* name;
    int fps;
    float timeScale;
    int frames;
    int totalSteps;               // over all frames
    std::set<int> stepsPerFrame;  // what a single frame may run
};
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class PhysicsSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsSteps, FollowGameTime) {
    const StepCase& c = GetParam();
    testing::TestWorld tw(1, c.fps);
    auto& counter = tw.world().GetSystem<StepCounter>();
    auto* t = tw.world().CreateGameObject("T")->AddComponent<Ticker>();
    Time::timeScale = c.timeScale;
    std::set<int> seen;
    for (int i = 0; i < c.frames; ++i) {
        tw.Step();
        seen.insert(tw.world().physicsStepsLastFrame());
        EXPECT_TRUE(c.stepsPerFrame.count(tw.world().physicsStepsLastFrame()))
            << "frame " << i + 1 << " ran " << tw.world().physicsStepsLastFrame();
    }
    EXPECT_EQ(counter.steps, c.totalSteps);
    EXPECT_EQ(seen, c.stepsPerFrame);
    EXPECT_EQ(t->updates, c.frames);  // frames go on whatever the time scale
    EXPECT_FLOAT_EQ(t->lastDelta, c.timeScale / c.fps);
    EXPECT_NEAR(Time::time, c.timeScale * c.frames / c.fps, 1e-5);
    EXPECT_NEAR(Time::unscaledTime, static_cast<double>(c.frames) / c.fps, 1e-5);
    // Steps are spaced by the fixed step and never run ahead of game time.
    for (std::size_t i = 0; i < counter.stepTimes.size(); ++i)
        EXPECT_NEAR(counter.stepTimes[i], 0.02 * static_cast<double>(i + 1), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Rates, PhysicsSteps,
                         ::testing::Values(StepCase{"Fps30", 30, 1.0f, 30, 50, {1, 2}},
                                           StepCase{"Fps90", 90, 1.0f, 90, 50, {0, 1}},
                                           StepCase{"Fps50", 50, 1.0f, 50, 50, {1}},
                                           StepCase{"Fps30HalfSpeed", 30, 0.5f, 30, 25, {0, 1}},
                                           StepCase{"Fps30DoubleSpeed", 30, 2.0f, 30, 100, {3, 4}},
                                           StepCase{"TimeScaleZero", 30, 0.0f, 30, 0, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTime, StepPatternAt30Fps) {
    testing::TestWorld tw(1, 30);
    std::vector<int> pattern;
    for (int i = 0; i < 6; ++i) {
        tw.Step();
        pattern.push_back(tw.world().physicsStepsLastFrame());
    }
    EXPECT_EQ(pattern, (std::vector<int>{1, 2, 2, 1, 2, 2}));
}

TEST(FrameTime, LongFrameIsClampedToAThirdOfASecond) {
    testing::TestWorld tw(1, 30);
    auto& counter = tw.world().GetSystem<StepCounter>();
    tw.world().Frame(2.0);  // a hitch: the game does not try to catch up two seconds
    EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 2.0f);
    EXPECT_EQ(counter.steps, 16);
    EXPECT_NEAR(Time::time, 1.0 / 3.0, 1e-6);
}

TEST(FrameTime, TimeScaleZeroFreezesGameTimeOnly) {
    testing::TestWorld tw(1, 30);
    auto* t = tw.world().CreateGameObject("T")->AddComponent<Ticker>();
    tw.Step(3);
    const float frozen = Time::time;
    const int fixedBefore = t->fixed;
    Time::timeScale = 0;
    tw.Step(30);
    EXPECT_FLOAT_EQ(Time::time, frozen);
    EXPECT_EQ(Time::deltaTime, 0.0f);
    EXPECT_EQ(t->fixed, fixedBefore);
    EXPECT_EQ(Time::frameCount, 33);
    EXPECT_NEAR(Time::realtimeSinceStartup, 33.0 / 30.0, 1e-5);
    Time::timeScale = 1;
    tw.Step(3);  // and resumes from where it stood
    EXPECT_NEAR(Time::time, frozen + 0.1, 1e-5);
    EXPECT_EQ(t->fixed, fixedBefore + 5);
}

}  // namespace
}  // namespace engine
