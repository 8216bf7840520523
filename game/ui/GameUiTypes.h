// Registers the game's UI types with the type registry.
#pragma once

namespace game {
void RegisterUiTypes();
}
