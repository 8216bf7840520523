// The UI state manager through real frames on the real-time clock: the change timeline and
// its events, repeated and overlapping changes, hidden screens letting taps through, the
// errors it reports, and the authoring faults it survives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "tests/engine/ui/UiFixture.h"
#include "tolvi/uimanager/UiManagerTypes.h"
#include "tolvi/uimanager/uiManager.h"

namespace {

using com::Tolvi::uiManager::IuiElement;
using com::Tolvi::uiManager::uiManager;
using com::Tolvi::uiManager::uiState;
using engine::LogType;
using Journal = std::vector<std::string>;

constexpr int kFps = 100;  // 0.25 s is a whole number of frames

// Writes "<time in ms> <object>.<call>" for each call the screen makes.
class RecordingElement : public engine::Behaviour, public IuiElement {
  public:
    Journal* journal = nullptr;
    std::function<int()> now;
    void SetElement() override { Note("Set"); }
    void ShowElement() override { Note("Show"); }
    void HideElement() override { Note("Hide"); }
    void Note(const char* what) {
        journal->push_back(std::to_string(now()) + " " + gameObject().name + "." + what);
    }
};

class UiManagerTest : public engine::testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::Application::targetFrameRate = kFps;
        com::Tolvi::uiManager::RegisterUiManagerTypes();
    }
    void TearDown() override {
        engine::Time::timeScale = 1;
        UiTest::TearDown();
    }

    // Milliseconds of real time since `origin`.
    int Now() { return static_cast<int>(std::lround((world().realTime() - origin) * 1000.0)); }
    engine::World& world() { return tw.world(); }

    // The manager object under the canvas, filled by `screens` inside one batch, so every
    // Awake runs after the whole hierarchy exists, as when content loads.
    uiManager* Build(const std::vector<std::string>& screens, const std::string& starting = "",
                     int elementsEach = 1) {
        engine::WorldBatch batch(world());
        managerObject = &MakeRect("UI", root(), {0, 0}, {1080, 1920}).gameObject();
        for (const std::string& id : screens) {
            auto* screenObject = world().CreateGameObject(id, &managerObject->transform());
            auto* s = screenObject->AddComponent<uiState>();
            s->onEnable.AddListener([this, id] { Note(id + ".onEnable"); });
            s->onDisable.AddListener([this, id] { Note(id + ".onDisable"); });
            for (int i = 0; i < elementsEach; ++i) {
                auto* e =
                    world()
                        .CreateGameObject(id + std::to_string(i + 1), &screenObject->transform())
                        ->AddComponent<RecordingElement>();
                e->journal = &journal;
                e->now = [this] { return Now(); };
            }
        }
        auto* m = managerObject->AddComponent<uiManager>();
        if (!starting.empty()) m->startingState = starting;
        return m;
    }
    void Note(const std::string& what) { journal.push_back(std::to_string(Now()) + " " + what); }

    // Starts the clock and the journal afresh.
    void Mark() {
        origin = world().realTime();
        journal.clear();
    }
    void RunMs(int ms) { tw.Step(ms * kFps / 1000); }

    uiState* Screen(const std::string& id) { return manager()->GetState(id); }
    uiManager* manager() { return uiManager::Instance.get(); }
    bool Shown(const std::string& id) {
        uiState* s = Screen(id);
        return s && s->canvasGroup && s->canvasGroup->alpha == 1.0f &&
               s->gameObject().name == "(Shown) " + id;
    }

    engine::GameObject* managerObject = nullptr;
    Journal journal;
    double origin = 0;
};

