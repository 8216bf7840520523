// Levels back to back through the runner as a process: the summary and the report of a
// seeded run, the run's marks, each level reseeded so it replays alone, both bots over a few
// seeded levels, the spread run's report the same whatever the number of jobs, and output
// that cannot be written failing the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::Outcome;
using engine::testing::ReadFile;

// Run starts the runner headless and captures its output in the test's temporary folder. Report
// builds on it: it names a data directory and a report file after the run, expects success and
// hands back the parsed report for comparison. Run adds no data directory of its own, so tests
// that call it directly pass one, and each call uses the same out.txt and err.txt.
class RunnerLevelsTest : public ::testing::Test {
  protected:
    Outcome Run(const std::string& args) const {
        return engine::testing::RunCommand(std::string(RUNNER_PATH) + " --headless " + args,
                                           dir_.path() + "/out.txt", dir_.path() + "/err.txt");
    }
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    // A seeded run of `levels` levels with its own data directory and report.
    Json Report(const std::string& name, const std::string& args) const {
        // The name keeps runs apart on disk: "three" gives the folder three and the file
        // three.json. Using a name twice runs again in the same folder, which the spread test
        // relies on.
        const Outcome run =
            Run(args + " --data-dir " + Path(name) + " --report " + Path(name + ".json"));
        // A fatal ASSERT can't be used in a function that returns a value, so a failed run is
        // noted here and the test goes on.
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        // With exceptions turned off, a report that can't be parsed comes back as a discarded
        // value instead of throwing here.
        return Json::parse(ReadFile(Path(name + ".json")), nullptr, false);
    }

    engine::testing::TempDir dir_;
};

TEST_F(RunnerLevelsTest, ASeededRunWritesItsSummaryReportAndMarks) {
    const Outcome run = Run("--seed 11 --levels 2 --now \"2026-03-10 09:00:00\" --data-dir " +
                            Path("data") + " --report " + Path("r.json"));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(ReadFile(Path("r.json")));
    ASSERT_EQ(report["levels"].size(), 2u) << report.dump(2);
    int won = 0, grabbed = 0, lost = 0;
    for (int i = 0; i < 2; ++i) {
        const Json& level = report["levels"][i];
        SCOPED_TRACE(level.dump());
        EXPECT_EQ(level["index"], i);
        // Level i of a run takes the run's seed plus i, here 11 and 12. The replay test below
        // depends on this rule.
        EXPECT_EQ(level["seed"], 11 + i);
        const std::string outcome = level["outcome"];
        EXPECT_TRUE(outcome == "won" || outcome == "grabbed" || outcome == "lost");
        // Each comparison adds 0 or 1. The tallies are checked later against the report's totals
        // and the stored level in the summary.
        won += outcome == "won", grabbed += outcome == "grabbed", lost += outcome == "lost";
        EXPECT_GT(level["time"].get<double>(), 10.0) << "a level lasts the walk of its path";
        EXPECT_GE(level["parts"].size(), 1u) << "a torso at least";
        EXPECT_GE(level["multiplier"].get<int>(), 1);
        EXPECT_EQ(level["score"].get<int>() % level["multiplier"].get<int>(), 0)
            << "points times multiplier";
        const float energy = level["energy"];
        EXPECT_TRUE(energy >= 0 && energy <= 1);
        // Only one direction is checked: a lost level must end with no energy, while the other
        // outcomes may have any energy from 0 to 1.
        if (outcome == "lost") {
            EXPECT_EQ(energy, 0.0f);
        }
    }
    // The whole object is compared, so a missing or additional key in the totals fails as well.
    EXPECT_EQ(report["totals"],
              Json({{"played", 2}, {"won", won}, {"grabbed", grabbed}, {"lost", lost}}));
    // The keys in the documented order.
    const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(ReadFile(Path("r.json")));
    // Json would sort the keys by name; ordered_json keeps them as they stand in the file.
    std::vector<std::string> keys;
    for (auto it = ordered["levels"][0].begin(); it != ordered["levels"][0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"index", "seed", "outcome", "time", "parts", "energy",
                                              "score", "multiplier"}));

    EXPECT_NE(run.out.find("seed 11: 2 levels played"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  level 0 (seed 11): "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  level 1 (seed 12): "), std::string::npos) << run.out;
    // Won and grabbed levels both move the stored level on, and lost ones count as failed tries.
    // One won and one lost level must print "stored level 1 (failed tries 1)".
    EXPECT_NE(run.out.find("stored level " + std::to_string(won + grabbed) + " (failed tries " +
                           std::to_string(lost) + ")"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("data directory: " + Path("data")), std::string::npos) << run.out;

    // The first line of each file marks the run: seed, time and options.
    std::istringstream analytics(ReadFile(Path("data/analytics.jsonl")));
    // Each line of the file is a JSON document of its own, so the first is cut out and parsed
    // alone.
    std::string first;
    std::getline(analytics, first);
    const Json mark = Json::parse(first);
    EXPECT_EQ(mark["service"], "runner");
    EXPECT_EQ(mark["operation"], "RunStarted");
    EXPECT_EQ(mark["arguments"]["seed"], 11);
    EXPECT_TRUE(mark["arguments"]["started"].is_string());
    // The options are listed as the process received them, and Run puts --headless in front of the
    // test's own arguments.
    EXPECT_EQ(mark["arguments"]["options"][0], "--headless");
    EXPECT_NE(ReadFile(Path("data/runner.log")).find("Run started: seed 11, "), std::string::npos);
}

