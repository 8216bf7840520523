// The game executable: loads the content, then runs frames in a window or headless, with a
// bot, scripted input or a person; or spreads levels over jobs (app/runner/Jobs.h).
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/runner/Bots.h"
#include "app/runner/Jobs.h"
#include "app/runner/LevelDump.h"
#include "app/runner/LevelMap.h"
#include "app/runner/LevelRun.h"
#include "app/runner/Options.h"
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

int main(int argc, char** argv) {
    // Reminder dates are stored in the player's regional date and time format; only the
    // time category follows the environment, so numbers and text stay as the C locale has them.
    std::setlocale(LC_TIME, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto opts = app::ParseRunnerOptions(args, error);
    if (!opts) {
        std::cerr << "runner: " << error << "\n" << app::RunnerUsage();
        return 2;
    }
    if (opts->help) {
        std::cout << app::RunnerUsage();
        return 0;
    }

    // Before anything is written: the stored settings are written at every scene change.
    if (!opts->sync) engine::SetDurableWrites(false);
    engine::Application::SetProductName("tolvi", "runner");
    engine::Debug::SetSourceFolders(
        {"tolvi", "game", "services", "devtools", "app", "tests", "bench", "fuzz"});
    if (!opts->dataDir.empty()) engine::Application::SetPersistentDataPath(opts->dataDir);
    const std::string dataDir = engine::Application::persistentDataPath();
    {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
    }
    engine::Debug::SetLogFile(dataDir + "/runner.log");
    if (!opts->contentDir.empty()) engine::Settings::SetContentRoot(opts->contentDir);
    if (opts->now) {
        const std::time_t base = *opts->now;
        services::sdk::SetWallClock(
            [base] { return base + static_cast<std::time_t>(engine::Time::unscaledTime); });
    }

    // The seed in use is known here even when the clock gives it, so a dump can name it.
    std::uint64_t seed = opts->seed.value_or(0);
    if (seed == 0) seed = engine::Random::SeedFromClock();
    if (seed == 0) seed = 1;

    if (opts->jobs) {
        app::MarkRunStart(seed, args);
        return app::RunJobs(*opts, seed, "/proc/self/exe", dataDir);
    }

    std::unique_ptr<engine::Platform> platform = app::MakePlatform(*opts);
    bool headless = platform->IsHeadless();
    if (headless && !opts->headless)
        std::cerr << "runner: no display or window back end; running headless with the bot\n";
    // Headless nobody is there to stop the run: only the levels can end it.
    if (headless && opts->frames == 0u && !opts->levels) {
        std::cerr << "runner: --frames 0 (until stopped) needs --levels when headless\n";
        return 2;
    }

    engine::World world(seed);
    try {
        app::RegisterAllTypes();
        app::CheckSettings();
        engine::InstallContent(world, engine::Settings::ContentRoot(), opts->scene);
        app::MarkRunStart(seed, args);
        // Level 0 of a --levels run is seeded S + 0, as each later one is at its load.
        if (opts->levels) engine::Random::InitState(seed);
        world.LoadSceneNow(0);
    } catch (const std::exception& e) {
        std::cerr << "runner: cannot start: " << e.what() << "\n";
        return 1;
    }

    // Console lines wait for the overlay of the loaded scene, which submits them once it has
    // run its first frame.
    engine::Ref<Tolvi::TolviDebugger> debugger = Tolvi::TolviDebugger::instance;
    if (!opts->consoleLines.empty()) {
        if (!debugger || !debugger->console) {
            std::cerr << "runner: --console needs a scene with the debug overlay's console\n";
            return 2;
        }
        debugger->QueueConsoleLines(opts->consoleLines);
    }

    app::LevelRunSetup setup;
    setup.seed = seed;
    setup.levels = opts->levels;
    std::unique_ptr<app::Bot> bot;
    try {
        if (!opts->inputScript.empty())
            setup.script = engine::InputScriptFromFile(opts->inputScript);
        else if (opts->bot && (headless || opts->Given("--bot")))
            setup.bot = (bot = app::MakeBot(opts->botKind)).get();
    } catch (const std::exception& e) {
        std::cerr << "runner: " << e.what() << "\n";
        return 2;
    }

    // With --levels the levels end the run unless a frame limit is given too.
    setup.frames = opts->frames.value_or(headless && !opts->levels ? 900 : 0);
    // The overlay starts on the first frame and submits the lines on the next.
    if (!opts->consoleLines.empty() && setup.frames != 0 && setup.frames < 2) {
        std::cerr << "runner: --console needs at least 2 frames: the lines run on the frame "
                     "after the overlay starts\n";
        return 2;
    }
    app::RunRecorder recorder;
    if (!opts->record.empty()) recorder.Attach(world, opts->record);
    app::ProgressBar bar(opts->levels);
    setup.onOutcome = [&bar](std::size_t done) { bar.Update(done); };
    app::LevelRunResult run;
    try {
        run = app::RunLevels(world, *platform, setup);
    } catch (const std::exception& e) {
        // A scene reload that fails on broken content ends the run.
        bar.Finish();
        std::cerr << "runner: stopped: " << e.what() << "\n";
        recorder.Finish();  // the input up to the failure, for a bug report
        return 1;
    }
    bar.Finish();
    world.SendApplicationQuit();
    int status = app::AfterRun(*platform, *opts) ? 0 : 1;
    // Content whose level cannot be built is a failed run, however the frames went.
    if (!run.refused.empty()) {
        std::cerr << "runner: no level could be built: " << run.refused << "\n";
        status = 1;
    }
    if (!opts->consoleLines.empty() && (!debugger || debugger->HasQueuedConsoleLines())) {
        std::cerr << "runner: the run ended before the --console lines were submitted\n";
        return 2;
    }

    std::cout << app::Summary(seed, run.levels,
                              {{dataDir, engine::PlayerPrefs::GetInt(game::GameManager::kLevelKey),
                                engine::PlayerPrefs::GetInt(game::GameManager::kTriesKey)}});
    std::printf("frames=%llu time=%.2f objects=%zu\n", static_cast<unsigned long long>(run.frames),
                world.gameTime(), world.ObjectCount());
    std::fflush(stdout);
    if (!recorder.Finish()) status = 1;
    if (!opts->dumpLevel.empty()) {
        if (!app::WriteLevelDump(world, seed, opts->dumpLevel, error)) {
            std::cerr << "runner: no level dump written to " << opts->dumpLevel << ": " << error
                      << "\n";
            status = 1;
        } else {
            std::cerr << "runner: level written to " << opts->dumpLevel << "\n";
        }
    }
    if (!opts->report.empty()) {
        if (!app::WriteReport(opts->report, run.levels, error)) {
            std::cerr << "runner: no report written to " << opts->report << ": " << error << "\n";
            status = 1;
        } else {
            std::cerr << "runner: report written to " << opts->report << "\n";
        }
    }
    if (!opts->map.empty()) {
        if (!app::WriteLevelMap(world, opts->map, error)) {
            std::cerr << "runner: no map written to " << opts->map << ": " << error << "\n";
            status = 1;
        } else {
            std::cerr << "runner: map drawn to " << opts->map << "\n";
        }
    }
    // Progress that never reached the disk is a failed run, not a quiet success.
    if (const std::string& failure = engine::PlayerPrefs::WriteFailure(); !failure.empty()) {
        std::cerr << "runner: the stored settings could not be written: " << failure << "\n";
        status = 1;
    }
    return status;
}
