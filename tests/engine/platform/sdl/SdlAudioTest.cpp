// The SDL audio back end on SDL's disk driver, which writes what the device would play to a
// file: a source's clip reaches the output, a device that waits for the first touch plays
// silence until then, and a paused game plays silence.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);  // ms between buffers: quick, not a busy loop
        clip_.name = "tone";
        clip_.SetSamples(std::vector<std::int16_t>(22050, 1000), 22050);
    }
    void TearDown() override {
        audio_.reset();
        Audio::SetBackend(nullptr);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    bool Open(bool waitForGesture) {
        std::string error;
        audio_ = SdlAudio::Open(waitForGesture, error);
        if (!audio_) return false;
        Audio::SetBackend(audio_.get());
        return true;
    }
    // Plays the clip from a source and lets the device run a while; the samples written.
    std::vector<std::int16_t> PlayAndListen(const std::function<void()>& meanwhile = nullptr) {
        auto* s = tw.world().CreateGameObject("Tone")->AddComponent<AudioSource>();
        s->clip = &clip_;
        s->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (meanwhile) {
            meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        }
        audio_.reset();  // closes the file
        Audio::SetBackend(nullptr);
        std::ifstream in(out_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
        return samples;
    }

    testing::TempDir dir_;
    std::string out_ = dir_.path() + "/out.raw";
    testing::TestWorld tw;
    AudioClip clip_;
    std::unique_ptr<SdlAudio> audio_;
};

std::size_t Sounding(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    return std::size_t(std::count(s.begin() + std::ptrdiff_t(std::min(from, s.size())), s.end(),
                                  std::int16_t{1000}));
}

TEST_F(SdlAudioTest, ASourcesClipReachesTheDevice) {
    if (!Open(false)) GTEST_SKIP() << "SDL has no disk audio driver here";
    EXPECT_EQ(audio_->sampleRate(), 22050);
    const std::vector<std::int16_t> out = PlayAndListen();
    EXPECT_GT(Sounding(out), 1000u) << out.size() << " samples written";
    EXPECT_EQ(tw.log().Count(LogType::Log), 0u) << "a device does not log its sounds";
    EXPECT_EQ(Audio::record().recent().back().clip, "tone") << "but they are recorded";
}

TEST_F(SdlAudioTest, AWaitingDeviceIsSilentUntilTheFirstTouch) {
    if (!Open(true)) GTEST_SKIP() << "SDL has no disk audio driver here";
    std::size_t before = 0;
    const std::vector<std::int16_t> out = PlayAndListen([&] {
        before = std::filesystem::file_size(out_) / 2;
        audio_->OnUserGesture();
    });
    EXPECT_EQ(Sounding(out), Sounding(out, before)) << "nothing sounded before the touch";
    EXPECT_GT(Sounding(out, before), 1000u) << "and the clip after it";
}

TEST_F(SdlAudioTest, APausedGameIsSilent) {
    if (!Open(false)) GTEST_SKIP() << "SDL has no disk audio driver here";
    std::size_t paused = 0;
    const std::vector<std::int16_t> out = PlayAndListen([&] {
        audio_->SetHidden(true);
        paused = std::filesystem::file_size(out_) / 2;
    });
    EXPECT_GT(Sounding(out), 0u);
    // A buffer in flight may still land after the pause.
    EXPECT_LE(Sounding(out, paused), 2048u);
}

}  // namespace
}  // namespace engine
