// Type registration for the save library: the auto-save component, the facade's switch,
// and the file-deleting clear, callable from the console.
#include "tolvi/saver/SaverTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/saver/SaveManager.h"
#include "tolvi/saver/Saver.h"
#include "tolvi/saver/ShowDataSaved.h"

namespace com::Tolvi::Saver {

void RegisterSaverTypes() {
    using engine::TypeBuilder;
    using engine::TypeRegistry;
    TypeRegistry::Register<ShowDataSaved>("com.Tolvi.Saver.ShowDataSaved");
    // The facade and the file store are static classes: their members are named here.
    TypeRegistry::Register<SaveManager>("com.Tolvi.Saver.SaveManager",
                                        [](TypeBuilder<SaveManager>& t) {
                                            t.StaticField("instantSave", &SaveManager::instantSave);
                                        });
    TypeRegistry::Register<Saver>("com.Tolvi.Saver.Saver", [](TypeBuilder<Saver>& t) {
        t.StaticMethod("Clear", &Saver::Clear, engine::kConsoleFunction);
    });
}

}  // namespace com::Tolvi::Saver
