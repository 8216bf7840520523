// The plain vibration, the recording back end and installing another back end.
#include <gtest/gtest.h>

#include "engine/haptics/Haptics.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

// Sends vibrations through the static Haptics calls and checks what the recorder or an installed
// back end received. Recorder and back end are shared by all tests in the process, so the recorder
// is emptied before each test and the default back end restored after it.
class HapticsTest : public ::testing::Test {
  protected:
    void SetUp() override { Haptics::recorder().Clear(); }
    void TearDown() override { Haptics::SetBackend(nullptr); }
};

TEST_F(HapticsTest, PlainVibrationIsFortyMillisecondsAtAmplitude120) {
    testing::TestWorld tw;
    tw.Step(3);
    Haptics::Vibrate();
    // Stops the test when nothing was recorded, before the last entry is dereferenced.
    ASSERT_EQ(Haptics::recorder().count(), 1u);
    Vibration v = *Haptics::recorder().last();
    EXPECT_EQ(v.milliseconds, 40);
    EXPECT_EQ(v.amplitude, 120);
    EXPECT_EQ(v.frame, 3);
}

TEST_F(HapticsTest, AmplitudeIsClampedAndEmptyDurationsAreDropped) {
    struct Case {
        int ms, amplitude, recordedAmplitude;
    } cases[] = {{10, 0, 1}, {10, 300, 255}, {10, -5, 1}, {10, 255, 255}};
    for (const Case& c : cases) {
        Haptics::Vibrate(c.ms, c.amplitude);
        EXPECT_EQ(Haptics::recorder().last()->amplitude, c.recordedAmplitude);
    }
    Haptics::Vibrate(0, 120);
    Haptics::Vibrate(-1, 120);
    // Four cases, four records: the two calls without a positive duration added none.
    EXPECT_EQ(Haptics::recorder().count(), 4u);
}

TEST_F(HapticsTest, RecorderKeepsTheLatestAndCountsAll) {
    for (int i = 1; i <= 100; ++i) Haptics::Vibrate(i, 120);
    auto kept = Haptics::recorder().recent();
    EXPECT_EQ(Haptics::recorder().count(), 100u);
    ASSERT_EQ(kept.size(), RecordingHaptics::kKept);
    // Durations double as sequence numbers: if ten were kept, they would run from 91 to 100.
    EXPECT_EQ(kept.front().milliseconds, 100 - int(RecordingHaptics::kKept) + 1);
    EXPECT_EQ(kept.back().milliseconds, 100);
}

TEST_F(HapticsTest, AnInstalledBackendReceivesTheVibrations) {
    struct Motor : HapticsBackend {
        std::vector<std::pair<int, int>> calls;
        void Vibrate(int ms, int amplitude) override { calls.push_back({ms, amplitude}); }
    } motor;
    Haptics::SetBackend(&motor);
    Haptics::Vibrate();
    EXPECT_EQ(motor.calls, (std::vector<std::pair<int, int>>{{40, 120}}));
    EXPECT_EQ(Haptics::recorder().count(), 0u);
    // The motor is a local object, so it is uninstalled before it goes out of scope.
    Haptics::SetBackend(nullptr);
    Haptics::Vibrate();
    EXPECT_EQ(Haptics::recorder().count(), 1u);
    EXPECT_EQ(motor.calls.size(), 1u);
}

}  // namespace
}  // namespace engine
