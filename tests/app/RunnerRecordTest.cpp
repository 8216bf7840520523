// runner --record as a process: a seeded bot run across a reload, replayed from its
// recording with --input to the same analytics, summary, level and recording; frame
// lengths a script fixes recorded and played back; a window run replayed headless; and
// outputs that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::ExitStatus;
using engine::testing::ReadFile;
using RunResult = engine::testing::Outcome;

// A fixed start time, so that a run and its replay agree in what they take from the clock. It is
// appended to other arguments, hence the leading space; the quotes keep date and time together as
// one argument.
constexpr const char* kNow = " --now \"2026-06-01 12:00:00\"";

// Runs are told apart by a short name such as "a", which gives the data folder a and the captured
// output a.out and a.err; the tests name the level dump a.level.json to match. ExpectSameRun takes
// two such names and compares the analytics, summary and level of the runs, after Unmarked has
// taken out the lines that must differ.
class RunnerRecordTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    // A headless run in a fresh data directory of its own.
    RunResult Runner(const std::string& data, const std::string& args) const {
        fs::create_directories(Path(data));
        return engine::testing::RunCommand(
            std::string(RUNNER_PATH) + " --headless --data-dir " + Path(data) + " " + args,
            Path(data + ".out"), Path(data + ".err"));
    }
    // The text without the lines that mark one run apart from another: those that name
    // its data directory (its options).
    std::string Unmarked(const std::string& text, const std::string& data) const {
        // A line goes as a whole if it holds the data folder's path. That path is also the
        // beginning of names such as a.rec.json, so lines naming the run's other files go as well.
        std::istringstream in(text);
        std::string line, out;
        while (std::getline(in, line))
            if (line.find(Path(data)) == std::string::npos) out += line + "\n";
        return out;
    }
    // Both runs must have been given --dump-level with the name.level.json of their run. The exit
    // status and the error output are not compared: callers check the status first, and the error
    // output names different files.
    void ExpectSameRun(const std::string& a, const RunResult& ra, const std::string& b,
                       const RunResult& rb) const {
        const std::string analytics = ReadFile(Path(a + "/analytics.jsonl"));
        // Two empty logs would compare equal, so the first must hold something.
        EXPECT_FALSE(analytics.empty());
        EXPECT_EQ(Unmarked(analytics, a), Unmarked(ReadFile(Path(b + "/analytics.jsonl")), b));
        EXPECT_EQ(Unmarked(ra.out, a), Unmarked(rb.out, b));
        EXPECT_EQ(ReadFile(Path(a + ".level.json")), ReadFile(Path(b + ".level.json")));
    }

    engine::testing::TempDir dir_;
};

