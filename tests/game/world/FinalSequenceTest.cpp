// Bystanders and both final sequences on the assembled creature: flattened and grabbed
// bystanders, the multiplier they raise, the first grab alone ending the level (and
// stopping the final depletion), a lost creature never grabbing; the plain final walk
// with no energy and with a path that outlasts the energy; the chase's timing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/GameTypes.h"
#include "game/world/FinalAnimation.h"
#include "game/world/RandomNPC.h"
#include "services/ServicesTypes.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/game/world/CreatureRig.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using game::testing::Outcomes;

// Builds a small final-level scene with the creature, three bystanders and one of two sequences,
// then drives it by starting the sequence or by placing a bystander on the creature. Results are
// read from the manager's state, the score, the recorded outcomes and the creature's components.
// SetUp only registers types; a test must call Load before it uses the pointers below, which stay
// null until then. Load(true) fills module and Load(false) fills walk, so the other one remains
// null.
class FinalSequenceTest : public ::testing::Test {
  protected:
    FinalSequenceTest() : tw(1, 50) {}

    void SetUp() override {
        services::RegisterServicesTypes();
        game::RegisterGameTypes();
    }
    // Makes one bystander at a position local to its parent, with a trigger collider and an
    // animator that knows the RUN trigger. The flatten flag decides what a touch does: true
    // squashes it, false lets the creature grab it.
    game::RandomNPC* Bystander(engine::World& w, const std::string& name, engine::Vector3 at,
                               bool flatten, engine::Transform* parent) {
        auto* go = w.CreateGameObject(name, parent);
        go->transform().SetLocalPosition(at);
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        auto* a = go->AddComponent<engine::Animator>();
        a->parameters = {{"RUN", engine::AnimatorParameterType::Trigger}};
        auto* npc = go->AddComponent<game::RandomNPC>();
        npc->animator = a;
        npc->flatten = flatten;
        game::RandomBodyPart set;
        set.tag = "hats";
        // Two models in one set, so that showing exactly one differs from showing none or all.
        for (const char* n : {"Cap", "Hood"})
            set.models.push_back(w.CreateGameObject(name + n, &go->transform()));
        npc->parts = {set};
        return npc;
    }
    // The creature at the origin of a straight path; bystanders carried by a follower on a
    // path of their own beside it; the platform ahead.
    void Load(bool withModule = true) {
        // The builder runs inside the scene's load and fills the fixture's pointers as it goes.
        // The rig comes first because the walk branch below reads its camera and follower.
        scene.Load([&](engine::World& w) {
            c = std::make_unique<game::testing::CreatureRig>(w, 100);
            auto* chaseGo = w.CreateGameObject("ChasePath");
            chase = chaseGo->AddComponent<engine::SplineComputer>();
            chase->type = engine::SplineType::Linear;
            // Off to the side, so the bystanders stay clear of the creature until touched.
            chase->SetPoints({engine::SplinePoint({100, 0, 0}), engine::SplinePoint({100, 0, 60})});
            auto* group = w.CreateGameObject("Bystanders");
            bystanders = group->AddComponent<engine::SplineFollower>();
            bystanders->spline = chase;
            // Positions are local to the follower's object, so the three ride along the chase path
            // at fixed gaps of 6 units until a touch detaches them.
            first = Bystander(w, "First", {0, 0, 10}, true, &group->transform());
            second = Bystander(w, "Second", {0, 0, 16}, true, &group->transform());
            grabbed = Bystander(w, "Grabbed", {0, 0, 22}, false, &group->transform());
            auto* platform = w.CreateGameObject("obj_PlatformCircle");
            platform->transform().SetPosition({0, 0, 70});
            auto* seqGo = w.CreateGameObject("Final");
            if (withModule) {
                module = seqGo->AddComponent<game::FinalModuleAnimation>();
                // The module gets the bystanders and their follower, whose spline is the chase
                // path on which the creature is later expected.
                module->npcs = {first, second, grabbed};
                module->npcFollower = bystanders;
            } else {
                walk = seqGo->AddComponent<game::FinalAnimation>();
                auto* finalGo = w.CreateGameObject("FinalPath");
                finalPath = finalGo->AddComponent<engine::SplineComputer>();
                finalPath->type = engine::SplineType::Linear;
                finalPath->SetPoints(
                    {engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, 90})});
                walk->finalSpline = finalPath;
                walk->finalCam = c->endCam;
                // Reports the end of the path to the manager, which is looked up when the event
                // fires and not when the scene is built.
                c->follower->onEndReached.AddListener([this] { manager()->PathCompleted(); });
            }
        });
        tw.Step();  // the state machine enters its starting state on its first frame
        // Forced only after that frame, so the starting state has already been entered and each
        // test begins in the final sequence without playing a level.
        manager()->SetState("EndAnimation");
    }
    game::GameManager* manager() const { return scene.manager; }
    // Uses the world position, so it works while the bystander is still parented to the follower.
    // The contact is handled within the single step, and callers check its effects straight
    // afterwards.
    void Touch(game::RandomNPC* npc) {
        // Brings the bystander onto the creature for one physics step.
        const engine::Vector3 p = c->player->transform().position();
        npc->transform().SetPosition(p);
        tw.Step();
    }
    std::string State() const { return manager()->CurrentStateName(); }

    // Declared before scene and c, since scene is constructed from it; members are destroyed in
    // reverse order, so the world also outlives both.
    engine::testing::TestWorld tw;
    game::testing::WorldScene scene{tw};
    std::unique_ptr<game::testing::CreatureRig> c;
    engine::SplineComputer* chase = nullptr;
    engine::SplineComputer* finalPath = nullptr;
    engine::SplineFollower* bystanders = nullptr;
    game::RandomNPC *first = nullptr, *second = nullptr, *grabbed = nullptr;
    game::FinalModuleAnimation* module = nullptr;
    game::FinalAnimation* walk = nullptr;
};

