// The game manager's level life cycle on a scene built in code: the tap that starts play,
// the level reports read back from analytics.jsonl, stored progress, singletons, restart.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/flow/FlowTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/OnMouseDown.h"
#include "game/ui/LevelText.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/support/EngineTest.h"

namespace {

using com::Tolvi::StateMachine::StateRecords;
using engine::LogType;
using game::GameManager;
using Json = nlohmann::json;

// {"operation", level, attempt} of each publisher kit level record.
struct KitRecord {
    std::string operation;
    int level, attempt;
    // Memberwise equality, which lets tests compare whole report lists at once, order included.
    bool operator==(const KitRecord&) const = default;
};
// GoogleTest prints records through this when a comparison fails.
std::ostream& operator<<(std::ostream& o, const KitRecord& r) {
    return o << r.operation << "(" << r.level << ", " << r.attempt << ")";
}

// Reads the recorder's file afresh on each call, one JSON object per line, in the order written. A
// file that does not exist yields an empty list, since the stream fails to open and the loop never
// runs. A malformed line, or a level or attempt that is not a number, throws and fails the test.
std::vector<KitRecord> KitRecords() {
    std::vector<KitRecord> out;
    std::ifstream in(services::sdk::ServiceRecorder::FilePath());
    for (std::string line; std::getline(in, line);) {
        Json r = Json::parse(line);
        if (r["service"] != "publisherAnalytics" || r["operation"] == "GameStart") continue;
        out.push_back({r["operation"], r["arguments"]["level"], r["arguments"]["attempt"]});
    }
    return out;
}

class GameManagerTest : public ::testing::Test {
  protected:
    // The order matters: types are registered and the tap condition exists before the scene loads,
    // because Build puts the condition's address into the records.
    void SetUp() override {
        game::RegisterFlowTypes();
        services::RegisterServicesTypes();
        tap = std::make_unique<game::OnMouseDown>();
        tap->name = "TapToPlay";
        tap->targetState = "Gameplay";
        // The world keeps this builder and runs it again on a reload, so a restarted game gets a
        // newly built scene while `tap` and `journal` carry on from the fixture.
        tw.world().SetSceneBuilder([this](engine::World& w, int, engine::Scene&) { Build(w); });
        tw.world().LoadSceneNow(0);
        gm = GameManager::Instance.get();
    }

    // The scene: services, the player, and a manager whose starting record waits for a tap.
    void Build(engine::World& w) {
        auto* sdk = w.CreateGameObject("SDK")->AddComponent<services::SDKManager>();
        sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "test-token";
        // Comes before the manager, which must already hold its player once the scene is loaded,
        // before any frame runs.
        w.CreateGameObject("Player")->tag = "Player";
        auto* go = w.CreateGameObject("GameManager");
        auto* m = go->AddComponent<GameManager>();
        StateRecords records;
        const char* names[] = {"Boot", "Start", "Gameplay", "EndAnimation", "EndScreen"};
        for (int i = 0; i < 5; ++i) {
            records.push_back({});
            records[i].name = names[i];
            // Each listener captures its own copy of the name, so the journal receives entries
            // such as "Start.enter" and "Start.exit".
            std::string n = names[i];
            records[i].onEnterEvents.AddListener([this, n] { journal.push_back(n + ".enter"); });
            records[i].onExitEvents.AddListener([this, n] { journal.push_back(n + ".exit"); });
        }
        // The indices follow `names`: 1 is Start and 2 is Gameplay, so reordering the names means
        // changing these too. The record holds a raw pointer to the condition, which the fixture
        // owns.
        records[1].stateChangeConditions = {tap.get()};
        // Entering Gameplay is what reports LevelStart, so a tap that starts play shows up in
        // KitRecords.
        records[2].onEnterEvents.AddListener([m] { m->LevelStarted(); });
        m->statesData = std::move(records);
    }

    // Goes through the singleton, not `gm`, so it still works after a reload has replaced the
    // manager. One must exist.
    std::string State() const { return GameManager::Instance->CurrentStateName(); }

