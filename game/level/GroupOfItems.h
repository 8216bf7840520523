// An authored group of items: a pair side by side across the path, or a line one behind
// the other along it at one sideways offset.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

namespace game {

struct GroupOfItems {
    // True: a side-by-side pair; false: a line along the path.
    bool horizontal = false;
    // The item templates to choose from; each carries a PlaceableItem.
    std::vector<engine::Ref<engine::GameObject>> prefabs;
    // A line's length: x the least, y the most, both included.
    engine::Vector2Int numberOfItems;
    // Spacing of a line's items along the path (world units).
    float distanceBetweenItems = 0;
    // A line's sideways offset is drawn between -amplitud and +amplitud.
    float amplitud = 0;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("horizontal", &T::horizontal)
            .Field("prefabs", &T::prefabs)
            .Field("numberOfItems", &T::numberOfItems)
            .Field("distanceBetweenItems", &T::distanceBetweenItems)
            .Field("amplitud", &T::amplitud);
    }
};

}  // namespace game
