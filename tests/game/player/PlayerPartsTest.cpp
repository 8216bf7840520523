// Body assembly on a creature built in code: the starting build, ChangePart for every part
// type on both builds, the fifth leg, the knock-off's candidates and thrown copies, the
// final break with its pinned leg, and the faults of authored content.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"
#include "tests/game/player/CreatureFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using game::BodyType;
using game::PartId;
using game::PartType;
using game::testing::Creature;
using game::testing::CreatureOptions;
using Names = std::vector<std::string>;

// The world is declared before the creature holder, so the holder is destroyed first and the
// creature never outlives the world it was built in. Keep this order when adding members.
struct PlayerPartsTest : ::testing::Test {
    engine::testing::TestWorld tw{3};
    std::unique_ptr<Creature> c;

    // The new creature is built before the assignment releases the old holder, so for a moment
    // both exist. The loops below that call this switch the old root off first.
    void Make(const CreatureOptions& o = {}) { c = std::make_unique<Creature>(tw.world(), o); }
    // A game manager whose vibration component the final break reaches.
    void MakeGameManager() {
        // The batch stays open until the function returns, so the camera, its noise component, the
        // vibration manager's camera link and the game manager are all in place before it closes.
        // Tests that want the final break to vibrate call this before Make.
        engine::WorldBatch batch(tw.world());
        auto* camera = tw.world().CreateGameObject("Camera");
        camera->AddComponent<engine::CameraNoise>();
        auto* go = tw.world().CreateGameObject("GameManager");
        go->AddComponent<game::VibrationManager>()->virtualCamera =
            camera->AddComponent<engine::VirtualCamera>();
        go->AddComponent<game::GameManager>();
    }
    // Seeds the shared source so that the next uniform draw over `n` gives `want`.
    static void SeedForDraw(int n, int want) {
        // Tries seeds from 1 upwards, makes the draw as a check, then seeds again so that the
        // checking draw is not used up. Needs 0 <= want < n, or the search never ends. The promise
        // covers just the next draw over the same n, so call it right before the code under test:
        // any draw in between, or a different number of candidates, makes the result arbitrary.
        for (std::uint64_t s = 1;; ++s) {
            engine::Random::InitState(s);
            if (engine::Random::Range(0, n) == want) {
                engine::Random::InitState(s);
                return;
            }
        }
    }
    // Goes through ChangePart one id at a time, so the count and the choice of position behave as
    // in play. The build argument has no effect for legs and is passed as none. PartId::none in
    // the list takes a leg off instead of adding one.
    void Legs(std::initializer_list<PartId> ids) {
        for (PartId id : ids) c->parts->ChangePart(PartType::legs, id, BodyType::none);
    }
    // Reads the slots in position order, so a gap shows as PartId::none in its place. This is not
    // the same as Legs(), which is a count: after spikes take position 2 of four, the count is 3
    // while position 3 is still worn.
    std::vector<PartId> Worn() const {
        std::vector<PartId> out;
        for (auto& s : c->parts->legsSlots) out.push_back(s.currentPart);
        return out;
    }
};

TEST_F(PlayerPartsTest, CreationShowsOneRandomStartingTorsoOnItsRigAndNothingElse) {
    const std::vector<game::StartingSetting> settings{{PartId::carTorso, BodyType::quadruped},
                                                      {PartId::vikingTorso, BodyType::biped},
                                                      {PartId::robotTorso, BodyType::biped}};
    std::map<PartId, int> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The expected setting is found by making the same draw the creature will make: seed, draw
        // over the three settings, seed again, then build. This works as long as choosing the
        // setting is the first draw made during creation.
        engine::Random::InitState(seed);
        const auto& want = settings[static_cast<std::size_t>(engine::Random::Range(0, 3))];
        engine::Random::InitState(seed);
        Make({.startingSettings = settings});
        const std::string rig = want.bodyType == BodyType::biped ? "Biped" : "Quadruped";
        EXPECT_EQ(c->ShownRigs(), Names{rig});
        EXPECT_EQ(c->Shown(), Names{rig + "/Torso/" + game::PartIdName(want.partId)});
        EXPECT_EQ(c->parts->StartingPart(), want.partId);
        EXPECT_EQ(c->parts->CurrentBodyType(), want.bodyType);
        EXPECT_EQ(c->parts->Legs(), 0);
        EXPECT_FALSE(c->parts->HasHead());
        // The slots list the models of both builds, quadruped first.
        EXPECT_EQ(c->parts->headSlot.parts.size(), 8u);
        EXPECT_EQ(c->parts->headSlot.parts.front()->bodyType, BodyType::quadruped);
        EXPECT_EQ(c->parts->headSlot.parts.back()->bodyType, BodyType::biped);
        // A torso belongs to one build, so the five torsos give five models. The heads and legs
        // exist on both builds: four heads give the 8 above, and three kinds of leg give 6 at each
        // position.
        EXPECT_EQ(c->parts->torsoSlot.parts.size(), 5u);
        ASSERT_EQ(c->parts->legsSlots.size(), 4u);
        EXPECT_EQ(c->parts->legsSlots[3].parts.size(), 6u);
        ++seen[want.partId];
        c->root->SetActive(false);
    }
    EXPECT_EQ(seen.size(), 3u) << "every setting comes up over a dozen seeds";
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

