// The balance simulation (--jobs J with --levels N): J long-lived job processes (--job 0
// --levels N), each in DATA-DIR/job-j (made fresh), are handed the levels one at a time as
// they finish the one before, so they all end together; their reports are merged by index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/runner/LevelRun.h"
#include "app/runner/Options.h"

namespace app {

// Runs the jobs and prints the summary; returns the process's exit status. `self` is the
// runner executable, `dataDir` the run's data directory.
int RunJobs(const RunnerOptions& opts, std::uint64_t seed, const std::string& self,
            const std::string& dataDir);

// Plays the level seeded `levelSeed` as a run of its own (--seed S+i --levels 1) and hands
// over what that run recorded; returns that run's exit status (0 when it played).
using PlayAlone = std::function<int(std::uint64_t levelSeed, std::vector<LevelRecord>& records)>;
// Ends the job as a run ends, with the application's quit, after its last level only: what
// the quit writes (the save file, the stored settings) no later level reads, and each of those
// writes costs more than a level's frames on some file systems. Returns the exit status.
using QuitJob = std::function<int()>;

// Brings `world`, with the level before played in it, back to what a job's next level starts
// from as a run of its own would: its objects, systems and clocks new, the stored settings
// read again, the application's frame rate, focus and pause as at a start. Its content (the
// templates and the assets built from the content files) stays, checked at the job's start.
void RenewForNextLevel(engine::World& world);

// One job (--job FIRST --levels N): of levels FIRST to FIRST + N - 1 of the run seeded `seed`,
// those the parent hands it one at a time, or all of them in order for a job started by hand,
// one after the other through `play`, their records written to --report. Stops at the first
// level whose run fails, with its status.
int RunJob(const RunnerOptions& opts, std::uint64_t seed, const PlayAlone& play,
           const QuitJob& quit);

}  // namespace app
