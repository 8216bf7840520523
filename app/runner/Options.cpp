// Parsing of the game's command line, from one table of options.
#include "app/runner/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>
#include <utility>

namespace app {
namespace {

// Takes the whole string or nothing: from_chars stops at the first character that is not a digit,
// so "12x" parses 12 but leaves `p` short of the end and is refused. Spaces, a plus sign and a
// number too big for 64 bits are refused too. `out` may have been written even then, so read it
// only after true.
bool ParseCount(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

using Apply = std::function<bool(RunnerOptions&, const std::string& value, std::string& error)>;

// One row of the table. The parser decides from `value` alone whether to consume the next
// argument; `apply` gets an empty string for a switch. On false, `apply` must have filled `error`,
// which the user sees behind the option's name.
struct Option {
    const char* name;
    const char* value;  // what the value is called in the help; null for a switch
    const char* help;   // may hold line breaks; each line is indented under the option
    Apply apply;
};

// Builds the setter for a numeric option from a pointer to the member it fills, so one parser and
// one set of messages serve them all. With `positive` zero is refused as well. The lambda captures
// by value because it lives on in the table after this call.
Apply Count(std::optional<std::uint64_t> RunnerOptions::*field, bool positive = false) {
    return [field, positive](RunnerOptions& o, const std::string& v, std::string& error) {
        std::uint64_t n;
        // A negative number is a number: say what is wrong with it.
        if (!positive && v.size() > 1 && v[0] == '-' && ParseCount(v.substr(1), n)) {
            error = "must not be negative, not \"" + v + "\"";
            return false;
        }
        // ParseCount comes first in the condition: `n` has no value until it succeeds. With
        // `positive`, "-5" skips the message above and lands here, told that at least 1 is needed;
        // so does a lone "-" for either kind.
        if (!ParseCount(v, n) || (positive && n == 0)) {
            error = std::string(positive ? "needs a whole number of at least 1"
                                         : "needs a whole number") +
                    ", not \"" + v + "\"";
            return false;
        }
        // Reached only with a valid number, so a refused value leaves the field empty. The field
        // is an optional, which keeps a given 0 (--frames 0, --job 0) apart from an option left
        // out.
        o.*field = n;
        return true;
    };
}

// An empty text would read as the option not given.
Apply Text(std::string RunnerOptions::*field) {
    return [field](RunnerOptions& o, const std::string& v, std::string& error) {
        if (v.empty()) {
            error = "needs a value, not an empty text";
            return false;
        }
        o.*field = v;
        return true;
    };
}

// `value` is what the switch stores, not what the user typed: --headless stores true, while
// --no-bot and --no-sync store false over a default of true.
Apply Switch(bool RunnerOptions::*field, bool value) {
    return [field, value](RunnerOptions& o, const std::string&, std::string&) {
        o.*field = value;
        return true;
    };
}

// The single list that both the lookup and the usage text read: a new row is parsed and shown in
// the help without further work, in the order it stands here. It is built on first use and then
// stays unchanged, which keeps the pointers Find returns valid. Rules between options are not part
// of it; they live in the two checks further down.
const std::vector<Option>& Table() {
    static const std::vector<Option> table = {
        {"--headless", nullptr, "run without a window, on the virtual clock",
         Switch(&RunnerOptions::headless, true)},
        {"--frames", "N",
         "stop after N frames; 0 means until stopped (headless: needs --levels)\n"
         "(headless default: no limit with --levels; with the bot and neither option\n"
         "the run is --levels 1; with --no-bot or --input 900)",
         Count(&RunnerOptions::frames)},
        {"--seed", "S", "seed the shared random source (default: the clock)",
         Count(&RunnerOptions::seed)},
        {"--levels", "N",
         "play N levels back to back (each ending, its end screen, a restart); the run\n"
         "ends at the N-th level's outcome once its end screen shows; level i is seeded\n"
         "S + i, so it replays alone with --seed S+i --levels 1",
         Count(&RunnerOptions::levels, true)},
        {"--bot", "steer|idle",
         "the scripted player: steer (the headless default) steers for parts and energy\n"
         "and around spikes; idle taps to start and never steers",
         [](RunnerOptions& o, const std::string& v, std::string& error) {
             if (v == "steer") {
                 o.botKind = BotKind::Steer;
             } else if (v == "idle") {
                 o.botKind = BotKind::Idle;
             } else {
                 error = "needs steer or idle, not \"" + v + "\"";
                 return false;
             }
             return true;
         }},
        {"--no-bot", nullptr, "headless without the bot: no input at all",
         Switch(&RunnerOptions::bot, false)},
        {"--report", "FILE",
         "write one record per level and the totals as JSON (see README); - writes it\n"
         "to standard output (the summary then goes to standard error)",
         Text(&RunnerOptions::report)},
        {"--jobs", "J",
         "with --levels, headless: run the levels J at a time (J at most N), each in a\n"
         "runner of its own, job j in DATA-DIR/job-j, and merge their reports: the\n"
         "balance simulation",
         Count(&RunnerOptions::jobs, true)},
        {"--job", "FIRST",
         "with --levels N, headless: play levels FIRST to FIRST + N - 1 of the run seeded\n"
         "S (those --jobs hands it, when it started this job), each as a run of its own\n"
         "with --seed S+i --levels 1 would (its world renewed, fresh clocks), one after\n"
         "the other in this process: what --jobs starts for each job",
         Count(&RunnerOptions::job)},
        {"--set", "OBJECT:TYPE.FIELD=VALUE",
         "for this run, set a field of the loaded scene in place of its authored value:\n"
         "the object's path in the scene, the component's full type name, the field and\n"
         "its value as JSON (a value that is not JSON is a text); repeatable; set on\n"
         "every load of the scene (restarts too), refused before the run when the scene\n"
         "has no such field or the value does not fit; the report lists them, and --jobs\n"
         "gives them to every level, e.g.\n"
         "--set \"Rig/Player:game.PlayerEnergy.fullDepletionDuration=9\"",
         [](RunnerOptions& o, const std::string& v, std::string& error) {
             auto parsed = engine::FieldOverride::Parse(v, error);
             // Moving the content out leaves `parsed` itself engaged, so has_value() below still
             // tells whether the parse succeeded. Each --set adds an entry; a failed one adds none
             // and keeps Parse's message.
             if (parsed) o.overrides.push_back(std::move(*parsed));
             return parsed.has_value();
         }},
        {"--data-dir", "DIR", "where stored settings, saves and logs go",
         Text(&RunnerOptions::dataDir)},
        {"--scene", "FILE", "load this scene file as scene 0", Text(&RunnerOptions::scene)},
        {"--content", "DIR", "the content folder (default: the built-in one)",
         Text(&RunnerOptions::contentDir)},
        {"--input", "FILE", "scripted input (JSON) instead of the bot",
         Text(&RunnerOptions::inputScript)},
        {"--screenshot", "FILE", "save the last frame as a PNG (window only)",
         Text(&RunnerOptions::screenshot)},
        {"--screenshot-at", "N:FILE",
         "save frame N (from 1) as a PNG (window only; repeatable); the window then\n"
         "runs on the virtual clock, unpaced, and ignores focus changes, so frame N\n"
         "repeats for a seed",
         [](RunnerOptions& o, const std::string& v, std::string& error) {
             // Split at the first colon, so the file name may hold more of them: "120:a:b.png" is
             // frame 120 and the file "a:b.png".
             const std::size_t colon = v.find(':');
             std::uint64_t n = 0;
             // The missing colon has to be tested first, since the later tests use its position.
             // ":a.png" fails in ParseCount on the empty number, "0:a.png" because frames count
             // from 1, and "5:" because nothing follows the colon.
             if (colon == std::string::npos || !ParseCount(v.substr(0, colon), n) || n == 0 ||
                 colon + 1 == v.size()) {
                 error = "needs FRAME:FILE with a frame from 1, not \"" + v + "\"";
                 return false;
             }
             o.screenshotsAt.push_back({n, v.substr(colon + 1)});
             return true;
         }},
        {"--dump-level", "FILE",
         "at the end of the run, write the loaded level as JSON (- for standard output)",
         Text(&RunnerOptions::dumpLevel)},
        {"--map", "FILE",
         "at the end of the run, draw the loaded level from above as a PNG: the path,\n"
         "the items coloured by kind, the end stage",
         Text(&RunnerOptions::map)},
        {"--record", "FILE",
         "write the input the run received (and each frame's length where it varies,\n"
         "as in a window) as an input script; --input FILE --headless with the same\n"
         "--seed, --scene, --now, --set, --levels and --frames replays the run (- for\n"
         "standard output)",
         Text(&RunnerOptions::record)},
        {"--console", "LINE",
         "run LINE in the debug console once it has started (repeatable; the lines\n"
         "run in order, their output goes to the log)",
         [](RunnerOptions& o, const std::string& v, std::string&) {
             o.consoleLines.push_back(v);
             return true;
         }},
        {"--now", "\"YYYY-MM-DD HH:MM:SS\"",
         "fix the wall clock (local time under TZ): every read gives this time plus\n"
         "the unscaled time since start, in whole seconds",
         [](RunnerOptions& o, const std::string& v, std::string& error) {
             // Parsed into a local first, so `now` stays empty when the text is refused.
             std::time_t t;
             if (!ParseLocalTime(v, t, error)) return false;
             o.now = t;
             return true;
         }},
        {"--no-sync", nullptr,
         "write files without flushing them to the disk: each is still whole or absent,\n"
         "but a power cut may lose the last ones (for simulations of many runs; never\n"
         "for a player)",
         Switch(&RunnerOptions::sync, false)},
        {"--help", nullptr, "this text", Switch(&RunnerOptions::help, true)},
    };
    return table;
}

// Compares the whole argument, so "--frames=10" is unknown: a value has to be an argument of its
// own. "-h" is the one alias and yields the --help row, whose name is then what gets recorded as
// given. Null when nothing matches.
const Option* Find(const std::string& name) {
    const std::string canonical = name == "-h" ? "--help" : name;
    for (const Option& o : Table())
        if (canonical == o.name) return &o;
    return nullptr;
}

// What --jobs (and each of its jobs) cannot run with: each needs the one process of the run
// or its window.
constexpr const char* kNotWithJobs[] = {"--input",      "--record",        "--dump-level", "--map",
                                        "--screenshot", "--screenshot-at", "--console"};

// Runs once every argument has been read, so the order on the command line makes no difference.
// The first conflict found is the one reported. It asks Given rather than the fields where a
// default hides the answer: `botKind` is Steer with or without --bot.
bool CheckCombinations(const RunnerOptions& o, std::string& error) {
    if (o.Given("--bot") && o.Given("--input")) {
        error = "--bot and --input both choose the input; give one";
        return false;
    }
    if (o.Given("--bot") && o.Given("--no-bot")) {
        error = "--bot and --no-bot contradict each other; give one";
        return false;
    }
    // Tests presence, not the number, so --job 0 counts. Past this point at most one of the two is
    // set, which lets the block below pick the name for its messages from `jobs` alone.
    if (o.jobs && o.job) {
        error = "--jobs and --job cannot be combined: --jobs starts the jobs";
        return false;
    }
    if (o.jobs || o.job) {
        const std::string name = o.jobs ? "--jobs" : "--job";
        if (!o.levels) {
            error = o.jobs ? "--jobs needs --levels: it spreads the levels over processes"
                           : "--job needs --levels: the number of levels it plays";
            return false;
        }
        if (!o.headless) {
            error = name + " runs headless only; add --headless";
            return false;
        }
        // Looks the names up among the options given, so these strings must match the table's
        // spelling exactly; a misspelt entry would match nothing and refuse nothing.
        for (const char* other : kNotWithJobs)
            if (o.Given(other)) {
                error = name + " cannot be combined with " + other;
                return false;
            }
    }
    return true;
}

// The outputs: standard output ("-") takes one text output at most, and no picture;
// pictures need a window, which --headless refuses at once rather than after the run.
bool CheckOutputOptions(const RunnerOptions& o, std::string& error) {
    // Only the text outputs are listed. A new output that accepts "-" has to be added here, or two
    // of them could end up mixed on standard output.
    const std::pair<const char*, const std::string*> texts[] = {
        {"--report", &o.report}, {"--dump-level", &o.dumpLevel}, {"--record", &o.record}};
    const char* toStdout = nullptr;
    // Remembers the first option that has "-" and refuses at the second. With --record - and
    // --report - the message names --report first, since it follows this list and not the command
    // line.
    for (const auto& [option, path] : texts) {
        if (*path != "-") continue;
        if (toStdout) {
            error = std::string(toStdout) + " - and " + option +
                    " - both write to standard output; give one of them a file";
            return false;
        }
        toStdout = option;
    }
    // A picture's path is compared with "-" in each place one can be named, the repeatable
    // --screenshot-at included; one match is enough to refuse.
    bool shotToStdout = o.screenshot == "-" || o.map == "-";
    for (const RunnerOptions::ScreenshotAt& shot : o.screenshotsAt)
        shotToStdout = shotToStdout || shot.path == "-";
    if (shotToStdout) {
        error =
            "--map, --screenshot and --screenshot-at write PNG files; standard output (-) "
            "takes --report, --dump-level or --record";
        return false;
    }
    // With both screenshot options given, the message names --screenshot only.
    if (o.headless && (o.Given("--screenshot") || o.Given("--screenshot-at"))) {
        error = std::string(o.Given("--screenshot") ? "--screenshot" : "--screenshot-at") +
                " needs a window: a headless run draws nothing";
        return false;
    }
    return true;
}

}  // namespace

const char* BotKindName(BotKind kind) {
    return kind == BotKind::Steer ? "steer" : "idle";
}

// Matches the table's spelling of the name, dashes included. An option is recorded only after its
// value was accepted, so the answer is complete only when parsing has ended.
bool RunnerOptions::Given(std::string_view option) const {
    return std::find(given.begin(), given.end(), option) != given.end();
}

// Works in two stages: the text must match the form character by character, then the time must
// come back from mktime unchanged. `out` is already overwritten when the second stage refuses, so
// use it only after true.
bool ParseLocalTime(const std::string& text, std::time_t& out, std::string& error) {
    static constexpr char kForm[] = "dddd-dd-dd dd:dd:dd";
    // sizeof counts the closing null, hence the minus one: 19 characters. The length test also
    // guards the loop, which indexes the form and the text together and ends at the first
    // mismatch. The cast is needed because isdigit is undefined for negative char values.
    bool shaped = text.size() == sizeof kForm - 1;
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped = kForm[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                 : text[i] == kForm[i];
    if (!shaped) {
        error = "--now needs \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        return false;
    }
    // Cannot throw: the form check has left only digits at these positions, four at most. stoi
    // reads base 10, so "08" is 8.
    auto num = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: "2024-03-05" becomes 124, 2 and 5.
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    // Leaves it to mktime to work out whether daylight saving time applies; 0 would claim standard
    // time and shift summer times by an hour.
    tm.tm_isdst = -1;
    // mktime rewrites its argument, so the request is copied first. For "2023-04-31" it turns
    // month 3, day 31 into month 4, day 1, and the comparison with this copy shows the difference.
    const std::tm asked = tm;
    out = std::mktime(&tm);
    // mktime normalises what does not exist (the 31st of April, a skipped hour): refuse it.
    if (out == static_cast<std::time_t>(-1) || tm.tm_year != asked.tm_year ||
        tm.tm_mon != asked.tm_mon || tm.tm_mday != asked.tm_mday || tm.tm_hour != asked.tm_hour ||
        tm.tm_min != asked.tm_min || tm.tm_sec != asked.tm_sec) {
        error = "--now: \"" + text + "\" is not a local time that exists";
        return false;
    }
    return true;
}

// The text is built on the first call and kept in a static, so the returned pointer stays valid
// and callers must not free it.
const char* RunnerUsage() {
    static const std::string text = [] {
        std::string s = "usage: runner [options]\n";
        constexpr std::size_t kColumn = 22;
        for (const Option& o : Table()) {
            std::string head = std::string("  ") + o.name;
            if (o.value) head += std::string(" ") + o.value;
            const std::string indent(kColumn, ' ');
            std::string help = o.help;
            std::string first = help.substr(0, help.find('\n'));
            // Splits the help at its first line break: the first line may share a line with the
            // option, the others get lines of their own.
            std::string rest =
                help.find('\n') == std::string::npos ? "" : help.substr(help.find('\n') + 1);
            // At least two spaces must separate the option from its help. "  --bot steer|idle" has
            // 18 characters and is padded with 4 to column 22; "  --screenshot-at N:FILE" has 24,
            // so its help starts on the next line.
            if (head.size() + 2 > kColumn) {
                s += head + "\n" + indent;
            } else {
                s += head + std::string(kColumn - head.size(), ' ');
            }
            s += first + "\n";
            // The last line has no break after it; `nl` is then the end of the text and `at` moves
            // past it, which ends the loop. A one-line help leaves `rest` empty and adds nothing.
            for (std::size_t at = 0; at < rest.size();) {
                std::size_t nl = rest.find('\n', at);
                if (nl == std::string::npos) nl = rest.size();
                s += indent + rest.substr(at, nl - at) + "\n";
                at = nl + 1;
            }
        }
        return s;
    }();
    return text.c_str();
}

// Each element is looked up as an option, so `args` must not contain the program's name. Parsing
// stops at the first error. A repeated option overwrites its field, so the last one counts, except
// for those that append to a list.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RunnerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const Option* option = Find(a);
        if (!option) {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
        std::string v;
        // The next argument is taken as the value even when it starts with a dash. That is what
        // lets "--report -" mean standard output, and "--seed -3" reach the message about negative
        // numbers.
        if (option->value) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            v = args[++i];
        }
        // Kept apart from `error` because the setters do not know their option's name: "needs a
        // whole number, not "x"" becomes "--frames needs a whole number, not "x"" here.
        std::string why;
        if (!option->apply(o, v, why)) {
            // --now names itself in its own messages.
            error = why.rfind("--", 0) == 0 ? why : std::string(option->name) + " " + why;
            return std::nullopt;
        }
        // Records the table's name, not the argument as typed, so Given("--help") also answers for
        // "-h".
        o.given.push_back(option->name);
    }
    if (!CheckCombinations(o, error) || !CheckOutputOptions(o, error)) return std::nullopt;
    return o;
}

}  // namespace app
