// Picks the back end: the window one where it is built and a display is there. The window
// back end is a module beside the executable, loaded only when a window is to open.
#include <cstdlib>
#include <iostream>

#include "app/runner/RegisterTypes.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#if RUNNER_HAS_WINDOW
#if !RUNNER_WINDOW_STATIC
#include <dlfcn.h>
#endif

#include <filesystem>

#include "engine/platform/sdl/WindowModule.h"
#endif

#if RUNNER_WINDOW_STATIC
// Linked in (the browser build, which loads no modules).
extern "C" engine::Platform* engine_window_open(const engine::WindowRequest& request,
                                                std::string& error);
extern "C" bool engine_window_screenshots(const engine::Platform& platform,
                                          const std::string& lastFrame,
                                          std::vector<std::string>& lines);
#endif

namespace app {

#if RUNNER_HAS_WINDOW
namespace {

struct WindowModule {
    engine::WindowOpenFn open = nullptr;
    engine::WindowScreenshotsFn screenshots = nullptr;
};

#if RUNNER_WINDOW_STATIC
const WindowModule* LoadWindowModule(std::string&) {
    static const WindowModule module{engine_window_open, engine_window_screenshots};
    return &module;
}
#else

// Loaded once and never unloaded: the window's code lives in it. Null with `error` when it
// is missing or does not fit this executable.
const WindowModule* LoadWindowModule(std::string& error) {
    static WindowModule module;
    if (module.open) return &module;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        error = "the window back end cannot be found: " + ec.message();
        return nullptr;
    }
    const std::string path = (self.parent_path() / RUNNER_WINDOW_MODULE).string();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = "the window back end cannot be loaded: " + std::string(::dlerror());
        return nullptr;
    }
    auto open = reinterpret_cast<engine::WindowOpenFn>(::dlsym(handle, engine::kWindowOpenSymbol));
    auto screenshots = reinterpret_cast<engine::WindowScreenshotsFn>(
        ::dlsym(handle, engine::kWindowScreenshotsSymbol));
    if (!open || !screenshots) {
        error = "the window back end " + path + " lacks its entry points";
        ::dlclose(handle);
        return nullptr;
    }
    module = {open, screenshots};
    return &module;
}
#endif

}  // namespace
#endif

std::unique_ptr<engine::Platform> MakePlatform(const RunnerOptions& opts, std::string* why) {
#if RUNNER_HAS_WINDOW
    if (!opts.headless) {
        std::string error;
        engine::WindowRequest request;
        request.virtualClock = !opts.screenshotsAt.empty();
        for (const RunnerOptions::ScreenshotAt& shot : opts.screenshotsAt)
            request.screenshotsAt.emplace_back(shot.frame, shot.path);
#if RUNNER_WINDOW_STATIC
        const bool display = true;  // a page's canvas
#else
        // Without a display SDL's probing of the desktops prints its own complaints first; a
        // video driver named outright (the off-screen one) needs none.
        auto set = [](const char* name) {
            const char* v = std::getenv(name);
            return v && *v;
        };
        const bool display = set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
#endif
        if (const WindowModule* module = LoadWindowModule(error)) {
            if (!display)
                error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
            else if (engine::Platform* window = module->open(request, error))
                return std::unique_ptr<engine::Platform>(window);
        }
        if (why)
            *why = error;
        else
            std::cerr << "runner: " << error << "\n";
    }
#else
    (void)opts;
    (void)why;
#endif
    return std::make_unique<engine::HeadlessPlatform>();
}

bool AfterRun(engine::Platform& platform, const RunnerOptions& opts) {
    if (opts.screenshot.empty() && opts.screenshotsAt.empty()) return true;
#if RUNNER_HAS_WINDOW
    std::string error;
    const WindowModule* module = platform.IsHeadless() ? nullptr : LoadWindowModule(error);
    if (module) {
        std::vector<std::string> lines;
        const bool ok = module->screenshots(platform, opts.screenshot, lines);
        for (const std::string& line : lines) std::cerr << "runner: " << line << "\n";
        return ok;
    }
#endif
    (void)platform;
    std::cerr << "runner: no screenshot: a headless run draws nothing\n";
    return false;
}

}  // namespace app
