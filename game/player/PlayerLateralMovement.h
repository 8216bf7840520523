// The creature's sideways motion: a horizontal drag shifts the player object inside the
// rig, within -maxRange ... +maxRange of the path's centre line.
#pragma once

#include "engine/reflect/Reflect.h"
#include "game/player/PlayerParts.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlayerLateralMovement : public com::Tolvi::Tools::CachedReferences {
  public:
    float maxRange = 0;          // largest sideways offset
    float inputSensitivity = 0;  // sideways units per screen width of drag difference
    // Rate at which the reference point chases the finger.
    float smoothTime = 20.0f;
    // Pointer X as a fraction of the screen width, the lagging reference point, this
    // frame's step, and the game time before which a held touch does not steer.
    float mouseX = 0, prevTouch = 0, currentX = 0, touchDelay = 0;
    // On this object, found when it is created.
    engine::Ref<PlayerParts> playerParts;

    bool PlayerControl() const { return playerControl_; }

    void Awake() override;
    // Every frame under control: the step of the drag, applied whole.
    void Update() override;

    // Gives or takes control; taking it also centres the player and scales it to 1.6.
    void SetPlayerControl(bool _status);
    // To local Z 3.5 (four legs), 6 (two legs) or 0 (no build) in 1 second.
    void MovePlayerForwards();
    float SwipeInput();
    void PlayersMovement(float _input);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("maxRange", &T::maxRange)
            .Field("inputSensitivity", &T::inputSensitivity)
            .Field("smoothTime", &T::smoothTime)
            .Field("playerParts", &T::playerParts)
            .Property("PlayerControl", &T::PlayerControl, nullptr)
            .Method("SetPlayerControl", &T::SetPlayerControl)
            .Method("MovePlayerForwards", &T::MovePlayerForwards);
    }

  private:
    bool playerControl_ = false;
};

}  // namespace game
