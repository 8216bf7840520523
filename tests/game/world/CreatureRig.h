// The creature as the game assembles it, built in code: a rig carrying the spline follower
// and the forward motion on a straight path, and under it the player object (tagged
// "Player") with its trigger, body, steering, energy and animation, the grab point and the
// end camera.
#pragma once

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/VirtualCamera.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "tests/game/player/CreatureFixture.h"

namespace game::testing {

// Builds a whole creature in the given world and keeps pointers to its pieces, so that tests can
// set values on them and read them back. The follower moves the rig object along the path, and the
// player hangs under the rig with its own local position, so travel and offset can be checked
// apart. The constructor does all the work and ends by handing the animators, the grab point and
// the end camera to the animation component.
class CreatureRig {
  public:
    // Call inside the scene's batch. The path runs along +Z for `length` units.
    CreatureRig(engine::World& w, float length = 200) {
        auto* pathGo = w.CreateGameObject("Path");
        path = pathGo->AddComponent<engine::SplineComputer>();
        path->type = engine::SplineType::Linear;
        // Two points on a linear path make the distance along it equal to z: at followSpeed 10 the
        // rig gains 10 units of z a second.
        path->SetPoints({engine::SplinePoint({0, 0, 0}), engine::SplinePoint({0, 0, length})});
        rig = w.CreateGameObject("Rig");
        follower = rig->AddComponent<engine::SplineFollower>();
        follower->spline = path;
        follower->followSpeed = 10;
        walk = rig->AddComponent<PlayerSplineMovement>();
        body = std::make_unique<Creature>(w);
        player = body->root;
        player->transform().SetParent(&rig->transform(), false);
        collider = player->AddComponent<engine::BoxCollider>();
        collider->isTrigger = true;
        collider->size = {1.6f, 3, 2};
        // Half the height of 3, so the box stands on the player's origin: y from 0 to 3, x from
        // -0.8 to 0.8, z from -1 to 1.
        collider->center = {0, 1.5f, 0};
        lateral = player->AddComponent<PlayerLateralMovement>();
        lateral->maxRange = 3.5f;
        energy = player->AddComponent<PlayerEnergy>();
        // A full energy of 1 lasts 10 s in the final depletion, so 0.2 lasts 2 s; the waits in the
        // final sequence tests rest on this.
        energy->fullDepletionDuration = 10;
        energy->energyLostPerSecond = -0.4f;
        energy->fillTime = 0.1f;
        anim = player->AddComponent<PlayerAnimations>();
        quadruped =
            body->Point("Quadruped", "Torso")->gameObject().AddComponent<engine::Animator>();
        biped = body->Point("Biped", "Torso")->gameObject().AddComponent<engine::Animator>();
        for (engine::Animator* a : {quadruped, biped})
            a->parameters = {{"isWalking", engine::AnimatorParameterType::Bool},
                             {"Legs", engine::AnimatorParameterType::Int},
                             {"Hide", engine::AnimatorParameterType::Trigger}};
        anim->quadrupedAnimator = quadruped;
        anim->bipedAnimator = biped;
        auto* grab = w.CreateGameObject("GrabPoint", &player->transform());
        grab->transform().SetLocalPosition({0, 3, 1});
        anim->grabbedItemParent = &grab->transform();
        auto* cam = w.CreateGameObject("EndCam");
        endCam = cam->AddComponent<engine::VirtualCamera>();
        // Starts at 0 so that a raise by the game shows: to 10 on a grab, to 100 for the plain
        // final walk.
        endCam->priority = 0;
        anim->endCam = endCam;
    }

    engine::SplineComputer* path = nullptr;
    engine::GameObject* rig = nullptr;
    engine::SplineFollower* follower = nullptr;
    PlayerSplineMovement* walk = nullptr;
    // Owned here, while the raw pointers around it refer to objects created in the world, which
    // the rig does not delete.
    std::unique_ptr<Creature> body;
    engine::GameObject* player = nullptr;
    engine::BoxCollider* collider = nullptr;
    PlayerLateralMovement* lateral = nullptr;
    PlayerEnergy* energy = nullptr;
    PlayerAnimations* anim = nullptr;
    engine::Animator* quadruped = nullptr;
    engine::Animator* biped = nullptr;
    engine::VirtualCamera* endCam = nullptr;
};

}  // namespace game::testing
