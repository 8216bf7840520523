// The runner's --console lines: run headless in command-line order once the overlay has
// started, their output in the log file; refused with exit 2 when they cannot run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/EngineTest.h"

namespace {

std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs the runner headless on a fresh data folder; the exit status, and the "[Log]" and
// "[Error]" lines of its log file.
struct RunResult {
    int status = -1;
    std::vector<std::string> logLines;
};

RunResult Runner(const std::string& args) {
    engine::testing::TempDir data;
    const std::string cmd = std::string(RUNNER_PATH) + " --headless --seed 3 --data-dir " +
                            data.path() + " " + args + " >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream in(Read(data.path() + "/runner.log"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("[Log] ", 0) == 0 || line.rfind("[Error] ", 0) == 0)
            r.logLines.push_back(line);
    return r;
}

// The lines of `all` that are in `wanted`, in the order they came.
std::vector<std::string> Among(const std::vector<std::string>& all,
                               const std::vector<std::string>& wanted) {
    std::vector<std::string> out;
    for (const auto& l : all)
        for (const auto& w : wanted)
            if (l == w) out.push_back(l);
    return out;
}

TEST(RunnerConsole, RunsTheLinesInOrderAndLogsTheirOutput) {
    RunResult r = Runner(
        "--frames 5 --console \"sum 2 3\" --console ls --console \"sum 1\" "
        "--console \"ggv Tolvi.TolviDebugger\"");
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> want = {
        "[Log] <color=#FFB347>SUM:</color> 2+3=5",
        "[Log] <color=#FFB347>LS</color> > parameters 0/0",
        "[Log] <color=#FFB347>SUM</color> > parameters 2/2",
        "[Log] <color=#FFB347>GGV</color> > parameters 1/1",
        "[Error] <color=#FF5A5A>ERROR: sum requires exactly 2 parameters</color>",
        "[Log] MAX_TIME_SWIPE: 0.35",
    };
    EXPECT_EQ(Among(r.logLines, want), want);
}

TEST(RunnerConsole, LinesThatCannotRunAreRefused) {
    EXPECT_EQ(Runner("--frames 1 --console ls").status, 2) << "too short to reach the lines";
    EXPECT_EQ(
        Runner("--frames 5 --scene " SHIPPED_CONTENT_DIR "/scenes/flow_test.json --console ls")
            .status,
        2)
        << "a scene without the console";
    EXPECT_EQ(Runner("--frames 5 --console").status, 2) << "no line";
    EXPECT_EQ(Runner("--frames 2 --console ls").status, 0);
}

}  // namespace
