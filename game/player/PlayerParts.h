// The creature's body: one head, one torso and a number of legs, shown on whichever of the
// two build rigs (four-legged or two-legged) the torso asks for. Every wearable part is a
// ready model under each build's attachment point, switched off until worn; a part that
// comes off is also thrown away from the body as a physics copy of its mesh.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "game/player/Body.h"
#include "game/player/PartTypes.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

// What a slot wears and every model (of both builds) that it can show.
struct Slot {
    PartType slotType = PartType::head;
    PartId currentPart = PartId::none;
    std::vector<engine::Ref<Part>> parts;  // quadruped models first, then biped ones

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("slotType", &T::slotType)
            .Field("currentPart", &T::currentPart)
            .Field("parts", &T::parts);
    }
};

// One possible starting torso and the build it brings.
struct StartingSetting {
    PartId partId = PartId::none;
    BodyType bodyType = BodyType::none;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("partId", &T::partId).Field("bodyType", &T::bodyType);
    }
};

class PlayerParts : public com::Tolvi::Tools::CachedReferences {
  public:
    // Attachment points of each build; entry i of both leg arrays belongs to legs slot i.
    engine::Ref<engine::Transform> headQuadrupedParent, headBipedParent;
    engine::Ref<engine::Transform> torsoQuadrupedParent, torsoBipedParent;
    std::vector<engine::Ref<engine::Transform>> legQuadrupedParents, legBipedParents;
    // The thrown-off part: a mesh filter, a mesh collider and a rigid body.
    engine::Ref<engine::GameObject> partPrefab;
    // World-space offset from the attachment point to where the thrown copy appears.
    engine::Vector3 spawnOffset;
    float explosionForce = 0, explosionRadius = 0, upwardsModifier = 0;
    std::vector<StartingSetting> startingSettings;

    std::vector<engine::Ref<Body>> bodies;
    Slot headSlot, torsoSlot;
    std::vector<Slot> legsSlots;

    BodyType CurrentBodyType() const { return currentBodyType_; }
    int Legs() const { return legs_; }
    bool HasHead() const { return hasHead_; }
    PartId StartingPart() const { return startingPart_; }

    // Finds the rigs and models, then shows a random starting torso and its build.
    void Awake() override;

    // Puts a part on (`_id` not none) or takes the slot's part off; `_bodyType` is used
    // only for torsos, and a torso is the only way the build changes.
    void ChangePart(PartType _type, PartId _id, BodyType _bodyType);
    // Spikes knock a random head or leg off: the head and the legs from position 2 up
    // first, then position 1, then position 0. The torso never goes.
    void DeactivateRandomSlot();
    // Everything comes off at the end of a lost level.
    void FinalBreak();
    // Makes `count` thrown-part copies ahead, switched off, so that a part coming off in
    // play takes a ready one instead of copying `partPrefab` then; a throw beyond them
    // still makes its copy. The level build asks for as many as parts can come off.
    void PrepareThrownParts(int count);
    int ThrownPartsReady() const;
    const std::vector<engine::Ref<engine::GameObject>>& thrownPartsReady() const {
        return thrownReady_;
    }

    void Initialize();
    void InitializeSlot(Slot& _slot, engine::Transform* _parent1, engine::Transform* _parent2);
    void SetBody(BodyType _type);
    void SetSlotCurrentPart(Slot& _slot, PartId _id);
    // Switches every model of `_id` in the slot; returns the one of the current build.
    engine::GameObject* SetParts(Slot& _slot, PartId _id, bool _status);
    void SetRandomLeg(PartId _id);
    void DeactivateSlot(Slot& _slot, engine::Transform* _parent);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("headQuadrupedParent", &T::headQuadrupedParent)
            .Field("headBipedParent", &T::headBipedParent)
            .Field("torsoQuadrupedParent", &T::torsoQuadrupedParent)
            .Field("torsoBipedParent", &T::torsoBipedParent)
            .Field("legQuadrupedParents", &T::legQuadrupedParents)
            .Field("legBipedParents", &T::legBipedParents)
            .Field("partPrefab", &T::partPrefab)
            .Field("spawnOffset", &T::spawnOffset)
            .Field("explosionForce", &T::explosionForce)
            .Field("explosionRadius", &T::explosionRadius)
            .Field("upwardsModifier", &T::upwardsModifier)
            .Field("startingSettings", &T::startingSettings)
            .Property("CurrentBodyType", &T::CurrentBodyType, nullptr)
            .Property("Legs", &T::Legs, nullptr)
            .Property("HasHead", &T::HasHead, nullptr)
            .Property("StartingPart", &T::StartingPart, nullptr)
            .Method("DeactivateRandomSlot", &T::DeactivateRandomSlot)
            .Method("FinalBreak", &T::FinalBreak);
    }

  private:
    // Entry `index` of a leg-parent array; none when the array is shorter or the entry empty.
    engine::Transform* LegParent(const std::vector<engine::Ref<engine::Transform>>& parents,
                                 int index) const;
    void ThrowCopy(PartId id, engine::GameObject* model, engine::Transform* parent);
    // A ready copy, or a fresh one of `partPrefab`, at `position` and `rotation` and live.
    engine::GameObject* TakeCopy(engine::GameObject& prefab, engine::Vector3 position,
                                 engine::Quaternion rotation);

    std::vector<engine::Ref<engine::GameObject>> thrownReady_;
    // Storage kept for the spikes' draw, so that a knock-off allocates nothing.
    std::vector<Slot*> candidates_;
    std::vector<engine::Transform*> spawnPoints_;

    BodyType currentBodyType_ = BodyType::none;
    int legs_ = 0;
    bool hasHead_ = false;
    PartId startingPart_ = PartId::none;
};

}  // namespace game
