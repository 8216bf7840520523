// GameObjectPool: a growing list of copies of one object template, handed out by index, in
// rotation, or by active state; a search that finds nothing grows the pool by one.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace com::Tolvi::Tools {

class GameObjectPool {
  public:
    using GameObjectPredicate = std::function<bool(engine::GameObject*)>;

    engine::Ref<engine::GameObject> objectPrefab;
    int _Actives = 0;
    engine::Ref<engine::Transform> objectParent;
    engine::Vector3 startPos;
    std::vector<engine::Ref<engine::GameObject>> pool;
    int nextIndx = 0;

    GameObjectPool(engine::GameObject* prefab, engine::Transform* parent, int startQuantity);
    GameObjectPool(engine::GameObject* prefab, engine::Vector3 spawnPosition, int startQuantity);

    int Count() const { return static_cast<int>(pool.size()); }
    int ActiveCount();

    void AddNewObjectToPool();
    // An index below Count switches that entry on; Count grows the pool by one (left as the
    // template made it). Anything else is out of range and gives none.
    engine::GameObject* GetByIndex(int index);
    // Strict rotation from the cursor; states are left alone. None when the pool is empty.
    engine::GameObject* GetNext();

    // Searches scan from entry 0 and leave the found entry's state alone. When nothing
    // qualifies (a missing predicate matches nothing) the pool grows by one and the new
    // object is returned, whatever its state.
    engine::GameObject* GetNextActive(const GameObjectPredicate& pred);
    engine::GameObject* GetNextActive();
    engine::GameObject* GetNextNotActive();

    void ToggleByIndex(int index, bool toggle);
    void ToggleAll(bool activate);

    // Existing objects join in the given order; null entries are skipped.
    void AddToPool(const std::vector<engine::GameObject*>& objects);
    void AddToPool(std::span<engine::GameObject* const> objects);

    std::vector<engine::Ref<engine::GameObject>> GetGameObjectArray() const { return pool; }
    std::vector<engine::Ref<engine::GameObject>> GetActiveGameObjectArray() const;
    // The pool's own list, not a copy.
    std::vector<engine::Ref<engine::GameObject>>& GetGameObjectList() { return pool; }
    std::vector<engine::Ref<engine::GameObject>> GetActiveGameObjectList() const;
};

}  // namespace com::Tolvi::Tools
