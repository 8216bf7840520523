// The game executable: loads the content, then runs frames in a window or headless, with a
// bot, scripted input or a person; or spreads levels over jobs (app/runner/Jobs.h). In a
// browser's page the browser calls each frame (one per display refresh) instead.
//
// In this file, in order: Run, what one start holds; the start's steps (ReadOptions,
// PrepareProcess, OpenPlatform, PlanLevels, LoadGame, PlayAlone, Start); a stop on an error;
// the finish (PrintSummary, WriteOutputs, Finish); the page's frame callback; main.
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>

#include "app/runner/Bots.h"
#include "app/runner/Jobs.h"
#include "app/runner/LevelDump.h"
#include "app/runner/LevelMap.h"
#include "app/runner/LevelRun.h"
#include "app/runner/Options.h"
#include "app/runner/Outputs.h"
#include "app/runner/Recorder.h"
#include "app/runner/RegisterTypes.h"
#include "app/runner/Report.h"
#include "devtools/Console.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/flow/GameManager.h"
#include "services/sdk/Notifications.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

// What a run holds from its start to its end. On the heap: a page's run outlives main.
struct Run {
    std::optional<app::RunnerOptions> opts;
    std::vector<std::string> args;
    std::uint64_t seed = 0;
    std::string dataDir;
    std::unique_ptr<engine::Platform> platform;
    bool headless = true;
    std::unique_ptr<engine::World> world;
    engine::Ref<Tolvi::TolviDebugger> debugger;
    std::unique_ptr<app::Bot> bot;
    app::RunRecorder recorder;
    std::unique_ptr<app::ProgressBar> bar;
    bool typesRegistered = false;
};

// The steps of a start, in order. Each returns the exit status when the run ends there, else
// -1 (kGoOn).
constexpr int kGoOn = -1;

// The command line, and the runs that end with it: the usage, a refusal.
int ReadOptions(Run& r, int argc, char** argv) {
    // Reminder dates are stored in the player's regional date and time format; only the
    // time category follows the environment, so numbers and text stay as the C locale has them.
    std::setlocale(LC_TIME, "");
    r.args.assign(argv + 1, argv + argc);
    std::string error;
    r.opts = app::ParseRunnerOptions(r.args, error);
    if (!r.opts) {
        // The one line that says what is wrong; the whole usage would bury it.
        std::cerr << "runner: " << error << "\nsee runner --help\n";
        return 2;
    }
    if (r.opts->help) {
        std::cout << app::RunnerUsage();
        return 0;
    }
#if defined(__EMSCRIPTEN__)
    if (r.opts->jobs || r.opts->job) {
        std::cerr << "runner: --jobs is not available in the web build: it runs on one thread "
                     "and starts no processes; run the levels in one run instead\n";
        return 2;
    }
#endif
    return kGoOn;
}

