// The files a run writes at its end (--report, --dump-level, --map, --record, the
// screenshots): "-" for standard output where a text allows it, and the check made before
// the run, so a long simulation is not thrown away for a path that cannot be written.
#pragma once

#include <string>
#include <string_view>

#include "app/runner/Options.h"

namespace app {

// "-": standard output.
bool IsStandardOutput(const std::string& path);
// Whether one of the run's outputs goes to standard output; the summary then goes to
// standard error.
bool AnyStandardOutput(const RunnerOptions& opts);
// Writes `text` to `path` as engine::WriteOutputFile does, or to standard output for "-".
// False with `error` on failure.
bool WriteRunOutput(const std::string& path, std::string_view text, std::string& error);
// What a message calls `path`: the path, or "standard output".
std::string OutputName(const std::string& path);
// Every output the options name can be written, looked at without opening anything, and no
// two name one file: false with `error` naming the first option and path that cannot.
bool CheckRunOutputs(const RunnerOptions& opts, std::string& error);

}  // namespace app
