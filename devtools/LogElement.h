// One console entry: its text, the icon of its kind, the shaded background of every other
// entry, and the trace it opens when tapped.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Debug.h"
#include "engine/math/Color.h"
#include "engine/reflect/Reflect.h"

namespace engine {
class Image;
class LayoutGroup;
class Sprite;
class Text;
}  // namespace engine

namespace Tolvi {

class Console;

class LogElement final : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Image> background;
    engine::Ref<engine::LayoutGroup> layoutGroup;
    engine::Ref<engine::Sprite> logSrite;
    engine::Ref<engine::Sprite> warningSprite;
    engine::Ref<engine::Sprite> errorSprite;
    // The icon's tint for each kind: templates cannot refer to sprite assets (those live in
    // scenes), so content tells the kinds apart by colour as well.
    engine::Color logTint = engine::Color::white();
    engine::Color warningTint = engine::Color::white();
    engine::Color errorTint = engine::Color::white();
    engine::LogType logType = engine::LogType::Log;
    engine::Ref<Console> console;
    std::string trace;

    void InitializeLog(const std::string& log, bool applyBackground, const std::string& stacktrace,
                       engine::LogType type);
    void ShowTrace();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("text", &T::text)
            .Field("image", &T::image)
            .Field("background", &T::background)
            .Field("layoutGroup", &T::layoutGroup)
            .Field("logSrite", &T::logSrite)
            .Field("warningSprite", &T::warningSprite)
            .Field("errorSprite", &T::errorSprite)
            .Field("logTint", &T::logTint)
            .Field("warningTint", &T::warningTint)
            .Field("errorTint", &T::errorTint)
            .Method("ShowTrace", &T::ShowTrace);
    }
};

}  // namespace Tolvi
