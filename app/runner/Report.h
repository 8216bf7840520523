// What a run tells afterwards: the --report file (one record per level and the totals),
// the summary a person reads, a progress bar for long runs, and the lines that mark a
// run's start in analytics.jsonl and runner.log.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/runner/LevelRun.h"
#include "app/runner/Options.h"

namespace app {

// {"levels": [{"index", "seed", "outcome", "time", "parts", "energy", "score",
//              "multiplier"}...], "totals": {"played", "won", "grabbed", "lost"}}
nlohmann::ordered_json ReportJson(const std::vector<LevelRecord>& levels);
// Written atomically; false with `error` when it cannot be.
bool WriteReport(const std::string& path, const std::vector<LevelRecord>& levels,
                 std::string& error);
// The records of a report file, or nothing with `error`.
std::optional<std::vector<LevelRecord>> ReadReport(const std::string& path, std::string& error);

struct StoredProgress {
    std::string where;  // a data directory
    int level = 0, tries = 0;
};

// Lines a person reads: the seed, each level and how it ended, the stored level, the data
// directory (one of each per job directory for a spread run).
std::string Summary(std::uint64_t seed, const std::vector<LevelRecord>& levels,
                    const std::vector<StoredProgress>& stored);

// Levels done and the rate, redrawn in place on standard error when it is a terminal.
class ProgressBar {
  public:
    explicit ProgressBar(std::optional<std::uint64_t> total);
    void Update(std::size_t done);
    void Finish();

  private:
    std::optional<std::uint64_t> total_;
    bool enabled_ = false;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
};

// One line in analytics.jsonl (service "runner", operation "RunStarted") and one in the log
// (and so runner.log): the seed, the wall-clock time (that of --now where it is given) and the
// options, so runs appended to one data directory can be told apart.
void MarkRunStart(std::uint64_t seed, const std::vector<std::string>& args);

}  // namespace app
