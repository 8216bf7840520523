// Recording the input a run's frames received, and each frame's length, as an input script
// (ScriptedInput.h) that plays the run back.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace engine {

class InputRecorder {
  public:
    // Adds one frame: its number (as scripts count them, increasing), the input it took,
    // its length and the screen's size. `defaultStep` is the length a headless playback
    // gives the frame when the script names none; a frame of another length gets a "step"
    // event. The size is recorded on the first frame and whenever it changes.
    void Add(std::uint64_t frame, const InputFrame& in, double step, double defaultStep,
             int screenWidth, int screenHeight);

    // A pause or focus notification sent before the next frame that is added.
    void Notice(AppNotice notice, bool value) { notices_.emplace_back(notice, value); }

    // The frames added so far as a list of script events.
    nlohmann::ordered_json Events() const;
    // The same as JSON text, one event a line.
    std::string Text() const;
    std::uint64_t frames() const { return frames_; }

  private:
    struct Recorded {
        std::uint64_t frame = 0, frames = 1;
        nlohmann::ordered_json event;
    };
    // A run of frames that share one event: the index of that event, or -1 for none.
    struct Run {
        long index = -1;
        bool open() const { return index >= 0; }
    };
    long Open(std::uint64_t frame, const char* kind, nlohmann::ordered_json value);
    void CloseAll();

    std::vector<Recorded> events_;
    std::uint64_t last_ = 0, frames_ = 0;
    bool havePointer_ = false;
    Vector2 pointer_;
    Run hold_, touches_, step_;
    std::vector<InputFrame::Finger> fingers_;
    double stepValue_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<std::pair<AppNotice, bool>> notices_;
    std::map<KeyCode, Run> heldKeys_;
};

// A float as a JSON number that reads back to exactly that float: its shortest decimal
// where that survives the reader's double, else the double the float is.
nlohmann::ordered_json ExactNumber(float v);

}  // namespace engine
