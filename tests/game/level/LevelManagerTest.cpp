// The level build on the shipped main scene with one authored value changed at a time: a
// level shape beyond what a level may need is refused before anything is built, naming the
// scene file and the fields, and a creature whose hide could never end is said at load,
// naming the object, once a run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/spline/SplineComputer.h"
#include "game/level/LevelManager.h"
#include "tests/game/level/LevelShapeCases.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using Json = nlohmann::json;

// The object of the scene description at a path of names.
Json& ObjectAt(Json& scene, const std::vector<std::string>& path) {
    // Walks down one name at a time, first among the scene's top-level objects and then among the
    // children of the object just found. The path must hold at least one name. The result refers
    // into `scene`, so writing through it changes the document itself.
    Json* list = &scene["objects"];
    Json* found = nullptr;
    for (const std::string& name : path) {
        // Cleared for each name, so that a missing child is not mistaken for its parent, found one
        // step earlier.
        found = nullptr;
        if (list)
            for (Json& o : *list)
                if (o.value("name", "") == name) found = &o;
        if (!found) throw std::runtime_error("no object " + name);
        auto children = found->find("children");
        // An object without "children" leaves no list, so a further name in the path throws
        // instead of matching something higher up.
        list = children == found->end() ? nullptr : &*children;
    }
    return *found;
}

// Returns the fields by reference, so a test can set or erase an authored value in place. A type
// that the object lacks throws, which stops the test before it runs on an unchanged scene.
Json& FieldsOf(Json& object, const std::string& type) {
    for (Json& c : object["components"])
        if (c["type"] == type) return c["fields"];
    throw std::runtime_error("no component " + type);
}

class LevelManagerTest : public ::testing::Test {
  protected:
    // The main scene with `change` applied, written beside the shipped content's files.
    void Load(const std::function<void(Json&)>& change, const char* scene = "main.json") {
        app::RegisterAllTypes();
        const std::string root = engine::Settings::ContentRoot();
        std::ifstream in(root + "/scenes/" + scene);
        Json doc = Json::parse(in);
        change(doc);
        // Kept in a member because the logged messages begin with this path and the tests build
        // their expected texts from it.
        file = dir.path() + "/" + scene;
        // The temporary stream closes at the end of this statement, so the whole scene is written
        // before the content is installed from it.
        std::ofstream(file) << doc.dump(1);
        engine::InstallContent(tw->world(), root, file);
        tw->world().LoadSceneNow(0);
    }
    // Keeps the warnings with "cannot" in them, a word that each hide warning expected below
    // contains; other warnings of a load do not count here.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (const std::string& w : tw->log().Texts(LogType::Warning))
            if (w.find("cannot") != std::string::npos) out.push_back(w);
        return out;
    }

    // A new world for each case of a table.
    void Fresh() {
        // Destroys the old world first. The assignment alone would build the new world while the
        // old one was still alive.
        tw.reset();
        tw = std::make_unique<engine::testing::TestWorld>(11);
    }

    // Declared before the world and so destroyed after it: the written scene file outlives the
    // world loaded from it.
    engine::testing::TempDir dir;
    std::unique_ptr<engine::testing::TestWorld> tw =
        std::make_unique<engine::testing::TestWorld>(11);
    std::string file;
};

TEST_F(LevelManagerTest, AShapeBeyondTheLimitsIsRefusedBeforeAnythingIsBuilt) {
    for (const game::testing::LevelShapeCase& c : game::testing::kLevelShapesBeyondTheLimits) {
        SCOPED_TRACE(c.field);
        Fresh();
        Load([&](Json& doc) { FieldsOf(ObjectAt(doc, {c.object}), c.type)[c.field] = c.value; });
        tw->RunFor(0.5);
        // A refusal over control points mixes values of two objects, so it also says where
        // pointsPerStraightSection is authored. The refusals over mesh repetitions use two fields
        // of the level manager alone and add nothing.
        const std::string where = std::string(c.refusal).find("points") != std::string::npos
                                      ? " (pointsPerStraightSection on Path)"
                                      : "";
        const std::string expected =
            file + ": Level: game.LevelManager: " + c.refusal + where + ": no level is built";
        // Compares the whole list, so a second error caused by the missing level would fail the
        // case too.
        EXPECT_EQ(tw->log().Texts(LogType::Error), std::vector<std::string>{expected});
        const auto& history = tw->world().GetSystem<game::LevelHistory>();
        EXPECT_EQ(history.levelsRefused, 1);
        EXPECT_EQ(history.levelsBuilt, 0);
        EXPECT_EQ(history.refusal, expected);
        auto* path = tw->world().FindObjectOfType<game::PlatformCreator>()->splineComputer.get();
        EXPECT_EQ(path->pointCount(), 0) << "no path";
        // Placement makes its root object about 0.1 seconds after it is asked for, so none after
        // 0.5 seconds means that it was not started.
        EXPECT_EQ(tw->world().FindObjectOfType<game::PlaceableItemManager>()->pickUps(), nullptr)
            << "no items";
        EXPECT_EQ(tw->log().Count(LogType::Exception), 0u);
    }
}

