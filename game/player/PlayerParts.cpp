// Body assembly: slots, builds, knock-offs and the final break.
#include "game/player/PlayerParts.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"

namespace game {

namespace {

// Turns a missing reference into a logged error and a null pointer instead of a stop. Callers pass
// the null on, and InitializeSlot skips it, so the slot is still filled from the other build's
// parent.
engine::Transform* Found(const engine::Ref<engine::Transform>& ref, const char* name) {
    if (engine::Transform* t = ref.get()) return t;
    engine::Debug::LogError(std::string(name) + " was not found!");
    return nullptr;
}

}  // namespace

// Initialize has to come first: ChangePart can only switch on models that are already listed in
// the slots. With no startingSettings the creature keeps its bodies and slots collected but
// switched off.
void PlayerParts::Awake() {
    Initialize();
    if (startingSettings.empty()) {
        engine::Debug::LogError(
            "PlayerParts has no startingSettings: the creature starts without a build");
        return;
    }
    const StartingSetting chosen = startingSettings[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(startingSettings.size())))];
    // The starting torso also chooses the build, since a torso is the one part for which
    // ChangePart uses the body type.
    ChangePart(PartType::torso, chosen.partId, chosen.bodyType);
    startingPart_ = chosen.partId;
}

// Collects the bodies and every slot's part models, switching each off so that nothing shows until
// ChangePart asks for it. The head and torso slots are reset here, but bodies and legsSlots are
// only appended to, so a second call would list them again.
void PlayerParts::Initialize() {
    for (engine::Transform* child : MyTransform()->children()) {
        if (Body* body = child->gameObject().GetComponent<Body>()) {
            bodies.emplace_back(body);
            child->gameObject().SetActive(false);
        }
    }
    headSlot = Slot{};
    headSlot.slotType = PartType::head;
    InitializeSlot(headSlot, Found(headQuadrupedParent, "headQuadrupedParent"),
                   Found(headBipedParent, "headBipedParent"));
    torsoSlot = Slot{};
    torsoSlot.slotType = PartType::torso;
    InitializeSlot(torsoSlot, Found(torsoQuadrupedParent, "torsoQuadrupedParent"),
                   Found(torsoBipedParent, "torsoBipedParent"));
    // legQuadrupedParents sets the number of leg slots, and biped parents are matched to them by
    // index. A slot with a missing parent is logged but still added, so that slot i keeps matching
    // entry i of both parent lists.
    for (std::size_t i = 0; i < legQuadrupedParents.size(); ++i) {
        Slot slot;
        slot.slotType = PartType::legs;
        engine::Transform* quadruped = legQuadrupedParents[i].get();
        engine::Transform* biped = LegParent(legBipedParents, static_cast<int>(i));
        if (!quadruped)
            engine::Debug::LogError("legQuadrupedParents[" + std::to_string(i) +
                                    "] was not found!");
        if (!biped)
            engine::Debug::LogError("legBipedParents[" + std::to_string(i) + "] was not found!");
        InitializeSlot(slot, quadruped, biped);
        legsSlots.push_back(std::move(slot));
    }
    // Room for every leg plus the head, the most that DeactivateRandomSlot can gather, so filling
    // these lists during play does not allocate.
    candidates_.reserve(legsSlots.size() + 1);
    spawnPoints_.reserve(legsSlots.size() + 1);
}

// Puts the models of both builds into one list; only each Part's own bodyType tells them apart
// afterwards. Only direct children of a parent are looked at, and a null parent is skipped.
void PlayerParts::InitializeSlot(Slot& _slot, engine::Transform* _parent1,
                                 engine::Transform* _parent2) {
    for (engine::Transform* parent : {_parent1, _parent2}) {
        if (!parent) continue;
        for (engine::Transform* child : parent->children()) {
            if (Part* part = child->gameObject().GetComponent<Part>()) {
                _slot.parts.emplace_back(part);
                child->gameObject().SetActive(false);
                // A thrown copy shows this mesh and collides with its bounds: made now,
                // not in the frame the part comes off.
                if (auto* skinned =
                        child->gameObject().GetComponentInChildren<engine::SkinnedMeshRenderer>(
                            true))
                    if (engine::Mesh* mesh = skinned->sharedMesh.get()) mesh->bounds();
            }
        }
    }
}

