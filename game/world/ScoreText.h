// Shows the level's score (points times multiplier, or the points alone) in the text of its
// own object, each time the object is shown and whenever content asks again.
#pragma once

#include <string>

#include "engine/reflect/Reflect.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class ScoreText : public com::Tolvi::Tools::CachedReferences {
  public:
    // Written before the number ("Score: ").
    std::string prefix;
    // The points collected so far instead of points times multiplier (the HUD during play).
    bool pointsOnly = false;

    void OnEnable() override;
    void Refresh();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("prefix", &T::prefix)
            .Field("pointsOnly", &T::pointsOnly)
            .Method("Refresh", &T::Refresh);
    }
};

}  // namespace game
