// Dressing from a set of models.
#include "game/world/RandomBodyPart.h"

#include "engine/core/Debug.h"
#include "engine/core/Random.h"

namespace game {

// Draws one index and walks the whole set, switching each model that is present on or off by
// comparing its index with the draw; an empty set is reported and makes no draw.
void RandomBodyPart::SelectOne() {
    if (models.empty()) {
        engine::Debug::LogError("models of " + tag + " was not found!");
        return;
    }
    // The upper bound is exclusive: three models give 0, 1 or 2.
    const int k = engine::Random::Range(0, static_cast<int>(models.size()));
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (engine::GameObject* m = models[i].get())
            m->SetActive(static_cast<int>(i) == k);
        else
            engine::Debug::LogError("model " + std::to_string(i) + " of " + tag +
                                    " was not found!");
    }
}

}  // namespace game
