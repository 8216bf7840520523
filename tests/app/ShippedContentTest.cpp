// The shipped content under the runner's own registration: every template and scene loads,
// every scene plays with the bot without an error, and a seeded, scripted run of the main
// scene repeats byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "tests/support/EngineTest.h"
#include "tests/support/FileWrites.h"
#include "tests/support/Process.h"
#include "tolvi/saver/ShowDataSaved.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::testing::ReadFile;

std::string ContentRoot() {
    const char* dir = std::getenv("RUNNER_CONTENT_DIR");
    return dir ? dir : SHIPPED_CONTENT_DIR;
}

// The scenes the game lists, then every other scene file shipped beside them, so a scene
// added to the content is played here without anyone naming it.
std::vector<std::string> ShippedScenes() {
    std::vector<std::string> scenes;
    auto settings = nlohmann::json::parse(ReadFile(ContentRoot() + "/settings.json"));
    for (auto& s : settings.at("scenes")) scenes.push_back(s.get<std::string>());
    std::vector<std::string> others;
    for (auto& e : fs::directory_iterator(ContentRoot() + "/scenes")) {
        if (e.path().extension() != ".json") continue;
        std::string rel = "scenes/" + e.path().filename().string();
        if (std::find(scenes.begin(), scenes.end(), rel) == scenes.end()) others.push_back(rel);
    }
    std::sort(others.begin(), others.end());
    scenes.insert(scenes.end(), others.begin(), others.end());
    return scenes;
}

std::vector<std::string> Problems(const engine::testing::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& m : log.messages())
        if (m.type == LogType::Error || m.type == LogType::Assert || m.type == LogType::Exception)
            out.push_back(std::string(engine::LogTypeName(m.type)) + ": " + m.text + "\n" +
                          m.trace);
    return out;
}

class ShippedContent : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Twice, as module hooks may: registering the same types again is harmless.
        app::RegisterAllTypes();
        app::RegisterAllTypes();
        engine::Settings::SetContentRoot(ContentRoot());
    }
};

TEST_F(ShippedContent, SettingsPassTheStartUpChecks) {
    EXPECT_NO_THROW(app::CheckSettings());
}

TEST_F(ShippedContent, EveryTemplateLoads) {
    engine::testing::TestWorld t;
    engine::InstallContent(t.world(), ContentRoot());
    auto* store = t.world().FindSystem<engine::ContentStore>();
    ASSERT_NE(store, nullptr);
    EXPECT_NO_THROW(store->LoadAllTemplates());
    EXPECT_EQ(Problems(t.log()), std::vector<std::string>{});
    // Copies keep their template's name (the level dump names items by it).
    for (const std::string& name : store->TemplateNames())
        EXPECT_EQ(store->Template(name)->name, name) << "templates/" << name << ".json";
}

