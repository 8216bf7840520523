// ObjectPooler: building the queues and handing their objects out.
#include "tolvi/tools/ObjectPooler.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"

// Builds one queue of switched-off copies per tag from the configured pools, then serves requests
// by cycling each queue: the front object is switched on, notified and put at the back. Nothing
// waits for an object to be given back, so with three copies the fourth request hands out the
// first again, even if it is still in use. Start must have run before a tag can be found.
engine::Ref<ObjectPooler> ObjectPooler::Instance;

void ObjectPooler::Awake() {
    Instance = this;
}

void ObjectPooler::Start() {
    poolDictionary = {};
    for (const Pool& p : pools) {
        // A second queue under one tag would be unreachable: keep the first.
        if (poolDictionary.contains(p.tag)) {
            engine::Debug::LogError("ObjectPooler: the tag " + p.tag +
                                    " is used by more than one pool; only the first is built");
            continue;
        }
        if (!p.prefab) {
            engine::Debug::LogError("ObjectPooler: the pool " + p.tag + " has no template");
            continue;
        }
        std::deque<engine::Ref<engine::GameObject>> queue;
        // A size of zero or less still registers the tag with an empty queue, so a spawn reports
        // no objects left instead of an unknown tag.
        for (int i = 0; i < p.size; ++i) {
            engine::GameObject* copy = gameObject().world().Instantiate(*p.prefab, &transform());
            copy->SetActive(false);
            queue.emplace_back(copy);
        }
        poolDictionary.emplace(p.tag, std::move(queue));
    }
}

engine::GameObject* ObjectPooler::SpawnFromPool(const std::string& tag) {
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) {
        engine::Debug::LogWarning(tag + " not found!");
        return nullptr;
    }
    auto& queue = it->second;
    // Objects destroyed by someone else leave the rotation instead of being handed out.
    while (!queue.empty() && !queue.front()) queue.pop_front();
    if (queue.empty()) {
        engine::Debug::LogWarning("ObjectPooler: the pool " + tag + " has no objects left");
        return nullptr;
    }
    // The object is out of the queue while its callback runs, so a spawn of the same tag from
    // inside OnObjectSpawn gets another object or none.
    engine::Ref<engine::GameObject> objectToSpawn = std::move(queue.front());
    queue.pop_front();
    objectToSpawn->SetActive(true);
    if (auto* poolable = objectToSpawn->GetComponent<IPoolableObject>()) poolable->OnObjectSpawn();
    queue.push_back(objectToSpawn);
    return objectToSpawn.get();
}
