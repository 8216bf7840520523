// The on/off switch of a boolean row: a dot that sits right (orange) when on and left
// (grey) when off, and an event list raised when the user flips it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

namespace Tolvi {

class BooleanUI final : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> dotPosition;
    engine::Ref<engine::Image> dotColor;
    engine::EventList onSwitch;
    bool boolState = false;

    // Shows the value at once.
    void Init(bool value);
    // Shows the value, the dot sliding there.
    void SetBoolean(bool value);
    // The user's tap: flips the value and raises onSwitch.
    void SwitchBool();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("dotPosition", &T::dotPosition)
            .Field("dotColor", &T::dotColor)
            .Field("onSwitch", &T::onSwitch)
            .Field("boolState", &T::boolState)
            .Method("Init", &T::Init)
            .Method("SetBoolean", &T::SetBoolean)
            .Method("SwitchBool", &T::SwitchBool);
    }
};

}  // namespace Tolvi
