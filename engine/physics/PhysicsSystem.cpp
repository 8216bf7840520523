// Rigid body integration, the grid broad phase and contact bookkeeping.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// After this many new colliders the sweep axis that orders new contacts is chosen again.
constexpr std::size_t kFullSortAfter = 16;
}  // namespace

PhysicsSystem::PhysicsSystem(World& w) : world_(w), cells_(1024), contactIndex_(256) {
    watch_.reserve(256);
    entries_.reserve(256);
    moving_.reserve(256);
    queued_.reserve(256);
    seen_.reserve(256);
    pending_.reserve(256);
    work_.reserve(256);
    moved_.reserve(256);
    ending_.reserve(64);
    found_.reserve(64);
    notices_.reserve(256);
    nodes_.reserve(512);
    contacts_.reserve(256);
    bodies_.reserve(64);
    bodyObjects_.reserve(64);
    meshSlots_.reserve(64);
    scratch_.reserve(16);
}

PhysicsSystem::~PhysicsSystem() {
    for (const Watch& w : watch_)
        if (w.collider) w.transform->SetWatcher(nullptr, 0);
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Add(Collider& c) {
    if (c.slot_ >= 0) return;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        watch_.emplace_back();
        entries_.emplace_back();
        moving_.push_back(0);
        queued_.push_back(0);
        seen_.push_back(0);
        // Room for every slot to come free or to move at once, so play never allocates.
        freeSlots_.reserve(entries_.capacity());
        pending_.reserve(entries_.capacity());
        work_.reserve(entries_.capacity());
        moved_.reserve(entries_.capacity());
    }
    Transform& t = c.transform();
    ENGINE_ASSERT(t.watcher() == nullptr || t.watcher() == this,
                  "a collider's transform is watched by another physics system");
    // Version 0: placed at the next step.
    watch_[slot] = Watch{&c, &t, 0, {}, t.watcher() == this ? t.watchMark() - 1 : kNone};
    t.SetWatcher(this, slot + 1);
    Entry& e = entries_[slot];
    e = Entry{};
    e.object = &c.gameObject();
    e.body = c.attachedRigidbody();
    e.chain = Chain(t);
    e.serial = nextSerial_++;
    moving_[slot] = 0;
    if (c.kind() == ColliderKind::Mesh) {
        if (meshSlots_.size() == meshSlots_.capacity()) meshSlots_.reserve(meshSlots_.size() * 2);
        meshSlots_.push_back(slot);
    }
    Queue(slot);
    c.slot_ = static_cast<int>(slot);
    ++liveColliders_;
    ++addedSinceSort_;
}

void PhysicsSystem::Remove(Collider& c) {
    if (c.slot_ < 0) return;
    auto slot = static_cast<std::uint32_t>(c.slot_);
    ENGINE_ASSERT(slot < watch_.size() && watch_[slot].collider == &c,
                  "a collider's slot holds another collider");
    c.slot_ = -1;
    // Its contacts end without an exit notice.
    while (entries_[slot].contacts != kNone) EraseContact(entries_[slot].contacts);
    Unplace(slot);
    Unwatch(slot);
    if (c.kind() == ColliderKind::Mesh) std::erase(meshSlots_, slot);
    watch_[slot] = Watch{};
    entries_[slot] = Entry{};
    moving_[slot] = 0;
    freeSlots_.push_back(slot);  // a stale place in pending_ is skipped, or serves the next one
    --liveColliders_;
}

void PhysicsSystem::ShapeChanged(Collider& c) {
    if (c.slot_ >= 0) Queue(static_cast<std::uint32_t>(c.slot_));
}

void PhysicsSystem::Queue(std::uint32_t slot) {
    if (queued_[slot]) return;
    queued_[slot] = 1;
    pending_.push_back(slot);
}

void PhysicsSystem::PoseChanged(Transform& t) {
    for (std::uint32_t s = t.watchMark() - 1; s != kNone; s = watch_[s].nextOnTransform) Queue(s);
}

void PhysicsSystem::Unwatch(std::uint32_t slot) {
    Transform& t = *watch_[slot].transform;
    const std::uint32_t next = watch_[slot].nextOnTransform;
    std::uint32_t s = t.watchMark() - 1;
    if (s == slot) {
        t.SetWatcher(next == kNone ? nullptr : this, next + 1);
        return;
    }
    while (s != kNone && watch_[s].nextOnTransform != slot) s = watch_[s].nextOnTransform;
    ENGINE_ASSERT(s != kNone, "a collider is missing from its transform's list");
    if (s != kNone) watch_[s].nextOnTransform = next;
}

