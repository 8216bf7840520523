// The pop-up that shows one entry's full trace over a dimmed screen.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine

namespace Tolvi {

class TraceLog final : public engine::Behaviour {
  public:
    // Stands in for an empty trace.
    static constexpr const char* kNoTrace =
        "Can't reach stack trace, please enable development build under Build Settings. (File > "
        "Build Settings)";

    engine::Ref<engine::Text> text;
    // Sent back to {0, 1} when the opening scale ends, not before.
    engine::Ref<engine::ScrollRect> scrollRect;
    engine::Ref<engine::RectTransform> main;
    // Fades to 0.6 on showing and to 0 on hiding.
    engine::Ref<engine::CanvasGroup> background;

    // Activates the object before starting the tweens; an unset reference only skips its own part.
    void ShowTraceLog(const std::string& trace);
    // The object stays active until main's 0.08-second shrink ends; without main it goes off at
    // once.
    void HideTraceLog();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("text", &T::text)
            .Field("scrollRect", &T::scrollRect)
            .Field("main", &T::main)
            .Field("background", &T::background)
            .Method("ShowTraceLog", &T::ShowTraceLog)
            .Method("HideTraceLog", &T::HideTraceLog);
    }
};

}  // namespace Tolvi
