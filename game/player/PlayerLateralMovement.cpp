// Steering from the drag, and the two end-of-play moves.
#include "game/player/PlayerLateralMovement.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"

namespace game {

// Turns a horizontal drag into a sideways step each frame while the player has control. SwipeInput
// measures the pointer against prevTouch, a reference point that trails it, and PlayersMovement
// adds the step to local X within the range. Once control is taken away, tweens move the object
// instead.
void PlayerLateralMovement::Awake() {
    if (!playerParts) playerParts = GetComponent<PlayerParts>();
}

void PlayerLateralMovement::Update() {
    if (playerControl_) PlayersMovement(SwipeInput());
}

float PlayerLateralMovement::SwipeInput() {
    const int width = engine::Screen::width();
    if (width <= 0) {
        // A minimised window has no width to measure the drag by.
        currentX = 0;
        return 0;
    }
    mouseX = engine::Input::mousePosition().x / static_cast<float>(width);
    // A new press starts from its own position, so the distance from the last touch causes no
    // jump.
    if (engine::Input::GetMouseButtonDown(0)) prevTouch = mouseX;
    if (engine::Input::GetMouseButton(0)) {
        if (touchDelay < engine::Time::time) {
            const float d = mouseX - prevTouch;
            currentX = d * inputSensitivity;
            // The reference closes part of the gap each frame, so steps fade when the finger
            // rests. With fixedDeltaTime 0.02 and smoothTime 20 the part is 0.4: a gap of 0.1
            // becomes 0.06, then 0.036.
            prevTouch += d * (engine::Time::fixedDeltaTime * smoothTime);
        } else {
            prevTouch = mouseX;
        }
    } else {
        // Pushed ahead while nothing is held, so a touch first only sets the reference.
        touchDelay = engine::Time::time + engine::Time::deltaTime;
    }
    if (engine::Input::GetMouseButtonUp(0)) {
        currentX = 0;
        return 0;
    }
    return currentX;
}

void PlayerLateralMovement::PlayersMovement(float _input) {
    engine::Transform* t = MyTransform();
    engine::Vector3 p = t->localPosition();
    float x = p.x + _input;
    if (x < -maxRange) x = -maxRange;
    if (x > maxRange) x = maxRange;
    // NaN passes both range comparisons and would stick in the position for good.
    if (!std::isfinite(x)) return;
    p.x = x;
    t->SetLocalPosition(p);
}

void PlayerLateralMovement::SetPlayerControl(bool _status) {
    // Cleared before the tweens start, so Update no longer writes X against them.
    playerControl_ = _status;
    if (_status) return;
    engine::GameObject* self = MyGameObject();
    engine::Tween::MoveLocalX(self, 0.0f, 0.5f).SetEase(engine::Ease::easeInOutQuad);
    engine::Tween::Scale(self, engine::Vector3{1.6f, 1.6f, 1.6f}, 0.5f)
        .SetEase(engine::Ease::easeOutBack);
}

void PlayerLateralMovement::MovePlayerForwards() {
    float z = 0;
    BodyType body = BodyType::none;
    if (PlayerParts* parts = playerParts.get())
        body = parts->CurrentBodyType();
    else
        engine::Debug::LogError("playerParts was not found!");
    if (body == BodyType::quadruped)
        z = 3.5f;
    else if (body == BodyType::biped)
        z = 6.0f;
    engine::Tween::MoveLocalZ(MyGameObject(), z, 1.0f);
}

}  // namespace game
