// Registers the game flow's types with the type registry.
#pragma once

namespace game {
void RegisterFlowTypes();
}