// Shows the rigs of one build and hides the others. The slots need no update, because SetParts
// switches a part's models under both builds together.
void PlayerParts::SetBody(BodyType _type) {
    for (const engine::Ref<Body>& body : bodies)
        if (Body* b = body.get()) b->gameObject().SetActive(b->bodyType == _type);
    currentBodyType_ = _type;
}

// Switches each model of this id in the slot, whichever build it belongs to, but returns only the
// one for the current build. The result is null when that build has no such model; DeactivateSlot
// hands it to ThrowCopy, which then throws nothing.
engine::GameObject* PlayerParts::SetParts(Slot& _slot, PartId _id, bool _status) {
    engine::GameObject* current = nullptr;
    for (const engine::Ref<Part>& ref : _slot.parts) {
        Part* part = ref.get();
        if (!part || part->partId != _id) continue;
        part->gameObject().SetActive(_status);
        if (part->bodyType == currentBodyType_) current = &part->gameObject();
    }
    return current;
}

// Swaps the shown part without throwing the old one. A part that is already in place is left
// alone, so a torso of the same id with another build changes only the body.
void PlayerParts::SetSlotCurrentPart(Slot& _slot, PartId _id) {
    if (_id == _slot.currentPart) return;
    if (_slot.currentPart != PartId::none) SetParts(_slot, _slot.currentPart, false);
    SetParts(_slot, _id, true);
    _slot.currentPart = _id;
}

// Null both for an index past the end and for an empty reference, so the two leg lists may differ
// in length.
engine::Transform* PlayerParts::LegParent(
    const std::vector<engine::Ref<engine::Transform>>& parents, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= parents.size()) return nullptr;
    return parents[static_cast<std::size_t>(index)].get();
}

// An id of none means removal: the part is thrown from the attachment point of the current build.
// The body type is read only when a torso is put on, so other calls may pass none. Removing a
// torso leaves currentBodyType_ as it is.
void PlayerParts::ChangePart(PartType _type, PartId _id, BodyType _bodyType) {
    switch (_type) {
        case PartType::torso:
            if (_id != PartId::none) {
                SetBody(_bodyType);
                SetSlotCurrentPart(torsoSlot, _id);
            } else if (currentBodyType_ == BodyType::biped) {
                DeactivateSlot(torsoSlot, torsoBipedParent.get());
            } else if (currentBodyType_ == BodyType::quadruped) {
                DeactivateSlot(torsoSlot, torsoQuadrupedParent.get());
            }
            break;
        case PartType::head:
            if (_id != PartId::none) {
                hasHead_ = true;
                SetSlotCurrentPart(headSlot, _id);
            } else if (currentBodyType_ == BodyType::biped) {
                DeactivateSlot(headSlot, headBipedParent.get());
            } else if (currentBodyType_ == BodyType::quadruped) {
                DeactivateSlot(headSlot, headQuadrupedParent.get());
            }
            break;
        case PartType::legs:
            if (_id != PartId::none) {
                // A new leg goes to the first empty slot and raises the count. With every slot
                // taken, SetRandomLeg replaces one instead and the count stays.
                for (Slot& slot : legsSlots) {
                    if (slot.currentPart == PartId::none) {
                        ++legs_;
                        SetSlotCurrentPart(slot, _id);
                        return;
                    }
                }
                SetRandomLeg(_id);
            } else {
                if (legs_ <= 0) return;
                // Slot k goes by position, whatever it holds; the count falls either way.
                const int k = legs_ - 1;
                // With legs_ at 3, k is 2, the third slot. The check covers a count larger than
                // the number of slots.
                if (static_cast<std::size_t>(k) < legsSlots.size()) {
                    Slot& slot = legsSlots[static_cast<std::size_t>(k)];
                    if (currentBodyType_ == BodyType::biped)
                        DeactivateSlot(slot, LegParent(legBipedParents, k));
                    else if (currentBodyType_ == BodyType::quadruped)
                        DeactivateSlot(slot, LegParent(legQuadrupedParents, k));
                }
                --legs_;
            }
            break;
    }
}

