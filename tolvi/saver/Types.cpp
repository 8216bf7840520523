// Type registration for the save library: the auto-save component, the facade's switch,
// and the file-deleting clear, callable from the console.
#include "tolvi/saver/Types.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/ShowDataSaved.h"

namespace com::Tolvi::Saver {

void RegisterSaverTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<ShowDataSaved>("com.Tolvi.Saver.ShowDataSaved");

    auto& manager = const_cast<engine::TypeInfo&>(
        TypeRegistry::Register<SaveManager>("com.Tolvi.Saver.SaveManager"));
    if (manager.statics.empty())
        engine::TypeBuilder<SaveManager>(manager).StaticField("instantSave",
                                                              &SaveManager::instantSave);

    // A static operation: it takes no instance, so the panels may pass none.
    auto& saver =
        const_cast<engine::TypeInfo&>(TypeRegistry::Register<Saver>("com.Tolvi.Saver.Saver"));
    if (!saver.Method("Clear")) {
        engine::MethodInfo clear;
        clear.name = "Clear";
        clear.returnTypeName = "void";
        clear.marks = engine::kConsoleFunction;
        clear.invoke = [](void*, const engine::Json&, engine::ResolveContext*) -> engine::Json {
            Saver::Clear();
            return nullptr;
        };
        saver.methods.push_back(std::move(clear));
    }
}

}  // namespace com::Tolvi::Saver
