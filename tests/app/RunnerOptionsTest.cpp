// The runner's command line as a table: each option read into its field, bad values and
// refused combinations named, and the help made from the same table.
#include <gtest/gtest.h>

#include <functional>

#include "app/runner/Options.h"

namespace {

using app::BotKind;
using app::RunnerOptions;

// Words break at spaces outside double quotes, and the quotes themselves are dropped: --console
// "sum 1 2" gives two words, --console and sum 1 2. Only non-empty words are kept, so runs of
// spaces add nothing, and a quoted empty text yields no word at all.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        // A quote only flips the state, so it may open or close in the middle of a word; a space
        // met while it is open falls through to the last branch and joins the word.
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no space after it to push it. An empty line leaves nothing to push, so the
    // first row of the table below parses no arguments and checks the defaults.
    if (!word.empty()) out.push_back(word);
    return out;
}

// Each row pairs a command line with a predicate on the parsed options. A predicate looks only at
// the fields it names, so a row says nothing about side effects on the others.
TEST(RunnerOptionsTest, EachOptionSetsItsField) {
    struct Case {
        std::string args;
        std::function<bool(const RunnerOptions&)> holds;
    } cases[] = {
        {"",
         [](auto& o) { return !o.headless && o.bot && o.botKind == BotKind::Steer && !o.levels; }},
        {"--headless", [](auto& o) { return o.headless; }},
        {"--frames 0", [](auto& o) { return o.frames == 0u; }},
        {"--frames 120", [](auto& o) { return o.frames == 120u; }},
        {"--seed 11", [](auto& o) { return o.seed == 11u; }},
        {"--levels 3", [](auto& o) { return o.levels == 3u; }},
        {"--bot idle", [](auto& o) { return o.botKind == BotKind::Idle && o.bot; }},
        {"--bot steer", [](auto& o) { return o.botKind == BotKind::Steer; }},
        {"--no-bot", [](auto& o) { return !o.bot; }},
        {"--report r.json", [](auto& o) { return o.report == "r.json"; }},
        {"--headless --levels 5 --jobs 9", [](auto& o) { return o.jobs == 9u && o.levels == 5u; }},
        {"--data-dir d", [](auto& o) { return o.dataDir == "d"; }},
        {"--scene s.json", [](auto& o) { return o.scene == "s.json"; }},
        {"--content c", [](auto& o) { return o.contentDir == "c"; }},
        {"--input i.json", [](auto& o) { return o.inputScript == "i.json"; }},
        {"--screenshot p.png", [](auto& o) { return o.screenshot == "p.png"; }},
        {"--dump-level l.json", [](auto& o) { return o.dumpLevel == "l.json"; }},
        {"--console ls --console \"sum 1 2\"",
         [](auto& o) {
             // Repeating the option appends in the order given, and the quoted line stays one
             // entry with its spaces.
             return o.consoleLines == std::vector<std::string>{"ls", "sum 1 2"};
         }},
        {"--now \"2026-03-10 09:00:00\"", [](auto& o) { return o.now.has_value(); }},
        {"--set \"Rig/Player:game.PlayerEnergy.fullDepletionDuration=9\" --set A:t.P.f=x",
         [](auto& o) {
             // The object ends at the colon and the field starts after the last dot before the
             // equals sign, since the type has a dot of its own:
             // game.PlayerEnergy.fullDepletionDuration gives type game.PlayerEnergy. The second
             // override is checked through its text, which keeps the argument whole.
             return o.overrides.size() == 2u && o.overrides[0].object == "Rig/Player" &&
                    o.overrides[0].type == "game.PlayerEnergy" &&
                    o.overrides[0].field == "fullDepletionDuration" &&
                    o.overrides[0].value == "9" && o.overrides[1].text == "A:t.P.f=x";
         }},
        {"-h", [](auto& o) { return o.help; }},
        {"--seed 4 --headless",
         [](auto& o) {
             // The list holds option names in command line order, without their values: the 4
             // after --seed is not in it.
             return o.given == std::vector<std::string>{"--seed", "--headless"};
         }},
    };
    for (const Case& c : cases) {
        std::string error;
        auto o = app::ParseRunnerOptions(Split(c.args), error);
        // A refused line returns an empty result, which the next line would dereference, so the
        // test must stop here and show the parser's reason.
        ASSERT_TRUE(o) << c.args << ": " << error;
        EXPECT_TRUE(c.holds(*o)) << c.args;
    }
}