// Each scene as the runner plays it: loaded as scene 0, then driven by the bot.
class ShippedScene : public ShippedContent, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedScene, PlaysWithTheBotWithoutErrors) {
    engine::testing::TestWorld t(7);
    engine::InstallContent(t.world(), ContentRoot(), ContentRoot() + "/" + GetParam());
    ASSERT_NO_THROW(t.world().LoadSceneNow(0));
    engine::HeadlessPlatform platform;
    auto bot = engine::BotScript(engine::Screen::width(), engine::Screen::height());
    std::uint64_t ran = 0;
    ASSERT_NO_THROW(ran = engine::RunFrames(t.world(), platform, 600, bot));
    EXPECT_EQ(ran, 600u);
    EXPECT_GT(t.world().ObjectCount(), 0u);
    EXPECT_EQ(Problems(t.log()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedScene, ::testing::ValuesIn(ShippedScenes()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string n = fs::path(info.param).stem().string();
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(ShippedContent, TheAutoSaveIsCreatedOncePerRunWhateverTheRestarts) {
    engine::testing::TestWorld t(7);
    engine::Application::quitting().Clear();  // subscriptions of earlier tests
    engine::testing::FileWrites writes(t.dataDir(), "save.dat");
    engine::InstallContent(t.world(), ContentRoot(), ContentRoot() + "/scenes/main.json");
    ASSERT_NO_THROW(t.world().LoadSceneNow(0));
    t.RunFor(0.5);
    for (int restart = 0; restart < 3; ++restart) {
        t.world().RequestSceneLoad(0);
        t.RunFor(0.5);
    }
    auto savers = t.world().FindObjectsOfType<com::Tolvi::Saver::ShowDataSaved>(true);
    ASSERT_EQ(savers.size(), 1u) << "the copies the restarts bring are gone";
    EXPECT_TRUE(savers[0]->gameObject().activeSelf());
    writes.Take();
    t.world().SendApplicationQuit();
    // One component: its quit hook and its one subscription to the quitting event. A copy
    // woken per restart would add a subscription, and a write, each.
    EXPECT_EQ(writes.Take(), 2);
    engine::Application::quitting().Clear();
    EXPECT_EQ(Problems(t.log()), std::vector<std::string>{});
}

// The runner as a process.
engine::testing::Outcome Runner(const std::string& args, const std::string& dir) {
    return engine::testing::RunCommand(std::string(RUNNER_PATH) + " " + args, dir + "/stdout.txt",
                                       dir + "/stderr.txt");
}

// Log lines of a problem, as the runner echoes them to standard error.
std::vector<std::string> ProblemLines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[Error]", 0) == 0 || line.rfind("[Assert]", 0) == 0 ||
            line.rfind("[Exception]", 0) == 0)
            out.push_back(line);
    return out;
}

TEST(ShippedRunner, PlaysTheMainSceneWithTheBot) {
    engine::testing::TempDir data, scratch;
    engine::testing::Outcome r =
        Runner("--headless --frames 900 --seed 11 --data-dir " + data.path(), scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProblemLines(r.err), std::vector<std::string>{});
    EXPECT_NE(r.out.find("frames=900"), std::string::npos) << r.out;
}

// The README's example script: it taps the level into play and steers.
TEST(ShippedRunner, TheExampleInputScriptStartsTheLevel) {
    engine::testing::TempDir data, scratch;
    const std::string report = scratch.path() + "/report.json";
    engine::testing::Outcome r =
        Runner("--headless --seed 11 --frames 700 --input " + ContentRoot() +
                   "/input/example.json --data-dir " + data.path() + " --report " + report,
               scratch.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ProblemLines(r.err), std::vector<std::string>{});
    const nlohmann::json levels = nlohmann::json::parse(ReadFile(report))["levels"];
    ASSERT_EQ(levels.size(), 1u) << "the level never started";
    EXPECT_EQ(levels[0]["outcome"], "unfinished");
}

TEST(ShippedRunner, SeededScriptedRunsRepeatByteForByte) {
    engine::testing::TempDir scratch;
    // Taps to start, steers both ways, and taps through the end screens.
    nlohmann::json script = nlohmann::json::array();
    for (int f = 20; f < 1500; f += 150) {
        script.push_back({{"frame", f}, {"tap", {540, 960}}});
        script.push_back({{"frame", f + 10}, {"drag", {{300, 1200}, {800, 1200}}}, {"frames", 40}});
        script.push_back({{"frame", f + 60}, {"drag", {{800, 1200}, {250, 1200}}}, {"frames", 50}});
    }
    const std::string scriptFile = scratch.path() + "/script.json";
    std::ofstream(scriptFile) << script.dump();

    struct Outcome {
        std::string summary, analytics, prefs;
    };
    auto play = [&](const std::string& name) {
        const std::string data = scratch.path() + "/" + name;
        fs::create_directories(data + "-out");
        engine::testing::Outcome r =
            Runner("--headless --frames 1500 --seed 23 --now \"2026-03-10 09:00:00\" --input " +
                       scriptFile + " --data-dir " + data,
                   data + "-out");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ProblemLines(r.err), std::vector<std::string>{});
        // The line of frames, game time and objects.
        std::string summary = r.out.substr(r.out.find("\nframes=") + 1);
        summary = summary.substr(0, summary.find('\n'));
        // The lines that mark the run (its time and options) are the only ones that differ.
        std::istringstream lines(ReadFile(data + "/analytics.jsonl"));
        std::string analytics;
        for (std::string line; std::getline(lines, line);)
            if (nlohmann::json::parse(line)["service"] != "runner") analytics += line + "\n";
        return Outcome{summary, analytics, ReadFile(data + "/prefs.json")};
    };
    Outcome a = play("first"), b = play("second");
    EXPECT_FALSE(a.summary.empty());
    EXPECT_FALSE(a.analytics.empty()) << "the run reported nothing to the services";
    EXPECT_FALSE(a.prefs.empty());
    EXPECT_EQ(a.summary, b.summary);
    EXPECT_EQ(a.analytics, b.analytics);
    EXPECT_EQ(a.prefs, b.prefs);
}

}  // namespace
