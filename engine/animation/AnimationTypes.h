// Registration of the animation types with the type registry.
#pragma once

namespace engine {

void RegisterAnimationTypes();

}  // namespace engine