TEST_F(FinalSequenceTest, EveryBystanderWearsExactlyOneModel) {
    Load();
    tw.Step();
    for (auto* npc : {first, second, grabbed}) {
        int shown = 0;
        // Counts the active models without naming one, as either may be chosen.
        for (auto& m : npc->parts[0].models) shown += m->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1) << npc->gameObject().name;
    }
}

TEST_F(FinalSequenceTest, FlattenedBystandersSquashDetachFreezeAndRaiseTheMultiplier) {
    Load();
    tw.Step();
    Touch(first);
    EXPECT_EQ(scene.score->Multipler(), 2);
    EXPECT_EQ(scene.text->text(), "x2");
    Touch(second);
    EXPECT_EQ(scene.score->Multipler(), 3);
    EXPECT_EQ(scene.text->text(), "x3");
    tw.RunFor(0.4);
    EXPECT_NEAR(first->transform().localScale().y, 0.05f, 1e-3f);
    EXPECT_EQ(first->transform().parent(), nullptr) << "no longer rides on the follower";
    EXPECT_FLOAT_EQ(first->animator->speed, 0.0f);
    EXPECT_TRUE(first->GetComponent<engine::BoxCollider>()->enabled()) << "keeps its collider";
    // Well past the second after which a grab would have ended the level.
    tw.RunFor(2);
    EXPECT_EQ(State(), "EndAnimation") << "a flattened bystander never ends the level";
}

TEST_F(FinalSequenceTest, AnotherTagTouchesNothing) {
    Load();
    tw.Step();
    // Has the same kind of trigger collider as a bystander and overlaps one for three frames, so
    // only its tag can keep it from counting as a touch.
    auto* stranger = tw.world().CreateGameObject("Stranger");
    stranger->AddComponent<engine::BoxCollider>()->isTrigger = true;
    stranger->transform().SetPosition(grabbed->transform().position());
    tw.Step(3);
    EXPECT_EQ(scene.score->Multipler(), 1);
    EXPECT_NE(grabbed->transform().parent(), &c->anim->grabbedItemParent->gameObject().transform());
}

