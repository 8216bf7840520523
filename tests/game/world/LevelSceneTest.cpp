// Whole levels of the shipped main scene, played with steering input on a seeded level:
// a win by the hide animation, a win by a grab, a loss by running dry, and the two ways one
// level could report two outcomes. Each checked through analytics.jsonl (one outcome for
// the level started) and the stored Level and Tries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"
#include "game/world/RandomNPC.h"
#include "game/world/ScoreManager.h"
#include "game/world/ScoreText.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/game/world/WorldFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using game::testing::Outcomes;

using engine::LogType;

enum class Energy { Collect, Avoid };
enum class Chase { Middle, Grab };

class LevelSceneTest : public ::testing::Test {
  protected:
    LevelSceneTest() : tw(11) {}

    void SetUp() override {
        app::RegisterAllTypes();  // every type, as the runner registers them
        const std::string root = engine::Settings::ContentRoot();
        engine::InstallContent(tw.world(), root, root + "/scenes/main.json");
        tw.world().LoadSceneNow(0);
        walk = tw.world().FindObjectOfType<game::PlayerSplineMovement>();
        lateral = tw.world().FindObjectOfType<game::PlayerLateralMovement>();
        energy = tw.world().FindObjectOfType<game::PlayerEnergy>();
        ASSERT_TRUE(walk && lateral && energy);
        for (auto* npc : tw.world().FindObjectsOfType<game::RandomNPC>())
            if (!npc->flatten) grabbable = npc;
        ASSERT_NE(grabbable, nullptr) << "the main scene has a bystander to grab";
    }
    game::GameManager* manager() const { return game::GameManager::Instance.get(); }
    std::string State() const { return manager()->CurrentStateName(); }

    // The sideways place the player steers to: during play the one among a few lanes with
    // the most wanted items ahead and no spikes; in the chase the middle or the bystander
    // to grab.
    float Target(Energy want, Chase chase) {
        engine::Transform& rig = walk->transform();
        if (State() != "Gameplay") {
            if (chase == Chase::Middle) return 0;
            return rig.InverseTransformPoint(grabbable->transform().position()).x;
        }
        float best = 0, bestScore = -1e9f;
        const float x = lateral->transform().localPosition().x;
        for (float lane = -3; lane <= 3; lane += 0.5f) {
            float score = -0.01f * std::fabs(lane - x);
            auto weigh = [&](engine::Component* c, float w) {
                const engine::Vector3 p = rig.InverseTransformPoint(c->transform().position());
                if (p.z > 0.5f && p.z < 14 && std::fabs(p.x - lane) < 1.4f) score += w;
            };
            for (auto& e : batteries)
                if (e && e->gameObject().activeInHierarchy())
                    weigh(e.get(), want == Energy::Collect ? 1.0f : -5.0f);
            for (auto& s : spikes)
                if (s) weigh(s.get(), -3.0f);
            if (score > bestScore) bestScore = score, best = lane;
        }
        return best;
    }
    // One frame with the finger held where it moves the player towards `target`.
    void SteerTo(float target) {
        const float width = static_cast<float>(engine::Screen::width());
        const float x = lateral->transform().localPosition().x;
        const float d = std::clamp((target - x) * 0.3f / lateral->inputSensitivity, -0.05f, 0.05f);
        tw.next().pointer = {(lateral->prevTouch + d) * width, 900};
        tw.next().primaryHeld = true;
        tw.Step();
    }
    // From the tap to `seconds` after the end of the generated path.
    void Play(Energy want, Chase chase, double seconds) {
        tw.Step();
        tw.RunFor(0.5);
        for (auto* e : tw.world().FindObjectsOfType<game::PickUpEnergy>())
            batteries.emplace_back(e);
        for (auto* s : tw.world().FindObjectsOfType<game::ObstacleSpikes>()) spikes.emplace_back(s);
        tw.Tap();
        ASSERT_EQ(State(), "Gameplay");
        for (int frame = 0; State() == "Gameplay" && frame < 70 * 30; ++frame)
            SteerTo(Target(want, chase));
        ASSERT_EQ(State(), "EndAnimation") << "the end of the path starts the end";
        arrivedWith = energy->energy;
        const double arrived = tw.world().gameTime();
        const int level = manager()->Level();
        // The final depletion shows on the bar only; the energy itself stays as it came.
        auto bar = [&] {
            return energy->energyBarFill ? energy->energyBarFill->fillAmount() : 0.0f;
        };
        float before = bar();
        while (tw.world().gameTime() - arrived < seconds) {
            const double at = tw.world().gameTime();
            SteerTo(Target(want, chase));
            if (won) continue;
            won = manager()->Level() != level;
            if (bar() < before) {
                if (depletionFrom < 0) depletionFrom = at;
                depletionTo = tw.world().gameTime();
            }
            before = bar();
        }
    }

