// GameObjectPool: copies, look-ups, toggles and exports.
#include "tolvi/tools/GameObjectPool.h"

#include "tolvi/tools/ObjectPool.h"

namespace com::Tolvi::Tools {

using engine::GameObject;
using engine::Ref;

// Fills a list with copies of the template and hands them out by index, in rotation or by active
// state. Both constructors go through AddNewObjectToPool, which adds nothing when no copy could be
// made. The searches fall back on GetByIndex(Count()), which grows the pool. None of these methods
// removes an entry, even one whose object is gone.
GameObjectPool::GameObjectPool(GameObject* prefab, engine::Transform* parent, int startQuantity)
    : objectPrefab(prefab), objectParent(parent), startPos(engine::Vector3::zero()) {
    for (int i = 0; i < startQuantity; ++i) AddNewObjectToPool();
}

GameObjectPool::GameObjectPool(GameObject* prefab, engine::Vector3 spawnPosition, int startQuantity)
    : objectPrefab(prefab), startPos(spawnPosition) {
    for (int i = 0; i < startQuantity; ++i) AddNewObjectToPool();
}

// Counts afresh on each call; _Actives keeps that result and does not follow later toggles.
int GameObjectPool::ActiveCount() {
    int n = 0;
    for (auto& go : pool) n += detail::HasState(go.get(), true) ? 1 : 0;
    _Actives = n;
    return n;
}

void GameObjectPool::AddNewObjectToPool() {
    if (GameObject* go = detail::MakePoolCopy(objectPrefab, objectParent, startPos))
        pool.emplace_back(go);
}

GameObject* GameObjectPool::GetByIndex(int index) {
    if (index >= 0 && index < Count()) {
        if (GameObject* go = pool[index].get()) go->SetActive(true);
    } else if (index == Count()) {
        AddNewObjectToPool();
    }
    // Count() is read again after the growth: with 3 entries, index 3 adds a fourth and now
    // passes, but if no copy was made it is still out of range and gives null.
    return index >= 0 && index < Count() ? pool[index].get() : nullptr;
}

GameObject* GameObjectPool::GetNext() {
    if (pool.empty()) return nullptr;
    // The cursor rests one past the end after the last entry, so 3 entries give 0, 1, 2, then 0
    // again, and entries added in between come before the wrap.
    if (nextIndx < 0 || nextIndx >= Count()) nextIndx = 0;
    return pool[nextIndx++].get();
}

GameObject* GameObjectPool::GetNextActive(const GameObjectPredicate& pred) {
    if (pred)
        for (auto& r : pool)
            if (GameObject* go = r.get(); detail::HasState(go, true) && pred(go)) return go;
    // The new object is returned without being put to the predicate.
    return GetByIndex(Count());
}

GameObject* GameObjectPool::GetNextActive() {
    for (auto& r : pool)
        if (detail::HasState(r.get(), true)) return r.get();
    return GetByIndex(Count());
}

GameObject* GameObjectPool::GetNextNotActive() {
    for (auto& r : pool)
        if (detail::HasState(r.get(), false)) return r.get();
    return GetByIndex(Count());
}

void GameObjectPool::ToggleByIndex(int index, bool toggle) {
    if (index < 0 || index >= Count()) return;
    if (GameObject* go = pool[index].get()) go->SetActive(toggle);
}

void GameObjectPool::ToggleAll(bool activate) {
    for (auto& r : pool)
        if (GameObject* go = r.get()) go->SetActive(activate);
}

void GameObjectPool::AddToPool(const std::vector<GameObject*>& objects) {
    AddToPool(std::span<GameObject* const>(objects));
}

// Duplicates are not looked for: an object added twice is counted twice.
void GameObjectPool::AddToPool(std::span<GameObject* const> objects) {
    for (GameObject* go : objects)
        if (go) pool.emplace_back(go);
}

std::vector<Ref<GameObject>> GameObjectPool::GetActiveGameObjectArray() const {
    std::vector<Ref<GameObject>> out;
    for (auto& r : pool)
        if (detail::HasState(r.get(), true)) out.push_back(r);
    return out;
}

std::vector<Ref<GameObject>> GameObjectPool::GetActiveGameObjectList() const {
    return GetActiveGameObjectArray();
}

}  // namespace com::Tolvi::Tools