TEST_F(UiManagerTest, StartsHiddenThenShowsTheFirstChildScreenOnItsFirstFrame) {
    uiManager* m = Build({"Start", "Play"});
    EXPECT_EQ(m->startingState, "Start");
    for (const char* id : {"Start", "Play"}) {
        uiState* s = Screen(id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_EQ(s->gameObject().name, std::string("(Hidden) ") + id);
        EXPECT_EQ(s->canvasGroup->alpha, 0.0f);
    }
    Mark();
    tw.Step();  // the first frame enters the screen; it shows 0.25 s after the next one
    EXPECT_EQ(m->currentState.get(), Screen("Start"));
    RunMs(250);
    EXPECT_FALSE(Shown("Start"));
    tw.Step();
    EXPECT_TRUE(Shown("Start"));
    EXPECT_EQ(journal, (Journal{"270 Start.onEnable", "270 Start1.Set", "270 Start1.Show"}));
    EXPECT_FALSE(Shown("Play"));
}

TEST_F(UiManagerTest, AnAuthoredStartingScreenIsTheOneShown) {
    Build({"Start", "Play"}, "Play");
    RunMs(500);
    EXPECT_TRUE(Shown("Play"));
    EXPECT_FALSE(Shown("Start"));
}

// A → B at real time 0: A's elements hide at once, A is hidden with its event at 0.25 s, B
// shows with its event and then its elements at 0.5 s, whatever the game's time scale.
class UiManagerTimeline : public UiManagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(UiManagerTimeline, ChangingScreensRunsOnRealTime) {
    uiManager* m = Build({"A", "B"}, "", 2);
    RunMs(500);
    ASSERT_TRUE(Shown("A"));
    engine::Time::timeScale = GetParam();
    Mark();
    m->ChangeState("B");
    EXPECT_EQ(m->currentState.get(), Screen("B"));  // at once, before any animation
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "0 A2.Hide"}));
    RunMs(240);
    EXPECT_TRUE(Shown("A"));
    RunMs(10);
    EXPECT_EQ(Screen("A")->gameObject().name, "(Hidden) A");
    RunMs(240);
    EXPECT_FALSE(Shown("B"));
    RunMs(10);
    EXPECT_TRUE(Shown("B"));
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "0 A2.Hide", "250 A.onDisable", "500 B.onEnable",
                                "500 B1.Set", "500 B1.Show", "500 B2.Set", "500 B2.Show"}));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, UiManagerTimeline, ::testing::Values(1.0f, 0.0f, 3.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Scale" + std::to_string(static_cast<int>(info.param));
                         });

TEST_F(UiManagerTest, ChangingWithoutEventsSkipsBothEventLists) {
    uiManager* m = Build({"A", "B"});
    RunMs(500);
    Mark();
    m->ChangeState("B", false, false);
    RunMs(600);
    EXPECT_TRUE(Shown("B"));
    EXPECT_FALSE(Shown("A"));
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "500 B1.Set", "500 B1.Show"}));
}

TEST_F(UiManagerTest, ChangingToTheCurrentScreenHidesAndShowsItAgain) {
    uiManager* m = Build({"A", "B"});
    RunMs(500);
    Mark();
    m->ChangeState("A");
    RunMs(250);
    EXPECT_FALSE(Shown("A"));
    RunMs(250);
    EXPECT_TRUE(Shown("A"));
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "250 A.onDisable", "500 A.onEnable", "500 A1.Set",
                                "500 A1.Show"}));
}

// A → B, then B → C 0.1 s later: B never shows, yet its elements get their hide call and its
// disable event fires 0.25 s after the second call; C shows 0.25 s plus its own delay (0.5 s)
// after the second call.
TEST_F(UiManagerTest, ASecondChangeCancelsThePendingEntryOfTheFirst) {
    uiManager* m = Build({"A", "B", "C"});
    RunMs(500);
    Screen("C")->enableDelay = 0.5f;
    Mark();
    m->ChangeState("B");
    RunMs(100);
    m->ChangeState("C");
    bool bEverShown = false;
    for (int i = 0; i < 80; ++i) {
        tw.Step();
        bEverShown |= Screen("B")->canvasGroup->alpha > 0;
    }
    EXPECT_FALSE(bEverShown);
    EXPECT_TRUE(Shown("C"));
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "100 B1.Hide", "250 A.onDisable", "350 B.onDisable",
                                "850 C.onEnable", "850 C1.Set", "850 C1.Show"}));
}

