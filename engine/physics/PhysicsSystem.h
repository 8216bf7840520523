// The physics step: moves rigid bodies, then finds which collider pairs touch and tells
// both objects when a contact begins or ends. Only colliders that moved or changed since
// the last step are tested again, through a sorted sweep along one axis.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class PhysicsSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::FixedStep;
    static constexpr int kOrder = 10;

    explicit PhysicsSystem(World& w);
    static PhysicsSystem& Of(World& w) { return w.GetSystem<PhysicsSystem>(); }

    Vector3 gravity{0, -9.81f, 0};
    bool groundEnabled = true;  // bodies land on the plane y = groundHeight
    float groundHeight = 0;
    float groundFriction = 0.6f;  // sliding bodies slow by friction x |gravity| per second

    void FixedStep() override;

    // Registration, done by the components themselves.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);

    std::size_t colliderCount() const { return liveColliders_; }
    std::size_t bodyCount() const;
    std::size_t contactCount() const { return contacts_.size(); }
    // Whether the two colliders were touching at the end of the last step.
    bool InContact(const Collider& a, const Collider& b) const;

  private:
    // Read at every step for every collider, so kept small and together.
    struct Watch {
        Collider* collider = nullptr;  // null while the slot is free
        Transform* transform = nullptr;
        std::uint64_t version = 0;  // transform version the shape was built from (0: none yet)
        ColliderShapeSettings settings;
    };
    struct Entry {
        GameObject* object = nullptr;
        Rigidbody* body = nullptr;
        std::uint64_t chain = 0;  // the transforms above, to notice a new parent
        WorldShape shape;
        Aabb box;
        std::uint32_t serial = 0;  // registration number: tells a new occupant from an old one
        std::uint32_t sortPos = 0;
    };
    struct SortItem {
        float min, max;
        std::uint32_t slot;
    };
    struct Contact {
        std::uint64_t key;  // lower slot in the high half
        std::uint32_t a, b;
    };
    struct Notice {
        std::uint32_t a, b, serialA, serialB;
        bool enter;
    };

    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
    }
    void StepBodies();
    void Refresh();
    void Resort(bool full);
    void UpdateContacts();
    void Deliver();
    bool Eligible(std::uint32_t a, std::uint32_t b) const;
    void RecomputeMaxExtent();
    bool HasContact(std::uint64_t key) const;
    void InsertContact(std::uint32_t a, std::uint32_t b);
    float Coord(const Aabb& box, bool max) const;
    bool Valid(std::uint32_t slot, std::uint32_t serial) const {
        return slot < watch_.size() && watch_[slot].collider && entries_[slot].serial == serial;
    }
    static std::uint64_t Chain(const Transform& t);

    World& world_;
    std::vector<Watch> watch_;
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> moving_;  // per slot: moved or changed in this step
    std::vector<std::uint32_t> freeSlots_;
    std::vector<SortItem> sorted_;
    std::vector<std::uint32_t> moved_;
    std::vector<Contact> contacts_;
    std::vector<Notice> notices_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> scratch_;
    std::size_t liveColliders_ = 0;
    std::size_t addedSinceSort_ = 0;
    bool bodiesDirty_ = false;
    std::uint32_t nextSerial_ = 1;
    std::uint32_t bodyEpoch_ = 1, seenBodyEpoch_ = 1;
    int axis_ = 0;
    float maxExtent_ = 0;
};

}  // namespace engine
