// Registers the tool library's components and records under their content names.
#include "tolvi/tools/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/tools/ObjectPooler.h"

namespace com::Tolvi::Tools {

void RegisterToolsTypes() {
    engine::TypeRegistry::Register<CachedReferences>("com.Tolvi.Tools.CachedReferences");
    // The pooler and its record are declared outside the library's namespace.
    engine::TypeRegistry::Register<ObjectPooler::Pool>("ObjectPooler.Pool");
    engine::TypeRegistry::Register<ObjectPooler>("ObjectPooler");
}

}  // namespace com::Tolvi::Tools