// Hidden screens neither draw nor take taps, so a tap reaches the game's control beneath.
TEST_F(UiManagerTest, AHiddenScreenLetsTapsThrough) {
    int gameTaps = 0, screenTaps = 0;
    MakeButton("Game", root(), {0, 0}, {1080, 1920}, &gameTaps);
    {
        engine::WorldBatch batch(world());
        managerObject = &MakeRect("UI", root(), {0, 0}, {1080, 1920}).gameObject();
        for (const char* id : {"Menu", "Empty"}) {
            auto* go = &MakeRect(id, managerObject->transform(), {0, 0}, {1080, 1920}).gameObject();
            go->AddComponent<uiState>();
        }
        MakeButton("Button", *managerObject->transform().GetChild(0), {0, 0}, {400, 200},
                   &screenTaps);
        managerObject->AddComponent<uiManager>()->startingState = "Empty";
    }
    RunMs(500);
    uiState* menu = Screen("Menu");
    EXPECT_EQ(menu->gameObject().name.rfind("(Hidden) ", 0), 0u);
    EXPECT_FALSE(menu->canvasGroup->blocksRaycasts);
    EXPECT_FALSE(menu->canvasGroup->interactable);
    tw.Tap({540, 960});
    EXPECT_EQ(gameTaps, 1);
    EXPECT_EQ(screenTaps, 0);

    manager()->ChangeState("Menu");
    RunMs(500);
    tw.Tap({540, 960});
    EXPECT_EQ(gameTaps, 1);
    EXPECT_EQ(screenTaps, 1);
}

TEST_F(UiManagerTest, AnUnknownIdIsReportedAndChangesNothing) {
    uiManager* m = Build({"A", "B"});
    RunMs(500);
    Mark();
    m->ChangeState("Nowhere");
    RunMs(600);
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "Nowhere was not found!"));
    EXPECT_EQ(m->currentState.get(), Screen("A"));
    EXPECT_TRUE(Shown("A"));
    EXPECT_TRUE(journal.empty());
}

TEST_F(UiManagerTest, AManagerWithoutScreensReportsItOnItsFirstFrame) {
    uiManager* m = nullptr;
    {
        engine::WorldBatch batch(world());
        managerObject = world().CreateGameObject("UI", &root());
        world().CreateGameObject("NotAScreen", &managerObject->transform());
        m = managerObject->AddComponent<uiManager>();
    }
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
    tw.Step();
    EXPECT_EQ(tw.log().Texts(LogType::Error),
              (std::vector<std::string>{"There aren't any states loaded!"}));
    EXPECT_EQ(m->startingState, "None");
    EXPECT_FALSE(m->currentState);
    RunMs(500);
    EXPECT_EQ(tw.log().Count(LogType::Error), 1u);
}

TEST_F(UiManagerTest, TheFirstManagerWinsAndADuplicateRemovesItsOwnObject) {
    uiManager* first = Build({"A"});
    {
        engine::WorldBatch batch(world());
        auto* other = world().CreateGameObject("UI 2", &root());
        world().CreateGameObject("Other", &other->transform())->AddComponent<uiState>();
        other->AddComponent<uiManager>();
    }
    RunMs(500);
    EXPECT_EQ(manager(), first);
    EXPECT_EQ(engine::GameObject::Find("UI 2"), nullptr);
    EXPECT_TRUE(Shown("A"));
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
}

// Duplicate ids: the first keeps the id, an error names it, and the duplicate is hidden
// all the same, so it never sits visible and touchable over the game.
TEST_F(UiManagerTest, ADuplicateIdIsReportedAndTheDuplicateStaysHidden) {
    engine::CanvasGroup* duplicateGroup = nullptr;
    {
        engine::WorldBatch batch(world());
        managerObject = world().CreateGameObject("UI", &root());
        world().CreateGameObject("Menu", &managerObject->transform())->AddComponent<uiState>();
        auto* dup = world().CreateGameObject("Menu", &managerObject->transform());
        duplicateGroup = dup->AddComponent<engine::CanvasGroup>();  // authored fully shown
        dup->AddComponent<uiState>();
        managerObject->AddComponent<uiManager>();
    }
    EXPECT_TRUE(tw.log().Contains(
        LogType::Error,
        "There is already a state with the id Menu! The duplicate is hidden and never shown."));
    EXPECT_EQ(duplicateGroup->alpha, 0.0f);
    EXPECT_FALSE(duplicateGroup->blocksRaycasts);
    EXPECT_FALSE(duplicateGroup->interactable);
    RunMs(500);
    EXPECT_EQ(Screen("Menu")->gameObject().transform().GetSiblingIndex(), 0);
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_EQ(duplicateGroup->alpha, 0.0f);
}

