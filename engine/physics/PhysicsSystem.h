// The physics step: moves rigid bodies, then finds which collider pairs touch and tells
// both objects when a contact begins or ends. Only colliders whose pose or shape changed are
// tested again (their transforms tell the system when they move, nothing is polled), each
// against the colliders in the grid cells its box covers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/KeyTable.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class PhysicsSystem final : public WorldSystem, private Transform::Watcher {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::FixedStep;
    static constexpr int kOrder = 10;
    // Side of a square cell of the broad phase's grid, on the ground plane (x, z).
    static constexpr float kCellSize = 4.0f;
    // A box over more cells than this is kept in one list that every query reads.
    static constexpr int kMaxCells = 16;

    explicit PhysicsSystem(World& w);
    ~PhysicsSystem() override;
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
    // The collider's shape settings were changed in place: read them at the next step.
    void ShapeChanged(Collider& c);

    std::size_t colliderCount() const { return liveColliders_; }
    std::size_t bodyCount() const;
    std::size_t contactCount() const { return contactIndex_.size(); }
    // Whether the two colliders were touching at the end of the last step.
    bool InContact(const Collider& a, const Collider& b) const;
    // What the last step looked at: the colliders that moved or changed, the colliders their
    // searches for new contacts visited (each once per search), and the contacts tested
    // again for their end. The broad phase keeps these to what is near the moved ones.
    struct StepCounts {
        std::size_t moved = 0, visited = 0, retested = 0;
    };
    const StepCounts& lastStep() const { return counts_; }

  private:
    static constexpr std::uint32_t kNone = KeyTable::kNone;

    struct Watch {
        Collider* collider = nullptr;  // null while the slot is free
        Transform* transform = nullptr;
        std::uint64_t version = 0;  // transform version the shape was built from (0: none yet)
        ColliderShapeSettings settings;
        std::uint32_t nextOnTransform = kNone;  // the next collider on the same transform
    };
    struct Entry {
        GameObject* object = nullptr;
        Rigidbody* body = nullptr;
        std::uint64_t chain = 0;  // the transforms above, to notice a new parent
        WorldShape shape;
        Aabb box;
        std::uint32_t serial = 0;  // registration number: tells a new occupant from an old one
        std::uint32_t contacts = kNone;  // first contact of this collider's list
        // Place in the grid: the covered cells, or the list of large boxes.
        enum class Place : std::uint8_t { None, Cells, Large } place = Place::None;
        bool trigger = false;  // as placed in the grid
        std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        std::uint32_t largePos = 0;
    };
    struct Node {            // one collider in one cell
        std::uint32_t slot;  // high bit: a trigger
        std::uint32_t next;
    };
    struct Contact {
        std::uint64_t key;               // lower slot in the high half
        std::uint32_t a, b;              // the moved collider that found it first, then the other
        std::uint32_t next[2], prev[2];  // in the lists of a (0) and b (1)
    };
    struct Found {
        float min;
        std::uint32_t slot;
    };
    struct Notice {
        std::uint32_t a, b, serialA, serialB;
        bool enter;
    };
    struct CellRect {
        std::int32_t x0, z0, x1, z1;
        bool large;
    };
    static constexpr std::uint32_t kTriggerBit = 0x80000000u;

    static std::uint64_t Key(std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
    }
    static std::uint64_t CellKey(std::int32_t x, std::int32_t z) {
        return (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(z);
    }
    static CellRect RectOf(const Aabb& box);
    static std::uint64_t Chain(const Transform& t);

    void PoseChanged(Transform& t) override;
    void Queue(std::uint32_t slot);
    void Unwatch(std::uint32_t slot);

    void StepBodies();
    void Refresh();
    void RefreshBodies();
    void ChooseAxis();
    void UpdateContacts();
    void Deliver();
    bool Eligible(std::uint32_t a, std::uint32_t b) const;
    void Search(std::uint32_t m);
    void Consider(std::uint32_t m, std::uint32_t p);

    // The grid.
    void Place(std::uint32_t slot);
    void Unplace(std::uint32_t slot);
    void CellInsert(std::uint64_t key, std::uint32_t tagged);
    void CellRemove(std::uint64_t key, std::uint32_t slot);

    // The contacts.
    bool HasContact(std::uint64_t key) const { return contactIndex_.Find(key) != kNone; }
    void InsertContact(std::uint32_t a, std::uint32_t b);
    void EraseContact(std::uint32_t index);
    void Link(std::uint32_t index, int side, std::uint32_t slot);
    void Unlink(std::uint32_t index, int side, std::uint32_t slot);

    float Coord(const Aabb& box) const { return box.min[axis_]; }
    bool Valid(std::uint32_t slot, std::uint32_t serial) const {
        return slot < watch_.size() && watch_[slot].collider && entries_[slot].serial == serial;
    }

    World& world_;
    std::vector<Watch> watch_;
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> moving_;  // per slot: moved or changed in this step
    std::vector<std::uint8_t> queued_;  // per slot: waiting in pending_
    std::vector<std::uint32_t> seen_;   // per slot: the last search that looked at it
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::uint32_t> pending_;  // told of a change since the last step
    std::vector<std::uint32_t> work_;
    std::vector<std::uint32_t> meshSlots_;  // mesh colliders follow their mesh's bounds
    std::vector<std::uint32_t> moved_;
    std::vector<std::uint32_t> large_;
    std::vector<std::uint32_t> ending_;  // contacts of moved colliders, to test again
    std::vector<Found> found_;
    std::vector<Notice> notices_;
    std::vector<Node> nodes_;
    std::uint32_t freeNode_ = kNone;
    KeyTable cells_;  // cell key -> its first node
    std::vector<Contact> contacts_;
    std::uint32_t freeContact_ = kNone;
    KeyTable contactIndex_;  // pair key -> contact
    std::vector<Rigidbody*> bodies_;
    std::vector<ObjectId> bodyObjects_;  // objects whose rigid body came or went
    std::vector<Collider*> scratch_;
    std::size_t liveColliders_ = 0;
    std::size_t addedSinceSort_ = 0;
    StepCounts counts_;
    bool bodiesDirty_ = false;
    std::uint32_t nextSerial_ = 1;
    std::uint32_t search_ = 0;
    int axis_ = 0;
};

}  // namespace engine
