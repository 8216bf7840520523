// The runner as a process on the shipped content with one authored value changed: a level
// shape beyond what a level may need fails the run at once, naming the scene file and the
// fields, and a creature that cannot end its hide is said at load while a --levels run cuts
// each level stuck in "EndAnimation" off at the time limit and goes on with the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/game/level/LevelShapeCases.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::Outcome;
using engine::testing::ReadFile;

Json* Child(Json& objects, const std::string& name) {
    for (Json& o : objects)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

Json& Fields(Json& object, const std::string& type) {
    for (Json& c : object["components"])
        if (c["type"] == type) return c["fields"];
    throw std::runtime_error("no component " + type);
}

class RunnerContentTest : public ::testing::Test {
  protected:
    // A copy of the shipped content whose main scene `change` edits.
    std::string Content(const std::string& name, const std::function<void(Json&)>& change) {
        const std::string root = Path(name);
        fs::copy(CONTENT_DIR, root, fs::copy_options::recursive);
        Json scene = Json::parse(ReadFile(root + "/scenes/main.json"));
        change(scene);
        std::ofstream(root + "/scenes/main.json") << scene.dump(1);
        return root;
    }
    Outcome Run(const std::string& args) const {
        return engine::testing::RunCommand(std::string(RUNNER_PATH) + " --headless " + args,
                                           Path("out.txt"), Path("err.txt"));
    }
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    engine::testing::TempDir dir_;
};

TEST_F(RunnerContentTest, ALevelShapeBeyondTheLimitsFailsTheRunNamingTheFileAndTheFields) {
    for (const game::testing::LevelShapeCase& c : game::testing::kLevelShapesBeyondTheLimits) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
        const std::string name = std::string(c.field) + "-" + std::to_string(c.value);
        const std::string content = Content(name, [&](Json& scene) {
            Fields(*Child(scene["objects"], c.object), c.type)[c.field] = c.value;
        });
        const std::string report = Path(name + ".json");
        const Outcome run = Run("--seed 3 --levels 2 --content " + content + " --data-dir " +
                                Path(name + "-data") + " --report " + report);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("runner: no level could be built: " + content +
                               "/scenes/main.json: Level: game.LevelManager: " + c.refusal),
                  std::string::npos)
            << run.err;
        const Json written = Json::parse(ReadFile(report));
        EXPECT_TRUE(written["levels"].empty()) << "the run stops at once";
    }
}

TEST_F(RunnerContentTest, ALevelStuckInItsEndIsCutOffAndTheRunGoesOnWithTheNextSeed) {
    // Neither rig's hide state calls the end of the hide any more.
    const std::string content = Content("stuck", [](Json& scene) {
        Json& player = *Child((*Child(scene["objects"], "Rig"))["children"], "Player");
        for (const char* rig : {"Quadruped", "Biped"})
            for (Json& state : Fields(*Child(player["children"], rig), "engine.Animator")["states"])
                if (state["name"] == "Hide") state.erase("events");
    });
    const Outcome run = Run("--seed 3 --levels 3 --content " + content + " --data-dir " +
                            Path("stuck-data") + " --report " + Path("stuck.json"));
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* rig : {"Quadruped", "Biped"})
        EXPECT_NE(run.err.find(content + "/scenes/main.json: Rig/Player/" + rig +
                               ": the animator cannot end the hide"),
                  std::string::npos)
            << run.err;
    const Json report = Json::parse(ReadFile(Path("stuck.json")));
    ASSERT_EQ(report["levels"].size(), 3u) << report.dump(1);
    int cut = 0;
    for (const Json& level : report["levels"]) {
        SCOPED_TRACE(level.dump());
        EXPECT_EQ(level["seed"], 3 + level["index"].get<int>());
        if (level["outcome"] == "lost") continue;  // ran dry before the end: it ends as ever
        ++cut;
        EXPECT_EQ(level["outcome"], "unfinished");
        EXPECT_EQ(level["stuckIn"], "EndAnimation");
        EXPECT_NEAR(level["time"].get<double>(), 600, 0.05);
        EXPECT_NE(run.err.find("Level " + level["index"].dump() + " (seed " + level["seed"].dump() +
                               ") ran past 600 seconds of game time, stuck in the state "
                               "\"EndAnimation\": it is reported unfinished and the run goes "
                               "on with the next level"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_GE(cut, 1) << "the steering bot reaches the end of most levels";
    EXPECT_NE(run.out.find("unfinished (stuck in \"EndAnimation\") after 600.0 s"),
              std::string::npos)
        << run.out;

    // A level after a cut-off one plays as it does alone from its seed.
    const Outcome alone = Run("--seed 4 --levels 1 --content " + content + " --data-dir " +
                              Path("alone-data") + " --report " + Path("alone.json"));
    ASSERT_EQ(alone.status, 0) << alone.err;
    Json expected = Json::parse(ReadFile(Path("alone.json")))["levels"][0];
    Json second = report["levels"][1];
    expected.erase("index");
    second.erase("index");
    EXPECT_EQ(second, expected);
}

}  // namespace
