// Audio sources in a running world: what the silent back end records and logs, sounds that
// overlap, pausing with the game, the music and effects switches kept in audio.json, clips
// read from content (a missing one logged and skipped), and music that plays on over a
// scene reload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSwitch.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/EventList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Starts sounds through AudioSource components in a TestWorld and compares what reached three
// places: the play record, the world's log and the mixer's voices. The fixture makes the sources
// and keeps the clips they point at; Play hands a clip to the AudioSystem, and the voice it gets
// moves on as Step runs frames. The play record and the time scale are reached without a world, so
// they are shared between tests and put back around each one. Later cases replace the world,
// reload its scene or load objects from content text.
AudioClip MakeClip(const std::string& name, float seconds) {
    AudioClip c;
    c.name = name;
    // The product is cut to whole samples: 0.3 s gives 6615 and 2.0 s gives 44100. The constant
    // 1000 makes mixed output easy to tell from silence.
    c.SetSamples(std::vector<std::int16_t>(std::size_t(seconds * 22050), 1000), 22050);
    return c;
}

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { Audio::record().Clear(); }
    void TearDown() override {
        // Pause flag and time scale are static, so a test that ended early with either changed
        // would leave the next test's sounds standing still.
        Application::SetPausedFlag(false);
        Time::timeScale = 1.0f;
    }

    // Makes a new object for each call and starts nothing; the test calls Play itself. The source
    // holds the clip by pointer, so the clip has to stay alive as long as its sound is wanted.
    AudioSource* Source(const std::string& object, AudioClip* clip, bool loop = false,
                        AudioChannel channel = AudioChannel::Effects) {
        auto* go = tw.world().CreateGameObject(object);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        s->channel = channel;
        return s;
    }
    AudioSystem& System() { return tw.world().GetSystem<AudioSystem>(); }
    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        // A match at position 0 is required, so other lines of the same log level do not disturb
        // the exact lists the tests compare.
        for (const std::string& t : tw.log().Texts(LogType::Log))
            if (t.rfind("Sound: ", 0) == 0) out.push_back(t);
        return out;
    }
    nlohmann::json SettingsFile() {
        return nlohmann::json::parse(testing::ReadFile(tw.dataDir() + "/audio.json"), nullptr,
                                     false);
    }

    // Declared first, the world is destroyed last, after both clips; voices still playing at the
    // end of a test therefore depend on a dying clip taking its voices with it.
    testing::TestWorld tw;
    AudioClip chime = MakeClip("chime", 0.3f);
    AudioClip music = MakeClip("music", 2.0f);
};

TEST_F(AudioSourceTest, EveryClipStartedIsLoggedAndRecorded) {
    AudioSource* a = Source("PickUp", &chime);
    AudioSource* b = Source("Music", &music, true, AudioChannel::Music);
    a->Play();
    tw.Step();
    b->Play();
    a->Play();
    EXPECT_THAT(Sounds(), ElementsAre("Sound: chime", "Sound: music", "Sound: chime"));
    const std::vector<PlayedSound> rec = Audio::record().recent();
    ASSERT_EQ(rec.size(), 3u);
    EXPECT_EQ(rec[0].clip, "chime");
    EXPECT_EQ(rec[1].clip, "music");
    EXPECT_EQ(rec[1].channel, AudioChannel::Music);
    EXPECT_EQ(rec[2].frame, rec[0].frame + 1);
    b->Play();
    EXPECT_EQ(Audio::record().count(), 3u) << "a loop that plays is not started again";
}

