// The auto-save component: the load at creation and every trigger that writes the file,
// counted as the file's replacements seen by inotify.
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FileWrites.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/ShowDataSaved.h"

namespace com::Tolvi::Saver {
namespace {

using engine::LogType;

// Runs the auto-save component in a test world and counts how often save.dat is replaced, so a
// trigger is judged by its number of writes. These settings are copied into a new component before
// Awake, which loads the file; pause, focus, quit, scene changes or the timer then write it. Take
// returns the writes since the previous call, so tests also call it to discard those of their own
// setup. Quit subscriptions outlive the component that made them, which is why the fixture clears
// them before and after a test.
struct Settings {
    bool instant = false, timed = false, sceneChange = false;
    float timeToSave = 10;
};

class ShowDataSavedTest : public ::testing::Test {
  protected:
    ShowDataSavedTest() : writes_(world_.dataDir(), "save.dat") {
        SaveManager::SetSaveData(nullptr);
        SaveManager::instantSave = false;
        engine::Application::quitting().Clear();  // subscriptions of earlier tests
    }
    ~ShowDataSavedTest() override {
        engine::Application::quitting().Clear();
        SaveManager::SetSaveData(nullptr);
        SaveManager::instantSave = false;
        // One test stops game time, and later tests need it running.
        engine::Time::timeScale = 1;
    }

    // Fields are set before Awake, as content sets them.
    ShowDataSaved* Create(Settings s = {}) {
        // Holds Awake back until the batch is destroyed at the return, after the last field is
        // set.
        engine::WorldBatch batch(world_.world());
        auto* c = world_.world().CreateGameObject("Saver")->AddComponent<ShowDataSaved>();
        c->enableInsantSave = s.instant;
        c->timeSaving = s.timed;
        c->saveOnSceneChange = s.sceneChange;
        c->timeToSave = s.timeToSave;
        return c;
    }