    engine::testing::TestWorld tw;
    std::unique_ptr<game::OnMouseDown> tap;
    std::vector<std::string> journal;
    // The manager of the first scene. After a reload it points at a destroyed object; tests that
    // restart fetch the new one from Instance.
    GameManager* gm = nullptr;
};

TEST_F(GameManagerTest, CreationSetsFrameRateInstancePlayerAndOwnComponents) {
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(engine::Application::targetFrameRate, 30);
    ASSERT_TRUE(gm->player);
    EXPECT_EQ(gm->player->name, "Player");
    // No score or vibration component sits on this object: the manager holds none, and
    // the rest of its creation goes on.
    EXPECT_EQ(gm->ScoreManager(), nullptr);
    EXPECT_EQ(gm->VibrationManager(), nullptr);
    EXPECT_FALSE(gm->CanInteract());
    EXPECT_EQ(gm->CurrentState(), nullptr);
    // No state is current until the first frame, which brings the machine through Boot to Start.
    tw.Step();
    EXPECT_EQ(State(), "Start");
}

TEST_F(GameManagerTest, TypesRegisterOnceAndCarryNoDebugMarks) {
    // The hook runs again (as other hooks call it): nothing new, nothing refused.
    const engine::TypeInfo* before = engine::TypeRegistry::Of<GameManager>();
    EXPECT_NO_THROW(game::RegisterFlowTypes());
    // The same address means that the second registration kept the existing entry instead of
    // replacing it.
    EXPECT_EQ(engine::TypeRegistry::Of<GameManager>(), before);
    ASSERT_NE(before, nullptr);
    for (const auto& f : before->fields) EXPECT_EQ(f.marks, 0u) << f.name;
    for (const auto& m : before->methods) EXPECT_EQ(m.marks, 0u) << m.name;
    for (const auto& s : before->statics) EXPECT_EQ(s.marks, 0u) << s.name;
}

TEST_F(GameManagerTest, ATapStartsPlayOnlyWhileInteractionIsAllowed) {
    tw.Step();
    tw.Tap();  // before interaction is allowed
    EXPECT_EQ(State(), "Start");
    gm->ActivateInteractions();
    tw.Step(5);  // the earlier tap does not count later
    EXPECT_EQ(State(), "Start");
    EXPECT_TRUE(KitRecords().empty());

    tw.Tap();
    EXPECT_EQ(State(), "Gameplay");
    EXPECT_EQ(KitRecords(), (std::vector<KitRecord>{{"LevelStart", 0, 0}}));  // first launch

    // A touch counts as the primary button too.
    gm->SetState("Start");
    tw.next().fingers.push_back({0, {100, 100}});
    tw.Step();
    EXPECT_EQ(State(), "Gameplay");
}

// Each change reports first and then updates. The two losses report attempts 0 and 1 and leave 2,
// the start reports 2 and changes nothing, and the win reports level 0, attempt 2 before moving to
// level 1 with no tries.
TEST_F(GameManagerTest, ReportsCarryTheValuesFromBeforeEachChange) {
    tw.Step();
    gm->Lose();
    EXPECT_EQ(State(), "EndScreen");
    gm->Lose();
    gm->LevelStarted();  // the next try starts with the failures so far
    gm->Win();
    EXPECT_EQ(State(), "EndScreen");
    EXPECT_EQ(KitRecords(), (std::vector<KitRecord>{{"LevelFail", 0, 0},
                                                    {"LevelFail", 0, 1},
                                                    {"LevelStart", 0, 2},
                                                    {"LevelComplete", 0, 2}}));
    EXPECT_EQ(gm->Level(), 1);
    EXPECT_EQ(gm->Tries(), 0);

    gm->LevelStarted();
    EXPECT_EQ(KitRecords().back(), (KitRecord{"LevelStart", 1, 0}));
}

TEST_F(GameManagerTest, WinAndLoseInTheEndScreenLeaveAndEnterItAgain) {
    struct Case {
        const char* name;
        void (*op)(GameManager&);
        KitRecord report;
    };
    const Case cases[] = {
        {"win", [](GameManager& g) { g.Win(); }, {"LevelComplete", 0, 0}},
        {"lose", [](GameManager& g) { g.Lose(); }, {"LevelFail", 0, 0}},
    };
    tw.Step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The win case leaves level 1 behind. Wiping the stored progress lets the lose case report
        // level 0 again.
        engine::PlayerPrefs::DeleteAll();
        gm->SetState("EndScreen");
        // Drops the earlier reports, and the journal is cleared only after SetState, so what is
        // checked below comes from the operation alone.
        std::filesystem::remove(services::sdk::ServiceRecorder::FilePath());
        journal.clear();

        c.op(*gm);

        // The state is left and entered once, with no other state such as EndAnimation in between,
        // which makes EndScreen its own last state.
        EXPECT_EQ(journal, (std::vector<std::string>{"EndScreen.exit", "EndScreen.enter"}));
        EXPECT_EQ(KitRecords(), std::vector<KitRecord>{c.report});
        EXPECT_EQ(gm->LastState()->Name(), "EndScreen");
    }
}