TEST_F(AudioSourceTest, PickUpsInQuickSuccessionOverlapAndEachEndsOnTime) {
    AudioSource* s = Source("PickUp", &chime);
    for (int i = 0; i < 3; ++i) {
        s->Play();
        tw.Step();
    }
    EXPECT_EQ(System().mixer().activeVoices(), 3) << "none cut another off";
    // 0.3 s at 30 frames a second: the first ends after 9 frames of its own.
    tw.Step(6);
    // By now the voices have run 9, 8 and 7 frames. Two more steps take the last one to its ninth,
    // so all are done.
    EXPECT_EQ(System().mixer().activeVoices(), 2);
    tw.Step(2);
    EXPECT_EQ(System().mixer().activeVoices(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SoundStandsStillWhileTheGameIsPausedOrTimeIsStopped) {
    AudioSource* s = Source("Music", &music, true, AudioChannel::Music);
    s->Play();
    tw.Step(3);
    const double before = System().mixer().voice(0).position;
    EXPECT_GT(before, 0.0);

    tw.world().SendApplicationPause(true);
    tw.Step(20);
    EXPECT_TRUE(System().paused());
    EXPECT_DOUBLE_EQ(System().mixer().voice(0).position, before);
    // Filled with ones beforehand, so zeros afterwards show that Mix wrote silence and did not
    // just leave the buffer alone.
    std::vector<std::int16_t> out(64, 1);
    System().mixer().Mix(out.data(), 64);
    EXPECT_EQ(out, std::vector<std::int16_t>(64, 0)) << "paused, the device gets silence";

    tw.world().SendApplicationPause(false);
    tw.Step();
    EXPECT_FALSE(System().paused());
    EXPECT_GT(System().mixer().voice(0).position, before);

    Time::timeScale = 0.0f;
    // The position is read after a first step at scale zero, so the test checks that the voice
    // stays put from there on, not that it stops at the very moment of the change.
    tw.Step();
    const double stopped = System().mixer().voice(0).position;
    tw.Step(5);
    EXPECT_DOUBLE_EQ(System().mixer().voice(0).position, stopped);
    Time::timeScale = 1.0f;
    tw.Step();
    EXPECT_GT(System().mixer().voice(0).position, stopped);
}

TEST_F(AudioSourceTest, TheSwitchesAreSeparateAndKeptInTheirOwnFile) {
    RegisterUiTypes();
    auto* go = tw.world().CreateGameObject("SoundSwitch");
    auto* label = go->AddComponent<Text>();
    auto* effects = go->AddComponent<AudioSwitch>();
    effects->label = label;
    AudioSource* pickUp = Source("PickUp", &chime);
    AudioSource* loop = Source("Music", &music, true, AudioChannel::Music);
    tw.Step();
    EXPECT_EQ(label->text(), "SOUND ON");
    EXPECT_FALSE(std::ifstream(tw.dataDir() + "/audio.json")) << "nothing written unasked";

    pickUp->Play();
    effects->Toggle();
    EXPECT_EQ(label->text(), "SOUND OFF");
    EXPECT_EQ(SettingsFile(), (nlohmann::json{{"music", true}, {"effects", false}}));
    EXPECT_FALSE(pickUp->isPlaying()) << "effects switched off stop";
    // With effects off this second Play adds no line: the list below still holds the one chime
    // from before the toggle.
    pickUp->Play();
    loop->Play();
    EXPECT_THAT(Sounds(), ElementsAre("Sound: chime", "Sound: music")) << "music still plays";
    EXPECT_FALSE(std::ifstream(tw.dataDir() + "/prefs.json"))
        << "the switches are not stored settings";

    // Music off: the loop keeps its place, silent, and sounds again when switched on.
    System().SetChannelOn(AudioChannel::Music, false);
    std::vector<std::int16_t> out(8, 1);
    System().mixer().Mix(out.data(), 8);
    EXPECT_EQ(out, std::vector<std::int16_t>(8, 0));
    // Switching off the channel leaves the music voice alive and drops it from the sum, unlike the
    // effect above, which was stopped.
    EXPECT_TRUE(loop->isPlaying());
    System().SetChannelOn(AudioChannel::Music, true);
    System().mixer().Mix(out.data(), 8);
    EXPECT_EQ(out, std::vector<std::int16_t>(8, 1000));

    // The next run reads the switches back.
    System().SetChannelOn(AudioChannel::Music, false);
    tw.Restart();
    // The record outlives the world, so the starts from before the restart are removed; index 0
    // below is then the music started in the new world.
    Audio::record().Clear();
    tw.log().Clear();
    EXPECT_FALSE(System().channelOn(AudioChannel::Effects));
    EXPECT_FALSE(System().channelOn(AudioChannel::Music));
    Source("Music", &music, true, AudioChannel::Music)->Play();
    EXPECT_THAT(Sounds(), ElementsAre("Sound: music (muted)"));
    EXPECT_TRUE(Audio::record().recent().at(0).muted);
}

TEST_F(AudioSourceTest, AClipThatGoesAwayTakesItsVoicesWithIt) {
    auto gone = std::make_unique<AudioClip>(MakeClip("gone", 1.0f));
    Source("A", gone.get())->Play();
    Source("B", &chime)->Play();
    ASSERT_EQ(System().mixer().activeVoices(), 2);
    gone.reset();
    EXPECT_EQ(System().mixer().activeVoices(), 1) << "no voice left reading freed samples";
    // Three frames are fewer than the chime's nine, so the count stays at one while the mixer runs
    // on without the freed clip.
    tw.Step(3);
    EXPECT_EQ(System().mixer().activeVoices(), 1);
}

TEST_F(AudioSourceTest, AnUnreadableSwitchFileLeavesBothOn) {
    // The world already exists when this is written, so the test relies on the switches being read
    // later, when the audio system is asked for them.
    std::ofstream(tw.dataDir() + "/audio.json") << "{ not json";
    EXPECT_TRUE(System().channelOn(AudioChannel::Effects));
    EXPECT_TRUE(System().channelOn(AudioChannel::Music));
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "could not be read"));
}

