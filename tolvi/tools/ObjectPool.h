// ObjectPool<T>: a growing list of copies of one object template, each paired with its component
// of type T, handed out by index, in rotation, or by active state. It never destroys or shrinks.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"

namespace com::Tolvi::Tools {

namespace detail {
// A live copy of `prefab` at world position `position`, identity rotation, under `parent` when
// there is one; null (and an error in the log) when the template is missing.
engine::GameObject* MakePoolCopy(const engine::Ref<engine::GameObject>& prefab,
                                 engine::Transform* parent, engine::Vector3 position);
// Active means the object's own flag; an entry whose object is gone is neither.
inline bool HasState(const engine::GameObject* go, bool active) {
    return go && go->activeSelf() == active;
}
}  // namespace detail

template <class T>
class ObjectPool {
  public:
    struct PoolObject {
        engine::Ref<engine::GameObject> poolGameObject;
        engine::Ref<T> poolScript;  // empty when the object has no T
        PoolObject(engine::GameObject* gameObject, T* script)
            : poolGameObject(gameObject), poolScript(script) {}
    };
    // Distinct names so that an empty predicate can be passed without ambiguity.
    using GameObjectPredicate = std::function<bool(engine::GameObject*)>;
    using ComponentPredicate = std::function<bool(T*)>;

    engine::Ref<engine::GameObject> objectPrefab;
    int _Actives = 0;
    engine::Ref<engine::Transform> objectParent;
    engine::Vector3 startPos;
    std::vector<PoolObject> pool;
    int nextIndx = 0;

    ObjectPool(engine::GameObject* prefab, engine::Transform* parent, int startQuantity)
        : objectPrefab(prefab), objectParent(parent), startPos(engine::Vector3::zero()) {
        Fill(startQuantity);
    }
    ObjectPool(engine::GameObject* prefab, engine::Vector3 spawnPosition, int startQuantity)
        : objectPrefab(prefab), startPos(spawnPosition) {
        Fill(startQuantity);
    }

    int Count() const { return static_cast<int>(pool.size()); }
    int ActiveCount() {
        int n = 0;
        for (auto& e : pool) n += detail::HasState(e.poolGameObject.get(), true) ? 1 : 0;
        _Actives = n;
        return n;
    }

    void AddNewObjectToPool() {
        if (engine::GameObject* go = detail::MakePoolCopy(objectPrefab, objectParent, startPos))
            pool.emplace_back(go, go->GetComponent<T>());
    }

    // An index below Count switches that entry on; Count grows the pool by one (left as the
    // template made it). Anything else is out of range and gives none.
    T* GetByIndex(int index) {
        const PoolObject* e = EntryForIndex(index);
        return e ? e->poolScript.get() : nullptr;
    }
    engine::GameObject* GetGameObjectByIndex(int index) {
        const PoolObject* e = EntryForIndex(index);
        return e ? e->poolGameObject.get() : nullptr;
    }

    // Strict rotation from the cursor; states are left alone. None when the pool is empty.
    T* GetNext() {
        const PoolObject* e = NextEntry();
        return e ? e->poolScript.get() : nullptr;
    }
    engine::GameObject* GetNextGameObject() {
        const PoolObject* e = NextEntry();
        return e ? e->poolGameObject.get() : nullptr;
    }

    // Searches scan from entry 0; a missing predicate matches nothing; none when nothing
    // qualifies. The found entry's state is left alone.
    engine::GameObject* GetNextGameObjectActive(const GameObjectPredicate& pred) {
        return ObjectOf(Find(true, pred));
    }
    engine::GameObject* GetNextGameObjectActive(const ComponentPredicate& pred) {
        return ObjectOf(Find(true, pred));
    }
    engine::GameObject* GetNextGameObjectActive() { return ObjectOf(Find(true)); }
    T* GetNextActive(const GameObjectPredicate& pred) { return ScriptOf(Find(true, pred)); }
    T* GetNextActive(const ComponentPredicate& pred) { return ScriptOf(Find(true, pred)); }
    T* GetNextActive() { return ScriptOf(Find(true)); }
    engine::GameObject* GetNextGameObjectNotActive(const GameObjectPredicate& pred) {
        return ObjectOf(Find(false, pred));
    }
    engine::GameObject* GetNextGameObjectNotActive(const ComponentPredicate& pred) {
        return ObjectOf(Find(false, pred));
    }
    engine::GameObject* GetNextGameObjectNotActive() { return ObjectOf(Find(false)); }
    T* GetNextNotActive(const GameObjectPredicate& pred) { return ScriptOf(Find(false, pred)); }
    T* GetNextNotActive(const ComponentPredicate& pred) { return ScriptOf(Find(false, pred)); }
    T* GetNextNotActive() { return ScriptOf(Find(false)); }

