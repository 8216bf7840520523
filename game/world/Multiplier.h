// One multiplier zone: a floor tile in its own colour with a label, which glows and
// switches its label's font when activated, raising the game's multiplier each time.
#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLabel.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class Multiplier : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Color multiplierColor = engine::Color::white();
    engine::Ref<engine::MeshRenderer> floor;
    engine::Ref<engine::TextLabel> text;
    // Entry 0: the label's font while inactive; entry 1: after activation.
    std::vector<engine::Ref<engine::FontAsset>> fontAsset;

    // Colours the floor's own material and sets the inactive font.
    void Awake() override;
    // Lights the zone, raises the multiplier, announces it and vibrates; no once-only
    // guard, each call counts.
    void ActivateMultiplier();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("multiplierColor", &T::multiplierColor)
            .Field("floor", &T::floor)
            .Field("text", &T::text)
            .Field("fontAsset", &T::fontAsset)
            .Method("ActivateMultiplier", &T::ActivateMultiplier);
    }

  private:
    void SetFont(std::size_t index);
};

}  // namespace game
