// Registers the rendering types with the type registry (content, panels, console).
#pragma once

namespace engine {
void RegisterRenderTypes();
}
