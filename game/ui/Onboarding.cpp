// The hand's slide.
#include "game/ui/Onboarding.h"

#include "engine/core/Debug.h"
#include "engine/tween/Tween.h"

namespace game {

void Onboarding::OnEnable() {
    engine::GameObject* h = hand.get();
    if (!h) {
        engine::Debug::LogError("hand of " + MyGameObject()->name + " was not found!");
        return;
    }
    engine::Tween::Cancel(h);
    // The tween drives x alone, so y and z are settled here. With amplitud 50 the hand runs from
    // -50 to 50, 100 units a leg.
    h->transform().SetLocalPosition({-amplitud, 0, 0});
    engine::Tween::MoveLocalX(h, amplitud, time).SetEase(easing).SetLoopPingPong();
}

void Onboarding::OnDisable() {
    // A missing hand is passed over silently; OnEnable reports it.
    if (engine::GameObject* h = hand.get()) engine::Tween::Cancel(h);
}

}  // namespace game
