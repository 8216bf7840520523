// Keyboard test keys for the body and the energy bar, and a restart, so both can be tried on
// a machine with a keyboard: 1, 2 and 3 add a human, crab or robot leg, 0 takes the last
// counted leg off, B switches to the two-legged build with the viking torso, the up and down
// arrows add and take 0.1 energy, and R restarts the game. Each acts on the frame its key
// goes down; nothing acts while an input field takes the typing.
#pragma once

#include "engine/reflect/Reflect.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerParts.h"
#include "tolvi/tools/CachedReferences.h"

namespace Tolvi {

class Test final : public com::Tolvi::Tools::CachedReferences {
  public:
    static constexpr float ENERGY_STEP = 0.1f;

    engine::Ref<game::PlayerParts> playerParts;
    engine::Ref<game::PlayerEnergy> playerEnergy;

    void Update() override;
    // Remembers whether a field still had the typing at the end of the frame: a key typed
    // in the frame whose Return ends the editing was meant for the field.
    void LateUpdate() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("playerParts", &T::playerParts).Field("playerEnergy", &T::playerEnergy);
    }

  private:
    game::PlayerParts* Parts() const;
    game::PlayerEnergy* Energy() const;

    bool wasEditing_ = false;
};

}  // namespace Tolvi
