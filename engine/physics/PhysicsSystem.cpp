// Rigid body integration, the sweep-and-prune broad phase and contact bookkeeping.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// Beyond this many new colliders since the last sort a full sort beats insertion.
constexpr std::size_t kFullSortAfter = 16;
// Stands in for the span of a collider that is registered but not placed yet. It sorts behind
// every finite minimum, and the loops that measure extents or spread skip it.
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

PhysicsSystem::PhysicsSystem(World& w) : world_(w) {
    watch_.reserve(256);
    entries_.reserve(256);
    moving_.reserve(256);
    sorted_.reserve(256);
    moved_.reserve(256);
    contacts_.reserve(256);
    notices_.reserve(256);
    bodies_.reserve(64);
    scratch_.reserve(16);
}

// ---------------------------------------------------------------- registration

void PhysicsSystem::Add(Collider& c) {
    if (c.slot_ >= 0) return;
    // A slot indexes `watch_`, `entries_` and `moving_` alike, so the three grow together. The
    // slot freed last is reused first.
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        watch_.emplace_back();
        entries_.emplace_back();
        moving_.push_back(0);
        // Room for every slot to come free, so a removal during play never allocates.
        freeSlots_.reserve(entries_.capacity());
    }
    watch_[slot] = Watch{&c, &c.transform(), 0, {}};  // version 0: placed at the next step
    Entry& e = entries_[slot];
    e = Entry{};
    e.object = &c.gameObject();
    e.body = c.attachedRigidbody();
    e.chain = Chain(c.transform());
    // Tells this occupant from earlier ones of the same slot. If slot 5 is freed and reused while
    // notices go out, one that carries the old serial fails `Valid` and is dropped.
    e.serial = nextSerial_++;
    e.sortPos = static_cast<std::uint32_t>(sorted_.size());
    // Appending at infinity keeps the list sorted. `Refresh` writes the real span and `Resort`
    // then moves the item to its place.
    sorted_.push_back({kInf, kInf, slot});
    moving_[slot] = 0;
    c.slot_ = static_cast<int>(slot);
    ++liveColliders_;
    ++addedSinceSort_;
}

// Unregisters a collider at once. Its contacts must go before the slot is freed, or the slot's
// next occupant would inherit them.
void PhysicsSystem::Remove(Collider& c) {
    if (c.slot_ < 0) return;
    auto slot = static_cast<std::uint32_t>(c.slot_);
    ENGINE_ASSERT(slot < watch_.size() && watch_[slot].collider == &c,
                  "a collider's slot holds another collider");
    c.slot_ = -1;
    // Its contacts end without an exit notice.
    std::erase_if(contacts_, [slot](const Contact& k) { return k.a == slot || k.b == slot; });
    std::uint32_t pos = entries_[slot].sortPos;
    ENGINE_ASSERT(pos < sorted_.size() && sorted_[pos].slot == slot,
                  "a collider's place in the sweep order names another slot");
    sorted_.erase(sorted_.begin() + pos);
    // Every item behind the gap moved down by one, so its stored position must follow. `Refresh`
    // and the next removal index `sorted_` through it.
    for (std::size_t i = pos; i < sorted_.size(); ++i)
        entries_[sorted_[i].slot].sortPos = static_cast<std::uint32_t>(i);
    // Read before the entry is reset below, which would lose the box.
    const float extent = entries_[slot].box.size()[axis_];
    watch_[slot] = Watch{};
    entries_[slot] = Entry{};
    freeSlots_.push_back(slot);
    // Only a collider as wide as the current maximum can have defined it. A maximum that is too
    // large merely widens the search in `UpdateContacts`, while one that is too small would miss
    // pairs.
    if (extent >= maxExtent_) RecomputeMaxExtent();
    --liveColliders_;
}

void PhysicsSystem::Add(Rigidbody& b) {
    if (b.slot_ >= 0) return;
    b.slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    // Makes the next `Refresh` look up the carrying body of every collider again, since a new body
    // can take over colliders that did not move.
    ++bodyEpoch_;
}

