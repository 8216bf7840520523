// The copy step shared by the two pools.
#include "tolvi/tools/ObjectPool.h"

#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace com::Tolvi::Tools::detail {

// The copy is made in the template's own world, so the template has to be tested before it is
// followed. On null, AddNewObjectToPool leaves the pool as it was.
engine::GameObject* MakePoolCopy(const engine::Ref<engine::GameObject>& prefab,
                                 engine::Transform* parent, engine::Vector3 position) {
    if (!prefab) {
        engine::Debug::LogError("ObjectPool: the object template is missing; no copy was made");
        return nullptr;
    }
    return prefab->world().Instantiate(*prefab, position, engine::Quaternion::identity(), parent);
}

}  // namespace com::Tolvi::Tools::detail
