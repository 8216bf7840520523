// A screen element that scales in and out, and may keep pulsing while shown.
#pragma once

#include "engine/core/EventList.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Ease.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/uimanager/IuiElement.h"

namespace game {

class ScaleElement : public com::Tolvi::Tools::CachedReferences,
                     public com::Tolvi::uiManager::IuiElement {
  public:
    engine::Vector3 startingValue{0, 0, 0};   // hidden scale
    engine::Vector3 finishingValue{1, 1, 1};  // shown scale
    float scaleTime = 0.2f;                   // the show and hide tweens
    engine::Ease scaleEasing = engine::Ease::linear;
    bool usePingPong = false;                    // whether a shown element keeps pulsing
    engine::Vector3 minValue{0.8f, 0.8f, 0.8f};  // the small end of the pulse
    float pingPongTime = 0.6f;                   // one leg of the pulse
    engine::Ease pingPongEasing = engine::Ease::linear;
    engine::EventList onShownComplete;
    engine::EventList onHideComplete;

    void SetElement() override;
    void ShowElement() override;
    void HideElement() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("startingValue", &T::startingValue)
            .Field("finishingValue", &T::finishingValue)
            .Field("scaleTime", &T::scaleTime)
            .Field("scaleEasing", &T::scaleEasing)
            .Field("usePingPong", &T::usePingPong)
            .Field("minValue", &T::minValue)
            .Field("pingPongTime", &T::pingPongTime)
            .Field("pingPongEasing", &T::pingPongEasing)
            .Field("onShownComplete", &T::onShownComplete)
            .Field("onHideComplete", &T::onHideComplete)
            .Method("SetElement", &T::SetElement)
            .Method("ShowElement", &T::ShowElement)
            .Method("HideElement", &T::HideElement);
    }
};

}  // namespace game
