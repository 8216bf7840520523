// Spikes and energy pick-ups on the assembled creature, through trigger contacts: one part
// knocked off per entry, the drain while inside, the throb, an exit after an ignored entry
// still stopping a drain; the energy pick-up's clamp.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "game/GameTypes.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"
#include "services/ServicesTypes.h"
#include "tests/game/world/CreatureRig.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using game::BodyType;
using game::PartId;
using game::PartType;

// Puts a creature into spikes and a battery and reads the outcome from its energy, its worn and
// thrown parts, the vibration count and the spikes' scale. Load builds the scene and hands over
// control, Wear dresses the creature, and MoveTo makes the enter and exit contacts. Tests that
// need armed objects let 0.6 s pass between Load and the first MoveTo; one test moves at once to
// get an entry that does not count. EnergyPickUpTest reuses the same scene and swaps in its own
// start and add values.
class ObstacleTest : public ::testing::Test {
  protected:
    ObstacleTest() : tw(1, 50) {}

    void SetUp() override {
        services::RegisterServicesTypes();
        game::RegisterGameTypes();
    }
    // Spikes at x = 0 and a second pair at x = 20, a battery at x = -20; the creature starts
    // at x = 10.
    void Load() {
        scene.Load([&](engine::World& w) {
            c = std::make_unique<game::testing::CreatureRig>(w);
            c->player->transform().SetLocalPosition({10, 0, 0});
            spikes = Spikes(w, "Spikes", {0, 0, 0});
            later = Spikes(w, "LaterSpikes", {20, 0, 0});
            auto* go = w.CreateGameObject("Battery");
            go->transform().SetPosition({-20, 0, 0});
            go->AddComponent<engine::BoxCollider>()->isTrigger = true;
            // Nothing here hands this child to the battery; a pick-up finds its model itself, as
            // PickUpTest checks.
            w.CreateGameObject("Model", &go->transform());
            battery = go->AddComponent<game::PickUpEnergy>();
        });
        // Spikes drain only a creature under player control, so without this the energy would
        // never fall.
        c->lateral->SetPlayerControl(true);
    }
    game::ObstacleSpikes* Spikes(engine::World& w, const char* name, engine::Vector3 at) {
        auto* go = w.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<engine::BoxCollider>()->isTrigger = true;
        return go->AddComponent<game::ObstacleSpikes>();
    }
    // Jumps instead of sliding, so going from 10 to -20 does not touch the spikes at 0. On return
    // the enter or exit has been handled and can be checked straight away.
    void MoveTo(float x) {
        // The rig stays on its path; the player object moves sideways on it.
        c->player->transform().SetLocalPosition({x, 0, 0});
        tw.Step(2);  // the contact is seen at the next physics step
    }
    void Wear() {
        c->body->parts->ChangePart(PartType::head, PartId::oniHead, BodyType::none);
        for (int i = 0; i < 4; ++i)
            c->body->parts->ChangePart(PartType::legs, PartId::crabLeg, BodyType::none);
    }
    // The torso is left out: a creature after Wear gives 4 legs + 1 head = 5, a bare one 0.
    int Worn() const {
        int n = c->body->parts->Legs();
        return n + (c->body->parts->headSlot.currentPart != PartId::none ? 1 : 0);
    }

    engine::testing::TestWorld tw;
    game::testing::WorldScene scene{tw};
    std::unique_ptr<game::testing::CreatureRig> c;
    game::ObstacleSpikes* spikes = nullptr;
    game::ObstacleSpikes* later = nullptr;
    game::PickUpEnergy* battery = nullptr;
};

TEST_F(ObstacleTest, EachEntryKnocksOneOffDrainsWhileInsideAndThrobs) {
    Load();
    Wear();
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.6);
    MoveTo(0);
    EXPECT_EQ(Worn(), 4) << "one of head and four legs";
    EXPECT_EQ(c->body->Thrown().size(), 1u);
    // Both start outside the expected 1.0 to 1.2, so the first sample replaces them.
    float low = 2, high = 0;
    const float entered = engine::Time::time;
    while (engine::Time::time - entered < 0.95f) {  // about a second inside
        tw.Step();
        const float s = spikes->transform().localScale().x;
        low = std::min(low, s);
        high = std::max(high, s);
    }
    // Load clears the haptics recorder, so this count stands for the bites. After those at 0,
    // 0.25, 0.5 and 0.75 s, a fifth near 1 s may or may not fall inside the window. The energy is
    // therefore worked out from the count: 0.6 left after four, 0.5 after five.
    const std::size_t bites = scene.Vibrations();
    EXPECT_GE(bites, 4u) << "a bite at once and one every quarter second";
    EXPECT_LE(bites, 5u);
    EXPECT_NEAR(c->energy->energy, 1.0f - 0.1f * static_cast<float>(bites), 1e-4f)
        << "-0.4 per second, a tenth per bite, each with its vibration";
    EXPECT_NEAR(low, 1.0f, 0.03f);
    EXPECT_NEAR(high, 1.2f, 0.03f);
    MoveTo(10);
    const float kept = spikes->transform().localScale().x;
    const float left = c->energy->energy;
    tw.RunFor(1);
    EXPECT_FLOAT_EQ(c->energy->energy, left) << "the drain stopped on leaving";
    EXPECT_FLOAT_EQ(spikes->transform().localScale().x, kept) << "the throb stops where it is";
    MoveTo(0);
    EXPECT_EQ(Worn(), 3) << "re-entering knocks off another";
}

