// The first screen's swipe hint: a hand that slides from side to side while it is active.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Ease.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class Onboarding : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::GameObject> hand;
    float amplitud = 0;  // half the hand's travel, in its parent's units
    float time = 0;      // one leg of the slide
    engine::Ease easing = engine::Ease::linear;

    // Puts the hand at (-amplitud, 0, 0) and slides its local x to +amplitud and back,
    // without end. The hand's earlier slide is cancelled first, so activations never
    // stack endless tweens.
    void OnEnable() override;
    // The slide stops while the hint is inactive.
    void OnDisable() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("hand", &T::hand)
            .Field("amplitud", &T::amplitud)
            .Field("time", &T::time)
            .Field("easing", &T::easing);
    }
};

}  // namespace game
