// The soak: the shipped main scene played by the bot, level after level with its restarts, in
// one process, the developer overlay opened and closed on the way. It prints the resident
// memory and the object count as it goes, and fails when a restart leaves a different object
// count once the console is full (each log message is a console entry of three objects, up
// to its 500 newest), when anything is logged as a problem, when the bot stops getting
// through levels, or (with --max-growth-kib) when resident memory rises above its figure at
// the first level after the first hundred that finds the console full.
//
//   soak [--levels N] [--every K] [--seed S] [--max-growth-kib KIB]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/runner/RegisterTypes.h"
#include "devtools/Console.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/ScriptedInput.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 30.0;
// A level of the shipped scene takes well under two minutes; one that lasts this long means
// the bot no longer gets through (a stuck screen is a fault, not a slow level).
constexpr std::uint64_t kMostFramesPerLevel = 30 * 60 * 5;
// Memory and objects are judged from here on, or from the first level after it that finds
// the console full: by then every pool, the console's entries and the allocator's arenas
// have reached their working size.
constexpr int kSettledLevel = 100;

bool ConsoleFull() {
    const Tolvi::Console* console = Tolvi::Console::instance.get();
    return !console || console->elements.size() >= Tolvi::Console::kMaxEntries;
}

struct Options {
    int levels = 200;
    int every = 100;
    std::uint64_t seed = 1;
    long maxGrowthKib = -1;  // judged only when given
};

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const char* v = argv[++i];
        if (a == "--levels")
            o.levels = std::atoi(v);
        else if (a == "--every")
            o.every = std::max(1, std::atoi(v));
        else if (a == "--seed")
            o.seed = std::strtoull(v, nullptr, 10);
        else if (a == "--max-growth-kib")
            o.maxGrowthKib = std::atol(v);
        else
            return false;
    }
    return o.levels > 0;
}

long ResidentKib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

