// Player movement: the ride along the path, steering against scripted drags (the press
// frame, holding, releasing, the range), control given and taken, the move forwards for
// each build, and a screen without width.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tween.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "tests/game/player/CreatureFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::Vector3;
using game::BodyType;
using game::PartId;
using game::PlayerLateralMovement;
using game::PlayerSplineMovement;

// One rig goes through the whole life of a ride: idle, moving, stopped, then disabled. Each stage
// relies on the state that the stage before it left.
TEST(PlayerSplineMovementTest, StartAndStopTheRideAlongThePath) {
    engine::testing::TestWorld tw;
    auto* path = tw.world().CreateGameObject("Path")->AddComponent<engine::SplineComputer>();
    path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, 100})});
    auto* rig = tw.world().CreateGameObject("Rig");
    auto* follower = rig->AddComponent<engine::SplineFollower>();
    follower->spline = path;
    auto* move = rig->AddComponent<PlayerSplineMovement>();
    // Nothing in the test assigns this reference: the component picks up the follower that sits on
    // the same object.
    EXPECT_EQ(move->follower.get(), follower);
    EXPECT_FALSE(move->IsWalking());
    tw.RunFor(1);
    EXPECT_EQ(rig->transform().position(), Vector3::zero()) << "nothing moves at creation";

    move->speed = 12;
    move->StartMoving();
    EXPECT_TRUE(move->IsWalking());
    // StartMoving hands the speed setting to the follower, so speed has to be set before the call.
    // At 12 units a second along a straight path of 100, one second ends near z = 12, far from the
    // path's end.
    EXPECT_EQ(follower->followSpeed, 12.0f);
    tw.RunFor(1);
    EXPECT_NEAR(rig->transform().position().z, 12.0f, 0.05f);

    move->StopMoving();
    EXPECT_FALSE(move->IsWalking());
    // Stopping leaves the speed setting alone, so a later start could ride on at the same pace.
    EXPECT_EQ(move->speed, 12.0f);
    const float z = rig->transform().position().z;
    tw.RunFor(1);
    EXPECT_EQ(rig->transform().position().z, z);

    // The flag is tested by StartMoving: once it is set, the call changes neither the walking
    // state nor the follower's own follow switch.
    move->DisabledMovement = true;
    move->StartMoving();
    EXPECT_FALSE(move->IsWalking());
    EXPECT_FALSE(follower->follow);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST(PlayerSplineMovementTest, WithoutAFollowerItSaysSoOnce) {
    engine::testing::TestWorld tw;
    auto* move = tw.world().CreateGameObject("Rig")->AddComponent<PlayerSplineMovement>();
    move->StartMoving();
    // The walking state is kept by the component itself and turns true even with no follower to
    // move. Three calls meet the missing follower, but only one error is logged.
    EXPECT_TRUE(move->IsWalking());
    move->StopMoving();
    move->StartMoving();
    EXPECT_EQ(tw.log().Texts(LogType::Error), std::vector<std::string>{"follower was not found!"});
}

// The creature carries the steering component on its root, so the checks read the root's local x.
// A range of 3 and a sensitivity of 6 are the numbers behind the expected positions below. One
// frame passes before a test body begins.
struct PlayerLateralMovementTest : ::testing::Test {
    PlayerLateralMovementTest() {
        creature = std::make_unique<game::testing::Creature>(tw.world());
        lateral = creature->root->AddComponent<PlayerLateralMovement>();
        lateral->maxRange = 3;
        lateral->inputSensitivity = 6;
        tw.Step();
    }
    // The screen size is shared by the whole process, so it is put back here for the tests that
    // follow, even when a test leaves early through a failed ASSERT.
    ~PlayerLateralMovementTest() override { engine::Screen::SetSize(1080, 1920); }

    // One frame with the pointer at `fraction` of the screen width, held or not.
    float Frame(float fraction, bool held) {
        // The pointer is scripted in pixels, worked out from the current width. With a width of 0
        // every fraction therefore lands on x = 0.
        tw.next().pointer = {fraction * engine::Screen::width(), 900};
        tw.next().primaryHeld = held;
        tw.Step();
        return X();
    }
    float X() const { return creature->root->transform().localPosition().x; }

