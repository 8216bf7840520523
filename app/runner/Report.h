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

// {"overrides": [{"object", "type", "field", "value"}...],
//  "levels": [{"index", "seed", "outcome", "time", "parts", "energy", "score",
//              "multiplier"}...], "totals": {"played", "won", "grabbed", "lost"}}
nlohmann::ordered_json ReportJson(const std::vector<LevelRecord>& levels,
                                  const std::vector<engine::FieldOverride>& overrides = {});
// Written atomically; false with `error` when it cannot be.
bool WriteReport(const std::string& path, const std::vector<LevelRecord>& levels,
                 std::string& error, const std::vector<engine::FieldOverride>& overrides = {});
// The records of a report file, or nothing with `error`.
std::optional<std::vector<LevelRecord>> ReadReport(const std::string& path, std::string& error);

struct StoredProgress {
    std::string where;  // a data directory
    int level = 0, tries = 0;
};

// Lines a person reads: the seed, each level and how it ended (up to kSummaryLevels levels;
// more are left to the report), the stored level and the data directory of each entry of
// `stored`.
inline constexpr std::size_t kSummaryLevels = 20;
std::string Summary(std::uint64_t seed, const std::vector<LevelRecord>& levels,
                    const std::vector<StoredProgress>& stored);

// The last line of a run's standard output, what a designer asks for first:
// "totals: N levels, W won, G grabbed, L lost, wins P %, time median M s (p10 A, p90 B)\n".
// N counts every level that started (unfinished ones too), P is (W + G) / N in percent with
// one decimal; the times are over the levels that had an outcome, nearest rank (the value
// at rank ceil(p n / 100) of them in order), in seconds with one decimal, "-" when none had.
std::string TotalsLine(const std::vector<LevelRecord>& levels);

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
