// Registers the UI state manager's types with the type registry.
#pragma once

namespace com::Tolvi::uiManager {
void RegisterUiManagerTypes();
}