    // Declared before the creature, so the world is destroyed after it.
    engine::testing::TestWorld tw{1, 30};
    std::unique_ptr<game::testing::Creature> creature;
    PlayerLateralMovement* lateral = nullptr;
};

TEST_F(PlayerLateralMovementTest, ADragStepsByTheGapToALaggingReferencePoint) {
    lateral->SetPlayerControl(true);
    EXPECT_FALSE(engine::Tween::IsTweening(creature->root)) << "giving control starts no tween";
    // The reference point closes 0.02 × 20 = 40 % of the gap per frame; each step is the
    // gap times the sensitivity, applied whole.
    struct F {
        float pointer;
        bool held;
        float x;
    };
    // Worked through: the press puts the reference at 0.5. With the pointer at 0.6 the gap is 0.1
    // and the step 6 × 0.1 = 0.6; the reference then moves to 0.54, leaving a gap of 0.06 and a
    // step of 0.36, which gives 0.96. The new press at 0.9 resets the reference, so going to 0.8
    // steps by -0.6 from 1.3056 to 0.7056.
    const F frames[] = {
        {0.5f, false, 0},        // nothing pressed
        {0.5f, true, 0},         // the press frame steers by 0
        {0.6f, true, 0.6f},      // gap 0.1
        {0.6f, true, 0.96f},     // gap 0.06
        {0.6f, true, 1.176f},    // gap 0.036
        {0.6f, true, 1.3056f},   // gap 0.0216
        {0.6f, false, 1.3056f},  // released: the rest of the movement is dropped
        {0.9f, false, 1.3056f},  // moving without a press does nothing
        {0.9f, true, 1.3056f},   // a new press steers by 0 again
        {0.8f, true, 0.7056f},   // gap -0.1
        {0.8f, true, 0.3456f},   //
    };
    int i = 0;
    for (const F& f : frames) {
        SCOPED_TRACE("frame " + std::to_string(i++));
        EXPECT_NEAR(Frame(f.pointer, f.held), f.x, 1e-4f);
    }
    EXPECT_EQ(creature->root->transform().localPosition().y, 0.0f);
    EXPECT_EQ(creature->root->transform().localPosition().z, 0.0f);
}

TEST_F(PlayerLateralMovementTest, HeldStillTheStepsAddUpToSensitivityTimesDragOverTheChase) {
    lateral->SetPlayerControl(true);
    Frame(0.5f, true);
    Frame(0.55f, true);
    for (int i = 0; i < 40; ++i) Frame(0.55f, true);
    // The gaps shrink by a factor of 0.6 a frame, so they sum to 0.05 / (1 - 0.6) = 0.125 and the
    // player ends at 6 × 0.125 = 0.75. That is inside the range of 3, so clamping does not hide a
    // wrong sum.
    EXPECT_NEAR(X(), 6 * 0.05f / 0.4f, 1e-3f);
}

TEST_F(PlayerLateralMovementTest, TheRangeClampsAndADragBackMovesInwardsAtOnce) {
    lateral->SetPlayerControl(true);
    Frame(0.5f, true);
    // The gap of 0.5 times 6 lands exactly on the limit; the next frame's further step of 1.8 is
    // cut off.
    EXPECT_EQ(Frame(1.0f, true), 3.0f);
    EXPECT_EQ(Frame(1.0f, true), 3.0f);
    // The reference has reached 0.82 by now, so the gap is -0.12 and the player moves to about
    // 2.28. Had the cut-off 1.8 been stored, the player would still be held at the limit.
    EXPECT_LT(Frame(0.7f, true), 3.0f);
    for (int i = 0; i < 5; ++i) Frame(0.0f, true);
    EXPECT_EQ(X(), -3.0f);
}

TEST_F(PlayerLateralMovementTest, WithoutControlDragsChangeNothing) {
    Frame(0.5f, true);
    Frame(0.9f, true);
    Frame(0.9f, false);
    EXPECT_EQ(X(), 0.0f);
    // The input state has to stay at zero as well as the position, or a drag begun without control
    // could show up as a jump once control is given.
    EXPECT_EQ(lateral->mouseX, 0.0f);
    EXPECT_EQ(lateral->prevTouch, 0.0f);
    EXPECT_EQ(lateral->currentX, 0.0f);
    EXPECT_EQ(lateral->touchDelay, 0.0f);
}

