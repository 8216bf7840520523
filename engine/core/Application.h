// Application-wide facts and notifications: data directory, version, frame pacing, quit.
#pragma once

#include <string>

#include "engine/core/Event.h"

namespace engine {

class Application {
  public:
    // Where stored settings, the save file, logs and service records live. Chosen at
    // start-up: --data-dir, else $XDG_DATA_HOME/<company>/<product>, else
    // ~/.local/share/<company>/<product>, with the names the app gives SetProductName.
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(const std::string& dir);  // creates the directory
    static std::string DefaultPersistentDataPath();
    // The engine knows no product of its own; the executable names itself before start-up.
    static void SetProductName(std::string company, std::string product);

    static const std::string& version();

    // Frames per second the window back end paces to and the headless clock steps at;
    // -1 means the platform default (60).
    static inline int targetFrameRate = -1;
    static int EffectiveFrameRate() { return targetFrameRate > 0 ? targetFrameRate : 60; }

    static bool isPlaying() { return playing_; }
    static void SetPlaying(bool p) { playing_ = p; }
    // Asks the platform to stop after the current frame.
    static void Quit() { quitRequested_ = true; }
    static bool QuitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }

    static bool isFocused() { return focused_; }
    static bool isPaused() { return paused_; }
    static void SetFocusedFlag(bool f) { focused_ = f; }
    static void SetPausedFlag(bool p) { paused_ = p; }

    // Raised once, before behaviours get OnApplicationQuit.
    static Event<>& quitting();

  private:
    static inline bool playing_ = false;
    static inline bool quitRequested_ = false;
    static inline bool focused_ = true;
    static inline bool paused_ = false;
};

}  // namespace engine
