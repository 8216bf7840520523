// The shipped main scene as the runner loads it, for the benchmarks of the whole game.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/World.h"

namespace bench {

// Every type registered as the runner does, the content installed, scene 0 loaded (no
// frame run yet); seed 1, so each benchmark measures the same level.
std::unique_ptr<engine::World> ShippedMainScene();

// Plays the loaded main scene past its fade, taps to start play, then runs `frames` frames
// more, at 30 a second.
void StartPlay(engine::World& world, int frames);

// A world whose scene is `count` plain objects in groups of 64, loaded: the bare engine
// beside a game scene of the same object count.
std::unique_ptr<engine::World> BareWorldOf(std::size_t count);

}  // namespace bench