// Only slots holding a different leg are candidates, so the pick always changes something. With
// crabLeg, humanLeg, crabLeg and robotLeg in place, a new crabLeg replaces the second or the
// fourth. When all legs already match, nothing happens.
void PlayerParts::SetRandomLeg(PartId _id) {
    std::vector<Slot*>& others = candidates_;
    others.clear();
    for (Slot& slot : legsSlots)
        if (slot.currentPart != _id) others.push_back(&slot);
    if (others.empty()) return;
    SetSlotCurrentPart(*others[static_cast<std::size_t>(
                           engine::Random::Range(0, static_cast<int>(others.size())))],
                       _id);
}

// Empties a slot and throws a copy of what it held; an empty slot is left alone, so repeated
// removals are harmless. The slot is emptied even when ThrowCopy finds it cannot throw anything.
// Leg counting is left to the callers.
void PlayerParts::DeactivateSlot(Slot& _slot, engine::Transform* _parent) {
    if (_slot.currentPart == PartId::none) return;
    const PartId id = _slot.currentPart;
    engine::GameObject* model = SetParts(_slot, id, false);
    ThrowCopy(id, model, _parent);
    _slot.currentPart = PartId::none;
}

// Throws a stand-alone copy wearing the model's mesh, while the model itself stays on the rig for
// later use. All checks come before TakeCopy, so a failed one uses up no ready copy and leaves no
// half-set object in the scene.
void PlayerParts::ThrowCopy(PartId id, engine::GameObject* model, engine::Transform* parent) {
    auto skip = [&](const std::string& why) {
        engine::Debug::LogWarning(std::string(PartIdName(id)) + " came off, but " + why +
                                  ": nothing flies away");
    };
    if (!model) return skip("the current build has no model of it");
    // The model was switched off just before by SetParts, so the search has to include inactive
    // objects.
    auto* skinned = model->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    engine::Mesh* mesh = skinned ? skinned->sharedMesh.get() : nullptr;
    if (!mesh) return skip("its model \"" + model->name + "\" has no skinned mesh");
    if (!parent) return skip("its attachment point was not found");
    engine::GameObject* prefab = partPrefab.get();
    if (!prefab) return skip("partPrefab was not found");
    // Checked on the prefab once, which is why the components of the copy are used below without
    // null checks.
    if (!prefab->GetComponent<engine::MeshFilter>() ||
        !prefab->GetComponent<engine::MeshCollider>() || !prefab->GetComponent<engine::Rigidbody>())
        return skip("partPrefab lacks its mesh filter, mesh collider or rigid body");

    engine::GameObject* copy =
        TakeCopy(*prefab, parent->position() + spawnOffset, parent->rotation());
    auto* filter = copy->GetComponent<engine::MeshFilter>();
    auto* collider = copy->GetComponent<engine::MeshCollider>();
    auto* body = copy->GetComponent<engine::Rigidbody>();
    filter->sharedMesh = mesh;
    collider->sharedMesh = filter->sharedMesh;
    copy->transform().SetLocalScale(model->transform().localScale());
    // The blast is centred on the attachment point while the copy stands spawnOffset away from it,
    // so the offset affects the direction of flight.
    body->AddExplosionForce(explosionForce, parent->position(), explosionRadius, upwardsModifier,
                            engine::ForceMode::Force);
}

// Prefers a copy made by PrepareThrownParts and instantiates one only when none is usable. A copy
// that is taken leaves the list for good.
engine::GameObject* PlayerParts::TakeCopy(engine::GameObject& prefab, engine::Vector3 position,
                                          engine::Quaternion rotation) {
    while (!thrownReady_.empty()) {
        engine::GameObject* ready = thrownReady_.back().get();
        thrownReady_.pop_back();
        // A ready copy destroyed or switched on by someone else is passed over.
        if (!ready || ready->activeSelf()) continue;
        // As a fresh copy: placed first, then woken.
        ready->transform().SetPositionAndRotation(position, rotation);
        ready->SetActive(true);
        return ready;
    }
    return prefab.world().Instantiate(prefab, position, rotation, nullptr);
}

// Counts by the same test that TakeCopy uses, so stale entries still in the list are not included.
int PlayerParts::ThrownPartsReady() const {
    return static_cast<int>(std::count_if(
        thrownReady_.begin(), thrownReady_.end(),
        [](const engine::Ref<engine::GameObject>& r) { return r && !r->activeSelf(); }));
}