void PhysicsSystem::Remove(Rigidbody& b) {
    if (b.slot_ < 0) return;
    ENGINE_ASSERT(static_cast<std::size_t>(b.slot_) < bodies_.size() &&
                      bodies_[static_cast<std::size_t>(b.slot_)] == &b,
                  "a rigid body's slot holds another body");
    // Leaves a hole instead of erasing, so the slots of the other bodies stay correct.
    // `StepBodies` closes the holes before it iterates, and `bodyCount` skips them until then.
    bodies_[static_cast<std::size_t>(b.slot_)] = nullptr;
    b.slot_ = -1;
    bodiesDirty_ = true;
    ++bodyEpoch_;
}

std::size_t PhysicsSystem::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(bodies_.begin(), bodies_.end(),
                                                  [](const Rigidbody* b) { return b != nullptr; }));
}

bool PhysicsSystem::InContact(const Collider& a, const Collider& b) const {
    // An unregistered collider has slot -1, which must not reach the cast to unsigned below.
    if (a.slot_ < 0 || b.slot_ < 0) return false;
    return HasContact(
        Key(static_cast<std::uint32_t>(a.slot_), static_cast<std::uint32_t>(b.slot_)));
}

// ---------------------------------------------------------------- the step

void PhysicsSystem::FixedStep() {
    // The order matters: contacts are found from the poses the bodies have just reached, and
    // notices go out last because their receivers may add or remove colliders, which changes the
    // arrays the contact search walks.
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
        // Skipped before the pending velocity change is consumed, so whatever is stored there
        // stays until the body is simulated again.
        if (b->isKinematic) continue;
        Transform& t = b->transform();
        if (b->sleeping_) {
            if (t.version() == b->seenVersion_) continue;
            b->sleeping_ = false;  // moved by code
        }
        // Velocity is updated first and the new value moves the body (semi-implicit Euler).
        // Pending changes are taken once and then cleared.
        Vector3 v = b->velocity_ + b->pendingVelocityChange_;
        b->pendingVelocityChange_ = Vector3::zero();
        if (b->useGravity) v += gravity * dt;
        // Dividing keeps the factor between 0 and 1 for any positive drag. With a step of 0.02 s,
        // a drag of 100 gives 1/3, where 1 - drag * dt would give -1 and reverse the motion.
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
                // A child collider carried by a different body must not hold this one up. If no
                // collider qualifies, `bottom` stays 0 and the object's position itself lands.
                if (!c->enabled() || c->attachedRigidbody() != b) continue;
                float low = c->worldShape().Bounds().min.y - pos.y;
                bottom = any ? std::min(bottom, low) : low;
                any = true;
            }
            float low = next.y + bottom;
            // The small tolerance keeps a resting body grounded despite rounding, and the velocity
            // test lets a rising body leave the plane. With the ground at 0, next.y = 0.3 and
            // bottom = -0.5, low is -0.2 and next.y is raised to 0.5.
            if (low <= groundHeight + 1e-4f && v.y <= 0) {
                next.y += groundHeight - low;
                v.y = 0;
                grounded = true;
            }
        }
        if (grounded) {
            float speed = std::sqrt(v.x * v.x + v.z * v.z);
            float slow = groundFriction * gravity.magnitude() * dt;
            // Friction takes a fixed amount of speed per step, without reversing it. At friction
            // 0.6, gravity 9.81 and a step of 0.02 s that is about 0.118, so a speed of 1 drops to
            // about 0.882. Slower bodies stop at exactly zero, which the sleep test below needs,
            // and a speed of zero never reaches the division.
            float keep = speed > slow ? (speed - slow) / speed : 0.0f;
            v.x *= keep;
            v.z *= keep;
        }
        b->velocity_ = v;
        if (!(next == pos)) t.SetPosition(next);
        // Read after the move, so that the body's own step does not count as a move by code and
        // wake it.
        b->seenVersion_ = t.version();
        if (grounded && v == Vector3::zero()) b->sleeping_ = true;
    }
}

float PhysicsSystem::Coord(const Aabb& box, bool max) const {
    return max ? box.max[axis_] : box.min[axis_];
}

// Hashes the addresses of all ancestors in order, leaving out the transform itself. A new parent
// at any level changes the result, so `Refresh` looks up the attached body again only when the
// hierarchy above a moved collider differs.
std::uint64_t PhysicsSystem::Chain(const Transform& t) {
    std::uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p; p = p->parent())
        h = (h ^ reinterpret_cast<std::uintptr_t>(p)) * 1099511628211ull;
    return h;
}