TEST_F(GameManagerTest, RestartReloadsTheSceneAndKeepsOnlyTheStoredProgress) {
    auto* sdk = services::SDKManager::instance.get();
    // A Ref turns false when its object is destroyed, so it can be tested after the reload, when
    // `gm` may no longer be used.
    engine::Ref<GameManager> old(gm);
    tw.Step();
    gm->ActivateInteractions();
    gm->Lose();
    gm->Win();
    gm->RestartGame();
    EXPECT_EQ(GameManager::Instance.get(), gm);  // the reload waits for the end of the frame
    tw.Step();

    EXPECT_FALSE(old);
    GameManager* fresh = GameManager::Instance.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->CanInteract());
    EXPECT_EQ(fresh->Level(), 1);
    EXPECT_EQ(fresh->Tries(), 0);
    // Reads the file itself, so the progress is shown to be on disk. The loss raised the tries to
    // 1; the win then set them to 0 and the level to 1.
    std::ifstream in(engine::PlayerPrefs::FilePath());
    Json stored = Json::parse(in);
    EXPECT_EQ(stored["Level"], 1);
    EXPECT_EQ(stored["Tries"], 0);

    tw.Step();
    EXPECT_EQ(State(), "Start");
    // The new scene's services object left; the first one goes on answering.
    EXPECT_EQ(services::SDKManager::instance.get(), sdk);
    EXPECT_EQ(tw.world().FindObjectsOfType<services::SDKManager>(true).size(), 1u);
    fresh->ActivateInteractions();
    tw.Tap();
    EXPECT_EQ(State(), "Gameplay");
    EXPECT_EQ(KitRecords().back(), (KitRecord{"LevelStart", 1, 0}));
}

TEST_F(GameManagerTest, ProgressSurvivesAnAppRestart) {
    gm->Lose();
    gm->Lose();
    tw.Step();
    tw.Restart();
    // Two losses count as two tries and leave the level alone.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tries"), 2);
}

TEST_F(GameManagerTest, ASecondManagerDestroysItsOwnObjectAndNeverRuns) {
    tw.Step();
    // Drops the entries of the first manager's start, so that an entry found later can only mean a
    // state entered since.
    journal.clear();
    auto* other = tw.world().CreateGameObject("Second GameManager");
    auto* duplicate = other->AddComponent<GameManager>();
    // The copied records carry the same journal listeners, so a state entered by the duplicate
    // would be noticed.
    duplicate->statesData = gm->statesData;
    engine::Ref<engine::GameObject> otherRef(other);
    tw.Step(2);

    EXPECT_FALSE(otherRef);
    EXPECT_EQ(GameManager::Instance.get(), gm);
    EXPECT_TRUE(journal.empty());  // the duplicate entered no state
    gm->SetState("Gameplay");
    EXPECT_EQ(State(), "Gameplay");
}

TEST_F(GameManagerTest, WithoutTheServicesProgressStillMovesOn) {
    engine::Object::Destroy(&services::SDKManager::instance->gameObject());
    tw.Step();
    ASSERT_FALSE(services::SDKManager::instance);

    gm->Lose();
    gm->Win();

    // One error for each of the two calls. Only the report is lost: the level and tries are still
    // updated and the end screen is still reached.
    EXPECT_EQ(tw.log().Count(LogType::Error), 2u);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "SDKManager was not found!"));
    EXPECT_EQ(gm->Level(), 1);
    EXPECT_EQ(gm->Tries(), 0);
    EXPECT_EQ(State(), "EndScreen");
}

TEST_F(GameManagerTest, ProgressAtTheLargestIntStaysThereAndIsShown) {
    auto* hud = tw.world().CreateGameObject("LevelText");
    auto* levelText = hud->AddComponent<game::LevelText>();
    auto* label = hud->AddComponent<engine::Text>();
    auto* end = tw.world().CreateGameObject("ResultText");
    auto* resultText = end->AddComponent<game::ResultText>();
    auto* result = end->AddComponent<engine::Text>();
    tw.Step();
    gm->SetLevel(INT_MAX);
    gm->SetTries(INT_MAX);
    levelText->Refresh();
    // The text shows the level plus one, so INT_MAX appears as 2147483648. That sum has to be made
    // in a type wider than int.
    EXPECT_EQ(label->text(), "LEVEL 2147483648");
    gm->Lose();
    // The count stops at INT_MAX instead of overflowing, which is why the win's report below still
    // carries INT_MAX as its attempt.
    EXPECT_EQ(gm->Tries(), INT_MAX);
    EXPECT_EQ(gm->Level(), INT_MAX);
    resultText->Refresh();
    EXPECT_EQ(result->text(), "LEVEL 2147483648\nFAILED");
    gm->Win();
    EXPECT_EQ(gm->Level(), INT_MAX);  // never wraps to a negative level
    EXPECT_EQ(gm->Tries(), 0);
    EXPECT_EQ(KitRecords(), (std::vector<KitRecord>{{"LevelFail", INT_MAX, INT_MAX},
                                                    {"LevelComplete", INT_MAX, INT_MAX}}));
    tw.Step();
    tw.Restart();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Level"), INT_MAX);
}

}  // namespace
