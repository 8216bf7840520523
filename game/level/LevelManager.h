// Builds a level: asks the path generator for the path, then the item placement to fill it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/reflect/Reflect.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

// Levels built so far in this run; it lives with the world, so scene reloads keep it.
class LevelHistory final : public engine::WorldSystem {
  public:
    static constexpr engine::SystemPhase kPhase = engine::SystemPhase::None;  // state only
    static constexpr int kOrder = 100;
    explicit LevelHistory(engine::World&) {}
    int levelsBuilt = 0;
    // Levels whose shape was refused, and the last refusal's message.
    int levelsRefused = 0;
    std::string refusal;
    // Scene files whose level was checked for a way to end, so each is checked once a run.
    std::vector<std::string> checkedScenes;
};

class LevelManager : public com::Tolvi::Tools::CachedReferences {
  public:
    // Corners of the path, and the length of its straights in units of 16 world units.
    int platformLenght = 0;
    int platformStraight = 0;
    // The scene's path generator and item placement, found when this component is created.
    engine::Ref<PlatformCreator> platformCreator;
    engine::Ref<PlaceableItemManager> itemManager;

    void Awake() override;

    // Lays out the path, then places the items along it (they appear 0.1 seconds later);
    // the level start in content calls it. A shape beyond what a level may need
    // (PlatformCreator::ShapeRefusal) builds nothing and is said as an error naming the
    // scene file and the fields.
    void InitializeLevel();

    // The warnings for a scene whose level could not end: a creature whose hide never ends
    // leaves a level reached the path's end in "EndAnimation" for ever. Each names the object.
    static std::vector<std::string> EndProblems(engine::World& world);

    // This level's number in the run (0 for the first), or -1 before it is built.
    int levelIndex() const { return levelIndex_; }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("platformLenght", &T::platformLenght)
            .Field("platformStraight", &T::platformStraight)
            .Field("platformCreator", &T::platformCreator)
            .Field("itemManager", &T::itemManager)
            .Method("InitializeLevel", &T::InitializeLevel);
    }

  private:
    int levelIndex_ = -1;
};

}  // namespace game
