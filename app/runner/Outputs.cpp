// Writing the run's outputs and checking them before the run.
#include "app/runner/Outputs.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "engine/core/FileAccess.h"

namespace app {

bool IsStandardOutput(const std::string& path) {
    return path == "-";
}

bool AnyStandardOutput(const RunnerOptions& opts) {
    return IsStandardOutput(opts.report) || IsStandardOutput(opts.dumpLevel) ||
           IsStandardOutput(opts.record);
}

std::string OutputName(const std::string& path) {
    return IsStandardOutput(path) ? "standard output" : path;
}

bool WriteRunOutput(const std::string& path, std::string_view text, std::string& error) {
    if (IsStandardOutput(path)) {
        std::fflush(stdout);
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0) {
            error = "cannot write to standard output";
            return false;
        }
        return true;
    }
    const engine::AtomicWriteResult written =
        engine::WriteOutputFile(path, text.data(), text.size(), 0644);
    if (!written.ok) error = written.error;
    return written.ok;
}

bool CheckRunOutputs(const RunnerOptions& opts, std::string& error) {
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"--report", opts.report}, {"--dump-level", opts.dumpLevel},  {"--map", opts.map},
        {"--record", opts.record}, {"--screenshot", opts.screenshot},
    };
    for (const RunnerOptions::ScreenshotAt& shot : opts.screenshotsAt)
        outputs.emplace_back("--screenshot-at", shot.path);
    for (const auto& [option, path] : outputs) {
        if (path.empty() || IsStandardOutput(path)) continue;
        std::string why;
        if (!engine::CheckOutputPath(path, why)) {
            error = option + " " + path + ": " + why;
            return false;
        }
    }
    return true;
}

}  // namespace app