std::string ContentRoot() {
    const char* dir = std::getenv("RUNNER_CONTENT_DIR");
    return dir ? dir : SHIPPED_CONTENT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: soak [--levels N] [--every K] [--seed S] [--max-growth-kib KIB]\n");
        return 2;
    }
    char dirTemplate[] = "/tmp/soak-XXXXXX";
    if (!::mkdtemp(dirTemplate)) {
        std::perror("soak: mkdtemp");
        return 1;
    }
    const std::string data = dirTemplate;
    engine::Application::SetProductName("tolvi", "runner");
    engine::Application::SetPersistentDataPath(data);
    engine::Debug::SetEchoToStderr(false);
    engine::Debug::SetSourceFolders({"tolvi", "game", "services", "devtools", "app", "tests"});

    std::vector<std::string> problems;
    std::size_t problemCount = 0;
    engine::Debug::SubscribeMessage(
        [&](const std::string& m, const std::string& t, engine::LogType type) {
            if (type != engine::LogType::Error && type != engine::LogType::Assert &&
                type != engine::LogType::Exception)
                return;
            if (++problemCount <= 10)
                problems.push_back(std::string(engine::LogTypeName(type)) + ": " + m + "\n" + t);
        });

    engine::Settings::SetContentRoot(ContentRoot());
    app::RegisterAllTypes();
    engine::World world(o.seed);
    engine::InstallContent(world, ContentRoot(), ContentRoot() + "/scenes/main.json");

    // A restart is a scene load; the objects are counted as the new scene stands, before its
    // first frame builds the level (which differs from level to level).
    int loads = 0;
    std::size_t lastCount = 0;
    world.sceneLoaded().Subscribe([&](engine::Scene, engine::LoadSceneMode) {
        ++loads;
        lastCount = world.ObjectCount();
    });
    world.LoadSceneNow(0);
    const std::size_t firstCount = lastCount;
    std::size_t settledCount = 0;
    // The counts of the first restarts after it, for a failure's message. Bounded: a list
    // of every level would itself grow the memory that is measured.
    std::vector<std::size_t> countsAfter;
    constexpr std::size_t kCountsShown = 40;

    const engine::InputScript bot =
        engine::BotScript(engine::Screen::width(), engine::Screen::height());
    std::printf("level rss_kib objects_at_start frames\n");
    long settledKib = -1, lowKib = 0, highKib = 0;
    int settledLevel = 0;
    std::uint64_t frames = 0, levelFrame = 0;
    int mismatched = 0, level = 0, overlayShown = 0;
    bool stuck = false;
    while (level < o.levels) {
        engine::InputFrame& in = world.input();
        in.Clear();
        ++levelFrame;
        bot(levelFrame, in);
        // The overlay slides in during play, shows one of its windows (every tenth level
        // the console also runs "ls"), and slides out again, as a developer would use it.
        if (levelFrame == 100 || levelFrame == 160)
            in.keysDown.push_back(engine::KeyCode::BackQuote);
        if (levelFrame == 130) {
            Tolvi::TolviDebugger* overlay = Tolvi::TolviDebugger::instance.get();
            if (overlay && overlay->showing) {
                ++overlayShown;
                if (!overlay->windows.empty())
                    overlay->SetActiveWindow(level % static_cast<int>(overlay->windows.size()));
                if (level % 10 == 0) overlay->QueueConsoleLines({"ls"});
            }
        }
        const int before = loads;
        world.Frame(kFrame);
        ++frames;
        if (loads == before) {
            if (levelFrame > kMostFramesPerLevel) {
                stuck = true;
                break;
            }
            continue;
        }
        ++level;
        levelFrame = 0;
        const long kib = ResidentKib();
        if (settledLevel == 0 && level >= kSettledLevel && ConsoleFull()) {
            settledLevel = level;
            settledKib = lowKib = highKib = kib;
            settledCount = lastCount;
        } else if (settledLevel != 0) {
            if (lastCount != settledCount) ++mismatched;
            if (countsAfter.size() < kCountsShown) countsAfter.push_back(lastCount);
            lowKib = std::min(lowKib, kib);
            highKib = std::max(highKib, kib);
        }
        if (level % o.every == 0 || level == 1 || level == o.levels)
            std::printf("%d %ld %zu %llu\n", level, kib, lastCount,
                        static_cast<unsigned long long>(frames));
        std::fflush(stdout);
    }
    world.SendApplicationQuit();

    int status = 0;
    std::printf(
        "levels=%d frames=%llu objects_at_first_start=%zu problems_logged=%zu overlay_shown=%d\n",
        level, static_cast<unsigned long long>(frames), firstCount, problemCount, overlayShown);
    if (settledKib >= 0) {
        std::printf("objects_at_restart_%d=%zu restarts_after_it_with_another_count=%d\n",
                    settledLevel, settledCount, mismatched);
        std::printf(
            "rss_after_level_%d=%ld KiB, range after it: %ld..%ld KiB, growth above it "
            "%ld KiB\n",
            settledLevel, settledKib, lowKib, highKib, highKib - settledKib);
    } else {
        std::printf("the console was not full by level %d: objects and memory are not judged\n",
                    level);
    }
    if (stuck) {
        std::printf("FAIL: level %d did not end within %llu frames\n", level + 1,
                    static_cast<unsigned long long>(kMostFramesPerLevel));
        status = 1;
    }
    if (mismatched) {
        std::printf("FAIL: %d restarts left another object count than %zu:", mismatched,
                    settledCount);
        for (std::size_t count : countsAfter) std::printf(" %zu", count);
        std::printf("\n");
        status = 1;
    }
    if (overlayShown < level) {
        std::printf("FAIL: the overlay opened in %d of %d levels\n", overlayShown, level);
        status = 1;
    }
    for (const std::string& p : problems) std::printf("FAIL: logged %s\n", p.c_str());
    if (problemCount) status = 1;
    // Growth is what a leak shows; resident memory may also fall (pages the allocator hands
    // back, or the system takes under pressure), which is no fault.
    if (o.maxGrowthKib >= 0 && settledKib >= 0 && highKib - settledKib > o.maxGrowthKib) {
        std::printf("FAIL: memory grew %ld KiB above its figure at level %d, more than %ld KiB\n",
                    highKib - settledKib, settledLevel, o.maxGrowthKib);
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    return status;
}
