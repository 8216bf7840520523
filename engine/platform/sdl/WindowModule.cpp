// The module's entry points (WindowModule.h), looked up by name once it is loaded.
#include "engine/platform/sdl/WindowModule.h"

#include "engine/platform/sdl/SdlPlatform.h"

extern "C" {

engine::Platform* engine_window_open(std::string& error) {
    return engine::SdlPlatform::Create({}, error).release();
}

bool engine_window_screenshot(const engine::Platform& platform, const std::string& path,
                              std::string& error) {
    const auto* window = dynamic_cast<const engine::SdlPlatform*>(&platform);
    if (!window) {
        error = "not a window";
        return false;
    }
    return window->SaveScreenshot(path, error);
}
}

// Checked here, where both sides are seen: the loader casts the looked-up symbols to these.
static_assert(std::is_same_v<decltype(&engine_window_open), engine::WindowOpenFn>);
static_assert(std::is_same_v<decltype(&engine_window_screenshot), engine::WindowScreenshotFn>);
