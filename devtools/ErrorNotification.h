// The small pop-up that rises from the bottom of the screen when an error is logged while
// the console is out of sight; a tap on it opens the console.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace Tolvi {

class TolviDebugger;

class ErrorNotification final : public engine::Behaviour {
  public:
    engine::Ref<TolviDebugger> tolviDebugger;
    engine::Ref<engine::RectTransform> container;
    engine::Ref<engine::Text> text;

    // First frame: rests below its place, out of sight.
    void Start() override;
    void ShowError(const std::string& errorTxt);
    void HideError();
    void ClickError();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("tolviDebugger", &T::tolviDebugger)
            .Field("container", &T::container)
            .Field("text", &T::text)
            .Method("ShowError", &T::ShowError)
            .Method("HideError", &T::HideError)
            .Method("ClickError", &T::ClickError);
    }
};

}  // namespace Tolvi