// What the whole process keeps: the data directory, the outputs checked, the input script,
// the log file, the content folder, the wall clock, the seed.
int PrepareProcess(Run& r, app::LevelRunSetup& setup) {
    app::RunnerOptions& opts = *r.opts;
    std::string error;
    // Before anything is written: the stored settings are written at every scene change.
    if (!opts.sync) engine::SetDurableWrites(false);
    engine::Application::SetProductName("tolvi", "runner");
    engine::Debug::SetSourceFolders(
        {"tolvi", "game", "services", "devtools", "app", "tests", "bench", "fuzz"});
    if (!opts.dataDir.empty()) engine::Application::SetPersistentDataPath(opts.dataDir);
    r.dataDir = engine::Application::persistentDataPath();
    {
        std::error_code ec;
        std::filesystem::create_directories(r.dataDir, ec);
    }
    // What the run is given and what it will write are checked before it starts, so a long
    // run is not thrown away at its end, nor a started run logged for nothing.
    if (!app::CheckRunOutputs(opts, error)) {
        std::cerr << "runner: " << error << "\n";
        return 2;
    }
    if (!opts.inputScript.empty()) {
        try {
            setup.script = engine::InputScriptFromFile(opts.inputScript);
        } catch (const std::exception& e) {
            std::cerr << "runner: " << e.what() << "\n";
            return 2;
        }
    }
    engine::Debug::SetLogFile(r.dataDir + "/runner.log");
#if RUNNER_PAGE
    // A page's content is preloaded into its file system at /content.
    if (opts.contentDir.empty()) opts.contentDir = "/content";
#endif
    if (!opts.contentDir.empty()) engine::Settings::SetContentRoot(opts.contentDir);
    if (opts.now) {
        const std::time_t base = *opts.now;
        services::sdk::SetWallClock(
            [base] { return base + static_cast<std::time_t>(engine::Time::unscaledTime); });
    }

    // The seed in use is known here even when the clock gives it, so a dump can name it.
    r.seed = opts.seed.value_or(0);
    if (r.seed == 0) r.seed = engine::Random::SeedFromClock();
    if (r.seed == 0) r.seed = 1;
    return kGoOn;
}

// The window or the headless back end, and what a run without a window refuses.
int OpenPlatform(Run& r) {
    const app::RunnerOptions& opts = *r.opts;
    std::string noWindow;
    r.platform = app::MakePlatform(opts, &noWindow);
    r.headless = r.platform->IsHeadless();
#if RUNNER_PAGE
    // A page without a window has nothing to show: the reason is on the line above.
    if (r.headless && !opts.headless) {
        if (!noWindow.empty()) std::cerr << "runner: " << noWindow << "\n";
        std::cerr << "runner: the game cannot draw in this browser (it needs WebGL 2)\n";
        return 1;
    }
#endif
    if (r.headless && !opts.headless) {
        const char* with = !opts.inputScript.empty() ? "the input script"
                           : opts.bot                ? "the bot"
                                                     : "no input";
        std::cerr << "runner: no display or window back end; running headless with " << with
                  << "\n";
        if (!noWindow.empty()) std::cerr << "runner: " << noWindow << "\n";
    }
    if (r.headless && (!opts.screenshot.empty() || !opts.screenshotsAt.empty())) {
        std::cerr << "runner: no screenshot can be taken: a headless run draws nothing\n";
        return 2;
    }
    return kGoOn;
}

// How many levels end the run, if any.
int PlanLevels(Run& r, std::optional<std::uint64_t>& levels) {
    const app::RunnerOptions& opts = *r.opts;
    // A newcomer's first headless run plays one whole level: a frame limit would cut it off.
    // Without the bot nothing would end a level, so those runs keep the frame limit.
    levels = opts.levels;
    if (r.headless && !levels && !opts.frames && opts.bot && opts.inputScript.empty()) levels = 1;
    // Headless nobody is there to stop the run: only the levels can end it.
    if (r.headless && opts.frames == 0u && !opts.levels) {
        std::cerr << "runner: --frames 0 (until stopped) needs --levels when headless\n";
        return 2;
    }
    return kGoOn;
}

// The world seeded `seed`, its content and its scene loaded.
int LoadGame(Run& r, std::uint64_t seed, const std::optional<std::uint64_t>& levels) {
    const app::RunnerOptions& opts = *r.opts;
    r.world = std::make_unique<engine::World>(seed);
    engine::World& world = *r.world;
    try {
        // Types are registered and the settings checked once a process.
        if (!r.typesRegistered) {
            app::RegisterAllTypes();
            app::CheckSettings();
            r.typesRegistered = true;
        }
        engine::InstallContent(world, engine::Settings::ContentRoot(), opts.scene);
        world.GetSystem<engine::ContentStore>().SetOverrides(opts.overrides);
        app::MarkRunStart(seed, r.args);
        // Level 0 of a --levels run is seeded S + 0, as each later one is at its load.
        if (levels) engine::Random::InitState(seed);
        world.LoadSceneNow(0);
    } catch (const engine::FieldOverrideError& e) {
        std::cerr << "runner: --set \"" << e.overrideText << "\": " << e.problem << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "runner: cannot start: " << e.what() << "\n";
        return 1;
    }
    return kGoOn;
}

