// ObjectPooler: a scene component that fills named queues of copies on its first frame and
// hands their objects out in strict rotation.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/tools/IPoolableObject.h"

class ObjectPooler : public engine::Behaviour {
  public:
    struct Pool {
        std::string tag;
        engine::Ref<engine::GameObject> prefab;
        int size = 0;

        template <class T>
        static void Reflect(engine::TypeBuilder<T>& t) {
            t.Field("tag", &T::tag).Field("prefab", &T::prefab).Field("size", &T::size);
        }
    };

    // The pooler created last.
    static engine::Ref<ObjectPooler> Instance;

    std::vector<Pool> pools;
    std::unordered_map<std::string, std::deque<engine::Ref<engine::GameObject>>> poolDictionary;

    void Awake() override;
    void Start() override;

    // Switches the next object of the queue on, tells its first IPoolableObject component and
    // puts it back at the end; none (with a warning) for an unknown tag.
    engine::GameObject* SpawnFromPool(const std::string& tag);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("pools", &T::pools).StaticGetter("Instance", [] { return Instance; });
    }
};
