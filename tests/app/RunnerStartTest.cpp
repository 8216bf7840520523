// The runner as a process, tried as a new user would: settings that cannot work stop the
// start with the file, the JSON path and the problem; broken scenes and input scripts are
// named; stored settings that cannot be written are reported once and fail the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;

using engine::testing::Outcome;
using engine::testing::ReadFile;

// Every test works on its own copy of the content in a fresh temporary directory, so it can spoil
// settings or add bad files without touching the source. A test prepares files there, Run starts
// the real executable on that copy, and the exit status and captured streams are matched against
// expected fragments. Status 1 is expected where settings, a scene or storage fail, and 2 where an
// input script or a --now value is refused. Runs within one test share the copy and, when they
// pass DataDir, the data directory too, so their order can matter.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search resumes one character after the last match, not after its end, so overlapping
    // matches count: "aa" is found twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class RunnerStartTest : public ::testing::Test {
  protected:
    RunnerStartTest() {
        // The members are initialised before this body runs, so content_ already names a path
        // inside dir_; the copy creates that directory.
        fs::copy(CONTENT_DIR, content_, fs::copy_options::recursive);
        // The untouched text is kept so that SettingsWith starts from the shipped settings even
        // after the file has been overwritten.
        settings_ = ReadFile(content_ + "/settings.json");
    }

    // `env` goes before the command; `runner` is the executable and what it is given first.
    Outcome Run(const std::string& args, const std::string& env = "",
                const std::string& runner = std::string(RUNNER_PATH) + " --headless") const {
        // Everything is joined unquoted into one shell command line. That is what lets `env` hold
        // assignments such as SDL_VIDEODRIVER=offscreen, and it means an argument with a space
        // must bring its own quotes.
        return engine::testing::RunCommand(
            env + " " + runner + " --seed 1 --content " + content_ + " " + args,
            dir_.path() + "/out.txt", dir_.path() + "/err.txt");
    }
    std::string DataDir() const { return "--data-dir " + dir_.path() + "/data"; }
    // The shipped settings with `key` set to the JSON text `value`.
    void SettingsWith(const std::string& key, const std::string& value) const {
        nlohmann::json shipped = nlohmann::json::parse(settings_);
        // Removing the key first avoids a duplicate when it is shipped; for an unknown key such as
        // "sceens" this does nothing and the shipped settings stay complete.
        shipped.erase(key);
        std::string s = shipped.dump(2);
        // The value goes in as raw text, because it may be something the JSON library refuses to
        // parse, such as 1e400. For saveKey the file then begins with {, a new line and "saveKey":
        // 1e400, followed by the other keys. The trailing comma relies on at least one other key
        // remaining.
        s.insert(s.find('{') + 1, "\n  \"" + key + "\": " + value + ",");
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a runner reads it.
        std::ofstream(content_ + "/settings.json", std::ios::trunc) << s;
    }

    engine::testing::TempDir dir_;
    // Must stay declared after dir_, since members are initialised in declaration order and this
    // one calls dir_.path().
    const std::string content_ = dir_.path() + "/content";
    std::string settings_;
};

TEST_F(RunnerStartTest, TheShippedContentStarts) {
    const Outcome run = Run(DataDir() + " --frames 30");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("frames=30"), std::string::npos) << run.out;
}

TEST_F(RunnerStartTest, SettingsThatCannotWorkStopTheStart) {
    const std::string file = content_ + "/settings.json";
    struct Case {
        std::string key, value, message;
    } cases[] = {
        {"sceens", R"(["scenes/main.json"])",
         file + ": $.sceens: unknown key of the settings (known keys: adService, reviewService, "
                "saveKey, scenes, socialService)"},
        {"adService", R"({"fillPattern": "1x"})",
         file + ": $.adService.fillPattern: expected a non-empty text of '1' (filled) and '0'"},
        {"socialService", R"({"hideFor": -1})",
         file + ": $.socialService.hideFor: expected seconds >= 0"},
        {"reviewService", R"({"requestResult": "Sucess"})",
         file + ": $.reviewService.requestResult: not a review result name: \"Sucess\""},
        {"reviewService", R"({"requestResult": "NoError", "launchResul": "NoError"})",
         file + ": $.reviewService.launchResul: unknown key of the review service settings"},
        {"reviewService", R"("NoError")", file + ": $.reviewService: expected an object"},
        {"saveKey", "1e400", file + ": $.saveKey: not valid JSON: number overflow parsing '1e400'"},
    };
    for (const auto& c : cases) {
        // Each case replaces the file left by the one before, so the three reviewService cases do
        // not add up.
        SettingsWith(c.key, c.value);
        const Outcome run = Run(DataDir() + " --frames 1");
        EXPECT_EQ(run.status, 1) << c.value;
        // The message is matched together with the file name and the JSON path, so a right
        // complaint about the wrong key fails the test.
        EXPECT_NE(run.err.find("runner: cannot start: " + c.message), std::string::npos)
            << c.value << "\n"
            << run.err;
    }
}

