// Registers the level generation's types with the type registry.
#pragma once

namespace game {
void RegisterLevelTypes();
}
