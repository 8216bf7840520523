// The game executable: loads the content, then runs frames in a window or headless.
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/runner/LevelDump.h"
#include "app/runner/Options.h"
#include "app/runner/RegisterTypes.h"
#include "devtools/Console.h"
#include "devtools/TolviDebugger.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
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

    engine::Application::SetProductName("tolvi", "runner");
    engine::Debug::SetSourceFolders(
        {"tolvi", "game", "services", "devtools", "app", "tests", "bench", "fuzz"});
    if (!opts->dataDir.empty()) engine::Application::SetPersistentDataPath(opts->dataDir);
    engine::Debug::SetLogFile(engine::Application::persistentDataPath() + "/runner.log");
    if (!opts->contentDir.empty()) engine::Settings::SetContentRoot(opts->contentDir);
    if (opts->now) {
        const std::time_t base = *opts->now;
        services::sdk::SetWallClock(
            [base] { return base + static_cast<std::time_t>(engine::Time::unscaledTime); });
    }

    std::unique_ptr<engine::Platform> platform = app::MakePlatform(*opts);
    bool headless = platform->IsHeadless();
    if (headless && !opts->headless)
        std::cerr << "runner: no display or window back end; running headless with the bot\n";

    // The seed in use is known here even when the clock gives it, so a dump can name it.
    std::uint64_t seed = opts->seed.value_or(0);
    if (seed == 0) seed = engine::Random::SeedFromClock();
    if (seed == 0) seed = 1;
    engine::World world(seed);
    try {
        app::RegisterAllTypes();
        app::CheckSettings();
        engine::InstallContent(world, engine::Settings::ContentRoot(), opts->scene);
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

    engine::InputScript script;
    try {
        if (!opts->inputScript.empty()) {
            script = engine::InputScriptFromFile(opts->inputScript);
        } else if (headless && opts->bot) {
            script = engine::BotScript(engine::Screen::width(), engine::Screen::height());
        }
    } catch (const std::exception& e) {
        std::cerr << "runner: " << e.what() << "\n";
        return 2;
    }

    std::uint64_t frames = opts->frames.value_or(headless ? 900 : 0);
    // The overlay starts on the first frame and submits the lines on the next.
    if (!opts->consoleLines.empty() && frames != 0 && frames < 2) {
        std::cerr << "runner: --console needs at least 2 frames: the lines run on the frame "
                     "after the overlay starts\n";
        return 2;
    }
    std::uint64_t ran = 0;
    try {
        ran = engine::RunFrames(world, *platform, frames, script);
    } catch (const std::exception& e) {
        // A scene reload that fails on broken content ends the run.
        std::cerr << "runner: stopped: " << e.what() << "\n";
        return 1;
    }
    world.SendApplicationQuit();
    const bool shotsWritten = app::AfterRun(*platform, *opts);
    if (!opts->consoleLines.empty() && (!debugger || debugger->HasQueuedConsoleLines())) {
        std::cerr << "runner: the run ended before the --console lines were submitted\n";
        return 2;
    }

    std::printf("frames=%llu time=%.2f objects=%zu\n", static_cast<unsigned long long>(ran),
                world.gameTime(), world.ObjectCount());
    if (!opts->dumpLevel.empty()) {
        if (!app::WriteLevelDump(world, seed, opts->dumpLevel, error)) {
            std::cerr << "runner: no level dump written to " << opts->dumpLevel << ": " << error
                      << "\n";
            return 1;
        }
        std::cerr << "runner: level written to " << opts->dumpLevel << "\n";
    }
    if (!shotsWritten) return 1;
    // Progress that never reached the disk is a failed run, not a quiet success.
    if (const std::string& failure = engine::PlayerPrefs::WriteFailure(); !failure.empty()) {
        std::fflush(stdout);
        std::cerr << "runner: the stored settings could not be written: " << failure << "\n";
        return 1;
    }
    return 0;
}
