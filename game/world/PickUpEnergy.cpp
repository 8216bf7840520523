// The energy pick-up's effect.
#include "engine/core/Debug.h"
#include "game/player/PlayerEnergy.h"
#include "game/world/PickUp.h"

namespace game {

// Passes the signed `energyToAdd` to the PlayerEnergy on the touching object, then vibrates
// whether or not that component was found.
void PickUpEnergy::OnPlayerPickUp(engine::GameObject* _player) {
    if (auto* energy = _player->GetComponent<PlayerEnergy>())
        energy->AddOrRemoveEnergy(energyToAdd);
    else
        engine::Debug::LogError("PlayerEnergy was not found!");
    SmallVibrate();
}

}  // namespace game
