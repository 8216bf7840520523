// Registration of the physics types with the type registry.
#pragma once

namespace engine {

void RegisterPhysicsTypes();

}  // namespace engine
