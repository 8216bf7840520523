// Writing the run's outputs and checking them before the run.
#include "app/runner/Outputs.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/FileAccess.h"

namespace app {
namespace {

// Two existing paths of one file (a hard link, "./r.json" beside "r.json").
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    // Device and inode number together identify a file, whatever its name. If either path does not
    // exist yet the answer is false, so for new files the caller depends on comparing the resolved
    // paths.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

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
        // fwrite may only fill the buffer, so a full disk or a closed pipe can show up as late as
        // the flush; both have to succeed.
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

// Stops at the first problem. Conflicts are found by comparing each output with those accepted
// before it, in the order of this list.
bool CheckRunOutputs(const RunnerOptions& opts, std::string& error) {
    std::vector<std::pair<std::string, std::string>> outputs = {
        {"--report", opts.report}, {"--dump-level", opts.dumpLevel},  {"--map", opts.map},
        {"--record", opts.record}, {"--screenshot", opts.screenshot},
    };
    for (const RunnerOptions::ScreenshotAt& shot : opts.screenshotsAt)
        outputs.emplace_back("--screenshot-at", shot.path);
    // Where each goes, its links followed, so two names of one file are told apart too.
    std::vector<std::pair<std::string, std::string>> targets;
    for (const auto& [option, path] : outputs) {
        // An empty path means the option was not given. "-" names no file, and the option parser
        // has already limited it to one text output.
        if (path.empty() || IsStandardOutput(path)) continue;
        std::string why, target;
        if (!engine::CheckOutputPath(path, why)) {
            error = option + " " + path + ": " + why;
            return false;
        }
        // If the links cannot be followed, the path as given is used. weakly_canonical then tidies
        // it even where its last parts do not exist yet; with `ec` it reports a failure instead of
        // throwing, and `target` stays as it was.
        if (!engine::ResolveOutputPath(path, target, why)) target = path;
        std::error_code ec;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(target, ec);
        if (!ec) target = canonical.string();
        // The later write would replace the earlier output.
        for (const auto& [otherOption, otherTarget] : targets)
            if (otherTarget == target || SameFile(otherTarget, target)) {
                error = otherOption + " and " + option + " both write " + path +
                        "; give each its own file";
                return false;
            }
        targets.emplace_back(option, target);
    }
    return true;
}

}  // namespace app
