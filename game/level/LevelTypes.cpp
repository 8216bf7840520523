// Type registration for the level generation.
#include "game/level/LevelTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/level/GroupOfItems.h"
#include "game/level/LevelManager.h"
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"

namespace game {

// Binds the level types to the text names the registry knows them by; each type's own static
// Reflect lists its fields and methods. GroupOfItems is a plain struct that PlaceableItemManager
// holds in lists, the others are components.
void RegisterLevelTypes() {
    engine::TypeRegistry::Register<PlatformCreator>("game.PlatformCreator");
    engine::TypeRegistry::Register<GroupOfItems>("game.GroupOfItems");
    engine::TypeRegistry::Register<PlaceableItem>("game.PlaceableItem");
    engine::TypeRegistry::Register<PlaceableItemManager>("game.PlaceableItemManager");
    engine::TypeRegistry::Register<LevelManager>("game.LevelManager");
}

}  // namespace game
