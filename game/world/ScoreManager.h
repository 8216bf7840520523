// The level's score: points for collected parts times a multiplier that zones and
// bystanders raise. Sits on the game manager's scene object; a restart reloads it fresh.
#pragma once

#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class ScoreManager : public com::Tolvi::Tools::CachedReferences {
  public:
    int pointsPerPart = 0;
    int score = 0;
    int multiplier = 1;
    // Observe-only, for presentation (the HUD's score, sound): raised after a part's points
    // are added and after each rise of the multiplier; nothing of the score depends on them.
    engine::EventList onPointsAdded;
    engine::EventList onMultiplierAdded;

    int Score() const { return score; }
    int Multipler() const { return multiplier; }

    void AddPoints();
    void AddMultiplier();
    // score x multiplier, worked out in 64 bits and clamped to the range of int, so a
    // huge multiplier never wraps into a negative score.
    int GetScore() const;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("pointsPerPart", &T::pointsPerPart)
            .Field("score", &T::score)
            .Field("multiplier", &T::multiplier)
            .Field("onPointsAdded", &T::onPointsAdded)
            .Field("onMultiplierAdded", &T::onMultiplierAdded)
            .Property("Score", &T::Score, nullptr)
            .Property("Multipler", &T::Multipler, nullptr)
            .Method("AddPoints", &T::AddPoints)
            .Method("AddMultiplier", &T::AddMultiplier)
            .Method("GetScore", &T::GetScore);
    }
};

}  // namespace game
