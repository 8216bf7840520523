// Picks the back end: the window one where it is built and a display is there.
#include <iostream>

#include "app/runner/RegisterTypes.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#if RUNNER_HAS_WINDOW
#include "engine/platform/sdl/SdlPlatform.h"
#endif

namespace app {

std::unique_ptr<engine::Platform> MakePlatform(const RunnerOptions& opts) {
#if RUNNER_HAS_WINDOW
    if (!opts.headless) {
        std::string error;
        engine::SdlWindowOptions window;
        window.virtualClock = !opts.screenshotsAt.empty();
        if (auto platform = engine::SdlPlatform::Create(window, error)) {
            for (const RunnerOptions::ScreenshotAt& shot : opts.screenshotsAt)
                platform->ScreenshotAt(shot.frame, shot.path);
            return platform;
        }
        std::cerr << "runner: " << error << "\n";
    }
#else
    (void)opts;
#endif
    return std::make_unique<engine::HeadlessPlatform>();
}

bool AfterRun(engine::Platform& platform, const RunnerOptions& opts) {
    if (opts.screenshot.empty() && opts.screenshotsAt.empty()) return true;
#if RUNNER_HAS_WINDOW
    if (auto* window = dynamic_cast<engine::SdlPlatform*>(&platform)) {
        std::vector<std::string> lines;
        bool ok = window->ScreenshotReport(lines);
        for (const std::string& line : lines) std::cerr << "runner: " << line << "\n";
        if (opts.screenshot.empty()) return ok;
        std::string error;
        if (window->SaveScreenshot(opts.screenshot, error)) {
            std::cerr << "runner: screenshot written to " << opts.screenshot << "\n";
        } else {
            std::cerr << "runner: no screenshot: " << error << "\n";
            ok = false;
        }
        return ok;
    }
#endif
    (void)platform;
    std::cerr << "runner: no screenshot: a headless run draws nothing\n";
    return false;
}

}  // namespace app
