// Collider shapes and their registration with the physics system.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

WorldShape Collider::BuildShape(ColliderKind kind, const ColliderShapeSettings& s,
                                const Matrix4x4& m) {
    switch (kind) {
        case ColliderKind::Sphere:
            return WorldShape::Sphere(m, s.center, s.radius);
        case ColliderKind::Capsule:
            return WorldShape::Capsule(m, s.center, s.radius, s.height, s.direction);
        // A mesh takes the box path too: shapeSettings() has already put the mesh's bounds, or the
        // fallback box, into center and size.
        case ColliderKind::Box:
        case ColliderKind::Mesh:
            break;
    }
    return WorldShape::Box(m, s.center, s.size);
}

// Built afresh from the current fields and matrix on each call, so a caller that needs it
// repeatedly should keep the result.
WorldShape Collider::worldShape() const {
    return BuildShape(kind_, shapeSettings(), transform().localToWorldMatrix());
}

Bounds Collider::bounds() const {
    Aabb box = worldShape().Bounds();
    Bounds b;
    b.SetMinMax(box.min, box.max);
    return b;
}

// Climbs from this object towards the root and stops at the nearest enabled body. A disabled one
// is passed over, so a parent's body can carry the collider instead.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* b = t->gameObject().GetComponent<Rigidbody>(); b && b->enabled()) return b;
    return nullptr;
}

void Collider::OnEnable() {
    PhysicsSystem::Of(gameObject().world()).Add(*this);
}

// Does nothing when the world has no physics system.
void Collider::OnValidate() {
    if (auto* s = gameObject().world().FindSystem<PhysicsSystem>()) s->ShapeChanged(*this);
}

// A missing system is tolerated here as well, leaving nothing to remove from.
void Collider::OnDisable() {
    if (auto* s = gameObject().world().FindSystem<PhysicsSystem>()) s->Remove(*this);
}

}  // namespace engine