// The input (the console lines, the input script, the bot), the frame limit, the recorder
// and the progress bar.
int PrepareInput(Run& r, app::LevelRunSetup& setup, std::uint64_t seed,
                 const std::optional<std::uint64_t>& levels) {
    const app::RunnerOptions& opts = *r.opts;
    // Console lines wait for the overlay of the loaded scene, which submits them once it has
    // run its first frame.
    r.debugger = Tolvi::TolviDebugger::instance;
    if (!opts.consoleLines.empty()) {
        if (!r.debugger || !r.debugger->console) {
            std::cerr << "runner: --console needs a scene with the debug overlay's console\n";
            return 2;
        }
        r.debugger->QueueConsoleLines(opts.consoleLines);
    }

    setup.seed = seed;
    setup.levels = levels;
    // The input script was read before the start. Headless the script's screen becomes the
    // screen; a window keeps its own size.
    if (setup.script && !r.headless) {
        try {
            setup.script = engine::FitToScreen(
                std::move(setup.script), [](int fromW, int fromH, int toW, int toH) {
                    std::cerr << "runner: the input script's screen is " << fromW << " x " << fromH
                              << "; its pointer and touches are scaled to the " << toW << " x "
                              << toH << " window\n";
                });
        } catch (const std::exception& e) {
            std::cerr << "runner: " << e.what() << "\n";
            return 2;
        }
    }
    if (!setup.script && opts.bot && (r.headless || opts.Given("--bot")))
        setup.bot = (r.bot = app::MakeBot(opts.botKind)).get();

    // With --levels the levels end the run unless a frame limit is given too.
    setup.frames = opts.frames.value_or(r.headless && !levels ? 900 : 0);
    // The overlay starts on the first frame and submits the lines on the next.
    if (!opts.consoleLines.empty() && setup.frames != 0 && setup.frames < 2) {
        std::cerr << "runner: --console needs at least 2 frames: the lines run on the frame "
                     "after the overlay starts\n";
        return 2;
    }
    if (!opts.record.empty()) r.recorder.Attach(*r.world, opts.record);
    r.bar = std::make_unique<app::ProgressBar>(opts.levels);
    setup.onOutcome = [bar = r.bar.get()](std::size_t done) { bar->Update(done); };
    return kGoOn;
}

#if !RUNNER_PAGE
// One level of a job (--job), played as a run of its own (--seed S+i --levels 1) plays it:
// what the level before left (its world, its clocks, the stored settings read, the frame rate
// it asked for) goes first. Only the job's `last` level quits (app/runner/Jobs.h says why).
int PlayAlone(Run& r, std::uint64_t levelSeed, bool last, std::vector<app::LevelRecord>& records) {
    r.bot.reset();
    r.world.reset();
    r.platform.reset();
    engine::PlayerPrefs::Reload();
    engine::Application::targetFrameRate = -1;
    engine::Application::SetFocusedFlag(true);
    engine::Application::SetPausedFlag(false);

    app::LevelRunSetup setup;
    const std::optional<std::uint64_t> levels = 1;
    if (const int status = OpenPlatform(r); status != kGoOn) return status;
    if (const int status = LoadGame(r, levelSeed, levels); status != kGoOn) return status;
    if (const int status = PrepareInput(r, setup, levelSeed, levels); status != kGoOn)
        return status;
    app::LevelRunResult run;
    try {
        run = app::RunLevels(*r.world, *r.platform, setup);
    } catch (const std::exception& e) {
        std::cerr << "runner: stopped: " << e.what() << "\n";
        return 1;
    }
    if (last) r.world->SendApplicationQuit();
    int status = app::AfterRun(*r.platform, *r.opts) ? 0 : 1;
    if (!run.refused.empty()) {
        std::cerr << "runner: no level could be built: " << run.refused << "\n";
        status = 1;
    }
    if (const std::string& failure = engine::PlayerPrefs::WriteFailure(); !failure.empty()) {
        std::cerr << "runner: the stored settings could not be written: " << failure << "\n";
        status = 1;
    }
    records = std::move(run.levels);
    return status;
}
#endif

