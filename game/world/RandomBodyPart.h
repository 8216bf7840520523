// One dressing set of a character: alternative models for one region, of which exactly
// one is shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"

namespace game {

struct RandomBodyPart {
    // A label for the editor; not read by code.
    std::string tag;
    std::vector<engine::Ref<engine::GameObject>> models;

    // Shows one model chosen uniformly at random and switches the others off. One draw
    // per call, even for a set of one, so the shared random sequence does not depend on
    // the sets' sizes.
    void SelectOne();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("tag", &T::tag).Field("models", &T::models);
    }
};

}  // namespace game
