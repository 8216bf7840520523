// The creature's energy: the bar's fill and icon following each animation from where the
// last one stood, the icon's pulse at full energy, drains in one spike and in two that
// overlap, the final depletion losing the level once when it runs out, no energy at the
// end losing at once, a pick-up cancelling the depletion, and missing references.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tween/Tween.h"
#include "tests/game/player/EndOfLevelScene.h"

namespace {

using engine::LogType;
using game::PlayerEnergy;

class PlayerEnergyTest : public ::testing::Test {
  protected:
    PlayerEnergyTest() : scene(tw.world()) { tw.Step(); }

    // Where the bar shows an energy value: its fill, and the icon riding on top.
    void ExpectBarAt(float v, float tolerance = 1e-4f) const {
        EXPECT_NEAR(scene.fill->fillAmount(), v, tolerance);
        const engine::Vector2 at = scene.icon->anchoredPosition();
        EXPECT_EQ(at.x, 0.0f);
        EXPECT_NEAR(at.y, v * 562 + 50, 562 * tolerance);
    }
    float IconScale() const { return scene.icon->gameObject().transform().localScale().x; }
    std::vector<std::string> Problems() {
        std::vector<std::string> out = tw.log().Texts(LogType::Error);
        for (const auto& w : tw.log().Texts(LogType::Warning)) out.push_back(w);
        return out;
    }