// The entry comes about 0.04 s after Load and is used up: arming while the creature still stands
// inside does not replay it, hence five parts at the end too. The exit is handled without asking
// whether the entry was accepted.
TEST_F(ObstacleTest, AnEntryBeforeArmingIsIgnoredButTheExitAfterStillStopsTheDrain) {
    Load();
    Wear();
    c->energy->AddOrRemoveEnergy(1);
    MoveTo(0);  // at once: the spikes are not armed
    EXPECT_EQ(Worn(), 5);
    // A drain from elsewhere runs while the creature stands in the unarmed spikes.
    c->energy->StartLosingEnergy();
    tw.RunFor(0.6);
    EXPECT_TRUE(spikes->active);
    MoveTo(10);
    const float left = c->energy->energy;
    tw.RunFor(1);
    EXPECT_FLOAT_EQ(c->energy->energy, left) << "the armed spikes' exit stopped the drain";
    EXPECT_EQ(Worn(), 5);
}

// As loaded the creature has no head or legs to lose. The drain must not depend on a part having
// been knocked off.
TEST_F(ObstacleTest, WithOnlyATorsoNothingComesOffButTheDrainStarts) {
    Load();
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.6);
    MoveTo(20);
    EXPECT_TRUE(c->body->Thrown().empty());
    tw.RunFor(0.3);
    EXPECT_LT(c->energy->energy, 1.0f);
}

TEST_F(ObstacleTest, WithoutControlTheSpikesDoNotDrain) {
    Load();
    // Undone before any contact. A drain would take about 0.4 in the second below, so an unchanged
    // 1.0 means none started.
    c->lateral->SetPlayerControl(false);
    c->energy->AddOrRemoveEnergy(1);
    tw.RunFor(0.6);
    MoveTo(0);
    tw.RunFor(1);
    EXPECT_FLOAT_EQ(c->energy->energy, 1.0f);
}

struct EnergyCase {
    const char* name;
    float start, add, expected;
};

class EnergyPickUpTest : public ObstacleTest, public ::testing::WithParamInterface<EnergyCase> {};

TEST_P(EnergyPickUpTest, AddsClampedAndVibratesOnce) {
    const EnergyCase& e = GetParam();
    Load();
    battery->energyToAdd = e.add;
    // A start of 0 leaves the energy as loaded, which the empty case expects to be 0.
    if (e.start > 0) c->energy->AddOrRemoveEnergy(e.start);
    tw.RunFor(0.6);
    const std::size_t before = scene.Vibrations();
    MoveTo(-20);
    MoveTo(10);
    // The second visit must leave both energy and vibration count as one visit would.
    MoveTo(-20);
    EXPECT_FLOAT_EQ(c->energy->energy, e.expected);
    EXPECT_EQ(scene.Vibrations(), before + 1);
    // The displayed value is separate from the energy and gets half a second to catch up; by then
    // the collected battery has also switched off.
    tw.RunFor(0.5);
    EXPECT_FLOAT_EQ(c->energy->currentlyDisplayedEnergy, e.expected) << "the bar shows it";
    EXPECT_FALSE(battery->gameObject().activeSelf());
}

// 0.2 + 0.3 gives 0.5; 1 + 0.3 would be 1.3 and is held at 1; 0 - 0.3 would be negative and is
// held at 0.
INSTANTIATE_TEST_SUITE_P(Cases, EnergyPickUpTest,
                         ::testing::Values(EnergyCase{"Adds", 0.2f, 0.3f, 0.5f},
                                           EnergyCase{"FullStaysFull", 1, 0.3f, 1},
                                           EnergyCase{"EmptyStaysEmpty", 0, -0.3f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