TEST_F(FinalSequenceTest, AGrabHidesCarriesStopsMovesRaisesTheEndCamThenEndsInASecond) {
    Load();
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.2);
    // Switched on by hand, so that finding it off after the touch proves the grab stopped the
    // follower.
    c->follower->follow = true;
    // Needs the energy added above: with none, this call loses the level at once and there would
    // be no grab to test.
    c->energy->StartFinalDepletion();
    Touch(grabbed);
    EXPECT_TRUE(c->quadruped->GetBool("Hide"));
    EXPECT_TRUE(c->biped->GetBool("Hide"));
    EXPECT_EQ(grabbed->transform().parent(), c->anim->grabbedItemParent.get());
    EXPECT_NEAR(grabbed->transform().localPosition().y, 0.007f, 1e-5f);
    EXPECT_FALSE(c->follower->follow);
    EXPECT_EQ(c->endCam->priority, 10);
    EXPECT_EQ(scene.score->Multipler(), 2);
    // The next two waits bracket the one-second delay: at about 0.6 s the creature has reached the
    // platform but the state has not changed, and at about 1.1 s it has.
    tw.RunFor(0.6);
    EXPECT_NEAR((c->player->transform().position() - engine::Vector3{0, 0, 70}).magnitude(), 0,
                1e-3f)
        << "on the platform";
    EXPECT_EQ(State(), "EndAnimation");
    tw.RunFor(0.5);
    EXPECT_EQ(State(), "EndScreen");
    // The grab stopped the final depletion: ten seconds on, the level is still not lost.
    tw.RunFor(11);
    EXPECT_THAT(Outcomes(), ::testing::Not(::testing::Contains("LevelFail")));
    EXPECT_FALSE(c->walk->DisabledMovement);
}

TEST_F(FinalSequenceTest, OnlyTheFirstGrabEndsTheLevelALaterOneIsOnlyCarried) {
    Load();
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.2);
    Touch(grabbed);
    tw.RunFor(1.1);
    ASSERT_EQ(State(), "EndScreen");
    // Changed after loading, so the flag is evidently read at the time of the touch. This turns a
    // bystander built to be flattened into a second one to grab.
    second->flatten = false;
    // Away from the platform, where the first grab left the creature; a second move there would
    // otherwise go unnoticed.
    c->player->transform().SetPosition({5, 0, 5});
    const engine::Vector3 at = c->player->transform().position();
    Touch(second);
    EXPECT_EQ(second->transform().parent(), c->anim->grabbedItemParent.get()) << "carried";
    EXPECT_EQ(scene.score->Multipler(), 3) << "every touch still counts";
    EXPECT_EQ(scene.text->text(), "x3");
    tw.RunFor(1.5);
    EXPECT_EQ((c->player->transform().position() - at).magnitude(), 0) << "no second move";
}

TEST_F(FinalSequenceTest, ALostCreatureNeverGrabs) {
    Load();
    c->energy->StartFinalDepletion();  // no energy: lost at once
    ASSERT_TRUE(c->walk->DisabledMovement);
    ASSERT_EQ(State(), "EndScreen");
    Touch(grabbed);
    EXPECT_NE(grabbed->transform().parent(), c->anim->grabbedItemParent.get());
    EXPECT_FALSE(c->quadruped->GetBool("Hide"));
    EXPECT_EQ(scene.score->Multipler(), 2) << "the touch still counts";
    // Leaves time for a delayed end of the level. The list must still hold a single loss, neither
    // repeated nor followed by a win.
    tw.RunFor(3);
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelFail"));
}

TEST_F(FinalSequenceTest, ACreatureThatArrivesDryLosesAndIsNotSentDownTheChase) {
    Load();
    module->StartFinalAnimation();
    // Just past the 2.05 s at which the chase would begin, so the loss has replaced it.
    tw.RunFor(2.2);
    ASSERT_EQ(State(), "EndScreen");
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelFail"));
    EXPECT_FALSE(c->follower->follow) << "broken where it stood";
    const engine::Vector3 at = c->rig->transform().position();
    tw.RunFor(2);
    EXPECT_EQ((c->rig->transform().position() - at).magnitude(), 0);
    EXPECT_EQ(scene.score->Multipler(), 1) << "no bystander flattened after the loss";
}

