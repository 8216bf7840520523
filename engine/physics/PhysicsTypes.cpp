// Registers colliders, the rigid body, trigger events and the force modes under their content
// names.
#include "engine/physics/PhysicsTypes.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerEvents.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

void RegisterPhysicsTypes() {
    EnumRegistry::Register<ForceMode>(kForceModeNames);
    TypeRegistry::Register<Collider>("engine.Collider");
    TypeRegistry::Register<BoxCollider>("engine.BoxCollider");
    TypeRegistry::Register<SphereCollider>("engine.SphereCollider");
    TypeRegistry::Register<CapsuleCollider>("engine.CapsuleCollider");
    TypeRegistry::Register<MeshCollider>("engine.MeshCollider");
    TypeRegistry::Register<Rigidbody>("engine.Rigidbody");
    TypeRegistry::Register<TriggerEvents>("engine.TriggerEvents");
}

}  // namespace engine