// Collects the colliders whose transform version or shape settings changed and rebuilds their
// shapes and boxes. It overwrites their spans in `sorted_` in place, so the list may be out of
// order until `Resort` runs.
void PhysicsSystem::Refresh() {
    moved_.clear();
    if (seenBodyEpoch_ != bodyEpoch_) {
        // A body came or went: every collider may be carried by another one now.
        seenBodyEpoch_ = bodyEpoch_;
        for (std::uint32_t slot = 0; slot < watch_.size(); ++slot)
            if (watch_[slot].collider)
                entries_[slot].body = watch_[slot].collider->attachedRigidbody();
    }
    for (std::uint32_t slot = 0; slot < watch_.size(); ++slot) {
        Watch& w = watch_[slot];
        if (!w.collider) continue;
        const std::uint64_t version = w.transform->version();
        const ColliderShapeSettings s = w.collider->shapeSettings();
        if (version == w.version && s == w.settings) continue;
        w.version = version;
        w.settings = s;
        Entry& e = entries_[slot];
        if (std::uint64_t chain = Chain(*w.transform); chain != e.chain) {
            e.chain = chain;
            e.body = w.collider->attachedRigidbody();
        }
        e.shape = Collider::BuildShape(w.collider->kind(), s, w.transform->localToWorldMatrix());
        e.box = e.shape.Bounds();
        // Mirrors `moved_` as a flag per slot for quick lookup. `UpdateContacts` clears it when it
        // is done.
        moving_[slot] = 1;
        moved_.push_back(slot);
        SortItem& item = sorted_[e.sortPos];
        item.min = Coord(e.box, false);
        item.max = Coord(e.box, true);
        // Only grows here, so it stays an upper bound even when the widest collider shrinks. A
        // full sort or the removal of a widest collider makes it tight again.
        maxExtent_ = std::max(maxExtent_, item.max - item.min);
    }
}

void PhysicsSystem::RecomputeMaxExtent() {
    maxExtent_ = 0;
    for (const SortItem& it : sorted_)
        if (it.min != kInf) maxExtent_ = std::max(maxExtent_, it.max - it.min);
}

void PhysicsSystem::Resort(bool full) {
    if (full) {
        // Sweep along the axis on which the colliders spread the most.
        double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
        for (const SortItem& it : sorted_) {
            if (it.min == kInf) continue;  // placed at the next step
            Vector3 c = entries_[it.slot].box.center();
            for (int k = 0; k < 3; ++k) {
                sum[k] += c[k];
                sq[k] += double(c[k]) * c[k];
            }
        }
        const double n = std::max<double>(1.0, double(liveColliders_));
        int best = 0;
        double bestVar = -1;
        for (int k = 0; k < 3; ++k) {
            // Variance as the mean of squares minus the square of the mean. Centres at x = 0 and
            // 10 give 50 - 25 = 25, while z = 3 and 3 give 0, so x wins. Starting from -1 selects
            // an axis even if all centres coincide.
            double var = sq[k] / n - (sum[k] / n) * (sum[k] / n);
            if (var > bestVar) {
                bestVar = var;
                best = k;
            }
        }
        axis_ = best;
        // The stored spans may belong to the previous axis, so all placed items are rewritten
        // before sorting, not just the moved ones.
        for (SortItem& it : sorted_) {
            if (it.min == kInf) continue;
            it.min = Coord(entries_[it.slot].box, false);
            it.max = Coord(entries_[it.slot].box, true);
        }
        std::sort(sorted_.begin(), sorted_.end(),
                  [](const SortItem& a, const SortItem& b) { return a.min < b.min; });
        for (std::size_t i = 0; i < sorted_.size(); ++i)
            entries_[sorted_[i].slot].sortPos = static_cast<std::uint32_t>(i);
    } else {
        // Few colliders move between steps: the list is nearly sorted already.
        for (std::size_t i = 1; i < sorted_.size(); ++i) {
            if (!(sorted_[i - 1].min > sorted_[i].min)) continue;
            SortItem item = sorted_[i];
            std::size_t j = i;
            // Shifts larger items up until the gap fits: with minimums 1, 4, 6, 3, the 3 passes 6
            // and 4. Each shifted item's `sortPos` is updated along with it.
            while (j > 0 && sorted_[j - 1].min > item.min) {
                sorted_[j] = sorted_[j - 1];
                entries_[sorted_[j].slot].sortPos = static_cast<std::uint32_t>(j);
                --j;
            }
            sorted_[j] = item;
            entries_[item.slot].sortPos = static_cast<std::uint32_t>(j);
        }
    }
    if (full) RecomputeMaxExtent();
}