TEST_F(PlayerLateralMovementTest, TakingControlCentresAndEnlargesThePlayer) {
    lateral->SetPlayerControl(true);
    Frame(0.5f, true);
    for (int i = 0; i < 10; ++i) Frame(0.9f, true);
    // Steps of 2.4 and 1.44 already pass the limit, so the centring below starts from a known 3.
    ASSERT_EQ(X(), 3.0f);
    lateral->SetPlayerControl(false);
    EXPECT_FALSE(lateral->PlayerControl());
    // The centring takes half a second. At 0.25 s the easing is at one half, so x is 3 × (1 - 0.5)
    // = 1.5; the further 0.3 s runs past the end, which allows the exact comparisons.
    tw.RunFor(0.25);
    EXPECT_NEAR(X(), 1.5f, 0.2f) << "halfway with easeInOutQuad";
    tw.RunFor(0.3);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_EQ(creature->root->transform().localScale(), Vector3(1.6f, 1.6f, 1.6f));
    Frame(0.1f, true);
    EXPECT_EQ(X(), 0.0f) << "no control, no steering";
}

TEST_F(PlayerLateralMovementTest, MovingForwardsDependsOnTheBuild) {
    struct Case {
        PartId torso;
        BodyType build;
        float z;
    };
    // The z values are absolute local targets, not distances. The player starts at 2 and each case
    // goes on from the last: 2 to 3.5, 3.5 to 6, then 6 back to 0.
    const Case cases[] = {{PartId::carTorso, BodyType::quadruped, 3.5f},
                          {PartId::vikingTorso, BodyType::biped, 6.0f},
                          {PartId::robotTorso, BodyType::none, 0.0f}};
    creature->root->transform().SetLocalPosition({0, 0, 2});
    for (const Case& k : cases) {
        SCOPED_TRACE(game::PartIdName(k.torso));
        creature->parts->ChangePart(game::PartType::torso, k.torso, k.build);
        const float from = creature->root->transform().localPosition().z;
        lateral->MovePlayerForwards();
        // Half of a one-second linear move, so the player should be midway: 2.75, 4.75 and 3 for
        // the three cases. The 0.55 s after it carries the move past its end.
        tw.RunFor(0.5);
        EXPECT_NEAR(creature->root->transform().localPosition().z, (from + k.z) / 2, 0.2f)
            << "linear";
        tw.RunFor(0.55);
        EXPECT_EQ(creature->root->transform().localPosition().z, k.z);
    }
}

TEST_F(PlayerLateralMovementTest, AScreenWithoutWidthOrABadSensitivityNeverMovesThePlayer) {
    lateral->SetPlayerControl(true);
    Frame(0.5f, true);
    Frame(0.7f, true);
    const float x = X();
    ASSERT_GT(x, 0.0f);
    engine::Screen::SetSize(0, 1920);
    // Drag positions are fractions of the width, so a width of 0 must yield no input rather than a
    // division by zero. A non-finite value kept in mouseX would spoil later frames too, hence the
    // check on it below.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lateral->SwipeInput(), 0.0f);
    Frame(0.9f, true);
    EXPECT_EQ(X(), x);
    EXPECT_TRUE(std::isfinite(lateral->mouseX));

    engine::Screen::SetSize(1080, 1920);
    // A NaN sensitivity makes the step NaN. It has to be dropped before it reaches the position,
    // because a NaN coordinate would stay NaN whatever is added later.
    lateral->inputSensitivity = std::numeric_limits<float>::quiet_NaN();
    Frame(0.2f, true);
    Frame(0.1f, true);
    EXPECT_EQ(X(), x);
    lateral->PlayersMovement(std::numeric_limits<float>::infinity());
    EXPECT_EQ(X(), 3.0f) << "an infinite step clamps to the range";
    // Infinity compares normally and can be clamped, but NaN fails every comparison, so a clamp
    // alone would not stop it. The position has to stay at the 3 reached just before.
    lateral->PlayersMovement(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(X(), 3.0f);
}

}  // namespace