// With --now the run's wall-clock mark is that time too, so two runs with the same options
// write the same files, byte for byte (runs of two builds are compared this way).
TEST_F(RunnerLevelsTest, TwoRunsWithTheSameNowWriteTheSameFiles) {
    const std::string args = "--seed 4 --levels 2 --now \"2026-03-10 09:00:00\" --data-dir " +
                             Path("data") + " --report " + Path("r.json");
    const char* files[] = {"r.json",
                           "data/prefs.json",
                           "data/save.dat",
                           "data/notifications.json",
                           "data/analytics.jsonl",
                           "data/runner.log"};
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        // The same paths both times: the options are part of the files.
        fs::remove_all(Path("data"));
        const Outcome outcome = engine::testing::RunCommand(
            "TZ=UTC " + std::string(RUNNER_PATH) + " --headless " + args, Path("out.txt"),
            Path("err.txt"));
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        for (std::size_t i = 0; i < std::size(files); ++i) {
            const std::string text = ReadFile(Path(files[i]));
            if (run == 0)
                first.push_back(text);
            else
                EXPECT_EQ(text, first[i]) << files[i] << " differs between the runs";
        }
        if (run == 0)
            first.push_back(outcome.out);
        else
            EXPECT_EQ(outcome.out, first.back());
    }
    EXPECT_NE(first[4].find("\"started\":\"2026-03-10T09:00:00Z\""), std::string::npos) << first[4];
    EXPECT_NE(first[5].find("Run started: seed 4, 2026-03-10T09:00:00Z"), std::string::npos);
}

TEST_F(RunnerLevelsTest, EachLevelReplaysAloneWithItsSeed) {
    const Json three = Report("three", "--seed 40 --levels 3");
    ASSERT_EQ(three["levels"].size(), 3u);
    // Level 0 is left out because it already has the run's own seed.
    for (int i : {1, 2}) {
        // Level 2 of the run seeded 40 has seed 42, so --seed 42 --levels 1 must play the same
        // level, here on an unused data directory.
        const Json alone =
            Report("alone" + std::to_string(i), "--seed " + std::to_string(40 + i) + " --levels 1");
        ASSERT_EQ(alone["levels"].size(), 1u);
        // Played alone the level is the first of its run, so its index is 0. The other fields,
        // seed, time and score among them, must match exactly, which means nothing may carry over
        // from the levels before.
        Json expected = three["levels"][i];
        expected["index"] = 0;
        EXPECT_EQ(alone["levels"][0], expected) << "level " << i;
    }
}

// A job plays its levels one after the other in one process, each in a world of its own:
// what one level leaves (its clocks, its objects, the frame rate it asked for) must not reach
// the next, which plays as the run of that seed alone does.
TEST_F(RunnerLevelsTest, AJobPlaysEachOfItsLevelsAsTheRunOfItsSeedAlone) {
    const Json job = Report("job", "--seed 40 --levels 3 --job 2");
    ASSERT_EQ(job["levels"].size(), 3u) << job.dump(1);
    for (int i = 0; i < 3; ++i) {
        const Json alone =
            Report("alone" + std::to_string(i), "--seed " + std::to_string(42 + i) + " --levels 1");
        ASSERT_EQ(alone["levels"].size(), 1u);
        Json expected = alone["levels"][0];
        expected["index"] = 2 + i;
        EXPECT_EQ(job["levels"][i], expected) << "level " << 2 + i;
    }
}

