// The scripted players of headless runs. Both tap to start on the first frame the game
// allows it and tap the restart button as soon as it takes taps; the steering bot also
// reads the level (path, items, spikes) and steers as a decent player would.
#pragma once

#include <memory>

#include "app/runner/Options.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace app {

class Bot {
  public:
    virtual ~Bot() = default;
    // Fills the input of the coming frame from what the world shows after the last one.
    virtual void Fill(engine::World& world, engine::InputFrame& in) = 0;
};

std::unique_ptr<Bot> MakeBot(BotKind kind);

}  // namespace app