// Each row starts from a bare torso, applies its steps and compares the end state. Replacing a
// part hides the old model without throwing it; only taking off a part that is worn throws a copy,
// which is why "head off twice" expects one. HasHead stays true after the head has come off.
TEST_F(PlayerPartsTest, ChangePartForEveryPartTypeOnBothBuilds) {
    struct Step {
        PartType type;
        PartId id;
        BodyType body;
    };
    // The shown names are compared in order: head, then legs by position, then torso, each with
    // its rig in front. The legs field is the count and not the number of visible models: with
    // build none it stays 1 while nothing is shown.
    struct Case {
        const char* name;
        BodyType start;
        std::vector<Step> steps;
        Names shown;
        int legs;
        bool hasHead;
        BodyType build;
        std::size_t thrown;
    };
    const PartType H = PartType::head, T = PartType::torso, L = PartType::legs;
    // Only a torso step can change the build. Putting a torso on with N sets the build to none and
    // hides both rigs, whereas taking the torso off with N keeps the build that was there, so the
    // "torso off" row still expects Q.
    const BodyType Q = BodyType::quadruped, B = BodyType::biped, N = BodyType::none;
    const std::vector<Case> cases = {
        {"head on a quadruped",
         Q,
         {{H, PartId::volloHead, N}},
         {"Quadruped/Head/volloHead", "Quadruped/Torso/carTorso"},
         0,
         true,
         Q,
         0},
        {"head on a biped",
         B,
         {{H, PartId::oniHead, N}},
         {"Biped/Head/oniHead", "Biped/Torso/vikingTorso"},
         0,
         true,
         B,
         0},
        {"a new head replaces the old",
         Q,
         {{H, PartId::volloHead, N}, {H, PartId::babyHead, N}},
         {"Quadruped/Head/babyHead", "Quadruped/Torso/carTorso"},
         0,
         true,
         Q,
         0},
        {"head off",
         B,
         {{H, PartId::dragonHead, N}, {H, PartId::none, N}},
         {"Biped/Torso/vikingTorso"},
         0,
         true,
         B,
         1},
        {"head off twice",
         Q,
         {{H, PartId::dragonHead, N}, {H, PartId::none, N}, {H, PartId::none, N}},
         {"Quadruped/Torso/carTorso"},
         0,
         true,
         Q,
         1},
        {"a torso of the same build",
         Q,
         {{T, PartId::tankTorso, Q}},
         {"Quadruped/Torso/tankTorso"},
         0,
         false,
         Q,
         0},
        {"the torso already worn",
         B,
         {{T, PartId::vikingTorso, B}},
         {"Biped/Torso/vikingTorso"},
         0,
         false,
         B,
         0},
        {"a torso of the other build carries head and legs",
         Q,
         {{H, PartId::babyHead, N}, {L, PartId::crabLeg, N}, {T, PartId::robotTorso, B}},
         {"Biped/Head/babyHead", "Biped/Leg0/crabLeg", "Biped/Torso/robotTorso"},
         1,
         true,
         B,
         0},
        {"and back again",
         B,
         {{L, PartId::humanLeg, N}, {T, PartId::carTorso, Q}, {T, PartId::poledancerTorso, B}},
         {"Biped/Leg0/humanLeg", "Biped/Torso/poledancerTorso"},
         1,
         false,
         B,
         0},
        {"torso off", Q, {{T, PartId::none, N}}, {}, 0, false, Q, 1},
        {"a torso with build none hides every rig",
         Q,
         {{L, PartId::robotLeg, N}, {T, PartId::robotTorso, N}},
         {},
         1,
         false,
         N,
         0},
        {"legs fill positions in order",
         Q,
         {{L, PartId::humanLeg, N}, {L, PartId::crabLeg, N}, {L, PartId::robotLeg, N}},
         {"Quadruped/Leg0/humanLeg", "Quadruped/Leg1/crabLeg", "Quadruped/Leg2/robotLeg",
          "Quadruped/Torso/carTorso"},
         3,
         false,
         Q,
         0},
        {"a leg off takes the highest counted position",
         B,
         {{L, PartId::humanLeg, N}, {L, PartId::crabLeg, N}, {L, PartId::none, N}},
         {"Biped/Leg0/humanLeg", "Biped/Torso/vikingTorso"},
         1,
         false,
         B,
         1},
        {"a leg off with no legs does nothing",
         Q,
         {{L, PartId::none, N}},
         {"Quadruped/Torso/carTorso"},
         0,
         false,
         Q,
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Make({.startingSettings = {
                  k.start == BodyType::quadruped
                      ? game::StartingSetting{PartId::carTorso, BodyType::quadruped}
                      : game::StartingSetting{PartId::vikingTorso, BodyType::biped}}});
        for (const Step& s : k.steps) c->parts->ChangePart(s.type, s.id, s.body);
        EXPECT_EQ(c->Shown(), k.shown);
        EXPECT_EQ(c->parts->Legs(), k.legs);
        EXPECT_EQ(c->parts->HasHead(), k.hasHead);
        EXPECT_EQ(c->parts->CurrentBodyType(), k.build);
        EXPECT_EQ(c->Thrown().size(), k.thrown);
        // Thrown copies sit at the scene root and not under the creature, so switching its root
        // off does not remove them. They are destroyed here so that the next row counts its own
        // copies from zero.
        for (auto* t : c->Thrown()) engine::Object::Destroy(t);
        c->root->SetActive(false);
        tw.Step();
    }
    EXPECT_EQ(tw.log().Count(LogType::Warning), 0u);
}

TEST_F(PlayerPartsTest, AFifthLegReplacesARandomLegOfAnotherKind) {
    Make();
    // A fifth leg picks among the positions whose kind differs from the new one. Here that is
    // position 1 alone, so the result is certain without choosing a seed, and the count stays at 4
    // because a leg is replaced and not added.
    Legs({PartId::humanLeg, PartId::crabLeg, PartId::humanLeg, PartId::humanLeg});
    EXPECT_EQ(c->parts->Legs(), 4);
    // Only position 1 differs from a human leg.
    Legs({PartId::humanLeg});
    EXPECT_EQ(Worn(), (std::vector<PartId>(4, PartId::humanLeg)));
    EXPECT_EQ(c->parts->Legs(), 4);

    // All four are human legs now: a robot leg may land on any of them.
    for (int want = 0; want < 4; ++want) {
        SCOPED_TRACE("draw " + std::to_string(want));
        // Puts the four human legs back by writing the slots directly, since ChangePart with four
        // legs on would itself replace and draw. The seed has to come after this reset and right
        // before the robot leg. With a draw of 2, for example, position 2 becomes the robot leg
        // and the other three stay human.
        for (auto& s : c->parts->legsSlots) c->parts->SetSlotCurrentPart(s, PartId::humanLeg);
        SeedForDraw(4, want);
        Legs({PartId::robotLeg});
        std::vector<PartId> expected(4, PartId::humanLeg);
        expected[static_cast<std::size_t>(want)] = PartId::robotLeg;
        EXPECT_EQ(Worn(), expected);
        EXPECT_EQ(c->parts->Legs(), 4);
        EXPECT_TRUE(c->Model("Quadruped", "Leg" + std::to_string(want), PartId::robotLeg)
                        ->activeInHierarchy());
        EXPECT_FALSE(
            c->Model("Quadruped", "Leg" + std::to_string(want), PartId::humanLeg)->activeSelf());
    }

    // A fifth of the kind that all four already are changes nothing and draws nothing.
    for (auto& s : c->parts->legsSlots) c->parts->SetSlotCurrentPart(s, PartId::crabLeg);
    // Shows that no random number was used: note the first draw after seeding, seed again, run the
    // code, and draw once more. The two values agree when the shared sequence has not moved. The
    // same pattern is used below for spikes with nothing to take and for an empty starting list.
    engine::Random::InitState(5);
    const int next = engine::Random::Range(0, 1000);
    engine::Random::InitState(5);
    Legs({PartId::crabLeg});
    EXPECT_EQ(Worn(), (std::vector<PartId>(4, PartId::crabLeg)));
    EXPECT_EQ(engine::Random::Range(0, 1000), next);
}

TEST_F(PlayerPartsTest, SpikesChooseAmongHeadAndHighLegsBeforeLegsOneThenZero) {
    Make({.startingSettings = {{PartId::vikingTorso, BodyType::biped}}});
    // Candidates in order: the head, then legs 2 and 3.
    const std::vector<std::string> order{"Head", "Leg2", "Leg3"};
    // Each pass knocks one part off, so it first restores the head and all four legs; the slot
    // loop fills any position still empty once the count has reached four. The seed comes after
    // that, so the knock-off gets the wanted draw: 0 takes the head, 1 takes leg 2 and 2 takes leg
    // 3.
    for (int want = 0; want < 3; ++want) {
        SCOPED_TRACE(order[static_cast<std::size_t>(want)]);
        c->parts->ChangePart(PartType::head, PartId::oniHead, BodyType::none);
        while (c->parts->Legs() < 4) Legs({PartId::robotLeg});
        for (auto& s : c->parts->legsSlots)
            if (s.currentPart == PartId::none) c->parts->SetSlotCurrentPart(s, PartId::robotLeg);
        const std::size_t before = c->Thrown().size();
        SeedForDraw(3, want);
        c->parts->DeactivateRandomSlot();
        const PartId gone = want == 0 ? PartId::oniHead : PartId::robotLeg;
        EXPECT_FALSE(c->Model("Biped", order[static_cast<std::size_t>(want)], gone)->activeSelf());
        // Losing the head leaves the leg count alone, while losing leg 2 or 3 lowers it from 4 to
        // 3.
        EXPECT_EQ(c->parts->Legs(), want == 0 ? 4 : 3);
        ASSERT_EQ(c->Thrown().size(), before + 1);
        // The copy flies from the quadruped attachment point, whichever rig is shown.
        const engine::Vector3 from =
            c->Point("Quadruped", order[static_cast<std::size_t>(want)])->position();
        EXPECT_EQ(c->Thrown().back()->transform().position(), from + engine::Vector3(0, 0.5f, 0));
    }

    // With the head and the high legs gone, leg 1 goes before leg 0, then nothing is left.
    Make({.startingSettings = {{PartId::carTorso, BodyType::quadruped}}});
    Legs({PartId::humanLeg, PartId::crabLeg, PartId::robotLeg});
    c->parts->ChangePart(PartType::head, PartId::babyHead, BodyType::none);
    // The candidates are the head and leg 2, as position 3 is empty. Two knock-offs take both in
    // one order or the other, so no seed is needed here.
    for (int i = 0; i < 2; ++i) c->parts->DeactivateRandomSlot();
    EXPECT_EQ(c->parts->headSlot.currentPart, PartId::none);
    EXPECT_EQ(Worn(),
              (std::vector<PartId>{PartId::humanLeg, PartId::crabLeg, PartId::none, PartId::none}));
    c->parts->DeactivateRandomSlot();
    EXPECT_EQ(Worn(),
              (std::vector<PartId>{PartId::humanLeg, PartId::none, PartId::none, PartId::none}));
    c->parts->DeactivateRandomSlot();
    EXPECT_EQ(Worn(), (std::vector<PartId>(4, PartId::none)));
    EXPECT_EQ(c->parts->Legs(), 0);
    EXPECT_TRUE(c->parts->HasHead()) << "a knocked-off head leaves HasHead set";

    // Only the torso is left: spikes do nothing and draw nothing.
    const std::size_t thrown = c->Thrown().size();
    engine::Random::InitState(9);
    const int next = engine::Random::Range(0, 1000);
    engine::Random::InitState(9);
    c->parts->DeactivateRandomSlot();
    EXPECT_EQ(engine::Random::Range(0, 1000), next);
    EXPECT_EQ(c->Shown(), Names{"Quadruped/Torso/carTorso"});
    EXPECT_EQ(c->Thrown().size(), thrown);
}

TEST_F(PlayerPartsTest, AThrownCopyTakesTheModelsMeshScaleAndFliesAway) {
    Make({.startingSettings = {{PartId::vikingTorso, BodyType::biped}}});
    // Moving and turning the root makes the attachment point's world pose differ from its local
    // one, so a copy placed with local values would fail the checks below. The turn also brings
    // rounding, hence the tolerances instead of exact equality.
    c->root->transform().SetPosition({10, 0, 40});
    c->root->transform().SetRotation(engine::Quaternion::Euler(0, 90, 0));
    c->parts->ChangePart(PartType::head, PartId::dragonHead, BodyType::none);
    c->parts->ChangePart(PartType::head, PartId::none, BodyType::none);
    ASSERT_EQ(c->Thrown().size(), 1u);
    engine::GameObject* copy = c->Thrown()[0];
    // This head comes off through ChangePart, and the copy is checked against the attachment point
    // of the biped rig that is shown. The spikes test above checks against the quadruped point, so
    // the two ways of losing a part must not be merged without keeping that difference.
    engine::Transform* parent = c->Point("Biped", "Head");
    engine::GameObject* model = c->Model("Biped", "Head", PartId::dragonHead);
    EXPECT_EQ(copy->transform().parent(), nullptr) << "created at the scene root";
    const engine::Vector3 want = parent->position() + engine::Vector3(0, 0.5f, 0);
    EXPECT_NEAR((copy->transform().position() - want).magnitude(), 0.0f, 1e-5f);
    EXPECT_NEAR(engine::Quaternion::Angle(copy->transform().rotation(), parent->rotation()), 0.0f,
                1e-3f);
    EXPECT_EQ(copy->transform().localScale(), model->transform().localScale());
    auto* skinned = model->GetComponent<engine::SkinnedMeshRenderer>();
    // The pointers are compared, so the copy must use the very mesh of the skinned model, both for
    // drawing and for collision, and not a duplicate with the same shape.
    EXPECT_EQ(copy->GetComponent<engine::MeshFilter>()->sharedMesh.get(),
              skinned->sharedMesh.get());
    EXPECT_EQ(copy->GetComponent<engine::MeshCollider>()->sharedMesh.get(),
              skinned->sharedMesh.get());
    EXPECT_EQ(c->parts->headSlot.currentPart, PartId::none);

    const engine::Vector3 start = copy->transform().position();
    tw.Step(3);
    const engine::Vector3 moved = copy->transform().position() - start;
    EXPECT_GT(moved.y, 0.0f) << "thrown upwards, away from the lowered centre";
    EXPECT_EQ(tw.log().Count(LogType::Warning), 0u);
}

TEST_F(PlayerPartsTest, FinalBreakTakesEverythingButThePinnedLegAndVibrates) {
    MakeGameManager();
    Make();
    c->parts->ChangePart(PartType::head, PartId::volloHead, BodyType::none);
    Legs({PartId::humanLeg, PartId::crabLeg, PartId::robotLeg, PartId::humanLeg});
    // Emptying the head slot first leaves legs 2 and 3 as the only candidates, which is what makes
    // the two-way seed on the next line right. With the head still on, the draw would be over
    // three.
    c->parts->ChangePart(PartType::head, PartId::none, BodyType::none);  // only the slot's head
    SeedForDraw(2, 0);  // spikes take leg 2 of {2, 3}
    c->parts->DeactivateRandomSlot();
    ASSERT_EQ(Worn(), (std::vector<PartId>{PartId::humanLeg, PartId::crabLeg, PartId::none,
                                           PartId::humanLeg}));
    // The count is now 3 while positions 0, 1 and 3 are worn. The final break removes legs from
    // position count - 1 downwards, so it visits 2, 1 and 0 and never reaches 3. That leg is
    // pinned because the count no longer matches the highest worn position.
    EXPECT_EQ(c->parts->Legs(), 3);
    const std::size_t thrown = c->Thrown().size();
    const std::size_t vibrations = engine::Haptics::recorder().count();

    c->parts->FinalBreak();
    EXPECT_EQ(engine::Haptics::recorder().count(), vibrations + 1);
    // Removals at positions 2 (already empty), 1 and 0, then the torso; the head slot was
    // already empty. The leg at position 3 stays on the rig.
    EXPECT_EQ(Worn(),
              (std::vector<PartId>{PartId::none, PartId::none, PartId::none, PartId::humanLeg}));
    EXPECT_EQ(c->Shown(), Names{"Quadruped/Leg3/humanLeg"});
    EXPECT_EQ(c->Thrown().size(), thrown + 3) << "legs 1 and 0 and the torso";
    EXPECT_EQ(c->parts->Legs(), 0);
    // The rig stays active although the torso is gone, since taking a torso off keeps the build.
    // The pinned leg would not be visible otherwise.
    EXPECT_EQ(c->ShownRigs(), Names{"Quadruped"});
    EXPECT_EQ(tw.log().Texts(LogType::Error), Names{});
}

TEST_F(PlayerPartsTest, ALegPickedUpAfterSpikesFillsTheGapAgain) {
    Make();
    Legs({PartId::humanLeg, PartId::humanLeg, PartId::humanLeg, PartId::humanLeg});
    SeedForDraw(2, 0);
    c->parts->DeactivateRandomSlot();
    // After the knock-off the count is 3, but position 3 is still worn. The new leg has to go to
    // the empty position 2; using the count as an index would overwrite the human leg at 3 and
    // leave the gap open.
    Legs({PartId::robotLeg});
    EXPECT_EQ(Worn(), (std::vector<PartId>{PartId::humanLeg, PartId::humanLeg, PartId::robotLeg,
                                           PartId::humanLeg}));
    EXPECT_EQ(c->parts->Legs(), 4);
}

TEST_F(PlayerPartsTest, LegsNeverFallBelowZero) {
    Make();
    Legs({PartId::crabLeg, PartId::crabLeg, PartId::crabLeg, PartId::crabLeg});
    SeedForDraw(2, 0);
    c->parts->DeactivateRandomSlot();  // leg 2: Legs 3
    // Each removal lowers the count even when its position is already empty: 3 to 2 at the gap,
    // then 1, then 0. That leaves a worn leg at position 3 with a count of zero.
    for (int i = 0; i < 3; ++i)        // positions 2 (empty), 1, 0
        c->parts->ChangePart(PartType::legs, PartId::none, BodyType::none);
    ASSERT_EQ(c->parts->Legs(), 0);
    ASSERT_EQ(Worn()[3], PartId::crabLeg);
    // The leg at position 3 is the only candidate, so it goes without a chosen seed. Its removal
    // would take the count to -1 and the count is held at 0. The next pick-up proves it: from -1
    // it would give 0, but 1 is expected, with the leg at position 0.
    c->parts->DeactivateRandomSlot();  // the leg left at position 3
    EXPECT_EQ(Worn()[3], PartId::none);
    EXPECT_EQ(c->parts->Legs(), 0);
    c->parts->ChangePart(PartType::legs, PartId::humanLeg, BodyType::none);
    EXPECT_EQ(c->parts->Legs(), 1);
    EXPECT_EQ(Worn()[0], PartId::humanLeg);
}

// A slot is cleared and its model hidden even when no copy can be thrown, so faulty content costs
// the flying copy but not the loss of the part. Each row breaks one thing the copy needs: a model
// on the current build, a skinned mesh, or one of the template's three components.
TEST_F(PlayerPartsTest, AKnockOffWhoseModelIsNothingStillClearsTheSlotAndWarns) {
    struct Case {
        const char* name;
        CreatureOptions options;
        PartId head;
        BodyType switchTo;  // the build after the head is put on (none: stay)
        const char* warning;
    };
    const Case cases[] = {
        {"no model of the part on the current build",
         {.noBipedModel = {PartId::oniHead}},
         PartId::oniHead,
         BodyType::biped,
         "the current build has no model of it"},
        {"build none", {}, PartId::oniHead, BodyType::none, "the current build has no model of it"},
        {"no skinned mesh",
         {.noSkinnedMesh = {PartId::babyHead}},
         PartId::babyHead,
         BodyType::quadruped,
         "has no skinned mesh"},
        {"template without its mesh filter",
         {.prefabFilter = false},
         PartId::volloHead,
         BodyType::quadruped,
         "lacks its mesh filter, mesh collider or rigid body"},
        {"template without its collider",
         {.prefabCollider = false},
         PartId::volloHead,
         BodyType::quadruped,
         "lacks its mesh filter, mesh collider or rigid body"},
        {"template without its body",
         {.prefabBody = false},
         PartId::volloHead,
         BodyType::quadruped,
         "lacks its mesh filter, mesh collider or rigid body"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared for each row so that a warning from an earlier row cannot satisfy the checks of
        // this one.
        tw.log().Clear();
        Make(k.options);
        c->parts->ChangePart(PartType::head, k.head, BodyType::none);
        // The value goes straight to the torso change, so a row with none leaves the creature with
        // no build at all, and a row with quadruped keeps the rig it started on. No legs are worn,
        // which makes the head the only candidate for the knock-off.
        c->parts->ChangePart(PartType::torso, PartId::robotTorso, k.switchTo);
        c->parts->DeactivateRandomSlot();
        EXPECT_EQ(c->parts->headSlot.currentPart, PartId::none);
        // The slot holds the models of both builds, so this also checks that none is left switched
        // on under the rig that is hidden.
        for (auto& part : c->parts->headSlot.parts) EXPECT_FALSE(part->gameObject().activeSelf());
        EXPECT_TRUE(c->Thrown().empty());
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, k.warning));
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, game::PartIdName(k.head)));
        c->root->SetActive(false);
    }

    tw.log().Clear();
    Make();
    c->parts->partPrefab = nullptr;
    c->parts->ChangePart(PartType::torso, PartId::none, BodyType::none);
    EXPECT_EQ(c->parts->torsoSlot.currentPart, PartId::none);
    EXPECT_EQ(c->Shown(), Names{});
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "partPrefab was not found"));
}