TEST_F(RunnerStartTest, BrokenScenesAndInputScriptsAreNamed) {
    // A directory with a scene's name exists but cannot be read as a file, which is a different
    // failure from a missing path.
    fs::create_directories(dir_.path() + "/level.json");
    Outcome run = Run(DataDir() + " --scene " + dir_.path() + "/level.json");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir_.path() + "/level.json: $: is a directory, not a JSON file"),
              std::string::npos)
        << run.err;

    const std::string script = dir_.path() + "/input.json";
    std::ofstream(script) << R"([{"frame": 1, "tap": [540, 960]},
 {"frame": 40, "hold": [540, 1e400], "frames": 3}])";
    run = Run(DataDir() + " --input " + script);
    EXPECT_EQ(run.status, 2);
    // Both indexes count from zero: the second entry of the script is $[1], and the second number
    // of its "hold" pair is hold[1].
    EXPECT_NE(run.err.find(script + ": $[1].hold[1]: not valid JSON: number overflow"),
              std::string::npos)
        << run.err;
}

TEST_F(RunnerStartTest, StoredSettingsThatCannotBeWrittenAreReportedOnceAndFailTheRun) {
    // A regular file where a parent directory is needed makes every attempt to create something
    // below it fail with "Not a directory", even when the tests run as root, which permission bits
    // would not ensure.
    std::ofstream(dir_.path() + "/file") << "not a directory";
    const std::string data = dir_.path() + "/file/data";
    const Outcome run = Run("--data-dir " + data + " --frames 900");
    EXPECT_EQ(run.status, 1) << run.err;
    // The exact count is the point here: 900 frames leave room for repeated attempts, yet the
    // message may appear just once.
    EXPECT_EQ(Occurrences(run.err, "Could not write stored settings: "), 1u) << run.err;
    EXPECT_NE(run.err.find("runner: the stored settings could not be written: cannot create a "
                           "temporary file beside " +
                           data + "/prefs.json: Not a directory"),
              std::string::npos)
        << run.err;
}

TEST_F(RunnerStartTest, NowFixesTheWallClockAndRefusesWhatIsNoLocalTime) {
    struct Case {
        const char* tz;
        const char* now;
        bool ok;
    } cases[] = {
        {"UTC", "2026-03-10 09:00:00", true},
        {"UTC", "2026-3-10 09:00:00", false},
        {"UTC", "2026-03-10 09:00", false},
        {"UTC", "2026-02-30 09:00:00", false},
        {"Europe/Berlin", "2026-03-29 02:30:00", false},  // skipped by the clock change
        {"Europe/Berlin", "2026-03-29 03:30:00", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.now);
        // The runner inherits this variable, so the same --now text is read as local time in the
        // zone of the case.
        setenv("TZ", c.tz, 1);
        const Outcome run = Run(DataDir() + " --frames 30 --now \"" + c.now + "\"");
        EXPECT_EQ(run.status, c.ok ? 0 : 2) << run.err;
        if (!c.ok) {
            EXPECT_NE(run.err.find("--now"), std::string::npos) << run.err;
        } else if (std::string(c.tz) == "UTC") {
            // The first start schedules day 1 exactly one day after the fixed clock.
            const std::string file = ReadFile(dir_.path() + "/data/notifications.json");
            // 2026-03-11 09:00:00 UTC is 1773219600 seconds after the epoch, 86400 more than the
            // --now of this case. It has to be the first case, while the data directory is still
            // empty.
            EXPECT_NE(file.find("\"fireTime\": 1773219600"), std::string::npos) << file;
        }
    }
    // Otherwise later tests in this process would pass Europe/Berlin on to their runners.
    unsetenv("TZ");
}

