// Seeded levels of the shipped main scene played by the runner's bots to each kind of
// outcome: the end screen's score, the level's record and the score manager agree, and they
// stay so while the world runs on under the end screen with the bystanders still about.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner/Bots.h"
#include "app/runner/LevelRun.h"
#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/world/RandomNPC.h"
#include "game/world/ScoreManager.h"
#include "game/world/ScoreText.h"
#include "tests/support/EngineTest.h"

namespace {

struct Case {
    const char* name;
    app::BotKind bot;
    std::uint64_t seed;
    app::LevelOutcome outcome;
};

// Seeds whose level ends each way under its bot (the runner's report says the same).
const Case kCases[] = {
    {"WonAtTheEndOfTheChase", app::BotKind::Steer, 3, app::LevelOutcome::Won},
    {"WonByAGrab", app::BotKind::Steer, 1, app::LevelOutcome::Grabbed},
    {"LostDuringTheChase", app::BotKind::Steer, 4, app::LevelOutcome::Lost},
    {"LostArrivingDry", app::BotKind::Idle, 24, app::LevelOutcome::Lost},
};

class EndScoreTest : public ::testing::TestWithParam<Case> {};

std::string EndScreenText(engine::World& world) {
    for (game::ScoreText* t : world.FindObjectsOfType<game::ScoreText>())
        if (!t->pointsOnly) return t->GetComponent<engine::Text>()->text();
    ADD_FAILURE() << "no end screen score";
    return {};
}

TEST_P(EndScoreTest, TheEndScreenTheRecordAndTheScoreManagerAgreeAndNothingChangesAfter) {
    const Case& c = GetParam();
    app::RegisterAllTypes();
    engine::Settings::SetContentRoot(CONTENT_DIR);
    engine::testing::TestWorld tw(c.seed);
    engine::InstallContent(tw.world(), CONTENT_DIR, std::string(CONTENT_DIR) + "/scenes/main.json");
    engine::Random::InitState(c.seed);  // as the runner seeds level 0 of a --levels run
    tw.world().LoadSceneNow(0);
    engine::HeadlessPlatform platform;
    std::unique_ptr<app::Bot> bot = app::MakeBot(c.bot);
    app::LevelRunSetup setup;
    setup.seed = c.seed;
    setup.levels = 1;
    setup.bot = bot.get();
    const app::LevelRunResult run = app::RunLevels(tw.world(), platform, setup);
    ASSERT_EQ(run.levels.size(), 1u);
    const app::LevelRecord& record = run.levels[0];
    ASSERT_EQ(record.outcome, c.outcome) << app::LevelOutcomeName(record.outcome);

    game::ScoreManager* score = game::GameManager::Instance->ScoreManager();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(record.score, score->GetScore());
    EXPECT_EQ(record.multiplier, score->Multipler());
    EXPECT_EQ(EndScreenText(tw.world()), "SCORE " + std::to_string(score->GetScore()));

    // Five more seconds under the end screen, nobody tapping: the bystanders stay where they
    // are and nothing is touched, raised or announced.
    std::vector<engine::Ref<game::RandomNPC>> npcs;
    std::vector<engine::Vector3> at;
    for (game::RandomNPC* n : tw.world().FindObjectsOfType<game::RandomNPC>()) {
        npcs.emplace_back(n);
        at.push_back(n->transform().position());
    }
    ASSERT_EQ(npcs.size(), 5u) << "the bystanders are still about";
    auto* walk = tw.world().FindObjectOfType<game::PlayerSplineMovement>();
    const engine::Vector3 rig = walk->transform().position();
    game::CenteredAnnouncement* announce = game::CenteredAnnouncement::Instance();
    ASSERT_NE(announce, nullptr);
    const std::string said = announce->tmp->text();
    const int shown = score->GetScore(), multiplier = score->Multipler();
    for (int frame = 0; frame < 150; ++frame) {
        ASSERT_TRUE(engine::PollFrameInput(tw.world(), platform));
        engine::RunFrame(tw.world(), platform);
        ASSERT_EQ(score->Multipler(), multiplier) << "a touch after the outcome, frame " << frame;
    }
    EXPECT_EQ(game::GameManager::Instance->CurrentStateName(), "EndScreen");
    EXPECT_EQ(score->GetScore(), shown);
    EXPECT_EQ(EndScreenText(tw.world()), "SCORE " + std::to_string(shown));
    EXPECT_EQ(announce->tmp->text(), said) << "nothing announced over the end screen";
    EXPECT_FLOAT_EQ(announce->tmp->color.a, 0.0f);
    EXPECT_FLOAT_EQ((walk->transform().position() - rig).magnitude(), 0.0f) << "the creature";
    for (std::size_t i = 0; i < npcs.size(); ++i) {
        ASSERT_TRUE(npcs[i]);
        EXPECT_FLOAT_EQ((npcs[i]->transform().position() - at[i]).magnitude(), 0.0f)
            << npcs[i]->gameObject().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndScoreTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

}  // namespace