// A job that --jobs started plays the levels it is handed, in the order handed, whichever
// they are, each as the run of its seed alone plays it; a level outside its range fails it.
TEST_F(RunnerLevelsTest, AJobPlaysTheLevelsItIsHandedAsTheRunsOfTheirSeedsAlone) {
    // One message a level, as the parent hands them out.
    auto hand = [&](const std::string& name, std::initializer_list<std::uint64_t> levels) {
        std::ofstream out(Path(name), std::ios::binary);
        for (std::uint64_t level : levels)
            out.write(reinterpret_cast<const char*>(&level), sizeof level);
        return "RUNNER_JOB_LEVELS_FD=4 " + std::string(RUNNER_PATH) +
               " --headless --seed 40 --levels 6 --job 0 4<" + Path(name);
    };
    const Outcome run = engine::testing::RunCommand(
        hand("handed", {4, 1}) + " --data-dir " + Path("job") + " --report " + Path("job.json"),
        Path("out.txt"), Path("err.txt"));
    ASSERT_EQ(run.status, 0) << run.err;
    const Json job = Json::parse(ReadFile(Path("job.json")), nullptr, false);
    ASSERT_EQ(job["levels"].size(), 2u) << job.dump(1);
    const int handed[] = {4, 1};
    for (int k = 0; k < 2; ++k) {
        const int i = handed[k];
        const Json alone =
            Report("alone" + std::to_string(i), "--seed " + std::to_string(40 + i) + " --levels 1");
        ASSERT_EQ(alone["levels"].size(), 1u);
        Json expected = alone["levels"][0];
        expected["index"] = i;
        EXPECT_EQ(job["levels"][k], expected) << "level " << i;
    }

    const Outcome outside = engine::testing::RunCommand(
        hand("outside", {9}) + " --data-dir " + Path("outside"), Path("out.txt"), Path("err.txt"));
    EXPECT_EQ(outside.status, 1);
    EXPECT_NE(outside.err.find("handed level 9, not one of levels 0 to 5"), std::string::npos)
        << outside.err;
}

// --jobs J hands each level to one of its jobs, each one process: the jobs' reports hold
// every level once between them, as the merged report has it.
TEST_F(RunnerLevelsTest, ASpreadRunHandsEachLevelToOneJob) {
    const Json merged = Report("spread", "--seed 70 --levels 5 --jobs 2");
    ASSERT_EQ(merged["levels"].size(), 5u) << merged.dump(1);
    std::vector<Json> played(5);
    for (const char* job : {"spread/job-0", "spread/job-1"}) {
        const Json report =
            Json::parse(ReadFile(Path(std::string(job) + "/report.json")), nullptr, false);
        ASSERT_FALSE(report.is_discarded()) << job;
        for (const Json& level : report["levels"]) {
            const int i = level["index"];
            ASSERT_TRUE(i >= 0 && i < 5) << level;
            EXPECT_TRUE(played[i].is_null()) << "level " << i << " played twice";
            played[i] = level;
        }
        // One process a job: its output in one file, nothing per level.
        EXPECT_TRUE(fs::exists(Path(std::string(job) + "/job.out")));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(played[i], merged["levels"][i]) << "level " << i;
        EXPECT_EQ(merged["levels"][i]["index"], i);
        EXPECT_EQ(merged["levels"][i]["seed"], 70 + i);
    }
}

