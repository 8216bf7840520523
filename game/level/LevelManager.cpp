// The level build.
#include "game/level/LevelManager.h"

#include "engine/core/Debug.h"

namespace game {

void LevelManager::Awake() {
    if (!platformCreator)
        platformCreator = gameObject().world().FindObjectOfType<PlatformCreator>();
}

void LevelManager::InitializeLevel() {
    PlatformCreator* creator = platformCreator.get();
    if (!creator) {
        engine::Debug::LogError("PlatformCreator was not found!");
        return;
    }
    creator->GeneratePlaform(platformLenght, platformStraight);
    levelIndex_ = gameObject().world().GetSystem<LevelHistory>().levelsBuilt++;
}

}  // namespace game
