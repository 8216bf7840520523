// Type registration for the player: the part enumerations, the body and its records, the
// movement, energy, animation and the feedback.
#include "game/player/PlayerTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/player/Body.h"
#include "game/player/PartTypes.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"

namespace game {

// Pairs the player's C++ types with text names in the engine's registries: an enumeration brings a
// table of value names, and a class or record brings one "game." string. The enumerations go in
// first, ahead of the records and components whose reflected fields and properties use them.
void RegisterPlayerTypes() {
    engine::EnumRegistry::Register<PartId>(kPartIdNames);
    engine::EnumRegistry::Register<PartType>(kPartTypeNames);
    engine::EnumRegistry::Register<BodyType>(kBodyTypeNames);
    // The name is a string of its own, so renaming the C++ struct leaves the registered name as it
    // was.
    engine::TypeRegistry::Register<Slot>("game.Slot");
    // The element type of the reflected list `startingSettings` in PlayerParts.
    engine::TypeRegistry::Register<StartingSetting>("game.StartingSetting");
    engine::TypeRegistry::Register<Body>("game.Body");
    engine::TypeRegistry::Register<Part>("game.Part");
    engine::TypeRegistry::Register<PlayerParts>("game.PlayerParts");
    engine::TypeRegistry::Register<VibrationManager>("game.VibrationManager");
    engine::TypeRegistry::Register<PlayerSplineMovement>("game.PlayerSplineMovement");
    engine::TypeRegistry::Register<PlayerLateralMovement>("game.PlayerLateralMovement");
    engine::TypeRegistry::Register<PlayerEnergy>("game.PlayerEnergy");
    engine::TypeRegistry::Register<PlayerAnimations>("game.PlayerAnimations");
}

}  // namespace game
