// The full-screen black overlay: fades in from black when the scene starts, then lets the
// player interact; fades to black before a restart.
#pragma once

#include "engine/reflect/Reflect.h"
#include "engine/ui/Canvas.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class BlackFade : public com::Tolvi::Tools::CachedReferences {
  public:
    // The overlay's canvas group on this scene object, taken when it is created.
    engine::Ref<engine::CanvasGroup> canvasGroup;

    void Awake() override;
    // Alpha 1 at once, then to 0 over 0.2 s after 0.1 s; then the game manager allows
    // interaction.
    void FadeOut();
    // Alpha 0 at once, then to 1 over 0.2 s; then the game manager restarts the game.
    void FadeIn();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("canvasGroup", &T::canvasGroup)
            .Method("FadeOut", &T::FadeOut)
            .Method("FadeIn", &T::FadeIn);
    }

  private:
    engine::CanvasGroup* Group();
};

}  // namespace game
