// Haptic feedback: the device call of both strengths, the camera shake's rise and fall and
// its restart on a new feedback, missing camera and noise stage, and the game manager's
// typed hold of the component.
#include <gtest/gtest.h>

#include "engine/haptics/Haptics.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using game::VibrationManager;

// Drives the haptic component through simulated frames and checks its two outputs: the device
// calls kept by a shared recorder and the gains it writes to the camera's noise stage. The fixture
// clears the recorder, since it outlives a single test, then builds a camera object and a manager
// object. Tests trigger a feedback, advance the world with RunFor, Step or Peak, and read the
// gains through the noise pointer.
struct VibrationManagerTest : ::testing::Test {
    VibrationManagerTest() {
        engine::Haptics::recorder().Clear();
        // Holds back the components' start-up until the constructor ends, so virtualCamera is
        // already assigned when VibrationManager looks for its noise stage.
        engine::WorldBatch batch(tw.world());
        auto* camera = tw.world().CreateGameObject("Gameplay Camera");
        noise = camera->AddComponent<engine::CameraNoise>();
        noise->amplitudeGain = 0;
        auto* go = tw.world().CreateGameObject("GameManager");
        vibration = go->AddComponent<VibrationManager>();
        vibration->virtualCamera = camera->AddComponent<engine::VirtualCamera>();
        vibration->smallAmp = 1;
        vibration->smallFreq = 1.5f;
        vibration->smallDuration = 0.3f;
        vibration->medAmp = 3;
        vibration->medFreq = 4;
        // Both durations are equal so that one timeline fits both strengths, while the amplitudes
        // and frequencies differ to show which set was used.
        vibration->medDuration = 0.3f;
        manager = go->AddComponent<game::GameManager>();
    }

    // Runs `seconds` and returns the largest amplitude gain seen on the way.
    float Peak(double seconds) {
        float peak = 0;
        const double end = tw.world().gameTime() + seconds;
        // The small margin keeps rounding in the summed clock from adding a frame: 0.3 s at 30
        // frames per second is 9 steps.
        while (tw.world().gameTime() + 1e-9 < end) {
            tw.Step();
            peak = std::max(peak, noise->amplitudeGain);
        }
        return peak;
    }

    engine::testing::TestWorld tw{1, 30};
    engine::CameraNoise* noise = nullptr;
    VibrationManager* vibration = nullptr;
    game::GameManager* manager = nullptr;
};

TEST_F(VibrationManagerTest, TheGameManagerHoldsItByType) {
    EXPECT_EQ(manager->VibrationManager(), vibration);
    EXPECT_EQ(vibration->noise.get(), noise) << "the camera's noise stage, taken when created";
}

TEST_F(VibrationManagerTest, BothStrengthsVibrateTheDeviceAndShakeUpAndBackDown) {
    struct Case {
        const char* name;
        void (*feedback)(VibrationManager&);
        float amp, freq;
    };
    const Case cases[] = {{"small", [](VibrationManager& v) { v.SmallVibrate(); }, 1, 1.5f},
                          {"medium", [](VibrationManager& v) { v.Vibrate(); }, 3, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Counted relative to the start of the case, because the recorder still holds the previous
        // strength's call.
        const std::size_t before = engine::Haptics::recorder().count();
        k.feedback(*vibration);
        ASSERT_EQ(engine::Haptics::recorder().count(), before + 1);
        EXPECT_EQ(engine::Haptics::recorder().last()->milliseconds, 40);
        EXPECT_EQ(engine::Haptics::recorder().last()->amplitude, 120);
        EXPECT_EQ(noise->frequencyGain, k.freq);
        // 0.15 s is 4.5 frames, so the sample can land on either side of halfway; the tolerance,
        // 1.5 ± 0.36 for medium, absorbs that.
        tw.RunFor(0.15);
        EXPECT_NEAR(noise->amplitudeGain, k.amp * 0.5f, k.amp * 0.12f) << "halfway up";
        // This window runs from 0.15 s to 0.45 s and so crosses the top at 0.3 s; the next 0.2 s
        // ends at 0.65 s, past the full 0.6 s.
        EXPECT_NEAR(Peak(0.3), k.amp, 1e-4f) << "the peak after its duration";
        tw.RunFor(0.2);
        EXPECT_EQ(noise->amplitudeGain, 0.0f) << "back to rest after twice the duration";
        EXPECT_EQ(noise->frequencyGain, k.freq) << "the frequency gain keeps its value";
        EXPECT_FALSE(engine::Tween::IsTweening(&vibration->gameObject()));
    }
}

TEST_F(VibrationManagerTest, ANewFeedbackRestartsTheShakeFromRest) {
    vibration->Vibrate();
    tw.RunFor(0.2);
    // The old shake must be well above the small one's range, or a missing restart would go
    // unnoticed below.
    ASSERT_GT(noise->amplitudeGain, 1.5f);
    vibration->SmallVibrate();
    tw.Step();
    EXPECT_LT(noise->amplitudeGain, 0.2f) << "from 0 again, not from where the last one was";
    EXPECT_EQ(noise->frequencyGain, 1.5f);
    // A surviving medium shake would climb towards 3 and break this limit.
    EXPECT_LE(Peak(0.65), 1.0f + 1e-4f) << "only the small shake runs";
    EXPECT_EQ(noise->amplitudeGain, 0.0f);

    // Spikes repeat the medium feedback every quarter second: the shake never settles.
    float least = 10;
    for (int i = 0; i < 8; ++i) {
        vibration->Vibrate();
        tw.RunFor(0.25);
        // Sampled just before each restart, 0.25 s into a 0.3 s rise, and not right after it, when
        // the gain is near 0.
        least = std::min(least, noise->amplitudeGain);
    }
    EXPECT_GT(least, 1.0f);
}

TEST(VibrationManagerMissingTest, WithoutCameraOrNoiseTheDeviceStillVibrates) {
    engine::testing::TestWorld tw;
    engine::Haptics::recorder().Clear();
    // Created outside a batch, so the component starts with virtualCamera still unset and reports
    // it at once.
    auto* lone = tw.world().CreateGameObject("NoCamera")->AddComponent<VibrationManager>();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "virtualCamera was not found!"));
    lone->Vibrate();
    lone->SmallVibrate();
    tw.Step(10);
    EXPECT_EQ(engine::Haptics::recorder().count(), 2u);

    tw.log().Clear();
    VibrationManager* bare = nullptr;
    {
        engine::WorldBatch batch(tw.world());
        auto* camera = tw.world().CreateGameObject("Bare Camera");
        bare = tw.world().CreateGameObject("Feedback")->AddComponent<VibrationManager>();
        bare->virtualCamera = camera->AddComponent<engine::VirtualCamera>();
    }
    bare->Vibrate();
    bare->Vibrate();
    bare->SmallVibrate();
    tw.Step(10);
    // The recorder was not cleared with the log: 2 earlier calls plus 3 here.
    EXPECT_EQ(engine::Haptics::recorder().count(), 5u);
    EXPECT_EQ(tw.log().Texts(LogType::Error), std::vector<std::string>{"noise was not found!"})
        << "said once";
}

}  // namespace
