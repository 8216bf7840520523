// The report, the summary, the progress bar and the run's marks.
#include "app/runner/Report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "app/runner/LevelDump.h"
#include "app/runner/Outputs.h"
#include "engine/core/Debug.h"
#include "services/desktop/ServiceRecorder.h"
#include "services/sdk/Notifications.h"

namespace app {
namespace {

using OJson = nlohmann::ordered_json;

// Game time to the millisecond: the frames' sums carry digits nobody reads.
double Milliseconds(double seconds) {
    // Rounds to the nearest thousandth: 12.34567 becomes 12345.67, then 12346, then 12.346. A time
    // read back from a report can therefore differ slightly from the one the level ran.
    return std::round(seconds * 1000.0) / 1000.0;
}

// The inverse of LevelOutcomeName, found by trying each outcome in the list. An outcome missing
// from the list would still be written by ReportJson, but ReadReport would then refuse the whole
// file.
std::optional<LevelOutcome> OutcomeFromName(const std::string& name) {
    for (LevelOutcome o :
         {LevelOutcome::Won, LevelOutcome::Grabbed, LevelOutcome::Lost, LevelOutcome::Unfinished})
        if (name == LevelOutcomeName(o)) return o;
    return std::nullopt;
}

// Unfinished leaves the switch for the return below it, so every path gives a text. With no
// default label, compilers can warn about an outcome that has no case.
const char* Telling(LevelOutcome o) {
    switch (o) {
        case LevelOutcome::Won:
            return "won at the end";
        case LevelOutcome::Grabbed:
            return "won by a grab";
        case LevelOutcome::Lost:
            return "lost";
        case LevelOutcome::Unfinished:
            break;
    }
    return "unfinished (the run stopped first)";
}

}  // namespace

// The ordered JSON type keeps keys in the order they are added here, so moving an assignment
// changes the layout of the file.
OJson ReportJson(const std::vector<LevelRecord>& levels,
                 const std::vector<engine::FieldOverride>& overrides) {
    OJson out;
    OJson sets = OJson::array();
    for (const engine::FieldOverride& o : overrides)
        sets.push_back(
            {{"object", o.object}, {"type", o.type}, {"field", o.field}, {"value", o.Value()}});
    out["overrides"] = std::move(sets);
    OJson list = OJson::array();
    int won = 0, grabbed = 0, lost = 0;
    for (const LevelRecord& r : levels) {
        OJson e;
        e["index"] = r.index;
        // A level without a seed is written as null, not left out: ReadReport looks the key up
        // with at() and would throw if it were missing.
        e["seed"] = r.seed ? OJson(*r.seed) : OJson(nullptr);
        e["outcome"] = LevelOutcomeName(r.outcome);
        e["time"] = ShortestNumber(Milliseconds(r.time));
        e["parts"] = r.parts;
        e["energy"] = ShortestNumber(r.energy);
        e["score"] = r.score;
        e["multiplier"] = r.multiplier;
        if (!r.stuckIn.empty()) e["stuckIn"] = r.stuckIn;  // cut off by the time limit
        list.push_back(std::move(e));
        // Each comparison adds 0 or 1. Unfinished levels have no count of their own, so won,
        // grabbed and lost can add up to less than played.
        won += r.outcome == LevelOutcome::Won;
        grabbed += r.outcome == LevelOutcome::Grabbed;
        lost += r.outcome == LevelOutcome::Lost;
    }
    out["levels"] = std::move(list);
    out["totals"] = {{"played", levels.size()}, {"won", won}, {"grabbed", grabbed}, {"lost", lost}};
    return out;
}

bool WriteReport(const std::string& path, const std::vector<LevelRecord>& levels,
                 std::string& error, const std::vector<engine::FieldOverride>& overrides) {
    return WriteRunOutput(path, ReportJson(levels, overrides).dump(2) + "\n", error);
}

// Reads back only the levels; the overrides and totals are ignored. All levels are returned or
// none: a missing key, a wrong type or broken JSON throws, and the catch turns that into `error`.
std::optional<std::vector<LevelRecord>> ReadReport(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        std::vector<LevelRecord> out;
        for (const nlohmann::json& e : j.at("levels")) {
            LevelRecord r;
            r.index = e.at("index").get<int>();
            if (!e.at("seed").is_null()) r.seed = e.at("seed").get<std::uint64_t>();
            auto outcome = OutcomeFromName(e.at("outcome").get<std::string>());
            // Caught below like the JSON library's own exceptions, so the message also gets the
            // path in front.
            if (!outcome) throw std::invalid_argument("unknown outcome " + e.at("outcome").dump());
            r.outcome = *outcome;
            r.time = e.at("time").get<double>();
            r.parts = e.at("parts").get<std::vector<std::string>>();
            r.energy = e.at("energy").get<float>();
            r.score = e.at("score").get<int>();
            r.multiplier = e.at("multiplier").get<int>();
            // Optional, since ReportJson writes this key only for a level that has it; otherwise
            // the field stays empty.
            if (e.contains("stuckIn")) r.stuckIn = e.at("stuckIn").get<std::string>();
            out.push_back(std::move(r));
        }
        return out;
    } catch (const std::exception& e) {
        error = path + ": not a report: " + e.what();
        return std::nullopt;
    }
}

