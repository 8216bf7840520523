// Registers the tool library's components and records under their content names.
#include "tolvi/tools/ToolsTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/tools/NamesDataWrapper.h"
#include "tolvi/tools/ObjectPooler.h"
#include "tolvi/tools/SimpleColorChanger.h"

namespace com::Tolvi::Tools {

void RegisterToolsTypes() {
    engine::TypeRegistry::Register<CachedReferences>("com.Tolvi.Tools.CachedReferences");
    // The pooler and its record are declared outside the library's namespace.
    engine::TypeRegistry::Register<ObjectPooler::Pool>("ObjectPooler.Pool");
    engine::TypeRegistry::Register<ObjectPooler>("ObjectPooler");
    engine::TypeRegistry::Register<NamesDataWrapper>("com.Tolvi.Tools.NamesDataWrapper");
    engine::TypeRegistry::Register<SimpleColorChanger>("com.Tolvi.Tools.SimpleColorChanger");
}

}  // namespace com::Tolvi::Tools
