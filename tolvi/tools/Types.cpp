// Registers the tool library's components and records under their content names.
#include "tolvi/tools/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/tools/CachedReferences.h"

namespace com::Tolvi::Tools {

void RegisterToolsTypes() {
    engine::TypeRegistry::Register<CachedReferences>("com.Tolvi.Tools.CachedReferences");
}

}  // namespace com::Tolvi::Tools
