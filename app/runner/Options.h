// Command line of the game executable.
#pragma once

#include <cstdint>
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
    bool bot = true;
};

// Parses argv; on a bad argument returns nothing and sets `error`.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);
const char* RunnerUsage();

}  // namespace app
