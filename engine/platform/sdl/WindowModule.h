// The window back end's entry points when it is built as a loadable module: the runner
// loads it only to open a window, so a headless run loads none of SDL's libraries. The
// module resolves the engine's symbols against the executable that loads it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

// What the runner asks of the window it opens.
struct WindowRequest {
    // Frames step by the frame rate and are not paced, so frame N is the same picture on
    // every run (for screenshots taken at given frames).
    bool virtualClock = false;
    std::vector<std::pair<std::uint64_t, std::string>> screenshotsAt;  // frame, PNG path
};

// Opens the window (an engine::SdlPlatform); null and `error` when it cannot.
using WindowOpenFn = Platform* (*)(const WindowRequest& request, std::string& error);
// After the run: reports the screenshots asked for at given frames and, when `lastFrame`
// is not empty, saves the last frame there as a PNG; one line for each in `lines`; false
// when one is missing.
using WindowScreenshotsFn = bool (*)(const Platform& platform, const std::string& lastFrame,
                                     std::vector<std::string>& lines);

inline constexpr char kWindowOpenSymbol[] = "engine_window_open";
inline constexpr char kWindowScreenshotsSymbol[] = "engine_window_screenshots";

}  // namespace engine
