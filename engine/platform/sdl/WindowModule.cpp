// The module's entry points (WindowModule.h), looked up by name once it is loaded.
#include "engine/platform/sdl/WindowModule.h"

#include "engine/platform/sdl/SdlPlatform.h"

extern "C" {

engine::Platform* engine_window_open(const engine::WindowRequest& request, std::string& error) {
    engine::SdlWindowOptions options;
    options.virtualClock = request.virtualClock;
    // A scripted run for pictures has no listener: it keeps the silent back end's log.
    options.audio = !request.virtualClock;
    auto window = engine::SdlPlatform::Create(options, error);
    if (!window) return nullptr;
    for (const auto& [frame, path] : request.screenshotsAt) window->ScreenshotAt(frame, path);
    return window.release();
}

bool engine_window_screenshots(const engine::Platform& platform, const std::string& lastFrame,
                               std::vector<std::string>& lines) {
    const auto* window = dynamic_cast<const engine::SdlPlatform*>(&platform);
    if (!window) {
        lines.push_back("no screenshot: not a window");
        return false;
    }
    bool ok = window->ScreenshotReport(lines);
    if (lastFrame.empty()) return ok;
    std::string error;
    if (window->SaveScreenshot(lastFrame, error)) {
        lines.push_back("screenshot written to " + lastFrame);
        return ok;
    }
    lines.push_back("no screenshot: " + error);
    return false;
}
}

// Checked here, where both sides are seen: the loader casts the looked-up symbols to these.
static_assert(std::is_same_v<decltype(&engine_window_open), engine::WindowOpenFn>);
static_assert(std::is_same_v<decltype(&engine_window_screenshots), engine::WindowScreenshotsFn>);
