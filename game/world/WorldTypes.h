// Type registration for the world: pick-ups, obstacles, runners and bystanders, score and
// multiplier, and the final sequences.
#pragma once

namespace game {

void RegisterWorldTypes();

}  // namespace game