    // Must stay declared before writes_, which asks it for the directory to watch.
    engine::testing::TestWorld world_;
    engine::testing::FileWrites writes_;
};

TEST_F(ShowDataSavedTest, CreationLoadsTheFileAndFollowsTheInstantSaveSwitch) {
    DataSave onDisk;
    onDisk.intSave["coins_"] = 7;
    Saver::Save(onDisk);
    // Discards the write that prepared the file.
    writes_.Take();
    ShowDataSaved* c = Create({.instant = true});
    EXPECT_EQ(SaveManager::LoadInt("coins"), 7);
    EXPECT_TRUE(SaveManager::instantSave);
    c->enableInsantSave = false;
    // The validate message carries the changed field over to the static switch.
    world_.world().SendValidate(*c);
    EXPECT_FALSE(SaveManager::instantSave);
    // 30 steps make one second, so this is 750 steps.
    world_.Step(30 * 25);          // 25 s of game time, past two periods of 10 s
    EXPECT_EQ(writes_.Take(), 0);  // no timer
}

TEST_F(ShowDataSavedTest, EveryApplicationStateChangeWritesTheFile) {
    Create();
    // Stays in memory for now; the triggers below are what bring it to disk.
    SaveManager::SaveInt("n", 1);
    const struct {
        const char* name;
        std::function<void()> send;
        int writes;
    } cases[] = {
        {"pause", [&] { world_.world().SendApplicationPause(true); }, 1},
        {"resume", [&] { world_.world().SendApplicationPause(false); }, 1},
        {"focus lost", [&] { world_.world().SendApplicationFocus(false); }, 1},
        {"focus gained", [&] { world_.world().SendApplicationFocus(true); }, 1},
        {"quit: the subscription and the component", [&] { world_.world().SendApplicationQuit(); },
         2},
    };
    for (const auto& c : cases) {
        c.send();
        // Take starts the count again, so each case sees only its own writes.
        EXPECT_EQ(writes_.Take(), c.writes) << c.name;
    }
    EXPECT_EQ(Saver::Load().intSave.at("n_"), 1);
}

TEST_F(ShowDataSavedTest, EachCreationAddsOneMoreWriteOnQuit) {
    for (int i = 0; i < 3; ++i) {
        ShowDataSaved* c = Create();
        // Two of the three components are destroyed but their subscriptions stay, so quitting
        // gives 3 + 1 = 4 writes.
        if (i < 2) world_.world().Destroy(&c->gameObject());
        world_.Step();
    }
    world_.world().SendApplicationQuit();
    EXPECT_EQ(writes_.Take(), 4);  // three subscriptions and the live component
}

TEST_F(ShowDataSavedTest, SceneLoadsAndUnloadsWriteWhenAsked) {
    for (bool sceneChange : {false, true}) {
        // Each value gets a world and a watcher of its own, so the counts start from zero.
        engine::testing::TestWorld world;
        engine::testing::FileWrites writes(world.dataDir(), "save.dat");
        world.world().SetSceneBuilder([&](engine::World& w, int, engine::Scene&) {
            w.CreateGameObject("Saver")->AddComponent<ShowDataSaved>()->saveOnSceneChange =
                sceneChange;
        });
        // The builder runs inside a batch, so Awake sees the field.
        world.world().LoadSceneNow(0);
        EXPECT_EQ(writes.Take(), sceneChange ? 1 : 0) << sceneChange;
        world.world().LoadSceneNow(0);  // unload: one handler; load: two, one per creation
        // One write for the unload and two for the load make 3.
        EXPECT_EQ(writes.Take(), sceneChange ? 3 : 0) << sceneChange;
        // The fixture clears subscriptions only between tests, not between the passes of this
        // loop.
        engine::Application::quitting().Clear();
    }
}

TEST_F(ShowDataSavedTest, TimedSaveRunsOnGameTime) {
    Create({.timed = true, .timeToSave = 10});
    std::vector<float> savedAt;
    float previous = 0;
    // The time limit ends the loop if the saves never come.
    while (savedAt.size() < 2 && engine::Time::time < 30) {
        world_.Step();
        if (writes_.Take() > 0) {
            // If the frame before had already reached the due time, the save should have happened
            // then. With the last save at 10, previous must be below 20.
            EXPECT_LT(previous, (savedAt.empty() ? 0.f : savedAt.back()) + 10) << "late";
            savedAt.push_back(engine::Time::time);
        }
        previous = engine::Time::time;
    }
    ASSERT_EQ(savedAt.size(), 2u);
    EXPECT_GE(savedAt[0], 10.f);
    // The period runs from the actual save, not from multiples of 10.
    EXPECT_GE(savedAt[1], savedAt[0] + 10.f);

    engine::Time::timeScale = 0;  // game time stands still
    // 900 frames would be 30 s at normal speed, enough for several saves.
    for (int i = 0; i < 30 * 30; ++i) world_.Step();
    EXPECT_EQ(writes_.Take(), 0);
}

TEST_F(ShowDataSavedTest, FailedLoadLeavesNoStoreAndTheFileAlone) {
    // 24 is a multiple of 8, so the length passes and the load fails on the padding.
    const std::vector<std::uint8_t> damaged(24, 0x5A);
    std::string error;
    ASSERT_TRUE(Saver::WriteFileReplacing(Saver::filePath(), damaged, error));
    writes_.Take();
    // A period of 1 s gives the timer several chances in the 3 s below.
    Create({.timed = true, .timeToSave = 1});
    // The exception from the load ends up in the log and does not reach the test.
    EXPECT_TRUE(world_.log().ContainsSubstring(LogType::Exception, "padding does not check out"));
    EXPECT_EQ(SaveManager::SaveData(), nullptr);
    world_.RunFor(3);
    world_.world().SendApplicationPause(true);
    world_.world().SendApplicationQuit();
    // Neither timer, pause nor quit may write: without a store there is nothing to put in place of
    // the damaged file.
    EXPECT_EQ(writes_.Take(), 0);
    EXPECT_EQ(Saver::ReadFile(Saver::filePath()), damaged);
}

}  // namespace
}  // namespace com::Tolvi::Saver
