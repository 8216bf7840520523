// The run's recording: listens where each frame begins, so it holds what the game received
// whatever gave it (the bot, a script or the window).
#include "app/runner/Recorder.h"

#include <iostream>

#include "app/runner/Outputs.h"
#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace app {

void RunRecorder::Attach(engine::World& world, const std::string& path) {
    world_ = &world;
    path_ = path;
    world.onFrameBegin = [this](std::uint64_t frame, const engine::InputFrame& in, double step) {
        // What a headless playback's virtual clock gives this frame when the script names
        // no length.
        const double headless = 1.0 / engine::Application::EffectiveFrameRate();
        recorder_.Add(frame, in, step, headless, engine::Screen::width(), engine::Screen::height());
    };
    world.onApplicationNotice = [this](engine::AppNotice notice, bool value) {
        recorder_.Notice(notice, value);
    };
}

void RunRecorder::Detach() {
    if (!world_) return;
    world_->onFrameBegin = nullptr;
    world_->onApplicationNotice = nullptr;
    world_ = nullptr;
}

bool RunRecorder::Finish() {
    if (!world_) return true;
    Detach();
    const std::string text = recorder_.Text();
    std::string error;
    if (!WriteRunOutput(path_, text, error)) {
        std::cerr << "runner: no recording written to " << OutputName(path_) << ": " << error
                  << "\n";
        return false;
    }
    std::cerr << "runner: input of " << recorder_.frames() << " frames recorded to "
              << OutputName(path_) << "\n";
    return true;
}

}  // namespace app
