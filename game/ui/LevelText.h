// Texts that show the player's progress from the game manager's stored values: the level
// being played on the HUD, and the result of the level on the end screen.
#pragma once

#include <string>

#include "engine/reflect/Reflect.h"
#include "engine/ui/Graphic.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

// Writes `format` into the Text of its object, "{level}" replaced by the level being
// played, counted from 1 (the stored Level counts completed levels from 0).
class LevelText : public com::Tolvi::Tools::CachedReferences {
  public:
    std::string format = "LEVEL {level}";

    // On the first frame, once the game manager exists.
    void Start() override { Refresh(); }
    void Refresh();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("format", &T::format).Method("Refresh", &T::Refresh);
    }
};

// Writes the end screen's result into the Text of its object: `winFormat` or `loseFormat`,
// "{level}" replaced by the level just played, counted from 1. A level has been won exactly
// when the stored Tries read 0 at the end screen: a win clears them, a loss raises them.
class ResultText : public com::Tolvi::Tools::CachedReferences {
  public:
    std::string winFormat = "LEVEL {level}\nCOMPLETE!";
    std::string loseFormat = "LEVEL {level}\nFAILED";

    // Bound to the end screen's enable event, after the level's result is stored.
    void Refresh();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("winFormat", &T::winFormat)
            .Field("loseFormat", &T::loseFormat)
            .Method("Refresh", &T::Refresh);
    }
};

}  // namespace game