TEST_F(RunnerRecordTest, ABotRunAcrossAReloadReplaysFromItsRecording) {
    // The three runs below share seed, length and start time, and differ in where their input
    // comes from.
    const std::string run = "--seed 11 --frames 4000" + std::string(kNow);
    const RunResult a = Runner(
        "a", run + " --record " + Path("a.rec.json") + " --dump-level " + Path("a.level.json"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.err.find("runner: input of 4000 frames recorded to " + Path("a.rec.json")),
              std::string::npos)
        << a.err;
    const std::string analytics = ReadFile(Path("a/analytics.jsonl"));
    // The run must cross a reload for the frames' numbering to be tested across one.
    const std::size_t first = analytics.find("\"LevelStart\"");
    // Without this stop, first + 1 would wrap round to 0 when nothing was found, and the next
    // search would start over from the beginning.
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(analytics.find("\"LevelStart\"", first + 1), std::string::npos);

    const Json rec = Json::parse(ReadFile(Path("a.rec.json")));
    ASSERT_TRUE(rec.is_array());
    std::uint64_t last = 0, holds = 0;
    for (const Json& e : rec) {
        EXPECT_FALSE(e.contains("step")) << "the virtual clock's steps are left out: " << e;
        // Several entries may share a frame, but the number must not fall. Numbering that began
        // again at the reload could show up here as a step back.
        EXPECT_GE(e["frame"].get<std::uint64_t>(), last) << e;
        last = e["frame"];
        holds += e.contains("hold");
    }
    EXPECT_GT(last, 3000u) << "frames count on across the reload";
    EXPECT_GT(holds, 100u) << "the bot's steering";

    // The replay names no bot, since --input chooses the input itself. It records again, so that
    // the input it received can be compared with the recording it was given.
    const RunResult b =
        Runner("b", run + " --input " + Path("a.rec.json") + " --record " + Path("b.rec.json") +
                        " --dump-level " + Path("b.level.json"));
    ASSERT_EQ(b.status, 0) << b.err;
    ExpectSameRun("a", a, "b", b);
    EXPECT_EQ(ReadFile(Path("a.rec.json")), ReadFile(Path("b.rec.json")))
        << "the replay received what the run received";

    // Without the recorded input the same seed plays another run.
    const RunResult idle = Runner("c", run + " --no-bot --dump-level " + Path("c.level.json"));
    ASSERT_EQ(idle.status, 0) << idle.err;
    // Each log is cleaned with its own run's name. That this one differs shows that the match
    // above comes from the recorded input and not from the seed alone.
    EXPECT_NE(Unmarked(ReadFile(Path("c/analytics.jsonl")), "c"), Unmarked(analytics, "a"));
}

TEST_F(RunnerRecordTest, FrameLengthsThatVaryAreRecordedAndPlayedBack) {
    // As a window run's would: frames of their own lengths, then the virtual clock's again.
    {
        // Frames 1 to 150 last 0.0125 each and 151 to 170 last 0.071, together 1.875 + 1.42 =
        // 3.295; from 171 to 400 the virtual clock's step applies. The tap at frame 45 stands
        // after the entry for 151, so entries need not be sorted by frame. The stream is a
        // temporary, closed at the end of the statement and so complete before the runner reads
        // it.
        std::ofstream(Path("window.json")) << R"([
            {"frame": 1, "step": 0.0125, "frames": 150},
            {"frame": 151, "step": 0.071, "frames": 20},
            {"frame": 45, "tap": [540, 768]},
            {"frame": 80, "drag": [[300, 700], [800, 700]], "frames": 60}
        ])";
    }
    const std::string run = "--seed 5 --frames 400" + std::string(kNow);
    const RunResult a =
        Runner("a", run + " --input " + Path("window.json") + " --record " + Path("a.rec.json") +
                        " --dump-level " + Path("a.level.json"));
    ASSERT_EQ(a.status, 0) << a.err;
    Json steps = Json::array();
    for (const Json& e : Json::parse(ReadFile(Path("a.rec.json"))))
        if (e.contains("step")) steps.push_back(e);
    // Equal lengths in a row are joined, so 150 frames make one entry and not 150. Frames 171 to
    // 400 leave none, because the virtual clock's own steps are not recorded.
    EXPECT_EQ(steps, Json::parse(R"([{"frame": 1, "step": 0.0125, "frames": 150},
                                     {"frame": 151, "step": 0.071, "frames": 20}])"));

    const RunResult b = Runner(
        "b", run + " --input " + Path("a.rec.json") + " --dump-level " + Path("b.level.json"));
    ASSERT_EQ(b.status, 0) << b.err;
    ExpectSameRun("a", a, "b", b);

    // Played at the virtual clock's steps instead, the run takes another game time.
    std::ofstream(Path("steady.json")) << R"([{"frame": 45, "tap": [540, 768]}])";
    const RunResult steady = Runner("c", run + " --input " + Path("steady.json"));
    ASSERT_EQ(steady.status, 0) << steady.err;
    EXPECT_NE(steady.out, a.out);
}

