// Sits on the object whose animation raises the hide animation's end event; that event
// wins the level.
#pragma once

#include "engine/reflect/Reflect.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class AnimationEvents : public com::Tolvi::Tools::CachedReferences {
  public:
    // Win() on the game manager, whatever the current state.
    void OnHideComplete();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Method("OnHideComplete", &T::OnHideComplete);
    }
};

}  // namespace game
