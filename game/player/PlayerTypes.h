// Registers the player's types with the type registry.
#pragma once

namespace game {
void RegisterPlayerTypes();
}
