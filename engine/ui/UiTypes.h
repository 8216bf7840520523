// Registers the UI types with the type registry (content, panels, console).
#pragma once

namespace engine {
void RegisterUiTypes();
}
