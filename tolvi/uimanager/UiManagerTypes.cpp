// Type registration for the UI state manager.
#include "tolvi/uimanager/UiManagerTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/uimanager/uiManager.h"
#include "tolvi/uimanager/uiState.h"

namespace com::Tolvi::uiManager {

void RegisterUiManagerTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<uiState>("com.Tolvi.uiManager.uiState");
    TypeRegistry::Register<uiManager>("com.Tolvi.uiManager.uiManager");
}

}  // namespace com::Tolvi::uiManager
