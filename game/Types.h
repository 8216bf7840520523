// Registers every type of the game's rooms with the type registry.
#pragma once

namespace game {
void RegisterGameTypes();
}