TEST_F(FinalSequenceTest, TheChaseStartsAfterTwoPointZeroFiveSeconds) {
    Load();
    c->energy->AddOrRemoveEnergy(1);
    // Off centre on purpose, so that the centring checked below has a distance to cover.
    c->player->transform().SetLocalPosition({2, 0, 3});
    tw.RunFor(0.2);
    const double start = engine::Time::timeAsDouble;
    module->StartFinalAnimation();
    tw.RunFor(0.35);
    EXPECT_NEAR(c->player->transform().localPosition().x, 0, 1e-4f) << "centred";
    tw.RunFor(0.4);
    EXPECT_NEAR(c->player->transform().localScale().x, 1.6f, 0.01f) << "grown";
    while (c->follower->spline.get() != chase && engine::Time::timeAsDouble - start < 5) tw.Step();
    EXPECT_NEAR(engine::Time::timeAsDouble - start, 2.05, 0.03);
    EXPECT_TRUE(bystanders->follow);
    EXPECT_FLOAT_EQ(bystanders->followSpeed, 18.8f);
    EXPECT_TRUE(c->follower->follow);
    // Faster than the bystanders' 18.8, so the creature gains 6.2 units a second on them.
    EXPECT_FLOAT_EQ(c->follower->followSpeed, 25.0f);
    EXPECT_TRUE(first->animator->GetBool("RUN")) << "the bystanders hopped";
    EXPECT_TRUE(engine::Tween::IsTweening(c->player)) << "the final depletion runs";
}

TEST_F(FinalSequenceTest, PlainWalkWithNoEnergyLosesWithoutMoving) {
    Load(false);
    walk->SetEnviromentForFinalAnimation();
    EXPECT_EQ(c->endCam->priority, 100) << "the final camera";
    walk->StartFinalAnimation();
    // Checked without stepping a frame: the loss happens inside the call, before the follower is
    // given the final path.
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelFail"));
    EXPECT_NE(c->follower->spline.get(), finalPath);
    EXPECT_EQ(manager()->Tries(), 1);
}

TEST_F(FinalSequenceTest, PlainWalkThatOutlastsTheEnergyStopsWhereItRanOut) {
    Load(false);
    // Full energy lasts 10 s, so 0.2 lasts 2 s. The path needs 90 / 18 = 5 s, so the energy runs
    // out first.
    c->energy->AddOrRemoveEnergy(0.2f);  // 2 s of depletion; the 90-unit path takes 5 s
    tw.RunFor(0.5);
    walk->StartFinalAnimation();
    EXPECT_EQ(c->follower->spline.get(), finalPath);
    EXPECT_FLOAT_EQ(c->follower->followSpeed, 18.0f);
    tw.RunFor(2.2);
    EXPECT_TRUE(c->walk->DisabledMovement);
    EXPECT_EQ(State(), "EndScreen");
    const float z = c->rig->transform().position().z;
    // The tolerance of 1.5 units is about four frames of walking at 0.36 units each.
    EXPECT_NEAR(z, 36, 1.5) << "18 units a second for 2 s";
    tw.RunFor(2);
    EXPECT_FLOAT_EQ(c->rig->transform().position().z, z) << "stopped";
    EXPECT_EQ(c->body->parts->Legs(), 0);
    EXPECT_THAT(Outcomes(), ::testing::ElementsAre("LevelFail"));
}

TEST_F(FinalSequenceTest, PlainWalkToTheEndHidesAndStopsTheDepletion) {
    Load(false);
    // Enough for 10 s, twice what the walk needs, so the creature arrives with energy left.
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.5);
    walk->StartFinalAnimation();
    tw.RunFor(5.2);
    EXPECT_TRUE(c->quadruped->GetBool("Hide"));
    EXPECT_FALSE(engine::Tween::IsTweening(c->player)) << "the depletion stopped";
    // Longer than a full depletion, so one that was still running would have lost the level by
    // now.
    tw.RunFor(12);
    EXPECT_FALSE(c->walk->DisabledMovement);
    EXPECT_THAT(Outcomes(), ::testing::IsEmpty()) << "the win comes from the hide animation";
}

}  // namespace
