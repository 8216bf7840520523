// Command line of the game executable: one table of options (name, value, help, what it
// sets), the combinations refused, and the usage text made from the table.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Content.h"

namespace app {

// The scripted player of a headless run.
enum class BotKind { Steer, Idle };
const char* BotKindName(BotKind kind);

struct RunnerOptions {
    bool help = false;
    bool headless = false;
    std::optional<std::uint64_t> frames;  // 0: until stopped
    std::optional<std::uint64_t> seed;
    std::string dataDir;
    std::string scene;
    std::string contentDir;
    std::string screenshot;
    std::string inputScript;
    std::string dumpLevel;
    std::string record;                     // --record: the run's input, as an input script
    std::string map;                        // --map: the level drawn from above, as a PNG
    std::vector<std::string> consoleLines;  // --console, in command-line order
    std::optional<std::time_t> now;         // --now: the fixed wall clock at start
    bool bot = true;                        // false with --no-bot: no input at all
    BotKind botKind = BotKind::Steer;       // --bot
    std::optional<std::uint64_t> levels;    // --levels N: N levels back to back
    std::string report;                     // --report FILE.json
    std::optional<std::uint64_t> jobs;      // --jobs J: the levels spread over J processes
    std::optional<std::uint64_t> job;       // --job FIRST: one of those processes
    // --set, in command-line order
    std::vector<engine::FieldOverride> overrides;
    // Every option given, as written, in command-line order (values left out).
    std::vector<std::string> given;

    bool Given(std::string_view option) const;
    bool sync = true;  // false with --no-sync: files not flushed to the disk
    // --screenshot-at N:FILE, in command-line order; a window run with them steps its clock
    // by the frame rate so frame N is the same picture every time.
    struct ScreenshotAt {
        std::uint64_t frame;
        std::string path;
    };
    std::vector<ScreenshotAt> screenshotsAt;
};

// Parses argv; on a bad argument or a refused combination returns nothing and sets `error`.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* RunnerUsage();
// "YYYY-MM-DD HH:MM:SS" as local time (under TZ), strictly; false with `error` for another
// form or a time that does not exist locally (skipped by a clock change).
bool ParseLocalTime(const std::string& text, std::time_t& out, std::string& error);

}  // namespace app