std::string Summary(std::uint64_t seed, const std::vector<LevelRecord>& levels,
                    const std::vector<StoredProgress>& stored) {
    std::ostringstream s;
    int wins = 0;
    for (const LevelRecord& r : levels)
        wins += r.outcome == LevelOutcome::Won || r.outcome == LevelOutcome::Grabbed;
    s << "seed " << seed << ": " << levels.size() << (levels.size() == 1 ? " level" : " levels")
      << " played, " << wins << " won\n";
    // All or nothing: 20 levels are listed one by one, while 21 give only this note and the loop
    // below runs zero times.
    if (levels.size() > kSummaryLevels)
        s << "  (more than " << kSummaryLevels
          << " levels: one by one they go to the --report file only)\n";
    for (std::size_t i = 0; i < levels.size() && levels.size() <= kSummaryLevels; ++i) {
        const LevelRecord& r = levels[i];
        char line[256];
        const std::string telling = r.stuckIn.empty()
                                        ? std::string(Telling(r.outcome))
                                        : "unfinished (stuck in \"" + r.stuckIn + "\")";
        // The temporary seed string lives until the end of this whole statement, so its c_str() is
        // still valid while snprintf reads it.
        std::snprintf(line, sizeof line, "  level %d%s: %s after %.1f s, score %d (x%d)\n", r.index,
                      r.seed ? (" (seed " + std::to_string(*r.seed) + ")").c_str() : "",
                      telling.c_str(), r.time, r.score, r.multiplier);
        s << line;
    }
    // The directory is named on this line only when there are several entries to tell apart.
    for (const StoredProgress& p : stored) {
        s << "stored level " << p.level << " (failed tries " << p.tries << ")"
          << (stored.size() > 1 ? " in " + p.where : "") << "\n";
    }
    for (const StoredProgress& p : stored) s << "data directory: " << p.where << "\n";
    return s.str();
}

std::string TotalsLine(const std::vector<LevelRecord>& levels) {
    int won = 0, grabbed = 0, lost = 0;
    std::vector<double> times;
    for (const LevelRecord& r : levels) {
        won += r.outcome == LevelOutcome::Won;
        grabbed += r.outcome == LevelOutcome::Grabbed;
        lost += r.outcome == LevelOutcome::Lost;
        // A level cut off has no real length, so its time stays out of the median and percentiles,
        // though the level still counts in N.
        if (r.outcome != LevelOutcome::Unfinished) times.push_back(r.time);
    }
    std::sort(times.begin(), times.end());
    auto rank = [&](std::size_t p) -> std::string {
        if (times.empty()) return "-";
        // Integer form of ceil(p n / 100). With 7 times, p50 gives 449 / 100 = 4, the fourth
        // smallest; p10 gives rank 1 and p90 rank 7. The minimum of 1 keeps `at - 1` from wrapping
        // below zero.
        const std::size_t at = std::max<std::size_t>(1, (p * times.size() + 99) / 100);
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", times[at - 1]);
        return text;
    };
    const double wins =
        levels.empty() ? 0.0 : 100.0 * (won + grabbed) / static_cast<double>(levels.size());
    char line[256];
    std::snprintf(line, sizeof line,
                  "totals: %zu levels, %d won, %d grabbed, %d lost, wins %.1f %%, time median %s s "
                  "(p10 %s, p90 %s)\n",
                  levels.size(), won, grabbed, lost, wins, rank(50).c_str(), rank(10).c_str(),
                  rank(90).c_str());
    return line;
}

// Drawing needs both a known total and a terminal, so redirected standard error gets no bar.
// Update relies on this when it dereferences total_. The rate counts from construction.
ProgressBar::ProgressBar(std::optional<std::uint64_t> total)
    : total_(total),
      enabled_(total && isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {}

void ProgressBar::Update(std::size_t done) {
    if (!enabled_) return;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    constexpr int kWidth = 30;
    // A total of zero counts as complete, which avoids dividing by zero.
    const double part = *total_ > 0 ? static_cast<double>(done) / static_cast<double>(*total_) : 1;
    const int filled = static_cast<int>(part * kWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    // Pads the rest with dashes, or cuts the bar to 30 when done exceeds the total. For 7 of 20
    // levels, 10.5 is truncated to 10 marks and 20 dashes follow.
    bar.resize(kWidth, '-');
    // The carriage return goes back to the line's start, so each call overwrites the last; the
    // line stays open until Finish ends it.
    std::fprintf(stderr, "\r[%s] %zu/%llu levels, %.2f levels/s", bar.c_str(), done,
                 static_cast<unsigned long long>(*total_), rate);
    std::fflush(stderr);
    drawn_ = true;
}

// Ends the open line so that later messages start on their own. Clearing drawn_ makes a second
// call do nothing, and a bar never drawn leaves no blank line.
void ProgressBar::Finish() {
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
}

void MarkRunStart(std::uint64_t seed, const std::vector<std::string>& args) {
    // The wall clock the services see: --now, where it is given, so that two runs with the
    // same options write the same files.
    const std::time_t now = services::sdk::WallClockNow();
    std::tm tm{};
    // Broken down as UTC, which the Z at the end of the format states.
    gmtime_r(&now, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::string line;
    for (const std::string& a : args) {
        if (!line.empty()) line += ' ';
        // Quotes only arguments with a space, to show where each ends in the log line. The service
        // record below takes the arguments as a list instead.
        line += a.find(' ') == std::string::npos ? a : "\"" + a + "\"";
    }
    services::sdk::ServiceRecorder::Record("runner", "RunStarted",
                                           {{"seed", seed}, {"started", when}, {"options", args}});
    engine::Debug::Log("Run started: seed " + std::to_string(seed) + ", " + when +
                       ", options: " + line);
}

}  // namespace app
