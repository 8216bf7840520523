// The lines a run ends with: the totals (counts, the share of wins, the median and 10th and
// 90th percentile times by nearest rank) and the per-level lines left to the report past 20
// levels; and the overrides at the head of the report.
#include <gtest/gtest.h>

#include "app/runner/Report.h"

namespace {

using app::LevelOutcome;
using app::LevelRecord;

std::vector<LevelRecord> Levels(const std::vector<std::pair<LevelOutcome, double>>& list) {
    std::vector<LevelRecord> out;
    for (const auto& [outcome, time] : list) {
        LevelRecord r;
        r.index = static_cast<int>(out.size());
        r.seed = 100 + out.size();
        r.outcome = outcome;
        r.time = time;
        r.multiplier = 1;
        out.push_back(r);
    }
    return out;
}

TEST(RunnerSummaryTest, TheTotalsLineCountsAndTakesNearestRankTimes) {
    constexpr auto W = LevelOutcome::Won, G = LevelOutcome::Grabbed, L = LevelOutcome::Lost,
                   U = LevelOutcome::Unfinished;
    std::vector<std::pair<LevelOutcome, double>> ten;
    for (int i = 10; i >= 1; --i) ten.emplace_back(i <= 7 ? W : L, i);  // out of order
    const struct {
        std::vector<std::pair<LevelOutcome, double>> levels;
        const char* line;
    } cases[] = {
        {{},
         "totals: 0 levels, 0 won, 0 grabbed, 0 lost, wins 0.0 %, time median - s (p10 -, p90 "
         "-)\n"},
        {{{W, 41.26}},
         "totals: 1 levels, 1 won, 0 grabbed, 0 lost, wins 100.0 %, time median 41.3 s (p10 41.3, "
         "p90 41.3)\n"},
        // Ranks ceil(p n / 100) of 1 ... 10: 5, 1 and 9.
        {ten,
         "totals: 10 levels, 7 won, 0 grabbed, 3 lost, wins 70.0 %, time median 5.0 s (p10 1.0, "
         "p90 9.0)\n"},
        // An even count takes the lower middle; a grab is a win; a level cut off counts among
        // the levels but has no time.
        {{{G, 30}, {W, 40}, {L, 20}, {U, 5}, {G, 50}, {W, 60}, {U, 1}},
         "totals: 7 levels, 2 won, 2 grabbed, 1 lost, wins 57.1 %, time median 40.0 s (p10 20.0, "
         "p90 60.0)\n"},
        {{{U, 12}},
         "totals: 1 levels, 0 won, 0 grabbed, 0 lost, wins 0.0 %, time median - s (p10 "
         "-, p90 -)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::TotalsLine(Levels(c.levels)), c.line);
}

TEST(RunnerSummaryTest, PastTwentyLevelsTheLevelsGoToTheReportOnly) {
    for (std::size_t n : {std::size_t{20}, std::size_t{21}}) {
        const std::vector<LevelRecord> levels =
            Levels(std::vector<std::pair<LevelOutcome, double>>(n, {LevelOutcome::Won, 40}));
        const std::string summary = app::Summary(100, levels, {{"/data", 3, 1}});
        SCOPED_TRACE(summary);
        EXPECT_EQ(
            summary.find("  level 0 (seed 100): won at the end after 40.0 s") != std::string::npos,
            n <= 20);
        EXPECT_EQ(summary.find("levels: one by one they go to the --report file only") !=
                      std::string::npos,
                  n > 20);
        EXPECT_NE(summary.find("seed 100: " + std::to_string(n) + " levels played, " +
                               std::to_string(n) + " won\n"),
                  std::string::npos);
        EXPECT_NE(summary.find("stored level 3 (failed tries 1)\ndata directory: /data\n"),
                  std::string::npos);
    }
}

TEST(RunnerSummaryTest, TheReportListsTheOverridesFirst) {
    std::string error;
    auto set =
        engine::FieldOverride::Parse("Rig/Player:game.PlayerEnergy.fullDepletionDuration=9", error);
    auto text = engine::FieldOverride::Parse("UI/Title:engine.Text.text=Hello", error);
    ASSERT_TRUE(set && text) << error;
    const nlohmann::ordered_json report =
        app::ReportJson(Levels({{LevelOutcome::Lost, 37.7}}), {*set, *text});
    EXPECT_EQ(report.begin().key(), "overrides");
    EXPECT_EQ(report["overrides"].dump(),
              R"([{"object":"Rig/Player","type":"game.PlayerEnergy","field":)"
              R"("fullDepletionDuration","value":9},{"object":"UI/Title","type":"engine.Text",)"
              R"("field":"text","value":"Hello"}])");
    EXPECT_EQ(app::ReportJson({})["overrides"], nlohmann::ordered_json::array());
}

}  // namespace
