// Drives the animators of the creature's two rigs with the same parameters every frame, so
// whichever rig is shown walks in the right gait; plays the hide animation whose end wins
// the level; holds the grab point and end camera that a grabbed bystander uses.
#pragma once

#include "engine/animation/Animator.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/VirtualCamera.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlayerAnimations : public com::Tolvi::Tools::CachedReferences {
  public:
    engine::Ref<engine::Animator> quadrupedAnimator;
    engine::Ref<engine::Animator> bipedAnimator;
    // The body on this object and the scene's forward motion, found when this component is
    // created.
    engine::Ref<PlayerParts> playerParts;
    engine::Ref<PlayerSplineMovement> splineMovement;
    // Where a grabbed bystander is held, and the camera raised when one is grabbed.
    engine::Ref<engine::Transform> grabbedItemParent;
    engine::Ref<engine::VirtualCamera> endCam;

    void Awake() override;
    // "isWalking" and "Legs" on both animators.
    void Update() override;

    // The trigger "Hide" on both animators.
    void Hide();

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("quadrupedAnimator", &T::quadrupedAnimator)
            .Field("bipedAnimator", &T::bipedAnimator)
            .Field("playerParts", &T::playerParts)
            .Field("splineMovement", &T::splineMovement)
            .Field("grabbedItemParent", &T::grabbedItemParent)
            .Field("endCam", &T::endCam)
            .Method("Hide", &T::Hide);
    }

  private:
    void Missing(unsigned bit, const char* name);
    unsigned reported_ = 0;
};

}  // namespace game
