// Registers every type of the game's rooms, and the engine types its content uses.
#pragma once

namespace game {
void RegisterGameTypes();
}