TEST_F(AudioSourceTest, MusicPlaysOnOverASceneReloadAndStopsWithoutASuccessor) {
    bool withMusic = true;
    tw.world().SetSceneBuilder([&](World& w, int, Scene&) {
        if (!withMusic) return;
        auto* s = w.CreateGameObject("Music")->AddComponent<AudioSource>();
        s->clip = &music;
        s->loop = true;
        s->channel = AudioChannel::Music;
        s->playOnStart = true;
    });
    tw.world().LoadSceneNow(0);
    tw.Step(10);
    ASSERT_EQ(Audio::record().count(), 1u);
    const double before = System().mixer().voice(0).position;

    tw.world().RequestSceneLoad(0);
    // The request is carried out during a step. The old source's loop is left waiting and the new
    // source, with the same clip, takes it over, which is why the count stays at one and the
    // position goes on.
    tw.Step(2);
    EXPECT_EQ(Audio::record().count(), 1u) << "not started again";
    EXPECT_GT(System().mixer().voice(0).position, before) << "and not from the start";
    EXPECT_EQ(System().mixer().activeVoices(), 1);

    withMusic = false;
    tw.world().RequestSceneLoad(0);
    tw.Step(2);
    EXPECT_EQ(System().mixer().activeVoices(), 0);
}

TEST_F(AudioSourceTest, AMissingClipIsLoggedAndOnlyItsSoundSkipped) {
    RegisterAudioTypes();
    RegisterContentTypes();
    bool after = false;
    ContentLoader::LoadSceneText(tw.world(), R"({
        "name": "t",
        "assets": [
          {"name": "gone", "type": "engine.AudioClip", "fields": {"file": "sounds/gone.wav"}},
          {"name": "tap", "type": "engine.AudioClip", "fields": {"file": "sounds/tap.wav"}}
        ],
        "objects": [
          {"name": "Gone", "components": [{"type": "engine.AudioSource",
                                          "fields": {"clip": {"asset": "gone"}}}]},
          {"name": "Tap", "components": [{"type": "engine.AudioSource",
                                         "fields": {"clip": {"asset": "tap"}}}]},
          {"name": "Empty", "components": [{"type": "engine.AudioSource"}]}
        ]
    })",
                                 "t.json");
    EXPECT_TRUE(tw.log().Contains(LogType::Warning, "sounds/gone.wav was not found!"));
    AudioSource* tap = nullptr;
    for (auto* s : tw.world().FindObjectsOfType<AudioSource>())
        if (s->gameObject().name == "Tap") tap = s;
    ASSERT_NE(tap, nullptr);
    ASSERT_TRUE(tap->clip->loaded()) << "the shipped tap: " << tap->clip->file();
    EXPECT_EQ(tap->clip->frequency(), 22050);
    EXPECT_NEAR(tap->clip->length(), 0.06f, 0.005f);

    EventList list;
    for (auto* s : tw.world().FindObjectsOfType<AudioSource>())
        list.AddListener([s] { s->Play(); });
    // Listeners run in the order added, so this one comes last and is reached only if neither the
    // unloaded clip nor the empty source broke off the list.
    list.AddListener([&] { after = true; });
    list.Invoke();
    EXPECT_TRUE(after) << "the steps after a missing sound still run";
    EXPECT_THAT(Sounds(), ElementsAre("Sound: tap"));
    EXPECT_TRUE(tw.log().Contains(LogType::Warning, "The clip of Empty was not found!"));
}

}  // namespace
}  // namespace engine
