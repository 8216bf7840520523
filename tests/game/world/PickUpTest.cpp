// Pick-ups through real frames and trigger contacts: arming after 0.5 s, the effect once,
// the shrink and the switch-off, other tags ignored, and a part that changes nothing
// still scoring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/GameTypes.h"
#include "game/world/PickUp.h"
#include "services/ServicesTypes.h"
#include "tests/game/player/CreatureFixture.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using game::BodyType;
using game::PartId;
using game::PartType;

// Moves a creature or a stranger onto a part pick-up and checks the body, the score, the
// vibrations and the pick-up's own animation. Load chooses which part waits at the origin, with
// the creature and the stranger 10 units to either side, out of contact. Touch makes one complete
// enter and exit; the shrink test moves the objects by hand because it has to look between single
// frames. Time matters throughout: a contact counts only once the pick-up has armed, so most tests
// first run 0.6 s.
class PickUpTest : public ::testing::Test {
  protected:
    PickUpTest() : tw(1, 50) {}  // one physics step per frame

    void SetUp() override {
        services::RegisterServicesTypes();
        game::RegisterGameTypes();
    }
    // The creature stands 10 units away; the pick-up waits at the origin.
    void Load(PartType type, PartId id, BodyType body = BodyType::none) {
        scene.Load([&](engine::World& w) {
            creature = std::make_unique<game::testing::Creature>(w);
            creature->root->AddComponent<engine::BoxCollider>()->isTrigger = true;
            creature->root->transform().SetPosition({10, 0, 0});
            stranger = w.CreateGameObject("Stranger");
            stranger->AddComponent<engine::BoxCollider>()->isTrigger = true;
            stranger->transform().SetPosition({-10, 0, 0});
            auto* go = w.CreateGameObject("PickUp");
            go->AddComponent<engine::BoxCollider>()->isTrigger = true;
            model = w.CreateGameObject("Model", &go->transform());
            // The hover starts from this height, which is why the lowest and highest points are
            // expected at 1.0 and 1.5.
            model->transform().SetLocalPosition({0, 1, 0});
            pickUp = go->AddComponent<game::PickUpPart>();
            pickUp->partType = type;
            pickUp->partId = id;
            pickUp->bodyType = body;
        });
    }
    // Into the pick-up for two frames and out again.
    void Touch(engine::GameObject* who) {
        // Going back to where it came from lets the helper serve both the creature and the
        // stranger, and makes the next Touch a new entry.
        const engine::Vector3 away = who->transform().position();
        who->transform().SetPosition({0, 0, 0});
        tw.Step(2);
        who->transform().SetPosition(away);
        tw.Step();
    }

    engine::testing::TestWorld tw;
    game::testing::WorldScene scene{tw};
    std::unique_ptr<game::testing::Creature> creature;
    engine::GameObject* stranger = nullptr;
    engine::GameObject* model = nullptr;
    game::PickUpPart* pickUp = nullptr;
};

TEST_F(PickUpTest, HoversAndSpinsUntilCollected) {
    Load(PartType::head, PartId::oniHead);
    // The model was never assigned in Load; the pick-up took it from its child.
    EXPECT_EQ(pickUp->model.get(), model);
    float low = 99, high = -99, side = 0, back = 0;
    // 60 frames of 0.02 s make 1.2 s, just past the half turn at 1 s. Sideways reach peaks at the
    // quarter turn, so the extremes are collected over all frames instead of read at the end.
    for (int i = 0; i < 60; ++i) {
        tw.Step();
        low = std::min(low, model->transform().localPosition().y);
        high = std::max(high, model->transform().localPosition().y);
        side = std::max(side, std::abs(model->transform().forward().x));
        back = std::min(back, model->transform().forward().z);
    }
    EXPECT_NEAR(low, 1.0f, 0.02f);
    EXPECT_NEAR(high, 1.5f, 0.02f) << "half a unit up and down";
    EXPECT_NEAR(side, 1.0f, 0.01f) << "a quarter turn in 0.5 s";
    EXPECT_NEAR(back, -1.0f, 0.01f) << "a half turn in 1 s";
}

