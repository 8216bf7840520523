// Command line of the game executable.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct RunnerOptions {
    bool help = false;
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string scene;
    std::string contentDir;
    std::string screenshot;
    std::string inputScript;
    std::string dumpLevel;
    std::vector<std::string> consoleLines;  // --console, in command-line order
    std::optional<std::time_t> now;         // --now: the fixed wall clock at start
    bool bot = true;
    // --screenshot-at N:FILE, in command-line order; a window run with them steps its clock
    // by the frame rate so frame N is the same picture every time.
    struct ScreenshotAt {
        std::uint64_t frame;
        std::string path;
    };
    std::vector<ScreenshotAt> screenshotsAt;
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* RunnerUsage();
// "YYYY-MM-DD HH:MM:SS" as local time (under TZ), strictly; false with `error` for another
// form or a time that does not exist locally (skipped by a clock change).
bool ParseLocalTime(const std::string& text, std::time_t& out, std::string& error);

}  // namespace app
