// The level build.
#include "game/level/LevelManager.h"

#include "engine/core/Debug.h"

namespace game {

void LevelManager::Awake() {
    if (!platformCreator)
        platformCreator = gameObject().world().FindObjectOfType<PlatformCreator>();
    if (!itemManager) itemManager = gameObject().world().FindObjectOfType<PlaceableItemManager>();
}

void LevelManager::InitializeLevel() {
    // The path has to exist before the items, because their placement measures its length.
    if (PlatformCreator* creator = platformCreator.get()) {
        creator->GeneratePlaform(platformLenght, platformStraight);
        // The old count becomes the index: the first build gets 0 and leaves levelsBuilt at 1.
        // Without a creator the index keeps its value, and item placement is still started.
        levelIndex_ = gameObject().world().GetSystem<LevelHistory>().levelsBuilt++;
    } else {
        engine::Debug::LogError("PlatformCreator was not found!");
    }
    if (PlaceableItemManager* items = itemManager.get())
        items->PlaceItems();
    else
        engine::Debug::LogError("PlaceableItemManager was not found!");
}

}  // namespace game