// Everything up to the first frame, step by step.
int Start(Run& r, int argc, char** argv, app::LevelRunSetup& setup) {
    if (const int status = ReadOptions(r, argc, argv); status != kGoOn) return status;
    if (const int status = PrepareProcess(r, setup); status != kGoOn) return status;
    const app::RunnerOptions& opts = *r.opts;
    if (opts.jobs) {
        app::MarkRunStart(r.seed, r.args);
        return app::RunJobs(opts, r.seed, "/proc/self/exe", r.dataDir);
    }
#if !RUNNER_PAGE
    if (opts.job) {
        // Every level builds its world from the same files.
        engine::KeepParsedContent(true);
        return app::RunJob(opts, r.seed, [&r](std::uint64_t levelSeed, bool last, auto& records) {
            return PlayAlone(r, levelSeed, last, records);
        });
    }
#endif
    std::optional<std::uint64_t> levels;
    if (const int status = OpenPlatform(r); status != kGoOn) return status;
    if (const int status = PlanLevels(r, levels); status != kGoOn) return status;
    if (const int status = LoadGame(r, r.seed, levels); status != kGoOn) return status;
    return PrepareInput(r, setup, r.seed, levels);
}

// A scene reload that fails on broken content ends the run.
int Stopped(Run& r, const std::exception& e) {
    r.bar->Finish();
    std::cerr << "runner: stopped: " << e.what() << "\n";
    r.recorder.Finish();  // the input up to the failure, for a bug report
    return 1;
}

// The lines a person reads after the run: the levels, the frames, the totals.
void PrintSummary(const Run& r, const app::LevelRunResult& run) {
    const engine::World& world = *r.world;
    // Standard output carries an output when one is "-"; the summary then goes beside the log.
    FILE* summary = app::AnyStandardOutput(*r.opts) ? stderr : stdout;
    const std::string told =
        app::Summary(r.seed, run.levels,
                     {{r.dataDir, engine::PlayerPrefs::GetInt(game::GameManager::kLevelKey),
                       engine::PlayerPrefs::GetInt(game::GameManager::kTriesKey)}});
    std::fputs(told.c_str(), summary);
    std::fprintf(summary, "frames=%llu time=%.2f objects=%zu\n",
                 static_cast<unsigned long long>(run.frames), world.gameTime(),
                 world.ObjectCount());
    std::fputs(app::TotalsLine(run.levels).c_str(), summary);
    std::fflush(summary);
}

// The files asked for, in this order, each said written or not; false when one was not.
bool WriteOutputs(Run& r, const app::LevelRunResult& run) {
    const app::RunnerOptions& opts = *r.opts;
    engine::World& world = *r.world;
    const struct {
        const std::string& path;
        const char* nothing;  // "no report"
        const char* done;     // "report written"
        std::function<bool(std::string&)> write;
    } outputs[] = {
        // The loaded level's own seed: under --levels each level has one (S + i).
        {opts.dumpLevel, "no level dump", "level written",
         [&](std::string& why) {
             return app::WriteLevelDump(world, run.levelSeed, opts.dumpLevel, why);
         }},
        {opts.report, "no report", "report written",
         [&](std::string& why) {
             return app::WriteReport(opts.report, run.levels, why, opts.overrides);
         }},
        {opts.map, "no map", "map drawn",
         [&](std::string& why) { return app::WriteLevelMap(world, opts.map, why); }},
    };
    bool all = true;
    for (const auto& output : outputs) {
        if (output.path.empty()) continue;
        const std::string to = app::OutputName(output.path);
        std::string error;
        if (!output.write(error)) {
            std::cerr << "runner: " << output.nothing << " written to " << to << ": " << error
                      << "\n";
            all = false;
        } else {
            std::cerr << "runner: " << output.done << " to " << to << "\n";
        }
    }
    return all;
}

