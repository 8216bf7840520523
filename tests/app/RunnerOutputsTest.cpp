// The runner's outputs and inputs as a process: "-" puts one output on standard output and
// the summary on standard error; a FIFO or a symlink given as an output is written, not
// replaced; what cannot be read or written is refused before the run starts; files too
// large, or with text after their JSON, are refused naming the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::testing::Outcome;
using engine::testing::ReadFile;

// GoogleTest builds a new fixture for each test, so tests share no files. Within one test, though,
// the runs share the data directory and the two capture files, so a later run can see what an
// earlier one left.
class RunnerOutputsTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    // The seed fixed here is the 3 that the tests look for in reports, levels and summaries. The
    // caller's text comes last on the command line, and its quotes must be written out, as in
    // --scene "".
    Outcome Run(const std::string& args) const {
        return engine::testing::RunCommand(std::string(RUNNER_PATH) + " --headless --seed 3 " +
                                               "--data-dir " + Path("data") + " " + args,
                                           Path("out.txt"), Path("err.txt"));
    }
    // Whether the run got as far as starting (it marks its start in the log file).
    bool Started() const {
        // The log stays on disk between runs, so the answer covers the latest run only if the data
        // directory was removed before it.
        return ReadFile(Path("data/runner.log")).find("Run started") != std::string::npos;
    }

    engine::testing::TempDir dir_;
};

