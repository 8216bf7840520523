// Parsing of the game's command line.
#include "app/runner/Options.h"

#include <cctype>
#include <charconv>

namespace app {
namespace {
bool ParseCount(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

bool ParseLocalTime(const std::string& text, std::time_t& out, std::string& error) {
    static constexpr char kForm[] = "dddd-dd-dd dd:dd:dd";
    bool shaped = text.size() == sizeof kForm - 1;
    for (std::size_t i = 0; shaped && i < text.size(); ++i)
        shaped = kForm[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                 : text[i] == kForm[i];
    if (!shaped) {
        error = "--now needs \"YYYY-MM-DD HH:MM:SS\", not \"" + text + "\"";
        return false;
    }
    auto num = [&](std::size_t at, std::size_t n) { return std::stoi(text.substr(at, n)); };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    tm.tm_isdst = -1;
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

const char* RunnerUsage() {
    return "usage: runner [options]\n"
           "  --headless          run without a window, on the virtual clock\n"
           "  --frames N          stop after N frames (headless default: 900)\n"
           "  --seed S            seed the shared random source (default: the clock)\n"
           "  --data-dir DIR      where stored settings, saves and logs go\n"
           "  --scene FILE        load this scene file as scene 0\n"
           "  --content DIR       the content folder (default: the built-in one)\n"
           "  --input FILE        scripted input (JSON) instead of the bot\n"
           "  --no-bot            headless without the bot: no input at all\n"
           "  --screenshot FILE   save the last frame as a PNG (window only)\n"
           "  --screenshot-at N:FILE\n"
           "                      save frame N (from 1) as a PNG (window only; repeatable);\n"
           "                      the window then runs on the virtual clock, unpaced, and\n"
           "                      ignores focus changes, so frame N repeats for a seed\n"
           "  --dump-level FILE   at the end of the run, write the loaded level as JSON\n"
           "  --console LINE      run LINE in the debug console once it has started\n"
           "                      (repeatable; the lines run in order, their output goes to\n"
           "                      the log)\n"
           "  --now \"YYYY-MM-DD HH:MM:SS\"\n"
           "                      fix the wall clock (local time under TZ): every read gives\n"
           "                      this time plus the unscaled time since start, in whole\n"
           "                      seconds\n"
           "  --help              this text\n";
}

std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
    RunnerOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--no-bot") {
            o.bot = false;
        } else if (a == "--frames" || a == "--seed") {
            if (!value(v)) return std::nullopt;
            std::uint64_t n;
            if (!ParseCount(v, n)) {
                error = a + " needs a whole number, not \"" + v + "\"";
                return std::nullopt;
            }
            (a == "--frames" ? o.frames : o.seed) = n;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--screenshot-at") {
            if (!value(v)) return std::nullopt;
            const std::size_t colon = v.find(':');
            std::uint64_t n = 0;
            if (colon == std::string::npos || !ParseCount(v.substr(0, colon), n) || n == 0 ||
                colon + 1 == v.size()) {
                error = "--screenshot-at needs FRAME:FILE with a frame from 1, not \"" + v + "\"";
                return std::nullopt;
            }
            o.screenshotsAt.push_back({n, v.substr(colon + 1)});
        } else if (a == "--dump-level") {
            if (!value(o.dumpLevel)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return std::nullopt;
        } else if (a == "--now") {
            if (!value(v)) return std::nullopt;
            std::time_t t;
            if (!ParseLocalTime(v, t, error)) return std::nullopt;
            o.now = t;
        } else if (a == "--console") {
            if (!value(v)) return std::nullopt;
            o.consoleLines.push_back(v);
        } else {
            error = "unknown argument \"" + a + "\"";
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace app
