// Fills the level's path with pick-ups and obstacles: walking from a starting pad to an
// ending pad it places a group, moves on by a fixed gap and repeats, first every mandatory
// group once in random order, then groups drawn at random. Items that would give the
// creature the part it started with are never placed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "engine/spline/SplineComputer.h"
#include "game/level/GroupOfItems.h"
#include "game/player/PlayerParts.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlaceableItemManager : public com::Tolvi::Tools::CachedReferences {
  public:
    static constexpr float kPairOffset = 3.0f;
    // Guards against content whose placement could never end, or that fills a level with
    // more items than it can hold.
    static constexpr int kMaxItems = 10000;
    static constexpr int kMaxSkippedGroups = 1000;  // groups without templates, in a row

    std::vector<GroupOfItems> groupOfItems;     // drawn at random
    std::vector<GroupOfItems> mandatoryGroups;  // placed first, each once
    engine::Ref<engine::SplineComputer> splineComputer;
    float startingPad = 0;            // distance along the path of the first group
    float endingPad = 0;              // length kept free before the path's end
    float distanceBetweenGroups = 0;  // gap added after each group
    // Mandatory groups still to place; filled by each PlaceItems, never cleared.
    std::deque<GroupOfItems> mandatoryQueue;
    // The scene's one PlayerParts, found when this component is created.
    engine::Ref<PlayerParts> playerParts;

    void Awake() override;

    // Queues the mandatory groups and starts placing; the items appear 0.1 seconds later.
    void PlaceItems();
    void SetMandatoryGroups();
    engine::Routine _PlaceItems();
    // The whole numbers 0 ... _range - 1 in random order.
    std::deque<int> GetDiferentValues(int _range);
    // A template drawn at random, drawn again while it gives the starting part; none when
    // the list holds no acceptable template or the draw met an empty slot.
    engine::GameObject* GetItem(const std::vector<engine::Ref<engine::GameObject>>& templates);

    // The object of the last placement, or null before any.
    engine::GameObject* pickUps() const { return pickUps_.get(); }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("groupOfItems", &T::groupOfItems)
            .Field("mandatoryGroups", &T::mandatoryGroups)
            .Field("splineComputer", &T::splineComputer)
            .Field("startingPad", &T::startingPad)
            .Field("endingPad", &T::endingPad)
            .Field("distanceBetweenGroups", &T::distanceBetweenGroups)
            .Field("playerParts", &T::playerParts)
            .Method("PlaceItems", &T::PlaceItems);
    }

  private:
    PartId StartingPart();
    static PartId PartOf(const engine::GameObject* itemTemplate);
    void PlacePair(const GroupOfItems& group, float d);
    // False when placement must stop (the line would pass the ending pad, or too many items).
    bool PlaceLine(const GroupOfItems& group, float& d, float end);
    // Copies the template under "Pick-Ups" and stands it; false when no more items may be
    // placed in this level.
    bool Place(engine::GameObject* itemTemplate, float d, float offset);
    // Says a fault once per placement.
    void Report(engine::LogType type, const std::string& text);

    engine::Ref<engine::GameObject> pickUps_;
    std::vector<std::string> reported_;
    int placed_ = 0;
    int partsPlaced_ = 0;  // items that give a part: each may later come off the creature
    // A pair's shuffled template indices, kept from pair to pair, and the next one to take.
    std::vector<int> pairIndices_;
    bool full_ = false;
    bool partsReported_ = false;
};

}  // namespace game
