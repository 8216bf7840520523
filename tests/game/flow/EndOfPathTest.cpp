// The end of a followed path in each state, twice in one frame, and the hide animation's
// end winning whatever the state; on a small scene built in code.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/Tween.h"
#include "tests/game/player/EndOfLevelScene.h"

namespace {

using engine::LogType;
using game::testing::EndOfLevelScene;

class EndOfPathTest : public ::testing::Test {
  protected:
    // After this first frame the scene is in Gameplay, where the second test begins.
    EndOfPathTest() : scene(tw.world()) { tw.Step(); }
    // Counts entries, not changes, so entering a state again from itself counts once more.
    long Entered(const std::string& state) const {
        return std::count(scene.entered.begin(), scene.entered.end(), state);
    }
    // Must stay above the scene: members are built in order, and the scene is built in this world.
    engine::testing::TestWorld tw{6};
    EndOfLevelScene scene;
};

TEST_F(EndOfPathTest, WhatTheEndOfAPathDoesInEachState) {
    // The state at the path's end, the state expected afterwards, and whether the creature hides.
    struct Case {
        const char* state;
        const char* after;
        bool hides;
    } cases[] = {
        {"Gameplay", "EndAnimation", false},
        {"EndAnimation", "EndAnimation", true},
        {"EndScreen", "EndScreen", false},
        {"Boot", "Boot", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EndOfLevelScene& s = scene;
        // No frame runs inside the loop, so a trigger set by one case would still be set in the
        // next.
        s.animations->quadrupedAnimator->ResetTrigger("Hide");
        s.animations->bipedAnimator->ResetTrigger("Hide");
        s.energy->energy = 1;
        // Each case starts with a running depletion, so that a stopped one can be told from one
        // that never ran.
        s.energy->StartFinalDepletion();
        s.manager->SetState(c.state);
        s.manager->PathCompleted();
        EXPECT_EQ(s.State(), c.after);
        EXPECT_EQ(s.animations->quadrupedAnimator->GetBool("Hide"), c.hides);
        EXPECT_EQ(s.animations->bipedAnimator->GetBool("Hide"), c.hides);
        // Hiding and stopping the depletion go together: in the other states the tween runs on.
        EXPECT_EQ(engine::Tween::IsTweening(s.player), !c.hides) << "the depletion stops";
        // Clears a depletion that was left running, so the next case sees only its own.
        engine::Tween::Cancel(s.player);
    }
    EXPECT_EQ(scene.manager->Level(), 0) << "no state change wins by itself";
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(EndOfPathTest, TwiceInOneFrameTheSecondHidesTheCreatureAndItsHideWins) {
    scene.energy->energy = 1;
    ASSERT_EQ(scene.State(), "Gameplay");
    scene.manager->PathCompleted();
    scene.energy->StartFinalDepletion();  // the end sequence, started on entering
    // The first call has already moved the state to EndAnimation, so this one takes the hiding
    // branch without entering the state again.
    scene.manager->PathCompleted();
    EXPECT_EQ(scene.State(), "EndAnimation");
    EXPECT_EQ(Entered("EndAnimation"), 1);
    EXPECT_FALSE(engine::Tween::IsTweening(scene.player)) << "the depletion stopped";
    // The animator acts on its trigger when a frame runs, not when it is set.
    tw.Step();
    EXPECT_EQ(scene.animations->quadrupedAnimator->currentStateName(), "Hide");
    // Still short of one second; the 0.2 that follows takes it past the end.
    tw.RunFor(0.9);
    EXPECT_EQ(scene.State(), "EndAnimation");
    tw.RunFor(0.2);  // the end of the one-second hide
    EXPECT_EQ(scene.State(), "EndScreen");
    EXPECT_EQ(scene.manager->Level(), 1);
    EXPECT_EQ(scene.manager->Tries(), 0);
    // Long enough for a repeating hide to report its end again, which would raise the level to 2.
    tw.RunFor(2);
    EXPECT_EQ(scene.manager->Level(), 1) << "the hide ends once";
}

TEST_F(EndOfPathTest, TheHidesEndWinsWhateverTheState) {
    // The event is called directly on the rig's component, so no animation has to play.
    auto* events = scene.Rig("Quadruped")->gameObject().GetComponent<game::AnimationEvents>();
    for (const char* state : {"Gameplay", "Boot", "EndScreen"}) {
        SCOPED_TRACE(state);
        scene.manager->SetState(state);
        // Taken after SetState, because setting EndScreen is itself an entry and must not be
        // counted as the event's.
        const long before = Entered("EndScreen");
        const int level = scene.manager->Level();
        events->OnHideComplete();
        EXPECT_EQ(scene.State(), "EndScreen");
        EXPECT_EQ(Entered("EndScreen"), before + 1) << "entered (again)";
        EXPECT_EQ(scene.manager->Level(), level + 1) << "reported and counted again";
    }
    // Without a manager the event has nothing to tell, and must log an error instead of using the
    // null instance.
    game::GameManager::Instance = nullptr;
    events->OnHideComplete();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "GameManager was not found!"));
}

TEST_F(EndOfPathTest, AMissingPlayerOrComponentIsSaidOnceAndSkipsOnlyItsStep) {
    // PathCompleted reaches for the animations and the player in this state, so both gaps can be
    // met here.
    scene.manager->SetState("EndAnimation");
    engine::Object::Destroy(scene.animations);
    // Gives the destruction a frame to take effect before the path ends.
    tw.Step();
    scene.energy->energy = 1;
    scene.energy->StartFinalDepletion();
    scene.manager->PathCompleted();
    // The repeated call must add no second message; the same holds for the missing player below.
    scene.manager->PathCompleted();
    EXPECT_FALSE(engine::Tween::IsTweening(scene.player)) << "the depletion still stops";
    scene.manager->player = nullptr;
    scene.manager->PathCompleted();
    scene.manager->PathCompleted();
    // The whole list is compared, so four calls leave exactly two errors, in the order the gaps
    // were met.
    EXPECT_EQ(
        tw.log().Texts(LogType::Error),
        (std::vector<std::string>{"PlayerAnimations was not found!", "player was not found!"}));
}

}  // namespace
