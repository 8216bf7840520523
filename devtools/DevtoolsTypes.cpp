// Registration of the developer tools' components, under the namespace "Tolvi".
#include "devtools/DevtoolsTypes.h"

#include "devtools/Actions.h"
#include "devtools/BooleanUI.h"
#include "devtools/Console.h"
#include "devtools/DebuggingVariables.h"
#include "devtools/ErrorNotification.h"
#include "devtools/LogElement.h"
#include "devtools/SwitchLogVisibility.h"
#include "devtools/Test.h"
#include "devtools/TolviDebugger.h"
#include "devtools/TraceLog.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiModule.h"  // the overlay's fields are of every UI type

namespace Tolvi {

// Pairs each component class with a fixed name in the type registry, after the UI types have been
// registered. It keeps no state of its own, and what the registry learns about a class's fields
// and methods comes from that class's own Reflect.
void RegisterDevtoolsTypes() {
    engine::RegisterUiTypes();  // the overlay is made of them
    // The name is a literal, so renaming a class leaves its registered name unchanged until the
    // string is edited too.
    engine::TypeRegistry::Register<TolviDebugger>("Tolvi.TolviDebugger");
    engine::TypeRegistry::Register<TolviInfo>("Tolvi.TolviInfo");
    engine::TypeRegistry::Register<Console>("Tolvi.Console");
    // LogElement's Reflect leaves out logType, console and trace, which InitializeLog fills at run
    // time.
    engine::TypeRegistry::Register<LogElement>("Tolvi.LogElement");
    engine::TypeRegistry::Register<TraceLog>("Tolvi.TraceLog");
    engine::TypeRegistry::Register<ErrorNotification>("Tolvi.ErrorNotification");
    engine::TypeRegistry::Register<SwitchLogVisibility>("Tolvi.SwitchLogVisibility");
    engine::TypeRegistry::Register<Actions>("Tolvi.Actions");
    engine::TypeRegistry::Register<ActionsFunction>("Tolvi.ActionsFunction");
    engine::TypeRegistry::Register<ActionsVariable>("Tolvi.ActionsVariable");
    engine::TypeRegistry::Register<BooleanUI>("Tolvi.BooleanUI");
    engine::TypeRegistry::Register<DebuggingVariables>("Tolvi.DebuggingVariables");
    engine::TypeRegistry::Register<DebuggingVariable>("Tolvi.DebuggingVariable");
    // Test's Reflect calls that of its base CachedReferences first, so the base's fields come
    // along here.
    engine::TypeRegistry::Register<Test>("Tolvi.Test");
}

}  // namespace Tolvi
