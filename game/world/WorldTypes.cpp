// Type registration for the world objects and the end of the level.
#include "game/world/WorldTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/world/FinalAnimation.h"
#include "game/world/Multiplier.h"
#include "game/world/NPC.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"
#include "game/world/RandomBodyPart.h"
#include "game/world/RandomNPC.h"
#include "game/world/ScoreManager.h"
#include "game/world/ScoreText.h"

namespace game {

// Binds eleven world classes to the text names under which the engine's type registry knows them,
// each name being the class name behind a "game." prefix. The names are plain string literals,
// separate from the template arguments, so renaming a class leaves its registered name as it was,
// and a new world class needs its own line here to be registered with the others.
void RegisterWorldTypes() {
    engine::TypeRegistry::Register<ScoreManager>("game.ScoreManager");
    engine::TypeRegistry::Register<Multiplier>("game.Multiplier");
    engine::TypeRegistry::Register<ScoreText>("game.ScoreText");
    engine::TypeRegistry::Register<RandomBodyPart>("game.RandomBodyPart");
    engine::TypeRegistry::Register<NPC>("game.NPC");
    engine::TypeRegistry::Register<PickUpEnergy>("game.PickUpEnergy");
    engine::TypeRegistry::Register<PickUpPart>("game.PickUpPart");
    engine::TypeRegistry::Register<ObstacleSpikes>("game.ObstacleSpikes");
    engine::TypeRegistry::Register<RandomNPC>("game.RandomNPC");
    engine::TypeRegistry::Register<FinalAnimation>("game.FinalAnimation");
    engine::TypeRegistry::Register<FinalModuleAnimation>("game.FinalModuleAnimation");
}

}  // namespace game
