// The keyboard test keys.
#include "devtools/Test.h"

#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "game/flow/GameManager.h"

namespace Tolvi {

using engine::Input;
using engine::KeyCode;
using game::BodyType;
using game::PartId;
using game::PartType;

// Polls the keyboard each frame and turns key presses into calls on the player's parts, the
// player's energy and the game manager. Update acts on the keys; LateUpdate then records the
// editing state that the next Update checks. Parts and Energy fetch their targets only when a key
// needs them, and log an error and return null if the reference is empty.
game::PlayerParts* Test::Parts() const {
    game::PlayerParts* p = playerParts.get();
    if (!p) engine::Debug::LogError("playerParts was not found!");
    return p;
}

game::PlayerEnergy* Test::Energy() const {
    game::PlayerEnergy* e = playerEnergy.get();
    if (!e) engine::Debug::LogError("playerEnergy was not found!");
    return e;
}

void Test::Update() {
    // Most frames have no key down: nothing to look up.
    if (!Input::anyKeyDown()) return;
    // Typing "sum 2 3" into the console must not add two legs.
    if (wasEditing_ || engine::EventSystem::IsEditingText()) return;
    struct Leg {
        KeyCode key;
        PartId id;
    };
    static constexpr Leg kLegs[] = {{KeyCode::Alpha1, PartId::humanLeg},
                                    {KeyCode::Alpha2, PartId::crabLeg},
                                    {KeyCode::Alpha3, PartId::robotLeg},
                                    {KeyCode::Alpha0, PartId::none}};
    for (const Leg& leg : kLegs) {
        // Going on instead of stopping lets two keys pressed in one frame both act, in table
        // order: 1 with 0 passes humanLeg, then none.
        if (!Input::GetKeyDown(leg.key)) continue;
        if (game::PlayerParts* p = Parts()) p->ChangePart(PartType::legs, leg.id, BodyType::none);
    }
    if (Input::GetKeyDown(KeyCode::B)) {
        if (game::PlayerParts* p = Parts())
            p->ChangePart(PartType::torso, PartId::vikingTorso, BodyType::biped);
    }
    if (Input::GetKeyDown(KeyCode::UpArrow)) {
        if (game::PlayerEnergy* e = Energy()) e->AddOrRemoveEnergy(ENERGY_STEP);
    }
    if (Input::GetKeyDown(KeyCode::DownArrow)) {
        if (game::PlayerEnergy* e = Energy()) e->AddOrRemoveEnergy(-ENERGY_STEP);
    }
    if (Input::GetKeyDown(KeyCode::R)) {
        if (game::GameManager* gm = game::GameManager::Instance.get())
            gm->RestartGame();
        else
            engine::Debug::LogError("GameManager was not found!");
    }
}

void Test::LateUpdate() {
    // If a field is edited at the end of frame 9 and Return closes it early in frame 10, this flag
    // still blocks frame 10's keys; they act again from frame 11.
    wasEditing_ = engine::EventSystem::IsEditingText();
}

}  // namespace Tolvi
