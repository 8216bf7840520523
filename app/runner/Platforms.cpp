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
        if (auto window = engine::SdlPlatform::Create({}, error)) return window;
        std::cerr << "runner: " << error << "\n";
    }
#else
    (void)opts;
#endif
    return std::make_unique<engine::HeadlessPlatform>();
}

bool AfterRun(engine::Platform& platform, const RunnerOptions& opts) {
    if (opts.screenshot.empty()) return true;
#if RUNNER_HAS_WINDOW
    if (auto* window = dynamic_cast<engine::SdlPlatform*>(&platform)) {
        std::string error;
        if (window->SaveScreenshot(opts.screenshot, error)) {
            std::cerr << "runner: screenshot written to " << opts.screenshot << "\n";
            return true;
        }
        std::cerr << "runner: no screenshot: " << error << "\n";
        return false;
    }
#endif
    (void)platform;
    std::cerr << "runner: no screenshot: a headless run draws nothing\n";
    return false;
}

}  // namespace app
