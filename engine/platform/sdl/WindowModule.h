// The window back end's entry points when it is built as a loadable module: the runner
// loads it only to open a window, so a headless run loads none of SDL's libraries. The
// module resolves the engine's symbols against the executable that loads it.
#pragma once

#include <string>

#include "engine/platform/Platform.h"

namespace engine {

// Opens the window (an engine::SdlPlatform); null and `error` when it cannot.
using WindowOpenFn = Platform* (*)(std::string& error);
// Saves the last frame of a platform the module opened as a PNG; false and `error` if not.
using WindowScreenshotFn = bool (*)(const Platform& platform, const std::string& path,
                                    std::string& error);

inline constexpr char kWindowOpenSymbol[] = "engine_window_open";
inline constexpr char kWindowScreenshotSymbol[] = "engine_window_screenshot";

}  // namespace engine