TEST_F(PlayerPartsTest, AnEmptyStartingListLeavesTheCreatureWithoutABuild) {
    engine::Random::InitState(4);
    const int next = engine::Random::Range(0, 1000);
    engine::Random::InitState(4);
    Make({.startingSettings = {}});
    EXPECT_EQ(engine::Random::Range(0, 1000), next) << "nothing drawn";
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "startingSettings"));
    EXPECT_EQ(c->parts->CurrentBodyType(), BodyType::none);
    EXPECT_EQ(c->parts->StartingPart(), PartId::none);
    EXPECT_EQ(c->ShownRigs(), Names{});
    EXPECT_EQ(c->Shown(), Names{});
}

TEST_F(PlayerPartsTest, ShortLegArraysAreBoundsCheckedAndCountAsAbsent) {
    Make({.startingSettings = {{PartId::vikingTorso, BodyType::biped}}, .bipedLegs = 3});
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "legBipedParents[3] was not found!"));
    // The number of slots follows the longer of the two builds' leg arrays, so four quadruped legs
    // still give four slots when the biped has three.
    ASSERT_EQ(c->parts->legsSlots.size(), 4u);
    EXPECT_EQ(c->parts->legsSlots[3].parts.size(), 3u) << "only the quadruped models";
    // The fourth leg is counted and stored at position 3 although the biped has no model there.
    // Taking it off must still clear the slot, lower the count from 4 to 3 and switch off the
    // quadruped model. With no biped attachment point, it warns and throws no copy.
    Legs({PartId::humanLeg, PartId::humanLeg, PartId::humanLeg, PartId::crabLeg});
    tw.log().Clear();
    c->parts->ChangePart(PartType::legs, PartId::none, BodyType::none);  // position 3, no parent
    EXPECT_EQ(Worn()[3], PartId::none);
    EXPECT_EQ(c->parts->Legs(), 3);
    EXPECT_FALSE(c->Model("Quadruped", "Leg3", PartId::crabLeg)->activeSelf());
    EXPECT_TRUE(c->Thrown().empty());
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "crabLeg came off"));

    // One leg position: the knock-off reads positions 1 and 0, and only 0 exists.
    Make({.quadrupedLegs = 1, .bipedLegs = 1});
    // With one position the creature is full after the first leg, so the second follows the
    // replacement rule: position 0 holds a different kind and is the only choice. The count stays
    // at 1, and the knock-off then takes it to 0.
    Legs({PartId::robotLeg, PartId::humanLeg});
    EXPECT_EQ(Worn(), std::vector<PartId>{PartId::humanLeg}) << "the second replaces the first";
    c->parts->DeactivateRandomSlot();
    EXPECT_EQ(Worn(), std::vector<PartId>{PartId::none});
    EXPECT_EQ(c->parts->Legs(), 0);

    // No leg positions at all: legs change nothing.
    Make({.quadrupedLegs = 0, .bipedLegs = 0});
    Legs({PartId::robotLeg, PartId::none});
    c->parts->DeactivateRandomSlot();
    EXPECT_EQ(c->parts->Legs(), 0);
    EXPECT_EQ(c->Shown(), Names{"Quadruped/Torso/carTorso"});
}

