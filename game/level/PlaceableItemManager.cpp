// Placing the level's items. Every random draw comes from the shared source in a fixed
// order (the group, then a pair's shuffled indices or a line's count, offset and templates),
// so a seeded level is always the same. Content that could never finish placing ends with
// a logged fault and a level that still plays.
#include "game/level/PlaceableItemManager.h"

#include <algorithm>
#include <climits>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/spline/SplinePositioner.h"
#include "game/level/PlaceableItem.h"
#include "tolvi/tools/TolviExtensions.h"

namespace game {

void PlaceableItemManager::Awake() {
    if (!playerParts) playerParts = gameObject().world().FindObjectOfType<PlayerParts>(true);
}

void PlaceableItemManager::PlaceItems() {
    // The queue is filled before the coroutine starts. A second call adds the mandatory groups
    // again, behind those still waiting.
    SetMandatoryGroups();
    StartCoroutine(_PlaceItems());
}

void PlaceableItemManager::SetMandatoryGroups() {
    // The authored list itself is reordered, and the queue receives copies, so taking groups from
    // the queue leaves the list whole.
    com::Tolvi::Tools::TolviExtensions::Shuffle(mandatoryGroups);
    for (const GroupOfItems& g : mandatoryGroups) mandatoryQueue.push_back(g);
}

// Taking values from the front gives a draw without repeats: a range of 3 may yield 2, 0, 1. A
// range of 0 yields an empty queue.
std::deque<int> PlaceableItemManager::GetDiferentValues(int _range) {
    std::vector<int> values;
    for (int i = 0; i < _range; ++i) values.push_back(i);
    com::Tolvi::Tools::TolviExtensions::Shuffle(values);
    return std::deque<int>(values.begin(), values.end());
}

PartId PlaceableItemManager::StartingPart() {
    if (PlayerParts* parts = playerParts.get()) return parts->StartingPart();
    // This has its own flag because reported_ is cleared at each placement. Returning none turns
    // off the starting part filter in GetItem and PlacePair, and placement goes on.
    if (!partsReported_) {
        partsReported_ = true;
        engine::Debug::LogError("PlayerParts was not found!");
    }
    return PartId::none;
}

PartId PlaceableItemManager::PartOf(const engine::GameObject* itemTemplate) {
    // A null template and one without a PlaceableItem both count as giving no part.
    const auto* item = itemTemplate ? itemTemplate->GetComponent<PlaceableItem>() : nullptr;
    return item ? item->partId : PartId::none;
}

void PlaceableItemManager::Report(engine::LogType type, const std::string& text) {
    // The full text is the key, so the same fault in two differently named templates is logged for
    // each.
    if (std::find(reported_.begin(), reported_.end(), text) != reported_.end()) return;
    reported_.push_back(text);
    if (type == engine::LogType::Error)
        engine::Debug::LogError(text);
    else
        engine::Debug::LogWarning(text);
}

engine::GameObject* PlaceableItemManager::GetItem(
    const std::vector<engine::Ref<engine::GameObject>>& templates) {
    const PartId starting = StartingPart();
    // Without an acceptable template the redrawing below would never end: check first,
    // without a draw, so that seeded levels of sound content stay as they are.
    const bool acceptable = std::any_of(templates.begin(), templates.end(), [&](const auto& t) {
        return t && (starting == PartId::none || PartOf(t.get()) != starting);
    });
    if (!acceptable) {
        // Name the starting part only when it is what ruled the templates out.
        const bool onlyStarting =
            starting != PartId::none &&
            std::any_of(templates.begin(), templates.end(), [](const auto& t) { return bool(t); });
        Report(engine::LogType::Warning,
               onlyStarting ? std::string("A line of items has no template but the starting "
                                          "part ") +
                                  PartIdName(starting) + ": its items are left out"
                            : std::string("A line of items has only empty template slots: its "
                                          "items are left out"));
        return nullptr;
    }
    const int count = static_cast<int>(templates.size());
    engine::GameObject* drawn = templates[engine::Random::Range(0, count)].get();
    if (starting != PartId::none)
        while (drawn && PartOf(drawn) == starting)
            drawn = templates[engine::Random::Range(0, count)].get();
    return drawn;  // an empty slot places nothing
}

bool PlaceableItemManager::Place(engine::GameObject* itemTemplate, float d, float offset) {
    if (placed_ >= kMaxItems) {
        // Content that asks for more is named where a scene file built it, as the level's
        // shape is when it is refused.
        const std::string& file = gameObject().world().activeScene().file;
        Report(engine::LogType::Error,
               (file.empty() ? std::string() : file + ": " + gameObject().name + ": ") +
                   "Item placement stopped after " + std::to_string(kMaxItems) +
                   " items: check distanceBetweenGroups and each line's distanceBetweenItems");
        full_ = true;
        return false;
    }
    engine::GameObject* root = pickUps_.get();
    if (!root) return false;  // destroyed while placing
    engine::GameObject* copy = gameObject().world().Instantiate(*itemTemplate, &root->transform());
    auto* item = copy->GetComponent<PlaceableItem>();
    if (!item || !copy->GetComponent<engine::SplinePositioner>() ||
        copy->transform().childCount() == 0) {
        Report(engine::LogType::Error,
               "The item template " + itemTemplate->name +
                   " cannot be placed: it needs a PlaceableItem, a spline positioner and a "
                   "first child");
        engine::Object::Destroy(copy);
        return true;
    }
    ++placed_;
    if (item->partId != PartId::none) ++partsPlaced_;
    item->PlaceItem(splineComputer.get(), d, offset);
    return true;
}

void PlaceableItemManager::PlacePair(const GroupOfItems& group, float d) {
    // The draws of GetDiferentValues, into storage kept from pair to pair.
    std::vector<int>& values = pairIndices_;
    values.clear();
    for (int i = 0; i < static_cast<int>(group.prefabs.size()); ++i) values.push_back(i);
    com::Tolvi::Tools::TolviExtensions::Shuffle(values);
    std::size_t next = 0;
    struct Indices {
        std::vector<int>& values;
        std::size_t& next;
        bool empty() const { return next >= values.size(); }
        int front() const { return values[next]; }
        void pop_front() { ++next; }
    } indices{values, next};
    const PartId starting = StartingPart();
    bool skippedStarting = false;  // a template was passed over for giving the starting part
    // Says why a side is left empty, in the words of the case at hand.
    auto sideLeftEmpty = [&] {
        if (skippedStarting)
            Report(engine::LogType::Warning,
                   std::string("A pair of items has too few templates besides the starting "
                               "part ") +
                       PartIdName(starting) + ": a side is left empty");
        else  // nothing was skipped, so the list itself is short
            Report(engine::LogType::Warning,
                   "A pair of items has only one template: a side is left empty");
    };
    for (float offset : {-kPairOffset, kPairOffset}) {
        // A pair whose indices run out places nothing on the sides left.
        if (indices.empty()) {
            sideLeftEmpty();
            continue;
        }
        engine::GameObject* t = group.prefabs[static_cast<std::size_t>(indices.front())].get();
        indices.pop_front();
        if (!t) continue;  // an empty slot places nothing on this side
        if (starting != PartId::none) {
            // An empty slot met while skipping is no better than the starting part.
            while (!t || PartOf(t) == starting) {
                if (t) skippedStarting = true;
                if (indices.empty()) {
                    t = nullptr;
                    break;
                }
                t = group.prefabs[static_cast<std::size_t>(indices.front())].get();
                indices.pop_front();
            }
            if (!t) {
                sideLeftEmpty();
                continue;
            }
        }
        if (!Place(t, d, offset)) return;
    }
}

bool PlaceableItemManager::PlaceLine(const GroupOfItems& group, float& d, float end) {
    const int least = group.numberOfItems.x, most = group.numberOfItems.y;
    // The integer range leaves out its upper bound, so 1 is added to make the most reachable: 2 to
    // 4 draws from 2, 3, 4. At INT_MAX the addition would overflow, so it is skipped.
    const int n = engine::Random::Range(least, most < INT_MAX ? most + 1 : most);
    // The whole line is checked before its first item, so a line is never cut short by the ending
    // pad. From d = 90 with 4 items spaced 3 apart, 102 passes an end of 100 and nothing is
    // placed, although the last item would stand at 99.
    if (d + group.distanceBetweenItems * static_cast<float>(n) > end) return false;
    // Drawn once per line, so its items share one sideways offset.
    const float a = engine::Random::Range(-group.amplitud, group.amplitud);
    for (int i = 0; i < n; ++i) {
        if (engine::GameObject* t = GetItem(group.prefabs))
            if (!Place(t, d, a)) return false;
        // The position moves on even when no item was placed, which leaves a hole in the line.
        // Since d is the caller's variable, the gap between groups is then added after the line's
        // full length.
        d += group.distanceBetweenItems;
    }
    return true;
}

engine::Routine PlaceableItemManager::_PlaceItems() {
    co_await engine::WaitForSeconds(0.1);
    pickUps_ = gameObject().world().CreateGameObject("Pick-Ups");
    reported_.clear();
    placed_ = 0;
    partsPlaced_ = 0;
    full_ = false;

    engine::SplineComputer* spline = splineComputer.get();
    if (!spline) {
        engine::Debug::LogError("splineComputer was not found!");
        co_return;
    }
    const float length = static_cast<float>(spline->CalculateLength());
    const float end = length - endingPad;
    float d = startingPad;
    float furthest = d;
    int skippedInARow = 0;
    while (d < end && !full_) {
        GroupOfItems drawn;
        const GroupOfItems* group = nullptr;
        if (!mandatoryQueue.empty()) {
            drawn = std::move(mandatoryQueue.front());
            mandatoryQueue.pop_front();
            group = &drawn;
        } else if (groupOfItems.empty()) {
            engine::Debug::LogWarning(
                "groupOfItems is empty: no more groups are placed after the mandatory ones");
            break;
        } else {
            group = &groupOfItems[static_cast<std::size_t>(
                engine::Random::Range(0, static_cast<int>(groupOfItems.size())))];
        }

        const bool skipped = group->prefabs.empty();
        if (skipped) {
            Report(engine::LogType::Warning, "A group of items without templates is skipped");
        } else if (group->horizontal) {
            PlacePair(*group, d);
            d += distanceBetweenGroups;
        } else {
            if (!PlaceLine(*group, d, end)) break;
            d += distanceBetweenGroups;
        }

        // Content whose walk never moves on (a gap of zero with only pairs, lines of no
        // length, groups without templates) would loop for ever, each group standing on the
        // last: the first group that does not move the walk on ends the placement.
        if (d > furthest) {
            furthest = d;
            skippedInARow = 0;
        } else if (skipped) {
            // A skipped group places nothing, so nothing can overlap; only content made of
            // such groups alone would never end.
            if (++skippedInARow >= kMaxSkippedGroups) {
                engine::Debug::LogError(
                    "Item placement stopped: " + std::to_string(kMaxSkippedGroups) +
                    " groups in a row had no templates");
                break;
            }
        } else {
            engine::Debug::LogError(
                "Item placement stopped at distance " + std::to_string(d) +
                ": a group did not move along the path, so the next would stand on it "
                "(distanceBetweenGroups " +
                std::to_string(distanceBetweenGroups) +
                ", lines' distanceBetweenItems and numberOfItems, groups without prefabs)");
            break;
        }
    }

    // Each part placed may come off the creature once worn, and so may its first torso:
    // their thrown copies are made with the level, not in the frames they fly.
    if (PlayerParts* parts = playerParts.get()) {
        const int wanted = partsPlaced_ + 1 - parts->ThrownPartsReady();
        if (wanted > 0) parts->PrepareThrownParts(wanted);
    }
}

}  // namespace game
