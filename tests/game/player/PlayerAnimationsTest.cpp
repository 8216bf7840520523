// The rigs' animators fed every frame with the forward motion and the leg count (both
// rigs, whichever is shown), the hide trigger on both, and missing animators said once.
#include <gtest/gtest.h>

#include "tests/game/player/EndOfLevelScene.h"

namespace {

using engine::LogType;
using game::BodyType;
using game::PartId;
using game::PartType;

// The rows below build on one another in a single scene: each action changes the creature that the
// row before left behind, then one frame passes and both animators are read. Reordering rows
// changes the expected leg counts.
TEST(PlayerAnimationsTest, BothAnimatorsGetTheWalkAndTheLegCountEveryFrame) {
    engine::testing::TestWorld tw{4};
    game::testing::EndOfLevelScene scene(tw.world());
    game::PlayerAnimations* animations = scene.animations;
    EXPECT_EQ(animations->playerParts.get(), scene.creature->parts);
    EXPECT_EQ(animations->splineMovement.get(), scene.walk);
    engine::Animator* quadruped = animations->quadrupedAnimator.get();
    engine::Animator* biped = animations->bipedAnimator.get();
    ASSERT_TRUE(quadruped && biped);

    // The legs value is the total worn after the row, not the change: one human leg, then three
    // crab legs make 4, and the spikes bring it down to 3. Stopping touches only the walking flag,
    // so 4 carries over.
    struct Frame {
        const char* what;
        std::function<void()> act;
        bool walking;
        int legs;
    } frames[] = {
        {"at rest", [] {}, false, 0},
        {"walking", [&] { scene.walk->StartMoving(); }, true, 0},
        {"a leg",
         [&] {
             scene.creature->parts->ChangePart(PartType::legs, PartId::humanLeg, BodyType::none);
         },
         true, 1},
        {"four legs on a four-legged build",
         [&] {
             for (int i = 0; i < 3; ++i)
                 scene.creature->parts->ChangePart(PartType::legs, PartId::crabLeg, BodyType::none);
         },
         true, 4},
        {"stopped", [&] { scene.walk->StopMoving(); }, false, 4},
        {"spikes took one", [&] { scene.creature->parts->DeactivateRandomSlot(); }, false, 3},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        f.act();
        // The parameters are fed during a frame, so a step has to come between the action and the
        // checks.
        tw.Step();
        for (engine::Animator* a : {quadruped, biped}) {
            EXPECT_EQ(a->GetBool("isWalking"), f.walking);
            EXPECT_EQ(a->GetInteger("Legs"), f.legs) << "the hidden rig's animator as well";
        }
    }
    // Leg changes leave the build a quadruped, which is what makes the biped the hidden rig here.
    EXPECT_EQ(scene.creature->parts->CurrentBodyType(), BodyType::quadruped);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST(PlayerAnimationsTest, HideSetsTheTriggerOnBothAndTheShownRigHides) {
    engine::testing::TestWorld tw{4};
    game::testing::EndOfLevelScene scene(tw.world());
    tw.Step();
    scene.animations->Hide();
    // Read before the next frame, so this shows what Hide itself set, before an animator has acted
    // on it.
    EXPECT_TRUE(scene.animations->quadrupedAnimator->GetBool("Hide"));
    EXPECT_TRUE(scene.animations->bipedAnimator->GetBool("Hide"));
    tw.Step();
    EXPECT_EQ(scene.animations->quadrupedAnimator->currentStateName(), "Hide");
    EXPECT_EQ(scene.animations->bipedAnimator->currentStateName(), "Idle")
        << "the hidden rig does not play";
}

TEST(PlayerAnimationsTest, MissingAnimatorsAndMotionAreSaidOnce) {
    engine::testing::TestWorld tw{4};
    game::testing::EndOfLevelOptions options;
    options.animators = false;
    game::testing::EndOfLevelScene scene(tw.world(), options);
    // The scene option drops only the animators, so the forward motion is cleared by hand before
    // the first frame runs.
    scene.animations->splineMovement = nullptr;
    tw.Step(3);
    scene.animations->Hide();
    scene.animations->Hide();
    // Three frames and two Hide calls run into the same gaps, yet each reference is logged once.
    // The list comparison also fixes the order, motion first.
    EXPECT_EQ(tw.log().Texts(LogType::Error),
              (std::vector<std::string>{"splineMovement was not found!",
                                        "quadrupedAnimator was not found!",
                                        "bipedAnimator was not found!"}));
}

}  // namespace
