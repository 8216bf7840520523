// The keyboard test keys on the shipped main scene, through real frames: each key's effect on
// the body and the energy, a held key acting once, several keys in one frame, the restart,
// the keys standing aside while the console's command line takes the typing, and missing
// references skipping only their own step.
#include "devtools/Test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner/RegisterTypes.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerParts.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::KeyCode;
using engine::LogType;
using game::BodyType;
using game::PartId;

class TestKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();  // every type, as the runner registers them
        const std::string root = engine::Settings::ContentRoot();
        engine::InstallContent(tw.world(), root, root + "/scenes/main.json");
        loads = tw.world().sceneLoaded().Subscribe(
            [this](engine::Scene, engine::LoadSceneMode) { ++sceneLoads; });
        tw.world().LoadSceneNow(0);
        tw.Step();
        Find();
        // A four-legged start, whatever the draw, so that B shows.
        parts->ChangePart(game::PartType::torso, PartId::tankTorso, BodyType::quadruped);
    }
    void TearDown() override { tw.world().sceneLoaded().Unsubscribe(loads); }

    // The scene's test keys and, through their authored references, the creature.
    void Find() {
        keys = tw.world().FindObjectOfType<Tolvi::Test>();
        ASSERT_TRUE(keys) << "the main scene has no test keys";
        parts = keys->playerParts.get();
        energy = keys->playerEnergy.get();
        ASSERT_TRUE(parts && energy) << "the test keys are not pointed at the creature";
    }

    void Press(const std::vector<KeyCode>& down) {
        tw.next().keysDown = down;
        tw.next().keysHeld = down;
        tw.Step();
    }

    std::vector<PartId> Legs() const {
        std::vector<PartId> out;
        for (const game::Slot& s : parts->legsSlots) out.push_back(s.currentPart);
        return out;
    }

    engine::testing::TestWorld tw{5};
    engine::Event<engine::Scene, engine::LoadSceneMode>::Token loads = 0;
    int sceneLoads = 0;
    Tolvi::Test* keys = nullptr;
    game::PlayerParts* parts = nullptr;
    game::PlayerEnergy* energy = nullptr;
};

