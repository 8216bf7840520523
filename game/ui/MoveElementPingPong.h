// A screen element that scales in, then moves back and forth between two marks until it is
// hidden.
#pragma once

#include "engine/core/EventList.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/tween/Ease.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/uimanager/IuiElement.h"

namespace game {

class MoveElementPingPong : public com::Tolvi::Tools::CachedReferences,
                            public com::Tolvi::uiManager::IuiElement {
  public:
    engine::Ref<engine::Transform> initPos;   // where the element starts
    engine::Ref<engine::Transform> finalPos;  // the other end of its move
    float moveTime = 0.2f;                    // one leg of the move
    engine::Ease moveEasing = engine::Ease::linear;
    bool useScale = true;  // whether showing first scales the element up
    engine::Vector3 startingValue{0, 0, 0};
    engine::Vector3 finishingValue{1, 1, 1};
    float scaleTime = 0.2f;
    engine::Ease scaleEasing = engine::Ease::linear;
    engine::EventList onShownComplete;  // when the scale-up ends
    engine::EventList onHideComplete;   // when the hide ends

    void SetElement() override;
    void ShowElement() override;
    void HideElement() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("initPos", &T::initPos)
            .Field("finalPos", &T::finalPos)
            .Field("moveTime", &T::moveTime)
            .Field("moveEasing", &T::moveEasing)
            .Field("useScale", &T::useScale)
            .Field("startingValue", &T::startingValue)
            .Field("finishingValue", &T::finishingValue)
            .Field("scaleTime", &T::scaleTime)
            .Field("scaleEasing", &T::scaleEasing)
            .Field("onShownComplete", &T::onShownComplete)
            .Field("onHideComplete", &T::onHideComplete)
            .Method("SetElement", &T::SetElement)
            .Method("ShowElement", &T::ShowElement)
            .Method("HideElement", &T::HideElement);
    }

  private:
    // Back and forth to finalPos's position as it is now, without end.
    void StartMove();
};

}  // namespace game