// Adds `count` copies to those still ready: 3 ready and a count of 5 give 8. Stale entries are
// dropped first, even when nothing is then made.
void PlayerParts::PrepareThrownParts(int count) {
    std::erase_if(thrownReady_,
                  [](const engine::Ref<engine::GameObject>& r) { return !r || r->activeSelf(); });
    engine::GameObject* prefab = partPrefab.get();
    // A switched-off prefab gives switched-off copies: those are left to be made as thrown.
    if (!prefab || !prefab->activeSelf() || count <= 0) return;
    engine::World& world = prefab->world();
    const std::size_t had = thrownReady_.size();
    thrownReady_.reserve(had + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Switched off inside the batch, so the copy is not woken until it is thrown.
        engine::WorldBatch batch(world);
        engine::GameObject* copy = world.Instantiate(*prefab, nullptr);
        copy->SetActive(false);
        thrownReady_.emplace_back(copy);
    }
    // Taken from the back, the earliest made first, so thrown copies stand in the scene in
    // the order they flew, as copies made on the spot do.
    std::reverse(thrownReady_.begin() + static_cast<std::ptrdiff_t>(had), thrownReady_.end());
    // Moves the older copies to the back so that they are used first. With a, b ready and 1, 2, 3
    // newly made, the reversal gives a, b, 3, 2, 1 and the rotation 3, 2, 1, a, b; they are thrown
    // as b, a, 1, 2, 3.
    std::rotate(thrownReady_.begin(), thrownReady_.begin() + static_cast<std::ptrdiff_t>(had),
                thrownReady_.end());
}

// Knocks off one part at random, each candidate being equally likely. The torso is not a
// candidate, and the first two leg slots are held back while anything else is left. `slots` and
// `spawnPoints` run in parallel, so one index serves both.
void PlayerParts::DeactivateRandomSlot() {
    std::vector<Slot*>& slots = candidates_;
    std::vector<engine::Transform*>& spawnPoints = spawnPoints_;
    slots.clear();
    spawnPoints.clear();
    auto add = [&](Slot& slot, engine::Transform* spawn) {
        slots.push_back(&slot);
        spawnPoints.push_back(spawn);
    };
    if (headSlot.currentPart != PartId::none) add(headSlot, headQuadrupedParent.get());
    for (std::size_t i = 2; i < legsSlots.size(); ++i)
        if (legsSlots[i].currentPart != PartId::none)
            add(legsSlots[i], LegParent(legQuadrupedParents, static_cast<int>(i)));
    // Reached with an empty list only when the head and the later legs are gone. Slot 1 is tried
    // before slot 0, and the loop ends once one is found, so these two come off one at a time and
    // slot 0 last.
    for (int i : {1, 0}) {
        if (!slots.empty()) break;
        if (static_cast<std::size_t>(i) < legsSlots.size() &&
            legsSlots[static_cast<std::size_t>(i)].currentPart != PartId::none)
            add(legsSlots[static_cast<std::size_t>(i)], LegParent(legQuadrupedParents, i));
    }
    if (slots.empty()) return;

    const auto pick =
        static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(slots.size())));
    // DeactivateSlot does not touch the leg count, so it is lowered here.
    if (slots[pick]->slotType == PartType::legs && legs_ > 0) --legs_;
    DeactivateSlot(*slots[pick], spawnPoints[pick]);
}

// Throws off everything the creature has: head, then legs, then torso. A missing manager or
// vibration costs only the buzz, and the break still goes on.
void PlayerParts::FinalBreak() {
    // The removals are counted first: each leg removal lowers Legs.
    const bool head = hasHead_;
    const int legs = legs_;

    GameManager* manager = GameManager::Instance.get();
    if (!manager)
        engine::Debug::LogError("GameManager was not found!");
    else if (VibrationManager* vibration = manager->VibrationManager())
        vibration->Vibrate();
    else
        engine::Debug::LogError("VibrationManager was not found!");

    if (head) ChangePart(PartType::head, PartId::none, BodyType::none);
    // The loop runs on the saved count because ChangePart lowers legs_ each time. A count of 4
    // goes through slots 3, 2, 1 and 0.
    for (int i = 0; i < legs; ++i) ChangePart(PartType::legs, PartId::none, BodyType::none);
    ChangePart(PartType::torso, PartId::none, BodyType::none);
}

}  // namespace game
