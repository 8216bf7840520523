// The shipped game's sounds, read from the silent back end's log in seeded headless runs:
// music from the start, the tap that starts a level, a chime for each part scored, a rising
// chime for each rise of the multiplier, the spike's thud and the energy zap, the win or
// loss, and the restart's sound; a run plays the same with the sound switched off; and the
// end screen's switches, tapped, are kept in audio.json for the next run.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/runner/Bots.h"
#include "app/runner/LevelRun.h"
#include "app/runner/RegisterTypes.h"
#include "engine/audio/AudioSwitch.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "tests/support/EngineTest.h"

namespace {

// Records and log come from the same run, so the sounds in the log can be checked against the
// scores in the records.
struct PlayedRun {
    std::vector<app::LevelRecord> levels;
    std::vector<std::string> log;  // the main-thread log, in order
};

// Plays `levels` levels of the shipped scene in `tw` with a bot.
std::vector<app::LevelRecord> PlayIn(engine::testing::TestWorld& tw, std::uint64_t seed,
                                     app::BotKind kind, int levels) {
    engine::InstallContent(tw.world(), CONTENT_DIR);
    // Seeded right before the scene loads, so loading draws from this seed even when the world was
    // made with another or has already played a level.
    engine::Random::InitState(seed);
    tw.world().LoadSceneNow(0);
    engine::HeadlessPlatform platform;
    std::unique_ptr<app::Bot> bot = app::MakeBot(kind);
    app::LevelRunSetup setup;
    setup.seed = seed;
    setup.levels = static_cast<std::uint64_t>(levels);
    setup.frames = 30 * 60 * 4;  // a safety net: 4 minutes of game
    // The setup holds a plain pointer, so `bot` has to stay alive until RunLevels returns.
    setup.bot = bot.get();
    return app::RunLevels(tw.world(), platform, setup).levels;
}

PlayedRun Play(std::uint64_t seed, app::BotKind kind, int levels,
               const std::string& audioJson = "") {
    engine::testing::TestWorld tw(seed);
    // The settings file has to be in place before PlayIn loads the scene. Without text no file is
    // written and the game starts with its defaults.
    if (!audioJson.empty()) std::ofstream(tw.dataDir() + "/audio.json") << audioJson;
    PlayedRun run;
    run.levels = PlayIn(tw, seed, kind, levels);
    // The texts are copied out because the world and its log end with this function.
    for (const auto& m : tw.log().messages()) run.log.push_back(m.text);
    return run;
}

// Counts over the half-open range from `from` to `to`, cut off at the log's end. Lines must match
// whole, so "Sound: music (muted)" does not count as "Sound: music".
std::size_t Count(const std::vector<std::string>& log, std::size_t from, std::size_t to,
                  const std::string& line) {
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i < log.size(); ++i) n += log[i] == line;
    return n;
}

// Returns log.size() when the line is absent. Callers compare with that to see whether it was
// found, and can pass it on as the end of a range.
std::size_t Find(const std::vector<std::string>& log, std::size_t from, const std::string& line) {
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i] == line) return i;
    return log.size();
}

class SoundEventsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app::RegisterAllTypes();
        engine::Settings::SetContentRoot(CONTENT_DIR);
    }
};

TEST_F(SoundEventsTest, EveryEventOfTheShippedLevelMakesItsSound) {
    struct Case {
        std::uint64_t seed;
        app::BotKind bot;
    } cases[] = {{3, app::BotKind::Steer}, {5, app::BotKind::Idle}};
    // Gathered over all levels of both cases, since no single level has to contain a win, a loss,
    // a spike and an energy zap.
    bool sawWin = false, sawLoss = false, sawSpike = false, sawEnergy = false;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const PlayedRun run = Play(c.seed, c.bot, 2);
        const std::vector<std::string>& log = run.log;
        ASSERT_EQ(run.levels.size(), 2u);
        EXPECT_EQ(Count(log, 0, log.size(), "Sound: music"), 1u)
            << "the music starts once and plays on over the restart";
        EXPECT_LT(Find(log, 0, "Sound: music"), Find(log, 0, "LevelStarted Event!"));

        // Where the search for the next level begins. It moves to each level's end, so the second
        // pass cannot find the first level's start again.
        std::size_t at = 0;
        for (std::size_t i = 0; i < run.levels.size(); ++i) {
            const app::LevelRecord& level = run.levels[i];
            SCOPED_TRACE("level " + std::to_string(i));
            const std::size_t start = Find(log, at, "LevelStarted Event!");
            ASSERT_LT(start, log.size());
            const bool lost = level.outcome == app::LevelOutcome::Lost;
            const std::size_t end =
                Find(log, start, lost ? "LevelFailed Event!" : "LevelComplete Event!");
            ASSERT_LT(end, log.size());
            // In range: the outcome line was found after `start`, so at least one more entry
            // follows it.
            EXPECT_EQ(log[start + 1], "Sound: tap") << "the tap that started play";

            // Each part scored chimes; each rise of the multiplier rings the zone bell.
            const int points = level.score / level.multiplier;
            // The score is the points times the multiplier, at 10 points a part. A score of 120 at
            // multiplier 3 gives 40 points, so 4 pickups, and 2 zone bells for the rises from 1 to
            // 3.
            EXPECT_EQ(Count(log, start, end, "Sound: pickup"), std::size_t(points / 10));
            EXPECT_EQ(Count(log, start, end, "Sound: zone"), std::size_t(level.multiplier - 1));
            sawSpike |= Count(log, start, end, "Sound: spike") > 0;
            sawEnergy |= Count(log, start, end, "Sound: energy") > 0;

            // Other log lines may stand between the outcome and its sound, so this skips ahead to
            // the first sound of any kind.
            std::size_t sting = end;
            while (sting < log.size() && log[sting].rfind("Sound: ", 0) != 0) ++sting;
            ASSERT_LT(sting, log.size());
            EXPECT_EQ(log[sting], lost ? "Sound: lose" : "Sound: win")
                << "the outcome's sound next";
            sawWin |= !lost;
            sawLoss |= lost;
            // The last level has no restart after it.
            if (i + 1 < run.levels.size()) {
                // The restart button's sound comes between the end screen and the next level.
                const std::size_t next = Find(log, end, "LevelStarted Event!");
                EXPECT_GE(Count(log, end, next, "Sound: restart"), 1u);
            }
            at = end;
        }
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawLoss);
    EXPECT_TRUE(sawSpike);
    EXPECT_TRUE(sawEnergy);
}