TEST_F(PickUpTest, AContactBeforeArmingIsLostAndThePickUpStaysCollectable) {
    Load(PartType::head, PartId::oniHead);
    Touch(creature->root);  // at 0.06 s
    EXPECT_FALSE(creature->parts->HasHead());
    EXPECT_EQ(scene.score->Score(), 0);
    EXPECT_EQ(scene.Vibrations(), 0u);
    // 0.06 s + 0.5 s passes the arming time. The creature is already outside again, so the next
    // Touch brings a fresh entry.
    tw.RunFor(0.5);
    EXPECT_TRUE(pickUp->active);
    Touch(creature->root);
    EXPECT_TRUE(creature->parts->HasHead());
    EXPECT_EQ(scene.score->Score(), 10);
}

TEST_F(PickUpTest, TheFirstContactAppliesOnceThenShrinksAndSwitchesOff) {
    Load(PartType::legs, PartId::crabLeg);
    tw.RunFor(0.6);
    engine::GameObject* self = &pickUp->gameObject();
    // Fixes the base for the pop, so 1.2 below is the peak and 1.0 the scale it must come back to.
    self->transform().SetLocalScale({1, 1, 1});
    creature->root->transform().SetPosition({0, 0, 0});
    // A single frame is enough, since each frame has its physics step; part, points and vibration
    // all arrive with the contact.
    tw.Step();
    EXPECT_EQ(creature->parts->Legs(), 1);
    EXPECT_EQ(scene.score->Score(), 10);
    EXPECT_EQ(scene.Vibrations(), 1u);
    EXPECT_FALSE(pickUp->active);
    // A second touch while it shrinks, and a stranger's, apply nothing.
    creature->root->transform().SetPosition({10, 0, 0});
    // The creature has to be seen outside for a frame, or its return would be no new entry and the
    // check would prove nothing.
    tw.Step();
    float pop = 0;
    creature->root->transform().SetPosition({0, 0, 0});
    stranger->transform().SetPosition({0, 0, 0});
    // With the frame above, this ends about 0.12 s after the contact: the model is already at zero
    // while the object is still on. The 0.2 s that follow lead to about 0.32 s, past the
    // switch-off at 0.25 s.
    for (int i = 0; i < 5; ++i) {
        tw.Step();
        pop = std::max(pop, self->transform().localScale().x);
    }
    EXPECT_EQ(creature->parts->Legs(), 1);
    EXPECT_EQ(scene.score->Score(), 10);
    EXPECT_EQ(scene.Vibrations(), 1u);
    EXPECT_NEAR(pop, 1.2f, 0.03f) << "the pick-up pops while its model shrinks";
    EXPECT_NEAR(model->transform().localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(self->activeSelf());
    tw.RunFor(0.2);
    EXPECT_FALSE(self->activeSelf()) << "off 0.25 s after the contact";
    EXPECT_NEAR(self->transform().localScale().x, 1.0f, 1e-4f);
    tw.RunFor(2);
    EXPECT_FALSE(self->activeSelf()) << "never switched back on";
}

// The stranger has the same kind of trigger collider as the creature, so the contact itself
// happens. The pick-up must also stay armed, not be used up by the wrong visitor.
TEST_F(PickUpTest, AnotherTagNeverCollects) {
    Load(PartType::head, PartId::oniHead);
    tw.RunFor(0.6);
    Touch(stranger);
    EXPECT_TRUE(pickUp->active);
    EXPECT_FALSE(creature->parts->HasHead());
    EXPECT_EQ(scene.score->Score(), 0);
}

TEST_F(PickUpTest, APartThatChangesNothingStillScores) {
    // The starting torso is the car torso of the four-legged build.
    Load(PartType::torso, PartId::carTorso, BodyType::quadruped);
    // Compared as a whole with the state after the touch, so any visible change to the body fails
    // the test. Points and vibration are still due: they follow the contact, not the change.
    const auto before = creature->Shown();
    tw.RunFor(0.6);
    Touch(creature->root);
    EXPECT_EQ(creature->Shown(), before);
    EXPECT_EQ(scene.score->Score(), 10);
    EXPECT_EQ(scene.Vibrations(), 1u);
}

}  // namespace
