// The balance simulation (--jobs J with --levels N): the levels spread over J jobs that
// run side by side, job j in DATA-DIR/job-j (made fresh), and their reports merged by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/runner/Options.h"

namespace app {

// Runs the jobs and prints the summary; returns the process's exit status. `self` is the
// runner executable, `dataDir` the run's data directory.
int RunJobs(const RunnerOptions& opts, std::uint64_t seed, const std::string& self,
            const std::string& dataDir);

}  // namespace app
