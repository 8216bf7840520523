// The end screen's restart button: fades in and only then takes taps.
#pragma once

#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class RestartButton : public com::Tolvi::Tools::CachedReferences {
  public:
    // The canvas group of this scene object; taken from it when not authored.
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Awake() override;
    // Alpha from its current value to 1 in 0.25 s; then the group blocks raycasts and is
    // interactable.
    void EnableButton();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("canvasGroup", &T::canvasGroup).Method("EnableButton", &T::EnableButton);
    }
};

}  // namespace game