void PhysicsSystem::Add(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    b.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    bodyObjects_.push_back(b.gameObject().GetInstanceID());
}

void PhysicsSystem::Remove(Rigidbody& b) {
    if (b.slot_ < 0) return;
    ENGINE_ASSERT(static_cast<std::size_t>(b.slot_) < bodies_.size() &&
                      bodies_[static_cast<std::size_t>(b.slot_)] == &b,
                  "a rigid body's slot holds another body");
    bodies_[static_cast<std::size_t>(b.slot_)] = nullptr;
    b.slot_ = -1;
    bodiesDirty_ = true;
    bodyObjects_.push_back(b.gameObject().GetInstanceID());
}

std::size_t PhysicsSystem::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(bodies_.begin(), bodies_.end(),
                                                  [](const Rigidbody* b) { return b != nullptr; }));
}

bool PhysicsSystem::InContact(const Collider& a, const Collider& b) const {
    if (a.slot_ < 0 || b.slot_ < 0) return false;
    return HasContact(
        Key(static_cast<std::uint32_t>(a.slot_), static_cast<std::uint32_t>(b.slot_)));
}

// ---------------------------------------------------------------- the step

void PhysicsSystem::FixedStep() {
    StepBodies();
    UpdateContacts();
    Deliver();
}

void PhysicsSystem::StepBodies() {
    if (bodiesDirty_) {
        std::erase(bodies_, nullptr);
        for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = static_cast<int>(i);
        bodiesDirty_ = false;
    }
    const float dt = Time::fixedDeltaTime;
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic) continue;
        Transform& t = b->transform();
        if (b->sleeping_) {
            if (t.version() == b->seenVersion_) continue;
            b->sleeping_ = false;  // moved by code
        }
        Vector3 v = b->velocity_ + b->pendingVelocityChange_;
        b->pendingVelocityChange_ = Vector3::zero();
        if (b->useGravity) v += gravity * dt;
        if (b->drag > 0) v *= 1.0f / (1.0f + b->drag * dt);
        const Vector3 pos = t.position();
        Vector3 next = pos + v * dt;
        bool grounded = false;
        if (groundEnabled) {
            // The lowest point of the body's colliders lands on the plane.
            float bottom = 0;
            scratch_.clear();
            b->gameObject().GetComponentsInChildren<Collider>(scratch_, false);
            bool any = false;
            for (Collider* c : scratch_) {
                if (!c->enabled() || c->attachedRigidbody() != b) continue;
                float low = c->worldShape().Bounds().min.y - pos.y;
                bottom = any ? std::min(bottom, low) : low;
                any = true;
            }
            float low = next.y + bottom;
            if (low <= groundHeight + 1e-4f && v.y <= 0) {
                next.y += groundHeight - low;
                v.y = 0;
                grounded = true;
            }
        }
        if (grounded) {
            float speed = std::sqrt(v.x * v.x + v.z * v.z);
            float slow = groundFriction * gravity.magnitude() * dt;
            float keep = speed > slow ? (speed - slow) / speed : 0.0f;
            v.x *= keep;
            v.z *= keep;
        }
        b->velocity_ = v;
        if (!(next == pos)) t.SetPosition(next);
        b->seenVersion_ = t.version();
        if (grounded && v == Vector3::zero()) b->sleeping_ = true;
    }
}

std::uint64_t PhysicsSystem::Chain(const Transform& t) {
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p; p = p->parent())
        h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211ull;
    return h;
}

void PhysicsSystem::RefreshBodies() {
    // A body came or went: the colliders below it may be carried by another one now.
    for (ObjectId id : bodyObjects_) {
        auto* go = static_cast<GameObject*>(ObjectTable::Get(id));
        if (!go) continue;  // gone, and its colliders with it
        scratch_.clear();
        go->GetComponentsInChildren<Collider>(scratch_, true);
        for (Collider* c : scratch_)
            if (c->slot_ >= 0)
                entries_[static_cast<std::uint32_t>(c->slot_)].body = c->attachedRigidbody();
    }
    bodyObjects_.clear();
}