    engine::testing::TestWorld tw{5};
    game::testing::EndOfLevelScene scene;
    PlayerEnergy* energy() const { return scene.energy; }
};

TEST_F(PlayerEnergyTest, TheBarAnimatesFromWhereItStandsAndTheIconRidesOnIt) {
    EXPECT_EQ(energy()->energy, 0.0f) << "every level starts without energy";
    EXPECT_EQ(energy()->playerSpline.get(), scene.walk) << "the parent's forward motion";
    EXPECT_EQ(energy()->playerLateralMovement.get(), scene.lateral);
    EXPECT_EQ(energy()->playerParts.get(), scene.creature->parts);

    struct Step {
        float add;
        float energy;  // after clamping
    } steps[] = {{0.3f, 0.3f}, {0.5f, 0.8f}, {0.6f, 1.0f}, {-0.25f, 0.75f}, {-2.0f, 0.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.add);
        energy()->AddOrRemoveEnergy(s.add);
        EXPECT_FLOAT_EQ(energy()->energy, s.energy);
        tw.RunFor(0.6);  // longer than a bar animation
        ExpectBarAt(s.energy);
        EXPECT_FLOAT_EQ(energy()->currentlyDisplayedEnergy, s.energy);
    }

    // Two animations in quick succession: the second starts where the first had got to.
    energy()->AddOrRemoveEnergy(1.0f);
    tw.RunFor(0.25);  // half way (linear): 0.5
    const float reached = energy()->currentlyDisplayedEnergy;
    EXPECT_NEAR(reached, 0.5f, 0.05f);
    energy()->AddOrRemoveEnergy(-0.6f);
    tw.Step();
    EXPECT_LT(std::fabs(energy()->currentlyDisplayedEnergy - reached), 0.1f) << "no jump";
    tw.RunFor(0.6);
    ExpectBarAt(0.4f);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(PlayerEnergyTest, AtFullEnergyEachFinishedBarAnimationTogglesTheIconsPulse) {
    energy()->AddOrRemoveEnergy(1.0f);
    tw.RunFor(0.55);
    EXPECT_TRUE(energy()->isTweening) << "the first finished animation at 1 starts it";
    float low = 10, high = 0;
    for (int i = 0; i < 60; ++i) {
        tw.Step();
        low = std::min(low, IconScale());
        high = std::max(high, IconScale());
    }
    EXPECT_NEAR(low, 1.0f, 0.05f);
    EXPECT_NEAR(high, 1.5f, 0.05f) << "ping-pong to the pulse scale and back, on and on";

    energy()->AddOrRemoveEnergy(0.5f);  // still full: the next finished animation stops it
    tw.RunFor(0.55);
    EXPECT_FALSE(energy()->isTweening);
    tw.RunFor(0.15);
    EXPECT_FLOAT_EQ(IconScale(), 1.0f) << "back to 1 in a tenth of a second";
    tw.RunFor(1.0);
    EXPECT_FLOAT_EQ(IconScale(), 1.0f);

    energy()->AddOrRemoveEnergy(0.5f);  // and the one after starts it again
    tw.RunFor(0.55);
    EXPECT_TRUE(energy()->isTweening);
}

TEST_F(PlayerEnergyTest, SpikesDrainWhileTheCreatureStandsInThem) {
    energy()->energyLostPerSecond = -0.08f;  // 0.02 a bite
    energy()->AddOrRemoveEnergy(1.0f);
    tw.RunFor(0.6);

    // Without control (before play or after it), entering spikes does nothing.
    energy()->StartLosingEnergy();
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(energy()->energy, 1.0f);
    EXPECT_EQ(scene.Vibrations(), 0u);

    // Each bite takes 0.02 and vibrates; a drain bites at once, then on the first frame a
    // quarter second later (every 8 frames of 1/30 s).
    scene.lateral->SetPlayerControl(true);
    auto bitesOver = [&](int frames) {
        const std::size_t before = scene.Vibrations();
        const float energyBefore = energy()->energy;
        tw.Step(frames);
        const std::size_t bites = scene.Vibrations() - before;
        EXPECT_NEAR(energyBefore - energy()->energy, 0.02f * static_cast<float>(bites), 1e-5f);
        return bites;
    };
    energy()->StartLosingEnergy();
    EXPECT_NEAR(energy()->energy, 0.98f, 1e-5f) << "the first bite at once";
    EXPECT_EQ(scene.Vibrations(), 1u);
    EXPECT_EQ(bitesOver(32), 4u) << "one spike";

    // A second spike overlapping the first: two drains, as long as both are touched.
    energy()->StartLosingEnergy();
    EXPECT_EQ(bitesOver(32), 8u) << "two spikes";
    energy()->StopLosingEnergy();  // left one of them
    EXPECT_EQ(bitesOver(32), 4u);
    energy()->StopLosingEnergy();  // left the other: nothing drains any more
    EXPECT_EQ(bitesOver(64), 0u);
    EXPECT_TRUE(energy()->loseEnergy.empty());
    energy()->StopLosingEnergy();  // leaving more often than entering is harmless

    // At no energy a drain still bites (it stays at 0) and vibrates.
    energy()->energyLostPerSecond = -4;
    energy()->StartLosingEnergy();
    tw.Step(32);
    EXPECT_EQ(energy()->energy, 0.0f);
    const std::size_t vibrations = scene.Vibrations();
    tw.Step(32);
    EXPECT_EQ(scene.Vibrations(), vibrations + 4);
    energy()->StopLosingEnergy();
    tw.RunFor(0.6);
    ExpectBarAt(0.0f);
    EXPECT_EQ(Problems(), std::vector<std::string>{});
}

TEST_F(PlayerEnergyTest, TheFinalDepletionSpendsTheEnergyAndLosesTheLevelOnceWhenItRunsOut) {
    energy()->AddOrRemoveEnergy(0.5f);
    tw.RunFor(0.6);
    scene.walk->StartMoving();
    scene.manager->SetState("EndAnimation");
    const std::size_t vibrations = scene.Vibrations();
    const double start = tw.world().gameTime();
    energy()->StartFinalDepletion();
    float last = 0.5f;
    while (scene.State() == "EndAnimation" && tw.world().gameTime() - start < 8) {
        tw.Step();
        ASSERT_LE(scene.fill->fillAmount(), last + 1e-6f) << "the bar only goes down";
        last = scene.fill->fillAmount();
        EXPECT_EQ(energy()->energy, 0.5f) << "the energy itself is left alone";
    }
    EXPECT_NEAR(tw.world().gameTime() - start, 5.0, 0.05) << "0.5 × 10 seconds";
    EXPECT_EQ(scene.State(), "EndScreen");
    ExpectBarAt(0.0f);
    EXPECT_EQ(scene.manager->Tries(), 1) << "lost once";
    EXPECT_TRUE(scene.walk->DisabledMovement);
    EXPECT_FALSE(scene.walk->IsWalking());
    EXPECT_FALSE(scene.follower->follow);
    EXPECT_EQ(scene.creature->Shown(), std::vector<std::string>{}) << "the body broke apart";
    EXPECT_EQ(scene.Vibrations(), vibrations + 1);
    tw.RunFor(3);
    EXPECT_EQ(scene.manager->Tries(), 1);
    EXPECT_EQ(std::count(scene.entered.begin(), scene.entered.end(), "EndScreen"), 1);
    scene.walk->StartMoving();
    EXPECT_FALSE(scene.walk->IsWalking()) << "movement stays disabled";
}

TEST_F(PlayerEnergyTest, WithNoEnergyAtTheEndTheLevelIsLostAtOnce) {
    scene.walk->StartMoving();
    scene.manager->SetState("EndAnimation");
    energy()->StartFinalDepletion();
    EXPECT_EQ(scene.State(), "EndScreen");
    EXPECT_EQ(scene.manager->Tries(), 1);
    EXPECT_TRUE(scene.walk->DisabledMovement);
    EXPECT_FALSE(engine::Tween::IsTweening(scene.player)) << "no depletion tween";
}

TEST_F(PlayerEnergyTest, APickUpOrTheEndOfThePathStopsTheDepletionWhereItStands) {
    for (bool pickUp : {true, false}) {
        SCOPED_TRACE(pickUp ? "an energy pick-up" : "the end of the final path");
        energy()->AddOrRemoveEnergy(1.0f);
        tw.RunFor(0.6);
        energy()->StartFinalDepletion();
        tw.RunFor(2);
        const float shown = scene.fill->fillAmount();
        EXPECT_NEAR(shown, 0.8f, 0.01f);
        // At full energy the icon's pulse is switched on and off on every frame.
        const bool before = energy()->isTweening;
        tw.Step();
        EXPECT_NE(energy()->isTweening, before);
        if (pickUp)
            energy()->AddOrRemoveEnergy(0.1f);  // the bar animation's cancel
        else
            energy()->StopFinalDepletion();
        tw.RunFor(15);
        EXPECT_NE(scene.State(), "EndScreen") << "the level can no longer run out";
        EXPECT_EQ(scene.manager->Tries(), 0);
        if (!pickUp) {
            EXPECT_NEAR(scene.fill->fillAmount(), shown, 0.01f);
        }
    }
}

TEST(PlayerEnergyReferences, MissingOnesAreSaidOnceAndTheRunOutStillLoses) {
    engine::testing::TestWorld tw{2};
    game::testing::EndOfLevelScene scene(tw.world());
    tw.Step();
    PlayerEnergy* energy = scene.energy;
    energy->energyBarFill = nullptr;
    energy->energyIcon = nullptr;
    energy->playerSpline = nullptr;
    energy->playerParts = nullptr;
    energy->AddOrRemoveEnergy(1.0f);
    energy->AddOrRemoveEnergy(-0.5f);
    tw.RunFor(1.2);
    energy->StartFinalDepletion();
    tw.RunFor(6);
    EXPECT_EQ(scene.State(), "EndScreen") << "the run-out loses all the same";
    EXPECT_EQ(scene.manager->Tries(), 1);
    EXPECT_EQ(
        tw.log().Texts(LogType::Error),
        (std::vector<std::string>{"energyBarFill was not found!", "energyIcon was not found!",
                                  "playerSpline was not found!", "playerParts was not found!"}));

    energy->playerLateralMovement = nullptr;
    energy->StartLosingEnergy();
    energy->StartLosingEnergy();
    EXPECT_EQ(tw.log().Count(LogType::Error), 5u);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "playerLateralMovement was not found!"));

    // Without a game manager the run-out stops and breaks the creature and says so.
    game::GameManager::Instance = nullptr;
    energy->playerSpline = scene.walk;
    energy->energy = 0;
    energy->StartFinalDepletion();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "GameManager was not found!"));
}

}  // namespace