// A screen that carries its own canvas group uses it: a second group would multiply the
// alphas and could leave the screen invisible for good.
TEST_F(UiManagerTest, AScreenUsesTheCanvasGroupItAlreadyHas) {
    engine::CanvasGroup* authored = nullptr;
    {
        engine::WorldBatch batch(world());
        managerObject = world().CreateGameObject("UI", &root());
        auto* go = world().CreateGameObject("Menu", &managerObject->transform());
        authored = go->AddComponent<engine::CanvasGroup>();
        authored->alpha = 0.0f;
        go->AddComponent<uiState>();
        world().CreateGameObject("Bare", &managerObject->transform())->AddComponent<uiState>();
        managerObject->AddComponent<uiManager>();
    }
    RunMs(500);
    uiState* menu = Screen("Menu");
    EXPECT_EQ(menu->canvasGroup.get(), authored);
    EXPECT_EQ(menu->gameObject().GetComponents<engine::CanvasGroup>().size(), 1u);
    EXPECT_EQ(engine::CanvasGroup::AlphaOf(menu->gameObject()), 1.0f);
    // A screen without one gets exactly one.
    EXPECT_EQ(Screen("Bare")->gameObject().GetComponents<engine::CanvasGroup>().size(), 1u);
}

// Screens and elements destroyed while a change runs are skipped, never touched.
TEST_F(UiManagerTest, ScreensAndElementsDestroyedDuringAChangeAreSkipped) {
    uiManager* m = Build({"A", "B", "C"}, "", 2);
    RunMs(500);
    Mark();
    m->ChangeState("B");
    RunMs(100);
    engine::Object::Destroy(&Screen("B")->gameObject());
    RunMs(600);
    EXPECT_FALSE(m->currentState);
    EXPECT_EQ(journal, (Journal{"0 A1.Hide", "0 A2.Hide", "250 A.onDisable"}));

    // The destroyed screen reads as unknown; a change from a destroyed current screen has
    // nothing to hide: the entry waits no time (so resumes on the next frame) and the new
    // screen shows its own delay after that.
    m->ChangeState("B");
    EXPECT_TRUE(tw.log().Contains(LogType::Error, "B was not found!"));
    Mark();
    engine::Object::Destroy(&Screen("C")->gameObject().transform().GetChild(0)->gameObject());
    tw.Step();
    Mark();
    m->ChangeState("C");
    RunMs(260);
    EXPECT_TRUE(Shown("C"));
    EXPECT_EQ(journal, (Journal{"260 C.onEnable", "260 C2.Set", "260 C2.Show"}));
    EXPECT_EQ(tw.log().Count(LogType::Exception), 0u);
}

// A copy of a live screen collects its own elements and group, not the original's on top.
TEST_F(UiManagerTest, ACopiedScreenFindsItsOwnElementsAndGroup) {
    Build({"A"}, "", 2);
    RunMs(500);
    uiState* original = Screen("A");
    engine::GameObject* copy = world().Instantiate(original->gameObject());
    auto* s = copy->GetComponent<uiState>();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->stateElements.size(), 2u);
    for (auto& e : s->stateElements)
        EXPECT_EQ(&e.component()->gameObject().transform().parent()->gameObject(), copy);
    EXPECT_EQ(&s->CanvasGroup()->gameObject(), copy);
    EXPECT_EQ(copy->GetComponents<engine::CanvasGroup>().size(), 1u);
}

}  // namespace