void PhysicsSystem::Refresh() {
    moved_.clear();
    if (!bodyObjects_.empty()) RefreshBodies();
    // A mesh collider's shape follows its mesh, which says nothing when it changes.
    for (std::uint32_t slot : meshSlots_)
        if (!queued_[slot] && !(watch_[slot].collider->shapeSettings() == watch_[slot].settings))
            Queue(slot);
    if (pending_.empty()) return;
    work_.swap(pending_);
    std::sort(work_.begin(), work_.end());  // in slot order, as a scan of every slot would be
    for (std::uint32_t slot : work_) {
        Watch& w = watch_[slot];
        if (!w.collider) {
            queued_[slot] = 0;
            continue;
        }
        const std::uint64_t version = w.transform->version();
        // Read even when unchanged: a pose read afresh tells its next change.
        const Matrix4x4& m = w.transform->localToWorldMatrix();
        queued_[slot] = 0;
        const ColliderShapeSettings s = w.collider->shapeSettings();
        if (version == w.version && s == w.settings) continue;
        w.version = version;
        w.settings = s;
        Entry& e = entries_[slot];
        if (std::uint64_t chain = Chain(*w.transform); chain != e.chain) {
            e.chain = chain;
            e.body = w.collider->attachedRigidbody();
        }
        e.shape = Collider::BuildShape(w.collider->kind(), s, m);
        e.box = e.shape.Bounds();
        moving_[slot] = 1;
        moved_.push_back(slot);
        Place(slot);
    }
    work_.clear();
}

void PhysicsSystem::ChooseAxis() {
    // New contacts of one step are told in order along the axis on which the colliders
    // spread the most.
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    for (std::uint32_t slot = 0; slot < watch_.size(); ++slot) {
        if (!watch_[slot].collider) continue;
        Vector3 c = entries_[slot].box.center();
        for (int k = 0; k < 3; ++k) {
            sum[k] += c[k];
            sq[k] += double(c[k]) * c[k];
        }
    }
    const double n = std::max<double>(1.0, double(liveColliders_));
    int best = 0;
    double bestVar = -1;
    for (int k = 0; k < 3; ++k) {
        double var = sq[k] / n - (sum[k] / n) * (sum[k] / n);
        if (var > bestVar) {
            bestVar = var;
            best = k;
        }
    }
    axis_ = best;
}

bool PhysicsSystem::Eligible(std::uint32_t a, std::uint32_t b) const {
    if (!watch_[a].settings.isTrigger && !watch_[b].settings.isTrigger) return false;
    const Entry& ea = entries_[a];
    const Entry& eb = entries_[b];
    if (ea.object == eb.object) return false;
    return !(ea.body && ea.body == eb.body);
}

// ---------------------------------------------------------------- the grid

namespace {
// floor(v / cell) for a cell of a power of two, without a call into the maths library; false
// for what lies beyond 32-bit cell numbers (or is not a number).
bool CellOf(float v, std::int32_t& out) {
    const float c = v * (1.0f / PhysicsSystem::kCellSize);
    if (!(c > -1e9f && c < 1e9f)) return false;
    const auto i = static_cast<std::int32_t>(c);  // towards zero, then down for negatives
    out = c < static_cast<float>(i) ? i - 1 : i;
    return true;
}
}  // namespace

PhysicsSystem::CellRect PhysicsSystem::RectOf(const Aabb& box) {
    CellRect r{0, 0, -1, -1, true};
    // Not finite, or empty: in the large list, where every query looks.
    if (!CellOf(box.min.x, r.x0) || !CellOf(box.max.x, r.x1) || !CellOf(box.min.z, r.z0) ||
        !CellOf(box.max.z, r.z1) || r.x0 > r.x1 || r.z0 > r.z1)
        return CellRect{0, 0, -1, -1, true};
    r.large = (std::int64_t(r.x1) - r.x0 + 1) * (std::int64_t(r.z1) - r.z0 + 1) > kMaxCells;
    return r;
}

void PhysicsSystem::Place(std::uint32_t slot) {
    Entry& e = entries_[slot];
    const CellRect r = RectOf(e.box);
    const bool trigger = watch_[slot].settings.isTrigger;
    using P = Entry::Place;
    if (e.trigger == trigger) {
        if (r.large && e.place == P::Large) return;
        if (!r.large && e.place == P::Cells && r.x0 == e.x0 && r.x1 == e.x1 && r.z0 == e.z0 &&
            r.z1 == e.z1)
            return;  // the same cells: the common case of a small move
    }
    Unplace(slot);
    e.trigger = trigger;
    if (r.large) {
        e.place = P::Large;
        e.largePos = static_cast<std::uint32_t>(large_.size());
        large_.push_back(slot);
        return;
    }
    e.place = P::Cells;
    e.x0 = r.x0;
    e.x1 = r.x1;
    e.z0 = r.z0;
    e.z1 = r.z1;
    const std::uint32_t tagged = slot | (trigger ? kTriggerBit : 0u);
    for (std::int32_t x = r.x0; x <= r.x1; ++x)
        for (std::int32_t z = r.z0; z <= r.z1; ++z) CellInsert(CellKey(x, z), tagged);
}