TEST_F(TestKeysTest, EachKeyChangesTheBodyOrTheEnergyOnce) {
    ASSERT_EQ(parts->legsSlots.size(), 4u);
    const PartId n = PartId::none, human = PartId::humanLeg, crab = PartId::crabLeg,
                 robot = PartId::robotLeg;
    struct Row {
        const char* what;
        std::vector<KeyCode> keys;
        float energyBefore;  // negative: left as it is
        std::vector<PartId> legs;
        int legCount;
        float energyAfter;
    };
    // Played in order on one creature; each row's keys go down in one frame.
    const Row rows[] = {
        {"1 adds a human leg", {KeyCode::Alpha1}, -1, {human, n, n, n}, 1, 0},
        {"2 adds a crab leg", {KeyCode::Alpha2}, -1, {human, crab, n, n}, 2, 0},
        {"0 takes the last counted leg", {KeyCode::Alpha0}, -1, {human, n, n, n}, 1, 0},
        {"3 adds a robot leg", {KeyCode::Alpha3}, -1, {human, robot, n, n}, 2, 0},
        {"1 and 2 in one frame add both, in key order",
         {KeyCode::Alpha2, KeyCode::Alpha1},
         -1,
         {human, robot, human, crab},
         4,
         0},
        {"0 takes the leg of the highest counted position",
         {KeyCode::Alpha0},
         -1,
         {human, robot, human, n},
         3,
         0},
        {"up adds 0.1", {KeyCode::UpArrow}, 0.5f, {human, robot, human, n}, 3, 0.6f},
        {"up at 0.95 gives 1", {KeyCode::UpArrow}, 0.95f, {human, robot, human, n}, 3, 1},
        {"down takes 0.1", {KeyCode::DownArrow}, 0.5f, {human, robot, human, n}, 3, 0.4f},
        {"down at 0.05 gives 0", {KeyCode::DownArrow}, 0.05f, {human, robot, human, n}, 3, 0},
        {"up and down in one frame cancel out",
         {KeyCode::DownArrow, KeyCode::UpArrow},
         0.5f,
         {human, robot, human, n},
         3,
         0.5f},
        {"an unbound key does nothing",
         {KeyCode::Alpha4, KeyCode::C},
         0.3f,
         {human, robot, human, n},
         3,
         0.3f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.energyBefore >= 0) energy->energy = r.energyBefore;
        Press(r.keys);
        EXPECT_EQ(Legs(), r.legs);
        EXPECT_EQ(parts->Legs(), r.legCount);
        EXPECT_NEAR(energy->energy, r.energyAfter, 1e-6f);
    }

    // B: the biped build with the viking torso, the legs carried over.
    Press({KeyCode::B});
    EXPECT_EQ(parts->CurrentBodyType(), BodyType::biped);
    EXPECT_EQ(parts->torsoSlot.currentPart, PartId::vikingTorso);
    EXPECT_EQ(Legs(), (std::vector<PartId>{human, robot, human, n}));

    // A key held down for several frames acts on the first only.
    tw.next().keysDown = {KeyCode::Alpha0};
    tw.next().keysHeld = {KeyCode::Alpha0};
    tw.Step();
    for (int i = 0; i < 5; ++i) {
        tw.next().keysHeld = {KeyCode::Alpha0};
        tw.Step();
    }
    EXPECT_EQ(parts->Legs(), 2);
    EXPECT_EQ(Legs(), (std::vector<PartId>{human, robot, n, n}));
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(TestKeysTest, RRestartsTheGameWithAFreshCreature) {
    Press({KeyCode::Alpha1, KeyCode::UpArrow});
    ASSERT_EQ(parts->Legs(), 1);
    const int before = sceneLoads;
    Press({KeyCode::R});
    tw.Step();
    EXPECT_EQ(sceneLoads, before + 1);
    Find();
    EXPECT_EQ(parts->Legs(), 0);
    EXPECT_EQ(energy->energy, 0.0f);
    EXPECT_EQ(keys->playerParts.get(), tw.world().FindObjectOfType<game::PlayerParts>());
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

TEST_F(TestKeysTest, KeysDoNothingWhileTheConsoleTakesTheTyping) {
    // The overlay opened on the console.
    Tolvi::TolviDebugger* overlay = Tolvi::TolviDebugger::instance.get();
    ASSERT_TRUE(overlay);
    overlay->ShowDebugger();
    overlay->SetActiveWindow(0);
    tw.Step(12);
    engine::Transform* command = overlay->transform().Find("Container/Console/Command");
    ASSERT_TRUE(command);
    auto* field = command->gameObject().GetComponent<engine::InputField>();
    ASSERT_TRUE(field);
    const game::PartId torso = parts->torsoSlot.currentPart;
    const game::BodyType body = parts->CurrentBodyType();

    // A tap on the command line, then "sum 2 3" typed a character a frame with the keys
    // reported beside the text as a keyboard does; the last frame carries the Return that
    // ends the editing.
    auto typeSum = [&] {
        tw.Tap(command->gameObject().GetComponent<engine::RectTransform>()->screenRect().center());
        ASSERT_TRUE(engine::EventSystem::IsEditingText());
        tw.log().Clear();
        energy->energy = 0.5f;
        const int loads = sceneLoads;
        const std::vector<std::pair<std::string, std::vector<KeyCode>>> typing = {
            {"s", {KeyCode::S}},
            {"u", {KeyCode::U}},
            {"m", {KeyCode::M}},
            {" ", {KeyCode::Space}},
            {"2", {KeyCode::Alpha2}},
            {" ", {KeyCode::Space}},
            {"0", {KeyCode::Alpha0}},
            {"\b", {KeyCode::Backspace}},
            {"3\n", {KeyCode::Alpha3, KeyCode::UpArrow, KeyCode::B, KeyCode::R}},
        };
        for (auto& [text, down] : typing) {
            tw.next().text = text;
            tw.next().keysDown = down;
            tw.Step();
        }
        tw.Step();
        ASSERT_EQ(sceneLoads, loads) << "R restarted the game";
        EXPECT_FALSE(field->isFocused());
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Log, "SUM:</color> 2+3=5"));
        EXPECT_EQ(Legs(), (std::vector<PartId>(4, PartId::none)));
        EXPECT_EQ(parts->Legs(), 0);
        EXPECT_EQ(parts->torsoSlot.currentPart, torso);
        EXPECT_EQ(parts->CurrentBodyType(), body);
        EXPECT_EQ(energy->energy, 0.5f);
    };
    {
        SCOPED_TRACE("the scene's keys, working before the event system in a frame");
        typeSum();
    }
    {
        // Keys that work after the event system see the field already let go on the frame
        // of the Return.
        SCOPED_TRACE("keys working after the event system");
        keys->SetEnabled(false);
        auto* late = tw.world().CreateGameObject("Late Test Keys")->AddComponent<Tolvi::Test>();
        late->playerParts = parts;
        late->playerEnergy = energy;
        tw.Step();
        typeSum();
    }

    // Once the field lets go, the keys work again.
    Press({KeyCode::Alpha3});
    EXPECT_EQ(Legs(),
              (std::vector<PartId>{PartId::robotLeg, PartId::none, PartId::none, PartId::none}));
}

TEST_F(TestKeysTest, AMissingReferenceSkipsOnlyItsOwnStep) {
    keys->playerEnergy = nullptr;
    Press({KeyCode::Alpha1, KeyCode::UpArrow, KeyCode::DownArrow});
    EXPECT_EQ(parts->Legs(), 1);
    EXPECT_EQ(
        tw.log().Texts(LogType::Error),
        (std::vector<std::string>{"playerEnergy was not found!", "playerEnergy was not found!"}));
    tw.log().Clear();

    keys->playerEnergy = energy;
    keys->playerParts = nullptr;
    energy->energy = 0.5f;
    const PartId torso = parts->torsoSlot.currentPart;
    Press({KeyCode::Alpha2, KeyCode::B, KeyCode::UpArrow});
    EXPECT_EQ(parts->Legs(), 1);
    EXPECT_EQ(parts->torsoSlot.currentPart, torso);
    EXPECT_NEAR(energy->energy, 0.6f, 1e-6f);
    EXPECT_EQ(
        tw.log().Texts(LogType::Error),
        (std::vector<std::string>{"playerParts was not found!", "playerParts was not found!"}));
    tw.log().Clear();

    // Without a game manager the restart is skipped and the others still act.
    keys->playerParts = parts;
    game::GameManager::Instance->gameObject().SetActive(false);
    game::GameManager::Instance = nullptr;
    const int loads = sceneLoads;
    Press({KeyCode::Alpha3, KeyCode::R});
    tw.Step();
    EXPECT_EQ(sceneLoads, loads);
    EXPECT_EQ(parts->Legs(), 2);
    EXPECT_EQ(tw.log().Texts(LogType::Error),
              (std::vector<std::string>{"GameManager was not found!"}));
}

}  // namespace
