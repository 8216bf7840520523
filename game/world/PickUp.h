// Pick-ups: collectibles that hover and spin, arm themselves half a second after they are
// created, apply their effect once when the creature touches them, then shrink away and
// switch off for good.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "game/player/PartTypes.h"
#include "tolvi/tools/CachedReferences.h"

namespace engine {
class Collider;
}

namespace game {

class PickUp : public com::Tolvi::Tools::CachedReferences {
  public:
    // The visible model: child 0 of this transform, taken at creation.
    engine::Ref<engine::GameObject> model;
    // Whether a contact counts: from 0.5 s after creation until the first counted contact.
    bool active = false;

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // The effect; `_player` is the scene object of the collider that touched.
    virtual void OnPlayerPickUp(engine::GameObject* _player) = 0;

    engine::Routine Activate();
    engine::Routine Deactivate();
    void AnimateModel();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("model", &T::model).Field("active", &T::active);
    }

  protected:
    // The small feedback on the game manager's vibration component.
    static void SmallVibrate();

    PickUp() = default;
    PickUp(const PickUp&) = default;
};

// Changes the energy bar by a signed amount on the energy's 0-to-1 scale.
class PickUpEnergy : public PickUp {
  public:
    float energyToAdd = 0;

    void OnPlayerPickUp(engine::GameObject* _player) override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        PickUp::Reflect(t);
        t.Field("energyToAdd", &T::energyToAdd);
    }
};

// Puts a head, a torso or one leg on the creature and scores, even when nothing changes.
class PickUpPart : public PickUp {
  public:
    PartType partType = PartType::head;
    // The build a torso brings; ignored for heads and legs.
    BodyType bodyType = BodyType::none;
    PartId partId = PartId::none;

    void OnPlayerPickUp(engine::GameObject* _player) override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        PickUp::Reflect(t);
        t.Field("partType", &T::partType)
            .Field("bodyType", &T::bodyType)
            .Field("partId", &T::partId);
    }
};

}  // namespace game