TEST_F(RunnerRecordTest, AWindowRunReplaysHeadlessAtItsFrameLengthsAndScreenSize) {
    // The off-screen video driver needs no display; where no window opens, the runner says
    // so and runs headless, which this test cannot use.
    const std::string run = "--seed 13 --frames 150" + std::string(kNow);
    // Built by hand because Runner always adds --headless. The output goes to a.out and a.err, the
    // names Runner would use, so that ExpectSameRun can treat this run like the others. The driver
    // variable is set for this one command only.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen " + std::string(RUNNER_PATH) +
                            " --data-dir " + Path("a") + " " + run + " --record " +
                            Path("a.rec.json") + " --dump-level " + Path("a.level.json") + " >" +
                            Path("a.out") + " 2>" + Path("a.err");
    // The shell command does not create the data folder, so it is made before the run starts.
    fs::create_directories(Path("a"));
    const int raw = std::system(cmd.c_str());
    ASSERT_EQ(ExitStatus(raw), 0) << ReadFile(Path("a.err"));
    // Looked at after the exit status, so a runner that failed is reported as a failure and not
    // skipped.
    if (ReadFile(Path("a.err")).find("running headless") != std::string::npos)
        GTEST_SKIP() << "no window opens here";
    const Json rec = Json::parse(ReadFile(Path("a.rec.json")));
    ASSERT_FALSE(rec.empty());
    EXPECT_EQ(rec[0]["frame"], 1);
    // The screen size stands at frame 1, ahead of later input, so the headless replay can take on
    // the window's size from the start.
    EXPECT_TRUE(rec[0].contains("screen")) << rec[0];
    std::size_t steps = 0;
    // An entry without "frames" stands for one frame, so entries of 3 frames and of no given
    // number add up to 4. Counting frames rather than entries gives the same sum however they were
    // joined.
    for (const Json& e : rec) steps += e.contains("step") ? e.value("frames", 1) : 0;
    EXPECT_GT(steps, 100u) << "a window's frames last what the clock says";

    const RunResult b =
        Runner("b", run + " --input " + Path("a.rec.json") + " --record " + Path("b.rec.json") +
                        " --dump-level " + Path("b.level.json"));
    ASSERT_EQ(b.status, 0) << b.err;
    // The window run did not go through Runner, so its result is put together here: status 0, the
    // captured output and an empty error text, which ExpectSameRun does not read.
    ExpectSameRun("a", {0, ReadFile(Path("a.out")), ""}, "b", b);
    EXPECT_EQ(ReadFile(Path("a.rec.json")), ReadFile(Path("b.rec.json")));
}

TEST_F(RunnerRecordTest, OutputsThatCannotBeWrittenExitNonZeroWithTheReason) {
    fs::create_directories(Path("taken.png"));
    fs::create_directories(Path("taken.json"));
    const std::string noLevel =
        "--frames 10 --scene " + std::string(CONTENT_DIR) + "/scenes/flow_test.json";
    struct Case {
        std::string args, message;
        int status = 1;
    };
    const Case cases[] = {
        // Refused before the run, which would be thrown away at its end.
        {"--frames 5 --record " + Path("missing/rec.json"),
         "runner: --record " + Path("missing/rec.json") + ": its directory " + Path("missing") +
             " does not exist",
         2},
        {"--frames 5 --record " + Path("taken.json"),
         "runner: --record " + Path("taken.json") + ": it is a directory", 2},
        {"--frames 5 --seed 3 --map " + Path("missing/map.png"),
         "runner: --map " + Path("missing/map.png") + ": its directory " + Path("missing") +
             " does not exist",
         2},
        {"--frames 5 --seed 3 --map " + Path("taken.png"),
         "runner: --map " + Path("taken.png") + ": it is a directory", 2},
        {noLevel + " --map " + Path("none.png"),
         "runner: no map written to " + Path("none.png") + ": the scene has no LevelManager"},
        {"--record", "runner: --record needs a value", 2},
        {"--map", "runner: --map needs a value", 2},
    };
    for (const Case& c : cases) {
        const RunResult o = Runner("data", c.args);
        EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.args << "\n" << o.err;
    }
    EXPECT_FALSE(fs::exists(Path("none.png")));
    EXPECT_TRUE(fs::is_directory(Path("taken.png")));
}

}  // namespace