TEST_F(RunnerLevelsTest, TheSteeringBotMostlyWinsAndTheIdleOneLoses) {
    // Both bots get the same six seeds, 300 to 305, so the results differ only through the input.
    const Json steer = Report("steer", "--seed 300 --levels 6 --jobs 3 --bot steer");
    const Json idle = Report("idle", "--seed 300 --levels 6 --jobs 3 --bot idle");
    const Json& s = steer["totals"];
    const Json& i = idle["totals"];
    // A grabbed level counts as a success beside a won one. Five of six leaves room for a single
    // level that goes the other way, and the idle bot gets the same margin.
    EXPECT_GE(s["won"].get<int>() + s["grabbed"].get<int>(), 5) << steer.dump(1);
    EXPECT_GE(i["lost"].get<int>(), 5) << idle.dump(1);
    // A loss names the parts as worn before the final break took them all off.
    for (const Json& level : idle["levels"]) {
        if (level["outcome"] == "lost") {
            EXPECT_FALSE(level["parts"].empty()) << level.dump();
        }
    }
}

TEST_F(RunnerLevelsTest, ASpreadRunReportsTheSameWhateverTheJobs) {
    const Json one = Report("one", "--seed 70 --levels 3 --jobs 1");
    // Five jobs for three levels: no more processes are used than there are levels, so the last
    // directory is job-2.
    const Json three = Report("three", "--seed 70 --levels 3 --jobs 5");
    // The reports must be equal as a whole, so nothing about jobs or their directories may get
    // into them.
    EXPECT_EQ(one, three);
    ASSERT_EQ(one["levels"].size(), 3u);
    // The levels stand in seed order, 70, 71, 72, whichever process finished first.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(one["levels"][i]["seed"], 70 + i);
    // Job j in DATA-DIR/job-j, as many as there are levels.
    EXPECT_TRUE(fs::is_directory(Path("three/job-2")));
    EXPECT_FALSE(fs::exists(Path("three/job-3")));
    // Made fresh: what a job directory held before is gone.
    std::ofstream(Path("one/job-0/stale.txt")) << "x";
    // The name "one" is used again on purpose, so that this run gets the job-0 folder holding the
    // stale file. Its report is not needed.
    Report("one", "--seed 70 --levels 1 --jobs 1");
    EXPECT_FALSE(fs::exists(Path("one/job-0/stale.txt")));
}

// The last line of a run's standard output.
std::string LastLine(const std::string& out) {
    const std::size_t end = out.size() && out.back() == '\n' ? out.size() - 1 : out.size();
    const std::size_t from = out.rfind('\n', end ? end - 1 : 0);
    return out.substr(from == std::string::npos ? 0 : from + 1, end - (from + 1));
}

// "totals: N levels, W won, G grabbed, L lost, wins P %, time median M s (p10 A, p90 B)"
// with the counts of the report's totals.
void ExpectTotalsLine(const std::string& out, const Json& report) {
    const std::string line = LastLine(out);
    const Json& t = report["totals"];
    const std::string head = "totals: " + std::to_string(t["played"].get<int>()) + " levels, " +
                             std::to_string(t["won"].get<int>()) + " won, " +
                             std::to_string(t["grabbed"].get<int>()) + " grabbed, " +
                             std::to_string(t["lost"].get<int>()) + " lost, wins ";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    double wins = 0, median = 0, p10 = 0, p90 = 0;
    EXPECT_EQ(
        std::sscanf(line.c_str() + std::min(head.size(), line.size()),
                    "%lf %% , time median %lf s (p10 %lf, p90 %lf)", &wins, &median, &p10, &p90),
        4)
        << line;
    EXPECT_LE(p10, median);
    EXPECT_LE(median, p90);
}