// The rows with refused combinations supply whatever else the option needs, so that one rule is
// broken at a time: --jobs 2 with --input also gets --headless and --levels 4, or the message
// would be about those. Rows such as --frames -1 show that a word starting with a dash is still
// taken as the value, and not reported as a missing one.
TEST(RunnerOptionsTest, BadValuesAndRefusedCombinationsAreNamed) {
    struct Case {
        // The error is the complete message, so rewording one in the parser means changing its row
        // here.
        std::string args, error;
    } cases[] = {
        {"--frames", "--frames needs a value"},
        {"--frames -1", "--frames must not be negative, not \"-1\""},
        {"--seed -5", "--seed must not be negative, not \"-5\""},
        {"--levels -2", "--levels needs a whole number of at least 1, not \"-2\""},
        {"--seed x", "--seed needs a whole number, not \"x\""},
        {"--levels 0", "--levels needs a whole number of at least 1, not \"0\""},
        {"--levels 2.5", "--levels needs a whole number of at least 1, not \"2.5\""},
        {"--jobs 0", "--jobs needs a whole number of at least 1, not \"0\""},
        {"--bot walk", "--bot needs steer or idle, not \"walk\""},
        {"--bot", "--bot needs a value"},
        {"--now 2026-03-10", "--now needs \"YYYY-MM-DD HH:MM:SS\", not \"2026-03-10\""},
        {"--fast", "unknown argument \"--fast\""},
        {"--set Rig/Player=9", "--set needs OBJECT:TYPE.FIELD=VALUE, not \"Rig/Player=9\""},
        {"--set", "--set needs a value"},
        {"--bot idle --input i.json", "--bot and --input both choose the input; give one"},
        {"--no-bot --bot steer", "--bot and --no-bot contradict each other; give one"},
        {"--headless --jobs 2", "--jobs needs --levels: it spreads the levels over processes"},
        {"--levels 4 --jobs 2", "--jobs runs headless only; add --headless"},
        {"--headless --levels 4 --jobs 2 --input i.json", "--jobs cannot be combined with --input"},
        {"--headless --levels 4 --jobs 2 --dump-level l.json",
         "--jobs cannot be combined with --dump-level"},
        {"--headless --levels 4 --jobs 2 --screenshot p.png",
         "--jobs cannot be combined with --screenshot"},
        {"--headless --levels 4 --jobs 2 --console ls", "--jobs cannot be combined with --console"},
        {"--headless --levels 4 --jobs 2 --job 0",
         "--jobs and --job cannot be combined: --jobs starts the jobs"},
        {"--headless --job 3", "--job needs --levels: the number of levels it plays"},
        {"--levels 4 --job 3", "--job runs headless only; add --headless"},
        {"--headless --levels 4 --job 3 --map m.png", "--job cannot be combined with --map"},
        {"--report - --dump-level -",
         "--report - and --dump-level - both write to standard output; give one of them a file"},
        {"--dump-level - --record -",
         "--dump-level - and --record - both write to standard output; give one of them a file"},
        {"--map -",
         "--map, --screenshot and --screenshot-at write PNG files; standard output (-) takes "
         "--report, --dump-level or --record"},
        {"--screenshot-at 3:-",
         "--map, --screenshot and --screenshot-at write PNG files; standard output (-) takes "
         "--report, --dump-level or --record"},
        {"--headless --screenshot p.png",
         "--screenshot needs a window: a headless run draws nothing"},
        {"--screenshot-at 2:p.png --headless",
         "--screenshot-at needs a window: a headless run draws nothing"},
    };
    // Nothing is read from the result, so a failed row does not stop the ones after it.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::ParseRunnerOptions(Split(c.args), error)) << c.args;
        EXPECT_EQ(error, c.error) << c.args;
    }
}

// An empty text would read as the option not given: a path option refuses it.
TEST(RunnerOptionsTest, AnEmptyValueIsRefused) {
    for (const char* option : {"--scene", "--input", "--content", "--data-dir", "--report",
                               "--dump-level", "--map", "--record", "--screenshot"}) {
        std::string error;
        // The argument list is built by hand because Split drops empty words; through it the
        // option would arrive with no value and give the shorter "needs a value" message.
        EXPECT_FALSE(app::ParseRunnerOptions({option, ""}, error)) << option;
        EXPECT_EQ(error, std::string(option) + " needs a value, not an empty text");
    }
    std::string error;
    // The counterpart to the refusals: a lone dash is a value, not an empty text, and with the map
    // going to a file only one output claims standard output.
    EXPECT_TRUE(app::ParseRunnerOptions({"--report", "-", "--map", "m.png"}, error)) << error;
}

TEST(RunnerOptionsTest, TheHelpListsEveryOptionAndSaysWhatFramesZeroMeans) {
    const std::string usage = app::RunnerUsage();
    // The two spaces before the name and the one after make the search match a whole option at the
    // start of its entry. Without the trailing space, --job would be found inside --jobs, and
    // --screenshot inside --screenshot-at.
    for (const char* name :
         {"--headless", "--frames", "--seed", "--levels", "--bot", "--no-bot", "--report", "--jobs",
          "--job", "--data-dir", "--scene", "--content", "--input", "--screenshot", "--dump-level",
          "--console", "--now", "--set", "--help"})
        EXPECT_NE(usage.find(std::string("  ") + name + " "), std::string::npos) << name;
    EXPECT_NE(usage.find("0 means until stopped"), std::string::npos) << usage;
}

}  // namespace