void PhysicsSystem::Unplace(std::uint32_t slot) {
    Entry& e = entries_[slot];
    using P = Entry::Place;
    if (e.place == P::Cells) {
        for (std::int32_t x = e.x0; x <= e.x1; ++x)
            for (std::int32_t z = e.z0; z <= e.z1; ++z) CellRemove(CellKey(x, z), slot);
    } else if (e.place == P::Large) {
        ENGINE_ASSERT(e.largePos < large_.size() && large_[e.largePos] == slot,
                      "a large collider's place in its list names another slot");
        const std::uint32_t last = large_.back();
        large_[e.largePos] = last;
        entries_[last].largePos = e.largePos;
        large_.pop_back();
    }
    e.place = P::None;
}

void PhysicsSystem::CellInsert(std::uint64_t key, std::uint32_t tagged) {
    std::uint32_t n = freeNode_;
    if (n != kNone) {
        freeNode_ = nodes_[n].next;
    } else {
        // Grown with room to spare, so a mover's nodes need no more once the level stands.
        if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.size() * 2 + 64);
        n = static_cast<std::uint32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    nodes_[n] = Node{tagged, cells_.Find(key)};
    cells_.Put(key, n);
}

void PhysicsSystem::CellRemove(std::uint64_t key, std::uint32_t slot) {
    const std::uint32_t head = cells_.Find(key);
    std::uint32_t prev = kNone;
    for (std::uint32_t n = head; n != kNone; prev = n, n = nodes_[n].next) {
        if ((nodes_[n].slot & ~kTriggerBit) != slot) continue;
        const std::uint32_t next = nodes_[n].next;
        if (prev != kNone) {
            nodes_[prev].next = next;
        } else if (next != kNone) {
            cells_.Put(key, next);
        } else {
            cells_.Erase(key);  // only occupied cells are kept
        }
        nodes_[n].next = freeNode_;
        freeNode_ = n;
        return;
    }
    ENGINE_ASSERT(false, "a collider is missing from a cell it was placed in");
}

// ---------------------------------------------------------------- the contacts

void PhysicsSystem::Link(std::uint32_t index, int side, std::uint32_t slot) {
    Contact& k = contacts_[index];
    const std::uint32_t head = entries_[slot].contacts;
    k.next[side] = head;
    k.prev[side] = kNone;
    if (head != kNone) contacts_[head].prev[contacts_[head].a == slot ? 0 : 1] = index;
    entries_[slot].contacts = index;
}

void PhysicsSystem::Unlink(std::uint32_t index, int side, std::uint32_t slot) {
    const Contact& k = contacts_[index];
    const std::uint32_t prev = k.prev[side], next = k.next[side];
    if (prev != kNone) {
        contacts_[prev].next[contacts_[prev].a == slot ? 0 : 1] = next;
    } else {
        entries_[slot].contacts = next;
    }
    if (next != kNone) contacts_[next].prev[contacts_[next].a == slot ? 0 : 1] = prev;
}

void PhysicsSystem::InsertContact(std::uint32_t a, std::uint32_t b) {
    std::uint32_t index = freeContact_;
    if (index != kNone) {
        freeContact_ = contacts_[index].next[0];
    } else {
        index = static_cast<std::uint32_t>(contacts_.size());
        contacts_.emplace_back();
    }
    contacts_[index] = Contact{Key(a, b), a, b, {kNone, kNone}, {kNone, kNone}};
    Link(index, 0, a);
    Link(index, 1, b);
    contactIndex_.Put(contacts_[index].key, index);
}

void PhysicsSystem::EraseContact(std::uint32_t index) {
    Contact& k = contacts_[index];
    Unlink(index, 0, k.a);
    Unlink(index, 1, k.b);
    contactIndex_.Erase(k.key);
    k.next[0] = freeContact_;
    freeContact_ = index;
}