TEST_F(PlayerPartsTest, FinalBreakWithoutAGameManagerStillBreaks) {
    Make();
    c->parts->ChangePart(PartType::head, PartId::volloHead, BodyType::none);
    // Only the vibration needs the game manager, so its absence is logged and the break goes on.
    // With no legs worn, the head and the torso make up the two thrown copies.
    c->parts->FinalBreak();
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "GameManager was not found!"));
    EXPECT_EQ(c->Shown(), Names{});
    EXPECT_EQ(c->Thrown().size(), 2u);
}

}  // namespace

namespace {

// What a thrown copy shows and does a few frames after the knock-offs, every copy in turn.
struct ThrownState {
    std::vector<float> numbers;     // position, rotation, scale and velocity of each copy
    std::vector<int> meshVertices;  // the mesh each copy shows
    std::size_t drawn = 0;          // renderers the render system lists
    // The generated comparison is exact for every float, with no tolerance. A ready copy must
    // therefore follow the same path to the last bit, and a change in the order of physics or
    // random steps between the two ways would show up here.
    bool operator==(const ThrownState&) const = default;
};

// Every call builds its own world and creature and runs the same steps, so the number of copies
// made ready is the only difference between two results. Keep it free of anything that varies from
// call to call, or the exact comparison loses its meaning.
ThrownState ThrowAndFall(int ready) {
    engine::testing::TestWorld tw{5};
    Creature c(tw.world(), {.startingSettings = {{PartId::vikingTorso, BodyType::biped}}});
    c.root->transform().SetPosition({4, 0, 12});
    c.parts->PrepareThrownParts(ready);
    EXPECT_EQ(c.parts->ThrownPartsReady(), ready);
    for (PartId leg : {PartId::robotLeg, PartId::crabLeg, PartId::humanLeg})
        c.parts->ChangePart(PartType::legs, leg, BodyType::none);
    c.parts->ChangePart(PartType::head, PartId::dragonHead, BodyType::none);
    tw.Step(2);
    // The candidates are the head and leg 2, and either choice leaves four parts for the final
    // break: legs 2, 1 and 0 with the torso, or the head, legs 1 and 0 and the torso. Five copies
    // fly in the end whichever is drawn.
    c.parts->DeactivateRandomSlot();
    tw.Step(3);
    c.parts->FinalBreak();
    tw.Step(20);

    ThrownState s;
    for (engine::GameObject* copy : c.Thrown()) {
        if (!copy->activeSelf()) continue;  // a ready copy never thrown
        const engine::Transform& t = copy->transform();
        const engine::Quaternion q = t.rotation();
        for (float f : {t.position().x, t.position().y, t.position().z, q.x, q.y, q.z, q.w,
                        t.localScale().x, t.localScale().y, t.localScale().z})
            s.numbers.push_back(f);
        const engine::Vector3 v = copy->GetComponent<engine::Rigidbody>()->velocity();
        for (float f : {v.x, v.y, v.z}) s.numbers.push_back(f);
        const engine::Mesh* mesh = copy->GetComponent<engine::MeshFilter>()->sharedMesh.get();
        // A copy without a mesh is recorded as -1, which no real vertex count can equal, so a
        // missing mesh cannot pass for an empty one.
        s.meshVertices.push_back(mesh ? mesh->vertexCount() : -1);
    }
    // Counted over the whole world, so ready copies that were never thrown must not be listed for
    // drawing. With 8 ready and 5 thrown, the three idle ones would otherwise raise this number
    // above that of the fresh run.
    s.drawn = tw.world().GetSystem<engine::RenderSystem>().renderers().size();
    return s;
}

}  // namespace

// Copies made ready at the level build fly, fall and look exactly as copies made when the
// part comes off; with fewer ready than thrown, the rest are made as they go.
TEST(PlayerPartsReadyCopies, BehaveAsFreshCopies) {
    const ThrownState fresh = ThrowAndFall(0);
    ASSERT_EQ(fresh.meshVertices.size(), 5u) << "one by spikes, then the final break's four";
    // Covers fewer ready copies than throws, exactly as many, and more. With 2 ready, three of the
    // five are made during the run; with 8, three stay inactive and are skipped when the state is
    // gathered.
    for (int ready : {2, 5, 8}) EXPECT_EQ(ThrowAndFall(ready), fresh) << ready << " ready";
}
