// Feeding the rigs' animators.
#include "game/player/PlayerAnimations.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace game {

namespace {
// Copies the walking state and the leg kind from the movement and parts components into both rigs'
// animators each frame, and fires their Hide trigger on request. Any of the four references may be
// absent: what depends on it is skipped, and its bit in reported_ limits the error to one.
enum : unsigned { kQuadruped = 1, kBiped = 2, kParts = 4, kMovement = 8 };
}  // namespace

void PlayerAnimations::Awake() {
    if (!playerParts) playerParts = GetComponent<PlayerParts>();
    if (!splineMovement)
        splineMovement = gameObject().world().FindObjectOfType<PlayerSplineMovement>(true);
}

void PlayerAnimations::Missing(unsigned bit, const char* name) {
    // Update comes here every frame while a reference is missing. With kMovement (8) reported, a
    // missing kParts (4) is still logged and leaves reported_ at 12.
    if (reported_ & bit) return;
    reported_ |= bit;
    engine::Debug::LogError(std::string(name) + " was not found!");
}

namespace {
// Set on every frame: found by hash, not by name.
const int kIsWalking = engine::Animator::StringToHash("isWalking");
const int kLegs = engine::Animator::StringToHash("Legs");
}  // namespace

void PlayerAnimations::Update() {
    PlayerSplineMovement* movement = splineMovement.get();
    PlayerParts* parts = playerParts.get();
    if (!movement) Missing(kMovement, "splineMovement");
    if (!parts) Missing(kParts, "playerParts");
    const struct {
        engine::Animator* animator;
        unsigned bit;
        const char* name;
    } rigs[] = {{quadrupedAnimator.get(), kQuadruped, "quadrupedAnimator"},
                {bipedAnimator.get(), kBiped, "bipedAnimator"}};
    for (const auto& rig : rigs) {
        if (!rig.animator) {
            Missing(rig.bit, rig.name);
            // One missing rig must not keep the other from being driven.
            continue;
        }
        // The two parameters are guarded separately, so Legs stays current even without the
        // movement component.
        if (movement) rig.animator->SetBool(kIsWalking, movement->IsWalking());
        if (parts) rig.animator->SetInteger(kLegs, parts->Legs());
    }
}

void PlayerAnimations::Hide() {
    if (engine::Animator* a = quadrupedAnimator.get())
        a->SetTrigger("Hide");
    else
        Missing(kQuadruped, "quadrupedAnimator");
    if (engine::Animator* a = bipedAnimator.get())
        a->SetTrigger("Hide");
    else
        Missing(kBiped, "bipedAnimator");
}

}  // namespace game