TEST_F(SoundEventsTest, SoundChangesNothingOfTheLevel) {
    const PlayedRun on = Play(8, app::BotKind::Steer, 2);
    // Same seed, bot and level count as the first run, so the sound settings are the only input
    // that differs.
    const PlayedRun off = Play(8, app::BotKind::Steer, 2, R"({"music": false, "effects": false})");
    EXPECT_EQ(on.levels, off.levels);
    std::size_t sounds = 0;
    for (const std::string& line : off.log) sounds += line.rfind("Sound: ", 0) == 0;
    EXPECT_EQ(sounds, 1u) << "switched off, only the music loop starts (muted)";
    EXPECT_NE(Find(off.log, 0, "Sound: music (muted)"), off.log.size());
}

TEST_F(SoundEventsTest, TheEndScreensSwitchesAreTappedAndKeptForTheNextRun) {
    engine::testing::TestWorld tw(3);
    ASSERT_EQ(PlayIn(tw, 3, app::BotKind::Steer, 1).size(), 1u);
    tw.RunFor(1.0);  // the end screen has shown
    // Finds the switch of a channel and taps the middle of its rectangle: x 100 and width 60 give
    // 130. It first checks that the event system resolves that point to this switch, so a control
    // lying over it is noticed. Returns null after a recorded failure, which the caller must
    // assert on.
    auto tap = [&](engine::AudioChannel channel) {
        for (auto* sw : tw.world().FindObjectsOfType<engine::AudioSwitch>()) {
            if (sw->channel != channel) continue;
            const engine::Rect r = sw->GetComponent<engine::RectTransform>()->screenRect();
            const engine::Vector2 p{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            engine::Selectable* control = engine::EventSystem::current()->ControlAt(p);
            EXPECT_TRUE(control && &control->gameObject() == &sw->gameObject())
                << "the switch takes the tap at its middle";
            tw.Tap(p);
            return sw;
        }
        ADD_FAILURE() << "no switch on the end screen";
        // The cast gives this return the same type as the one above, which the lambda's deduced
        // return type requires.
        return static_cast<engine::AudioSwitch*>(nullptr);
    };
    engine::AudioSwitch* sound = tap(engine::AudioChannel::Effects);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->label->text(), "SOUND OFF");
    // The whole file is compared, so this also shows that switching the effects left the music
    // setting on.
    EXPECT_EQ(engine::testing::ReadFile(tw.dataDir() + "/audio.json"),
              "{\n  \"effects\": false,\n  \"music\": true\n}\n");
    engine::AudioSwitch* music = tap(engine::AudioChannel::Music);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->label->text(), "MUSIC OFF");
    EXPECT_EQ(engine::testing::ReadFile(tw.dataDir() + "/audio.json"),
              "{\n  \"effects\": false,\n  \"music\": false\n}\n");

    // The next run starts silent, switches showing so.
    tw.Restart();
    // Drops the first run's sounds, so the list below holds only those of the second.
    tw.log().Clear();
    PlayIn(tw, 4, app::BotKind::Steer, 1);
    std::vector<std::string> sounds;
    for (const std::string& t : tw.log().Texts(engine::LogType::Log))
        if (t.rfind("Sound: ", 0) == 0) sounds.push_back(t);
    // A whole level was played, yet the muted music loop is the only sound logged.
    EXPECT_EQ(sounds, std::vector<std::string>{"Sound: music (muted)"});
    // Gives the end screen time to show again before its switches are read.
    tw.RunFor(1.0);
    for (auto* sw : tw.world().FindObjectsOfType<engine::AudioSwitch>())
        EXPECT_EQ(sw->label->text(),
                  sw->channel == engine::AudioChannel::Music ? "MUSIC OFF" : "SOUND OFF");
}

}  // namespace
