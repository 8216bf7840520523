// The shipped main scene as the runner loads it, for the benchmarks of the whole game.
#pragma once

#include <memory>

#include "engine/core/World.h"

namespace bench {

// Every type registered as the runner does, the content installed, scene 0 loaded (no
// frame run yet); seed 1, so each benchmark measures the same level.
std::unique_ptr<engine::World> ShippedMainScene();

}  // namespace bench