TEST_F(RunnerLevelsTest, AHeadlessRunWithTheBotPlaysOneWholeLevelAndWithoutItNineHundredFrames) {
    const Json plain = Report("plain", "--seed 11");
    ASSERT_EQ(plain["levels"].size(), 1u) << plain.dump(1);
    EXPECT_NE(plain["levels"][0]["outcome"], "unfinished");
    // The same level as --levels 1 plays, seed and all.
    EXPECT_EQ(plain["levels"], Report("one", "--seed 11 --levels 1")["levels"]);
    const Outcome idle = Run("--seed 11 --bot idle --data-dir " + Path("idle"));
    EXPECT_NE(idle.out.find("seed 11: 1 level played"), std::string::npos) << idle.out;
    EXPECT_EQ(idle.out.find("unfinished"), std::string::npos) << idle.out;

    std::ofstream(Path("tap.json")) << R"([{"frame": 20, "tap": [540, 960]}])";
    for (const std::string& args : {std::string("--no-bot"), "--input " + Path("tap.json")}) {
        const Outcome run = Run("--seed 11 --data-dir " + Path("d") + " " + args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        EXPECT_NE(run.out.find("frames=900 "), std::string::npos) << args << "\n" << run.out;
    }
    // A frame limit given keeps its word.
    EXPECT_NE(Run("--seed 11 --frames 40 --data-dir " + Path("d")).out.find("frames=40 "),
              std::string::npos);
}

TEST_F(RunnerLevelsTest, TheOutputEndsWithTheTotalsAndASpreadRunSaysNothingPerJob) {
    const Outcome one =
        Run("--seed 70 --levels 2 --data-dir " + Path("one") + " --report " + Path("one.json"));
    ASSERT_EQ(one.status, 0) << one.err;
    const Json report = Json::parse(ReadFile(Path("one.json")));
    ExpectTotalsLine(one.out, report);
    EXPECT_NE(one.out.find("  level 1 (seed 71): "), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("\nframes="), std::string::npos) << one.out;

    const Outcome spread = Run("--seed 70 --levels 3 --jobs 2 --data-dir " + Path("spread") +
                               " --report " + Path("spread.json"));
    ASSERT_EQ(spread.status, 0) << spread.err;
    const Json merged = Json::parse(ReadFile(Path("spread.json")));
    ExpectTotalsLine(spread.out, merged);
    EXPECT_NE(spread.out.find("  level 2 (seed 72): "), std::string::npos) << spread.out;
    EXPECT_EQ(spread.out.find("job-0\n"), std::string::npos) << spread.out;
    EXPECT_EQ(spread.out.find("stored level"), std::string::npos) << spread.out;
    EXPECT_NE(spread.out.find("data directory: " + Path("spread") + " (job-0 to job-1 in it"),
              std::string::npos)
        << spread.out;
    // Standard error: the run's mark and the report's line, nothing per job or level.
    std::istringstream err(spread.err);
    for (std::string line; std::getline(err, line);)
        EXPECT_TRUE(line.rfind("[Log] Run started: seed 70, ", 0) == 0 ||
                    line == "runner: report written to " + Path("spread.json"))
            << line;
}

TEST_F(RunnerLevelsTest, SetOverridesAFieldOnEveryLevelAndTheReportNamesIt) {
    // Energy spent in a tenth of a second: the final walk cannot be finished.
    const std::string set =
        " --set \"Rig/Player:game.PlayerEnergy.fullDepletionDuration=0.1\" --bot steer";
    for (const std::string& spread : {std::string(""), std::string(" --jobs 2")}) {
        SCOPED_TRACE(spread.empty() ? "one process" : "spread");
        const std::string name = spread.empty() ? "one" : "spread";
        const Json report = Report(name, "--seed 40 --levels 3" + spread + set);
        ASSERT_EQ(report["levels"].size(), 3u) << report.dump(1);
        for (const Json& level : report["levels"]) EXPECT_EQ(level["outcome"], "lost") << level;
        EXPECT_EQ(report["overrides"],
                  Json::parse(R"([{"object": "Rig/Player", "type": "game.PlayerEnergy",
                                   "field": "fullDepletionDuration", "value": 0.1}])"));
    }
    // As shipped, the same seeds are not all lost.
    const Json shipped = Report("shipped", "--seed 40 --levels 3 --bot steer");
    EXPECT_LT(shipped["totals"]["lost"].get<int>(), 3) << shipped.dump(1);
    EXPECT_EQ(shipped["overrides"], Json::array());
}