// A player's run flushes what it writes; a simulation's with --no-sync flushes nothing and
// still leaves its stored settings whole.
TEST_F(RunnerStartTest, NoSyncLeavesTheFlushesOutAndTheFilesWhole) {
    const std::string counted = dir_.path() + "/fsyncs.txt";
    // A sanitizer runtime would otherwise insist on coming first.
    const std::string env = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" FSYNC_COUNTER
                            " FSYNC_COUNT_FILE=" +
                            counted;
    for (const bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "flushed" : "--no-sync");
        fs::remove_all(dir_.path() + "/data");
        const Outcome run = Run(DataDir() + " --frames 30" + (sync ? "" : " --no-sync"), env);
        ASSERT_EQ(run.status, 0) << run.err;
        const int flushes = std::stoi(ReadFile(counted));
        if (sync)
            EXPECT_GE(flushes, 2);  // the stored settings at quit, and their directory
        else
            EXPECT_EQ(flushes, 0);
        EXPECT_TRUE(nlohmann::json::parse(ReadFile(dir_.path() + "/data/prefs.json")).is_object());
    }
    const Outcome help = Run("--help");
    EXPECT_NE(help.out.find("--no-sync"), std::string::npos) << help.out;
}

#ifdef RUNNER_WINDOW_MODULE
// The window back end is a module loaded only when a window is to open; without it beside
// the executable the runner says so and runs headless.
TEST_F(RunnerStartTest, AMissingWindowModuleFallsBackToHeadless) {
    const std::string alone = dir_.path() + "/alone";
    fs::create_directories(alone);
    fs::copy_file(RUNNER_PATH, alone + "/runner");
    const Outcome run = Run(DataDir() + " --frames 5", "", alone + "/runner");
    EXPECT_EQ(run.status, 0) << run.err;
    // The runner's own line first, then why.
    EXPECT_EQ(run.err.rfind("runner: no display or window back end; running headless with the "
                            "bot\nrunner: the window back end cannot be loaded: ",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.out.find("frames=5"), std::string::npos) << run.out;
}

// What ./scripts/run.sh meets on a machine without a display: the runner falls back to
// headless by itself, says so before anything else, and plays one whole level.
TEST_F(RunnerStartTest, WithoutADisplayTheRunnerSaysSoFirstAndPlaysALevelHeadless) {
    const Outcome run =
        Run(DataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", RUNNER_PATH);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.rfind("runner: no display or window back end; running headless with the "
                            "bot\nrunner: no display: DISPLAY and WAYLAND_DISPLAY are not set\n",
                            0),
              0u)
        << run.err.substr(0, 500);
    EXPECT_NE(run.out.find("seed 1: 1 level played"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("unfinished"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ntotals: 1 levels, "), std::string::npos) << run.out;
    // The line says what plays instead of the bot.
    std::ofstream(dir_.path() + "/tap.json") << R"([{"frame": 20, "tap": [540, 960]}])";
    for (const auto& [args, with] :
         {std::pair<std::string, std::string>{"--no-bot", "no input"},
          {"--input " + dir_.path() + "/tap.json", "the input script"}}) {
        const Outcome other =
            Run(DataDir() + " --frames 3 " + args,
                "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", RUNNER_PATH);
        EXPECT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(
            other.err.rfind(
                "runner: no display or window back end; running headless with " + with + "\n", 0),
            0u)
            << other.err.substr(0, 300);
    }
}

TEST_F(RunnerStartTest, AWindowRunLoadsTheModuleAndTakesItsScreenshot) {
    const std::string png = dir_.path() + "/shot.png";
    const Outcome run = Run(DataDir() + " --frames 3 --screenshot " + png,
                            "SDL_VIDEODRIVER=offscreen", RUNNER_PATH);
    EXPECT_EQ(run.status, 0) << run.err;
    // Checked before the skip below, because a module that fails to load also ends in "running
    // headless" and would otherwise pass as a skipped test.
    EXPECT_EQ(run.err.find("window back end cannot"), std::string::npos) << run.err;
    if (run.err.find("running headless") != std::string::npos)
        GTEST_SKIP() << "no window under the off-screen driver: " << run.err;
    EXPECT_NE(run.err.find("runner: screenshot written to " + png), std::string::npos) << run.err;
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
}
#endif

}  // namespace