// A pair counts only if at least one side is a trigger, the objects differ and the two are not
// carried by the same body. Two colliders without any body still qualify.
bool PhysicsSystem::Eligible(std::uint32_t a, std::uint32_t b) const {
    if (!watch_[a].settings.isTrigger && !watch_[b].settings.isTrigger) return false;
    const Entry& ea = entries_[a];
    const Entry& eb = entries_[b];
    if (ea.object == eb.object) return false;
    return !(ea.body && ea.body == eb.body);
}

// Binary search, which relies on `contacts_` being sorted by key. `InsertContact` inserts in
// order, and the removals keep the order of what remains.
bool PhysicsSystem::HasContact(std::uint64_t key) const {
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    return it != contacts_.end() && it->key == key;
}

void PhysicsSystem::InsertContact(std::uint32_t a, std::uint32_t b) {
    std::uint64_t key = Key(a, b);
    auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key,
                               [](const Contact& c, std::uint64_t k) { return c.key < k; });
    contacts_.insert(it, Contact{key, a, b});
}

void PhysicsSystem::UpdateContacts() {
    Refresh();
    if (moved_.empty()) return;  // nothing moved: no contact can have begun or ended
    // Must run between `Refresh` and the searches below, which need the list sorted by the new
    // minimums.
    Resort(addedSinceSort_ > kFullSortAfter);
    addedSinceSort_ = 0;

    // Contacts of moved colliders that no longer touch end.
    std::size_t keep = 0;
    for (std::size_t r = 0; r < contacts_.size(); ++r) {
        const Contact k = contacts_[r];
        // If neither side moved, the contact is kept untested.
        if (moving_[k.a] || moving_[k.b]) {
            const Entry& a = entries_[k.a];
            const Entry& b = entries_[k.b];
            if (!(Eligible(k.a, k.b) && a.box.Intersects(b.box) && Overlaps(a.shape, b.shape))) {
                // The serials are stored with the slots so that `Deliver` can tell whether both
                // colliders are still the ones that touched.
                notices_.push_back({k.a, k.b, a.serial, b.serial, false});
                continue;
            }
        }
        contacts_[keep++] = k;
    }
    contacts_.resize(keep);

    // New contacts: each moved collider against the colliders whose span on the sweep
    // axis can reach its own.
    for (std::uint32_t m : moved_) {
        const Entry& e = entries_[m];
        const float lo = Coord(e.box, false), hi = Coord(e.box, true);
        // A span reaching `lo` cannot start before `lo - maxExtent_`. With lo = 10, hi = 12 and a
        // maximum of 4, the scan starts at the first minimum of at least 6 and stops past 12; a
        // span starting at 5 ends by 9.
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), lo - maxExtent_,
                                   [](const SortItem& s, float v) { return s.min < v; });
        for (; it != sorted_.end() && it->min <= hi; ++it) {
            const std::uint32_t p = it->slot;
            if (p == m || it->max < lo) continue;
            // `moved_` is in ascending slot order, so if slots 3 and 7 both moved, the pair is
            // handled at 3 and skipped at 7. This prevents a second test.
            if (moving_[p] && p < m) continue;  // that pair was tested from the other side
            const Entry& o = entries_[p];
            if (!e.box.Intersects(o.box) || !Eligible(m, p)) continue;
            // A pair already in contact gets no second enter notice. The exact overlap test comes
            // last, after the cheaper checks.
            if (HasContact(Key(m, p)) || !Overlaps(e.shape, o.shape)) continue;
            InsertContact(m, p);
            notices_.push_back({m, p, e.serial, o.serial, true});
        }
    }
    for (std::uint32_t m : moved_) moving_[m] = 0;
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
            // Checked again for the second side, because the first receiver may have removed
            // either collider. In that case the second object is not told.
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