    engine::testing::TestWorld tw;
    game::PlayerSplineMovement* walk = nullptr;
    game::PlayerLateralMovement* lateral = nullptr;
    game::PlayerEnergy* energy = nullptr;
    game::RandomNPC* grabbable = nullptr;
    float arrivedWith = 0;
    bool won = false;
    // Game time of the final depletion's first and last spending before the win.
    double depletionFrom = -1, depletionTo = -1;
    std::vector<engine::Ref<game::PickUpEnergy>> batteries;
    std::vector<engine::Ref<game::ObstacleSpikes>> spikes;
};

TEST_F(LevelSceneTest, ASteeredRunWithEnergyWinsByTheHideAnimation) {
    Play(Energy::Collect, Chase::Middle, 16);
    // The energy brought to the end lasts through the chase: the final depletion (a full
    // bar in fullDepletionDuration seconds) spends for no longer than it can.
    ASSERT_TRUE(won);
    ASSERT_GT(depletionFrom, 0) << "the final depletion spent energy";
    EXPECT_GE(arrivedWith * energy->fullDepletionDuration, depletionTo - depletionFrom)
        << "arrived with " << arrivedWith << " of a bar lasting " << energy->fullDepletionDuration
        << " s; the depletion ran " << depletionTo - depletionFrom << " s before the win";
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelStart", "LevelComplete"));
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_EQ(manager()->Level(), 1);
    EXPECT_EQ(manager()->Tries(), 0);
    EXPECT_NE(grabbable->transform().parent(),
              lateral->GetComponent<game::PlayerAnimations>()->grabbedItemParent.get());
    game::ScoreManager* score = manager()->ScoreManager();
    EXPECT_GT(score->Multipler(), 4) << "three zones and the bystanders";
    EXPECT_GT(score->Score(), 0) << "parts were collected on the way";
    game::ScoreText* shown = nullptr;
    for (game::ScoreText* s : tw.world().FindObjectsOfType<game::ScoreText>())
        if (!s->pointsOnly) shown = s;  // not the HUD's points
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetComponent<engine::Text>()->text(),
              "SCORE " + std::to_string(score->GetScore()))
        << "the end screen shows points times multiplier";
    EXPECT_THAT(tw.log().Texts(LogType::Error), ::testing::IsEmpty());
}

TEST_F(LevelSceneTest, AGrabWinsAndTheDepletionNeverLosesItAfterwards) {
    Play(Energy::Collect, Chase::Grab, 16);
    EXPECT_EQ(grabbable->transform().parent(),
              lateral->GetComponent<game::PlayerAnimations>()->grabbedItemParent.get());
    // Sixteen seconds covers any depletion (7 s from a full bar): one outcome, a win.
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelStart", "LevelComplete"));
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_FALSE(walk->DisabledMovement);
    EXPECT_EQ(manager()->Level(), 1);
    EXPECT_EQ(manager()->Tries(), 0);
    EXPECT_THAT(tw.log().Texts(LogType::Error), ::testing::IsEmpty());
}

TEST_F(LevelSceneTest, ARunWithoutEnergyLosesAndALostCreatureNeverGrabs) {
    // Steered onto the bystander to grab, after the loss: the chase still carries the
    // creature into it, and the loss must stay a loss.
    Play(Energy::Avoid, Chase::Grab, 10);
    EXPECT_EQ(arrivedWith, 0.0f);
    EXPECT_TRUE(walk->DisabledMovement);
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelStart", "LevelFail"));
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_EQ(manager()->Level(), 0);
    EXPECT_EQ(manager()->Tries(), 1);
    EXPECT_NE(grabbable->transform().parent(),
              lateral->GetComponent<game::PlayerAnimations>()->grabbedItemParent.get());
    EXPECT_THAT(tw.log().Texts(LogType::Error), ::testing::IsEmpty());
}

}  // namespace