TEST_F(RunnerOutputsTest, ADashPutsOneOutputOnStandardOutputAndTheSummaryOnStandardError) {
    struct Case {
        std::string option;
        // Each predicate tests the shape of its own output: the report keeps the seed inside its
        // levels, the dumped level has it at the top, and the recording is an array.
        std::function<bool(const Json&)> holds;
    } cases[] = {
        {"--report", [](const Json& j) { return j["levels"][0]["seed"] == 3; }},
        {"--dump-level", [](const Json& j) { return j["seed"] == 3 && j["items"].is_array(); }},
        {"--record", [](const Json& j) { return j.is_array() && !j.empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        const Outcome run = Run("--frames 40 " + c.option + " -");
        ASSERT_EQ(run.status, 0) << run.err;
        // With exceptions turned off, bad text comes back as a discarded value, which the next
        // line reports along with the output. The whole of standard output must be a single JSON
        // value, so a summary line printed there would fail the parse.
        const Json out = Json::parse(run.out, nullptr, false);
        ASSERT_FALSE(out.is_discarded()) << run.out;
        EXPECT_TRUE(c.holds(out)) << run.out;
        EXPECT_NE(run.err.find("seed 3: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("frames=40 "), std::string::npos) << run.err;
        // A dash taken for a file name would leave a file called "-" in the working directory,
        // which the runner inherits from the test.
        EXPECT_FALSE(fs::exists("-"));
    }

    // Named as a path, standard output (a file here) is added to, not replaced: the summary
    // printed first stays.
    const Outcome named = Run("--frames 40 --report /dev/stdout");
    ASSERT_EQ(named.status, 0) << named.err;
    // The summary has no brace, so the first one marks where the report begins, and the text from
    // there on must parse by itself.
    const std::size_t brace = named.out.find('{');
    ASSERT_NE(brace, std::string::npos) << named.out;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(named.out.rfind("seed 3: ", 0), 0u) << named.out;
    EXPECT_EQ(Json::parse(named.out.substr(brace))["levels"][0]["seed"], 3) << named.out;

    const Outcome two = Run("--frames 40 --report - --record -");
    // Status 2 marks a command line refused before the run; a run that fails to start exits with
    // 1, as the last test shows.
    EXPECT_EQ(two.status, 2);
    EXPECT_NE(two.err.find("runner: --report - and --record - both write to standard output"),
              std::string::npos)
        << two.err;
}

TEST_F(RunnerOutputsTest, AFifoOrASymlinkGivenAsAnOutputIsWrittenNotReplaced) {
    const std::string fifo = Path("report.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A reader that does not wait for the writer; the report fits in the pipe's buffer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // The reading end has to be open before the runner starts, because opening a FIFO for writing
    // normally blocks until a reader exists, and this same thread reads only after the run is
    // over.
    ASSERT_GE(reader, 0);
    // The old text must be gone afterwards: anything left of it would break the parse of real.json
    // at the end. The link's target is relative, so it resolves next to the link itself.
    std::ofstream(Path("real.json")) << "old";
    fs::create_symlink("real.json", Path("level.json"));

    const Outcome run = Run("--frames 40 --report " + fifo + " --dump-level " + Path("level.json"));
    std::string received;
    char buf[4096];
    // The runner has exited by now, so its end of the pipe is closed: the reads return what was
    // buffered and then 0, which ends the loop, as an error would.
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
        received.append(buf, static_cast<std::size_t>(n));
    ::close(reader);
    ASSERT_EQ(run.status, 0) << run.err;

    struct stat st {};
    // lstat looks at the path itself without following links, so a regular file or a link put in
    // the FIFO's place would show up here.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Json::parse(received)["levels"][0]["seed"], 3);
    EXPECT_TRUE(fs::is_symlink(Path("level.json")));
    EXPECT_EQ(Json::parse(ReadFile(Path("real.json")))["seed"], 3);
}

TEST_F(RunnerOutputsTest, WhatCannotBeWrittenOrReadIsRefusedBeforeTheRunStarts) {
    // A regular file used as the parent in file/r.json gives the "is not a directory" case, as
    // distinct from a parent that does not exist.
    std::ofstream(Path("file")) << "not a directory";
    fs::create_directories(Path("dir"));
    // Every row expects status 2, so only the message varies. /dev/zero has no end, so the size
    // limit has to stop the read itself. The last row spells one file in two ways, r.json and
    // dir/../r.json, so comparing the texts alone would not find the clash.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"--levels 1000 --report " + Path("missing/r.json"),
         "runner: --report " + Path("missing/r.json") + ": its directory " + Path("missing") +
             " does not exist"},
        {"--map " + Path("dir"), "runner: --map " + Path("dir") + ": it is a directory"},
        {"--record " + Path("file/r.json"),
         "runner: --record " + Path("file/r.json") + ": " + Path("file") + " is not a directory"},
        {"--input " + Path("missing.json"),
         "runner: " + Path("missing.json") + ": cannot open the input script"},
        {"--input /dev/zero",
         "runner: /dev/zero: the input script is larger than the limit of 64 MB for a file read "
         "whole"},
        {"--screenshot " + Path("shot.png"),
         "runner: --screenshot needs a window: a headless run draws nothing"},
        {"--scene \"\"", "runner: --scene needs a value, not an empty text"},
        {"--report " + Path("r.json") + " --dump-level " + Path("dir/../r.json"),
         "runner: --report and --dump-level both write " + Path("dir/../r.json") +
             "; give each its own file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Removing the data directory also removes the log, so a start marked by an earlier run
        // cannot be mistaken for this one.
        fs::remove_all(Path("data"));
        const Outcome run = Run(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        // The message must open standard error, with nothing printed ahead of it.
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_FALSE(Started());
    }
}

TEST_F(RunnerOutputsTest, AFileTooLargeOrWithTextAfterItsJsonIsRefusedNamingTheFile) {
    const std::string content = Path("content");
    // The test works on a copy because it damages settings.json further down, and the real content
    // must stay intact.
    fs::copy(CONTENT_DIR, content, fs::copy_options::recursive);
    const std::string scene = Path("scene.json");
    // The explicit length of 8 covers the zero byte and the seven letters after it; without it the
    // string would end at the zero byte and be empty. A reader that stops at a zero byte would see
    // only the valid scene and accept the file.
    std::ofstream(scene, std::ios::binary)
        << ReadFile(content + "/scenes/main.json") << std::string("\0garbage", 8);
    const std::string script = Path("input.json");
    // Four bytes: an empty array, a zero byte and an opening bracket. Up to the zero byte this is
    // a valid script with no entries.
    std::ofstream(script, std::ios::binary) << std::string("[]\0[", 4);

    struct Case {
        std::string args;
        // The status differs by input: a bad input script is refused with the options and gives 2,
        // while a bad scene fails later, as the run starts, and gives 1.
        int status;
        std::string message;
    } cases[] = {
        {"--scene /dev/zero", 1,
         "/dev/zero: $: the file is larger than the limit of 64 MB for a file read whole"},
        {"--scene " + scene, 1, scene + ": $: not valid JSON: text after the JSON value"},
        {"--input " + script, 2, script + ": $: not valid JSON: text after the JSON value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome run = Run("--content " + content + " " + c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The rows leave out what the runner prints before the file name, so the message is
        // searched for anywhere in the output.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }

    const std::string settings = content + "/settings.json";
    // This comes after the loop because it spoils the content directory that the rows above load.
    // The temporary stream closes at the end of the statement, so both bytes are on disk before
    // the run.
    std::ofstream(settings, std::ios::app | std::ios::binary) << std::string("\0{", 2);
    const Outcome run = Run("--content " + content);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("runner: cannot start: " + settings +
                           ": $: not valid JSON: text after the JSON value"),
              std::string::npos)
        << run.err;
}

}  // namespace
