// Arming and contacts of obstacles, and what the spikes do.
#include "game/world/Obstacle.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerParts.h"

namespace game {

void Obstacle::Awake() {
    StartCoroutine(Activate());
}

// Contacts in the first 0.5 s are dropped, not replayed. A player who enters at 0.3 s and leaves
// at 0.8 s causes an exit call with no enter call before it, so OnPlayerExitObstacle must cope
// with that.
engine::Routine Obstacle::Activate() {
    co_await engine::WaitForSeconds(0.5);
    active = true;
}

void Obstacle::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player") && active)
        OnPlayerEnterObstacle(&other.gameObject());
}

void Obstacle::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player") && active)
        OnPlayerExitObstacle(&other.gameObject());
}

// The two components are handled separately: without PlayerParts the energy still drains, and the
// other way round. Each new entry deactivates a slot again.
void ObstacleSpikes::OnPlayerEnterObstacle(engine::GameObject* _player) {
    if (auto* parts = _player->GetComponent<PlayerParts>())
        parts->DeactivateRandomSlot();
    else
        engine::Debug::LogError("PlayerParts was not found!");
    if (auto* energy = _player->GetComponent<PlayerEnergy>())
        energy->StartLosingEnergy();
    else
        engine::Debug::LogError("PlayerEnergy was not found!");
    engine::GameObject* self = MyGameObject();
    engine::Tween::Cancel(self);
    // An exit leaves the scale wherever the throb stood. Without this reset, spikes left at 1.1
    // would next throb between 1.1 and 1.2 instead of 1 and 1.2.
    transform().SetLocalScale({1, 1, 1});
    engine::Tween::Scale(self, {1.2f, 1.2f, 1.2f}, 0.1f).SetLoopPingPong();
}

void ObstacleSpikes::OnPlayerExitObstacle(engine::GameObject* _player) {
    if (auto* energy = _player->GetComponent<PlayerEnergy>())
        energy->StopLosingEnergy();
    else
        engine::Debug::LogError("PlayerEnergy was not found!");
    // The throb loops without end, so it stops only when cancelled.
    engine::Tween::Cancel(MyGameObject());
}

}  // namespace game
