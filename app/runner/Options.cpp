// Parsing of the game's command line.
#include "app/runner/Options.h"

#include <charconv>

namespace app {
namespace {
bool ParseCount(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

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
           "  --dump-level FILE   at the end of the run, write the loaded level as JSON\n"
           "  --console LINE      run LINE in the debug console once it has started\n"
           "                      (repeatable; the lines run in order, their output goes to\n"
           "                      the log)\n"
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
        } else if (a == "--dump-level") {
            if (!value(o.dumpLevel)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return std::nullopt;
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