TEST_F(LevelManagerTest, ALongPathWithinTheLimitsIsBuilt) {
    // 100 corners, 25 times the shipped level: 605 points and 903 mesh repetitions.
    Load([](Json& doc) {
        FieldsOf(ObjectAt(doc, {"Level"}), "game.LevelManager")["platformLenght"] = 100;
    });
    tw->RunFor(0.5);
    // The text at [0] is read only when the check fails, that is, when there is at least one error
    // to show.
    EXPECT_TRUE(tw->log().Texts(LogType::Error).empty()) << tw->log().Texts(LogType::Error)[0];
    auto* creator = tw->world().FindObjectOfType<game::PlatformCreator>();
    // 605 is 101 * 4 + 2 * 100 + 1, the same sum that gives 5 * 10000000 + 9 = 50000009 in the
    // refusal for 4 corners.
    EXPECT_EQ(creator->splineComputer->pointCount(), 605);
    // 903 is 101 * 3 + 6 * 100.
    EXPECT_EQ(creator->autoCount, 903);
    EXPECT_EQ(tw->world().GetSystem<game::LevelHistory>().levelsRefused, 0);
}

TEST_F(LevelManagerTest, ADirectCallWithAShapeBeyondTheLimitsLeavesThePathEmpty) {
    Load([](Json&) {});
    tw->RunFor(0.5);
    auto* creator = tw->world().FindObjectOfType<game::PlatformCreator>();
    // The loaded level must have filled the path, or the zero below would not show that the
    // refused call empties it.
    ASSERT_GT(creator->splineComputer->pointCount(), 0);
    // The count is 4 * 3000000000 + 6 * 3 = 12000000018. That does not fit in 32 bits, so it has
    // to be summed in a wider type before it is compared with the limit.
    creator->GeneratePlaform(3, 2000000000);
    EXPECT_EQ(creator->splineComputer->pointCount(), 0);
    EXPECT_EQ(creator->autoCount, 0);
    EXPECT_TRUE(tw->log().Contains(
        LogType::Error,
        "No path is generated: platformLenght 3 and platformStraight 2000000000 make a road of "
        "12000000018 mesh repetitions, more than the 10000 a level may have"));
}

TEST_F(LevelManagerTest, TheShippedScenesCanEndTheirLevels) {
    for (const char* scene : {"main.json", "final_walk.json"}) {
        SCOPED_TRACE(scene);
        Fresh();
        Load([](Json&) {}, scene);
        EXPECT_TRUE(Warnings().empty()) << Warnings()[0];
        // Asked directly as well, since a problem worded without "cannot" would slip past
        // Warnings().
        EXPECT_TRUE(game::LevelManager::EndProblems(tw->world()).empty());
    }
}

TEST_F(LevelManagerTest, ACreatureThatCannotEndItsHideIsSaidAtLoadNamingTheObject) {
    const std::string stuck =
        ": a level that reaches the end of its path stays in \"EndAnimation\" for ever";
    // The return type is spelled out because a lambda with a deduced one would return a copy, and
    // the edits would not reach `doc`.
    auto animator = [](Json& doc, const char* rig) -> Json& {
        return FieldsOf(ObjectAt(doc, {"Rig", "Player", rig}), "engine.Animator");
    };
    auto hideState = [&](Json& doc, const char* rig) -> Json& {
        for (Json& s : animator(doc, rig)["states"])
            if (s["name"] == "Hide") return s;
        throw std::runtime_error("no Hide state");
    };
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string warning;
    } cases[] = {
        {"a hide state without the end event",
         [&](Json& doc) { hideState(doc, "Quadruped").erase("events"); },
         "Rig/Player/Quadruped: the animator cannot end the hide (no state it enters on \"Hide\" "
         "calls game.AnimationEvents.OnHideComplete)" +
             stuck},
        {"an end event bound to another operation",
         [&](Json& doc) {
             // The event stays and still calls something, so the check has to look at which method
             // is bound and not just at whether an event exists.
             hideState(doc, "Biped")["events"][0]["onEvent"][0] = {
                 {"target", "Rig/Player"},
                 {"component", "game.PlayerAnimations"},
                 {"method", "Hide"}};
         },
         "Rig/Player/Biped: the animator cannot end the hide (no state it enters on \"Hide\" "
         "calls game.AnimationEvents.OnHideComplete)" +
             stuck},
        {"no transition on the trigger",
         [&](Json& doc) {
             // The Hide state and its end event stay as they were; only the way into the state is
             // lost, and the warning has to tell the two apart.
             for (Json& s : animator(doc, "Biped")["states"])
                 if (s.contains("transitions"))
                     for (Json& t : s["transitions"])
                         for (Json& c : t["conditions"])
                             if (c["parameter"] == "Hide") c["parameter"] = "isWalking";
         },
         "Rig/Player/Biped: the animator cannot end the hide (none of its transitions is taken "
         "on \"Hide\")" +
             stuck},
        {"no animator for a rig",
         [&](Json& doc) {
             FieldsOf(ObjectAt(doc, {"Rig", "Player"}), "game.PlayerAnimations")
                 .erase("quadrupedAnimator");
         },
         "Rig/Player: game.PlayerAnimations has no quadrupedAnimator, so that rig cannot end its "
         "hide" +
             stuck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        Load(c.change);
        // Exactly one warning: the rig that the case leaves alone must not be reported.
        EXPECT_EQ(Warnings(), std::vector<std::string>{file + ": " + c.warning});
        // Once a run: a restart builds the scene again without saying it again.
        tw->world().LoadSceneNow(0);
        EXPECT_EQ(Warnings().size(), 1u);
    }
}

}  // namespace