// Everything after the last frame: the application's quit, the summary and the files asked
// for.
int Finish(Run& r, const app::LevelRunResult& run) {
    const app::RunnerOptions& opts = *r.opts;
    r.bar->Finish();
    r.world->SendApplicationQuit();
    int status = app::AfterRun(*r.platform, opts) ? 0 : 1;
    // Content whose level cannot be built is a failed run, however the frames went.
    if (!run.refused.empty()) {
        std::cerr << "runner: no level could be built: " << run.refused << "\n";
        status = 1;
    }
    if (!opts.consoleLines.empty() && (!r.debugger || r.debugger->HasQueuedConsoleLines())) {
        std::cerr << "runner: the run ended before the --console lines were submitted\n";
        return 2;
    }
    PrintSummary(r, run);
    if (!r.recorder.Finish()) status = 1;
    if (!WriteOutputs(r, run)) status = 1;
    // Progress that never reached the disk is a failed run, not a quiet success.
    if (const std::string& failure = engine::PlayerPrefs::WriteFailure(); !failure.empty()) {
        std::cerr << "runner: the stored settings could not be written: " << failure << "\n";
        status = 1;
    }
    return status;
}

#if RUNNER_PAGE
// The page learns that the run ended, and how, once everything printed has reached it.
void TellPageRunEnded(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    EM_ASM(
        {
            if (Module["onRunEnd"]) Module["onRunEnd"]($0);
        },
        status);
}

// A page cannot block: the browser calls this once per display refresh, and a game frame
// runs when one is due (FrameDue keeps the target frame rate). When the run ends the frames
// stop, the last picture stays on the canvas, and the page hears the exit status.
struct PageRun {
    std::unique_ptr<Run> run;
    std::unique_ptr<app::LevelRun> levels;
};

void PageFrame(void* arg) {
    auto* page = static_cast<PageRun*>(arg);
    int status = -1;
    try {
        if (!page->levels->Done() && page->run->platform->FrameDue()) page->levels->Step();
        if (page->levels->Done()) status = Finish(*page->run, page->levels->Finish());
    } catch (const std::exception& e) {
        status = Stopped(*page->run, e);
    }
    if (status < 0) return;
    emscripten_cancel_main_loop();
    TellPageRunEnded(status);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    auto r = std::make_unique<Run>();
    app::LevelRunSetup setup;
    if (const int status = Start(*r, argc, argv, setup); status >= 0) {
#if RUNNER_PAGE
        // Refused options and the like: the page shows what was printed.
        TellPageRunEnded(status);
#endif
        return status;
    }
#if RUNNER_PAGE
    auto* page = new PageRun{std::move(r), nullptr};
    try {
        page->levels = std::make_unique<app::LevelRun>(*page->run->world, *page->run->platform,
                                                       std::move(setup));
    } catch (const std::exception& e) {
        return Stopped(*page->run, e);
    }
    // Returns at once; the page's frames go on after main.
    emscripten_set_main_loop_arg(PageFrame, page, 0, false);
    return 0;
#else
    app::LevelRunResult run;
    try {
        run = app::RunLevels(*r->world, *r->platform, setup);
    } catch (const std::exception& e) {
        return Stopped(*r, e);
    }
    const int status = Finish(*r, run);
    // The world still goes with its hooks; its content's documents go with the process.
    r->world->GetSystem<engine::ContentStore>().LeaveDocumentsToExit();
    return status;
#endif
}