TEST_F(RunnerLevelsTest, ASetThatDoesNotFitTheSceneStopsTheRunBeforeItPlays) {
    const struct {
        std::string set, error;
    } cases[] = {
        {"Rig/Nobody:game.PlayerEnergy.fullDepletionDuration=1",
         "no object at \"Rig/Nobody\" in the scene"},
        {"Rig/Player:game.PlayerEnergy.fullDepletionDuration=fast",
         "the value fast does not fit game.PlayerEnergy.fullDepletionDuration (float): "},
        {"Rig/Player:PlayerEnergy.fullDepletionDuration=1",
         "\"PlayerEnergy\" is not a full type name; use \"game.PlayerEnergy\""},
        {"Rig:game.PlayerEnergy.fullDepletionDuration=1", "\"Rig\" has no game.PlayerEnergy"},
        {"Rig/Player:game.PlayerEnergy.fullDepletion=1",
         "game.PlayerEnergy has no field \"fullDepletion\" that content sets (its fields: "},
        {"Rig/Player:game.PlayerEnergy", "needs OBJECT:TYPE.FIELD=VALUE"},
    };
    for (const auto& c : cases) {
        for (const char* spread : {"", " --jobs 2"}) {
            SCOPED_TRACE(c.set + spread);
            const Outcome run = Run("--seed 3 --levels 2 --data-dir " + Path("d") + " --set \"" +
                                    c.set + "\"" + spread);
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find("runner: --set"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.set), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "") << "nothing was played";
        }
    }
}

TEST_F(RunnerLevelsTest, RefusedRunsAndUnwritableOutputFail) {
    const Outcome forever = Run("--frames 0 --data-dir " + Path("d"));
    EXPECT_EQ(forever.status, 2);
    EXPECT_NE(forever.err.find("--frames 0 (until stopped) needs --levels when headless"),
              std::string::npos)
        << forever.err;
    // A wrong option is one line and where to look, not the usage that would bury it.
    const Outcome wrong = Run("--levles 3");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err, "runner: unknown argument \"--levles\"\nsee runner --help\n");
    EXPECT_EQ(wrong.out, "");

    // Refused before a level is played, a spread simulation's included: its end would find
    // nowhere to put the report.
    for (const char* levels : {"--frames 40", "--levels 1000 --jobs 2"}) {
        const Outcome report = Run(std::string("--seed 3 ") + levels + " --data-dir " + Path("d") +
                                   " --report " + Path("no/such/r.json"));
        EXPECT_EQ(report.status, 2) << levels;
        EXPECT_NE(report.err.find("runner: --report " + Path("no/such/r.json") +
                                  ": its directory " + Path("no/such") + " does not exist"),
                  std::string::npos)
            << report.err;
        EXPECT_FALSE(fs::exists(Path("d/job-0"))) << levels;
    }

    const Outcome shot =
        Run("--seed 3 --frames 5 --data-dir " + Path("d") + " --screenshot " + Path("s.png"));
    EXPECT_EQ(shot.status, 2);
    EXPECT_NE(shot.err.find("--screenshot needs a window: a headless run draws nothing"),
              std::string::npos)
        << shot.err;
}

TEST_F(RunnerLevelsTest, ASpreadRunsReportGoesToStandardOutputWithTheSummaryBesideTheLog) {
    const Outcome run =
        Run("--seed 70 --levels 2 --jobs 2 --data-dir " + Path("d") + " --report -");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report["totals"]["played"], 2);
    EXPECT_NE(run.err.find("seed 70: 2 levels played"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("runner: report written to standard output"), std::string::npos);
}

TEST_F(RunnerLevelsTest, ARunCutOffByItsFramesReportsTheLevelUnfinished) {
    const Json cut = Report("cut", "--seed 5 --frames 400");
    ASSERT_EQ(cut["levels"].size(), 1u) << cut.dump(1);
    EXPECT_EQ(cut["levels"][0]["outcome"], "unfinished");
    // An unfinished level counts as played but as none of the three outcomes, so the outcomes may
    // add up to less than "played".
    EXPECT_EQ(cut["totals"], Json({{"played", 1}, {"won", 0}, {"grabbed", 0}, {"lost", 0}}));
    // Given both limits, the first one reached ends the run.
    const Json frames = Report("frames", "--seed 5 --levels 3 --frames 1600");
    // The 1600 frames outlast the first level of seed 5 and end during the second. The third never
    // starts and so has no entry.
    ASSERT_EQ(frames["levels"].size(), 2u) << frames.dump(1);
    EXPECT_NE(frames["levels"][0]["outcome"], "unfinished");
    EXPECT_EQ(frames["levels"][1]["outcome"], "unfinished");
    // The other way round: the one level is over long before the frames are used up.
    const Json levels = Report("levels", "--seed 5 --levels 1 --frames 100000");
    ASSERT_EQ(levels["levels"].size(), 1u);
    EXPECT_NE(levels["levels"][0]["outcome"], "unfinished");
}

}  // namespace