    void ToggleByIndex(int index, bool toggle) {
        if (index < 0 || index >= Count()) return;
        if (engine::GameObject* go = pool[index].poolGameObject.get()) go->SetActive(toggle);
    }
    void ToggleAll(bool activate) {
        for (auto& e : pool)
            if (engine::GameObject* go = e.poolGameObject.get()) go->SetActive(activate);
    }

    // Existing objects or components join in the given order; null entries are skipped.
    void AddToPool(const std::vector<engine::GameObject*>& objects) { AddObjects(objects); }
    void AddToPool(std::span<engine::GameObject* const> objects) { AddObjects(objects); }
    void AddToPool(const std::vector<T*>& scripts) { AddScripts(scripts); }
    void AddToPool(std::span<T* const> scripts) { AddScripts(scripts); }

    // Exports, in pool order, as new containers.
    std::vector<engine::Ref<T>> GetArray() const { return Scripts(false); }
    std::vector<engine::Ref<T>> GetActiveArray() {
        std::vector<engine::Ref<T>> out;
        out.reserve(ActiveCount());
        for (auto& e : pool)
            if (detail::HasState(e.poolGameObject.get(), true)) out.push_back(e.poolScript);
        return out;
    }
    std::vector<engine::Ref<engine::GameObject>> GetGameObjectArray() const {
        return Objects(false);
    }
    std::vector<engine::Ref<engine::GameObject>> GetActiveGameObjectArray() const {
        return Objects(true);
    }
    std::vector<engine::Ref<T>> GetList() const { return Scripts(false); }
    std::vector<engine::Ref<T>> GetActiveList() const { return Scripts(true); }
    std::vector<engine::Ref<engine::GameObject>> GetGameObjectList() const {
        return Objects(false);
    }
    std::vector<engine::Ref<engine::GameObject>> GetActiveGameObjectList() const {
        return Objects(true);
    }

  private:
    void Fill(int startQuantity) {
        for (int i = 0; i < startQuantity; ++i) AddNewObjectToPool();
    }
    const PoolObject* EntryForIndex(int index) {
        if (index >= 0 && index < Count()) {
            if (engine::GameObject* go = pool[index].poolGameObject.get()) go->SetActive(true);
        } else if (index == Count()) {
            AddNewObjectToPool();
        }
        return index >= 0 && index < Count() ? &pool[index] : nullptr;
    }
    const PoolObject* NextEntry() {
        if (pool.empty()) return nullptr;
        if (nextIndx < 0 || nextIndx >= Count()) nextIndx = 0;
        return &pool[nextIndx++];
    }
    const PoolObject* Find(bool active) const {
        for (auto& e : pool)
            if (detail::HasState(e.poolGameObject.get(), active)) return &e;
        return nullptr;
    }
    const PoolObject* Find(bool active, const GameObjectPredicate& pred) const {
        if (!pred) return nullptr;
        for (auto& e : pool) {
            engine::GameObject* go = e.poolGameObject.get();
            if (detail::HasState(go, active) && pred(go)) return &e;
        }
        return nullptr;
    }
    const PoolObject* Find(bool active, const ComponentPredicate& pred) const {
        if (!pred) return nullptr;
        for (auto& e : pool)
            if (detail::HasState(e.poolGameObject.get(), active) && pred(e.poolScript.get()))
                return &e;
        return nullptr;
    }
    static engine::GameObject* ObjectOf(const PoolObject* e) {
        return e ? e->poolGameObject.get() : nullptr;
    }
    static T* ScriptOf(const PoolObject* e) { return e ? e->poolScript.get() : nullptr; }

    template <class Range>
    void AddObjects(const Range& objects) {
        for (engine::GameObject* go : objects)
            if (go) pool.emplace_back(go, go->GetComponent<T>());
    }
    template <class Range>
    void AddScripts(const Range& scripts) {
        for (T* s : scripts)
            if (s) pool.emplace_back(&s->gameObject(), s);
    }
    std::vector<engine::Ref<T>> Scripts(bool activeOnly) const {
        std::vector<engine::Ref<T>> out;
        out.reserve(pool.size());
        for (auto& e : pool)
            if (!activeOnly || detail::HasState(e.poolGameObject.get(), true))
                out.push_back(e.poolScript);
        return out;
    }
    std::vector<engine::Ref<engine::GameObject>> Objects(bool activeOnly) const {
        std::vector<engine::Ref<engine::GameObject>> out;
        out.reserve(pool.size());
        for (auto& e : pool)
            if (!activeOnly || detail::HasState(e.poolGameObject.get(), true))
                out.push_back(e.poolGameObject);
        return out;
    }
};

}  // namespace com::Tolvi::Tools
