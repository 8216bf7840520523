// Input scripts for headless runs: from a JSON description, or a simple bot that plays
// like a person would (tap to start, then drag from side to side, tap now and then).
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

// A JSON list of events, each at a frame (1-based):
//   {"frame": 30, "tap": [540, 960]}                  press on this frame, release on the next
//   {"frame": 40, "hold": [540, 960], "frames": 20}   hold the pointer still for n frames
//   {"frame": 60, "drag": [[200, 900], [880, 900]], "frames": 30}
//   {"frame": 90, "touches": [[100, 900], [300, 900]], "frames": 10}
//   {"frame": 95, "key": "Space"}                     a key press on this frame
//   {"frame": 99, "text": "ls"}                       typed characters
//   {"frame": 99, "pointer": [540, 960]}              move the pointer without pressing
//   {"frame": 99, "holdKey": "A", "frames": 5}        a key held down for n frames
//   {"frame": 1, "step": 0.0167, "frames": 30}        these frames last this many seconds
//   {"frame": 1, "screen": [720, 1280]}               headless, the screen is this size
//   {"frame": 9, "focus": false}                      headless, notified before the frame
//   {"frame": 9, "pause": true}                       (as a window's focus and minimising)
// A touches event may name its fingers' ids, "ids": [0, 2] (default 0, 1, ...). Each event
// has "frame", optionally "frames" (default 1), and exactly one kind; anything else is
// refused. Events under way on one frame apply in script order. The pointer stays where
// the last event put it.
// Throws std::invalid_argument naming the event that is wrong (and, from a file, the file).
InputScript InputScriptFromJson(const nlohmann::json& events);
InputScript InputScriptFromFile(const std::string& path);

// `script` played on a screen of another size than the one it names with its "screen"
// events (a recording replayed in a window of another size): its pointer and touch positions
// are scaled, width and height each, to the screen as it is now (Screen), so they land where
// they did. Input the script does not give this frame (the window's own pointer) is left as
// it is. `onScale(fromW, fromH, toW, toH)` is told each time the scale changes.
InputScript FitToScreen(InputScript script,
                        std::function<void(int, int, int, int)> onScale = nullptr);

// The bot for unattended runs: `screenW` x `screenH` pixels.
InputScript BotScript(int screenW, int screenH);

}  // namespace engine