void PhysicsSystem::UpdateContacts() {
    counts_ = {};
    Refresh();
    counts_.moved = moved_.size();
    if (moved_.empty()) return;  // nothing moved: no contact can have begun or ended
    if (addedSinceSort_ > kFullSortAfter) ChooseAxis();
    addedSinceSort_ = 0;

    // Contacts of moved colliders that no longer touch end, in the order of their keys.
    ending_.clear();
    for (std::uint32_t m : moved_) {
        for (std::uint32_t c = entries_[m].contacts; c != kNone;) {
            const Contact& k = contacts_[c];
            const int side = k.a == m ? 0 : 1;
            const std::uint32_t other = side ? k.a : k.b;
            if (!(moving_[other] && other < m)) ending_.push_back(c);  // once for a moved pair
            c = k.next[side];
        }
    }
    std::sort(ending_.begin(), ending_.end(), [this](std::uint32_t x, std::uint32_t y) {
        return contacts_[x].key < contacts_[y].key;
    });
    counts_.retested = ending_.size();
    for (std::uint32_t c : ending_) {
        const Contact k = contacts_[c];
        const Entry& a = entries_[k.a];
        const Entry& b = entries_[k.b];
        if (Eligible(k.a, k.b) && a.box.Intersects(b.box) && Overlaps(a.shape, b.shape)) continue;
        notices_.push_back({k.a, k.b, a.serial, b.serial, false});
        EraseContact(c);
    }

    // New contacts: each moved collider against the colliders in the cells it covers.
    for (std::uint32_t m : moved_) Search(m);
    for (std::uint32_t m : moved_) moving_[m] = 0;
}

void PhysicsSystem::Consider(std::uint32_t m, std::uint32_t p) {
    ++counts_.visited;
    if (p == m) return;
    if (moving_[p] && p < m) return;  // that pair was tested from the other side
    const Entry& e = entries_[m];
    const Entry& o = entries_[p];
    if (!e.box.Intersects(o.box) || !Eligible(m, p)) return;
    if (HasContact(Key(m, p)) || !Overlaps(e.shape, o.shape)) return;
    found_.push_back({Coord(o.box), p});
}

void PhysicsSystem::Search(std::uint32_t m) {
    if (++search_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0u);
        search_ = 1;
    }
    found_.clear();
    const Entry& e = entries_[m];
    // Its own place, just made: the cells its box covers, or the large list.
    const CellRect r{e.x0, e.z0, e.x1, e.z1, e.place != Entry::Place::Cells};
    if (r.large) {
        for (std::uint32_t p = 0; p < watch_.size(); ++p)
            if (watch_[p].collider) Consider(m, p);
    } else {
        // A solid collider can touch only triggers.
        const std::uint32_t need = watch_[m].settings.isTrigger ? 0u : kTriggerBit;
        for (std::int32_t x = r.x0; x <= r.x1; ++x) {
            for (std::int32_t z = r.z0; z <= r.z1; ++z) {
                for (std::uint32_t n = cells_.Find(CellKey(x, z)); n != kNone; n = nodes_[n].next) {
                    const std::uint32_t tagged = nodes_[n].slot;
                    if ((tagged & need) != need) continue;
                    const std::uint32_t p = tagged & ~kTriggerBit;
                    if (seen_[p] == search_) continue;
                    seen_[p] = search_;
                    Consider(m, p);
                }
            }
        }
        for (std::uint32_t p : large_) {
            if (seen_[p] == search_) continue;
            seen_[p] = search_;
            Consider(m, p);
        }
    }
    // Told in order along the sweep axis, as a sweep over a sorted list meets them.
    std::sort(found_.begin(), found_.end(), [](const Found& x, const Found& y) {
        return x.min < y.min || (x.min == y.min && x.slot < y.slot);
    });
    for (const Found& f : found_) {
        InsertContact(m, f.slot);
        notices_.push_back({m, f.slot, e.serial, entries_[f.slot].serial, true});
    }
}

void PhysicsSystem::Deliver() {
    // Receivers may switch colliders off, destroy them or make new ones: each notice is
    // checked against the current registrations before it goes out.
    for (std::size_t i = 0; i < notices_.size(); ++i) {
        const Notice n = notices_[i];
        for (int side = 0; side < 2; ++side) {
            std::uint32_t self = side ? n.b : n.a, other = side ? n.a : n.b;
            std::uint32_t selfSerial = side ? n.serialB : n.serialA;
            std::uint32_t otherSerial = side ? n.serialA : n.serialB;
            if (!Valid(self, selfSerial) || !Valid(other, otherSerial)) break;
            GameObject& go = *entries_[self].object;
            Collider& oc = *watch_[other].collider;
            if (n.enter) {
                world_.SendTriggerEnter(go, oc);
            } else {
                world_.SendTriggerExit(go, oc);
            }
        }
    }
    notices_.clear();
}

}  // namespace engine
