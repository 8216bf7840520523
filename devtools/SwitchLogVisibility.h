// One of the console's three filter buttons (logs, warnings, errors): a tap hides or shows
// every entry of its kind and dims the button while they are hidden.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class CanvasGroup;
}

namespace Tolvi {

class Console;

class SwitchLogVisibility final : public engine::Behaviour {
  public:
    engine::Ref<Console> console;
    engine::Ref<engine::CanvasGroup> canvasGroup;  // its own, found on first use
    bool active = true;

    // 0 logs, 1 warnings, 2 errors.
    void Switch(int index);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("console", &T::console)
            .Field("canvasGroup", &T::canvasGroup)
            .Field("active", &T::active)
            .Method("Switch", &T::Switch);
    }
};

}  // namespace Tolvi
