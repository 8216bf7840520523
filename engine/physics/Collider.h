// Colliders: the shapes that take part in trigger contacts. Each registers with the
// world's PhysicsSystem while it is enabled on an active object.
#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/physics/Shapes.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"

namespace engine {

template <class T>
class TypeBuilder;
class Rigidbody;
class PhysicsSystem;

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

// The settings that decide a collider's world shape; a change re-places it.
struct ColliderShapeSettings {
    Vector3 center, size;
    float radius = 0, height = 0;
    int direction = 1;
    bool isTrigger = false;
    bool operator==(const ColliderShapeSettings&) const = default;
};

class Collider : public Behaviour {
  public:
    // A trigger reports contacts and is never pushed; a pair reports contacts when at
    // least one of its colliders is a trigger.
    bool isTrigger = false;

    ColliderKind kind() const { return kind_; }
    ColliderShapeSettings shapeSettings() const;
    // The shape in world space at the transform's current pose.
    WorldShape worldShape() const;
    static WorldShape BuildShape(ColliderKind kind, const ColliderShapeSettings& s,
                                 const Matrix4x4& localToWorld);
    // The world-space box that holds the shape.
    Bounds bounds() const;
    // The rigid body that carries this collider: on its own object or a parent.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;
    // The physics step reads the shape settings again when the transform moves; a setting
    // changed in place while the collider stands still is read after this.
    void OnValidate() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("isTrigger", &T::isTrigger);
    }

  protected:
    explicit Collider(ColliderKind k) : kind_(k) {}
    Collider(const Collider& o) : Behaviour(o), isTrigger(o.isTrigger), kind_(o.kind_) {}
    Collider& operator=(const Collider&) = delete;

  private:
    friend class PhysicsSystem;
    ColliderKind kind_;
    int slot_ = -1;  // place in the physics system while registered; never copied
};

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    BoxCollider(const BoxCollider&) = default;

    Vector3 center;
    Vector3 size = Vector3::one();

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Collider::Reflect(t);
        t.Field("center", &T::center).Field("size", &T::size);
    }
};

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    SphereCollider(const SphereCollider&) = default;

    Vector3 center;
    float radius = 0.5f;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Collider::Reflect(t);
        t.Field("center", &T::center).Field("radius", &T::radius);
    }
};

class CapsuleCollider : public Collider {
  public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    CapsuleCollider(const CapsuleCollider&) = default;

    Vector3 center;
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // 0: along X, 1: along Y, 2: along Z

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Collider::Reflect(t);
        t.Field("center", &T::center)
            .Field("radius", &T::radius)
            .Field("height", &T::height)
            .Field("direction", &T::direction);
    }
};

// Stands in for its mesh with the mesh's local bounding box; without a mesh, with the
// box given in boundsCenter and boundsSize.
class MeshCollider : public Collider {
  public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    MeshCollider(const MeshCollider&) = default;

    Ref<Mesh> sharedMesh;
    Vector3 boundsCenter;
    Vector3 boundsSize = Vector3::one();

    void SetBounds(const Bounds& localBounds) {
        boundsCenter = localBounds.center;
        boundsSize = localBounds.size();
    }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        Collider::Reflect(t);
        t.Field("sharedMesh", &T::sharedMesh)
            .Field("boundsCenter", &T::boundsCenter)
            .Field("boundsSize", &T::boundsSize);
    }
};

// Inline: the physics step reads these for every collider that moved.
inline ColliderShapeSettings Collider::shapeSettings() const {
    ColliderShapeSettings s;
    s.isTrigger = isTrigger;
    switch (kind_) {
        case ColliderKind::Box: {
            auto& b = static_cast<const BoxCollider&>(*this);
            s.center = b.center;
            s.size = b.size;
            break;
        }
        case ColliderKind::Sphere: {
            auto& b = static_cast<const SphereCollider&>(*this);
            s.center = b.center;
            s.radius = b.radius;
            break;
        }
        case ColliderKind::Capsule: {
            auto& b = static_cast<const CapsuleCollider&>(*this);
            s.center = b.center;
            s.radius = b.radius;
            s.height = b.height;
            s.direction = b.direction;
            break;
        }
        case ColliderKind::Mesh: {
            auto& b = static_cast<const MeshCollider&>(*this);
            if (const Mesh* m = b.sharedMesh.get()) {
                s.center = m->bounds().center;
                s.size = m->bounds().size();
            } else {
                s.center = b.boundsCenter;
                s.size = b.boundsSize;
            }
            break;
        }
    }
    return s;
}

}  // namespace engine
