// Holds the HUD's energy bar for whoever needs it; no behaviour of its own.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class HUDManager : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::GameObject> energyBar;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("energyBar", &T::energyBar);
    }
};

}  // namespace game
