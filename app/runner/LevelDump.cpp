// Describing the loaded level: its seed and number, the path's shape and control points, the
// road mesh count, the creature's starting torso and the placed items.
#include "app/runner/LevelDump.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/runner/Outputs.h"
#include "engine/spline/SplinePositioner.h"
#include "game/level/LevelManager.h"
#include "game/level/PlaceableItem.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerParts.h"
#include "game/world/Obstacle.h"
#include "game/world/PickUp.h"

namespace app {
namespace {

using OJson = nlohmann::ordered_json;

// The cast drops any fraction and is only defined for values that fit 64 bits, so callers ask
// IsWhole first. An integer JSON value prints as 12, where a double would print as 12.0.
OJson Whole(double v) {
    return static_cast<std::int64_t>(v);
}

// The limit lies just under 2^53 (about 9.007e15), up to which a double holds every integer
// exactly, so Whole loses nothing. For example 12.0 passes, while 2.5 fails because its floor is
// 2.
bool IsWhole(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15;
}

// One entry for each direct child of an object named "Pick-Ups", in the order the world and the
// transforms give them; the array stays empty when there is no such object.
OJson Items(engine::World& world) {
    OJson items = OJson::array();
    world.ForEachObject([&](engine::GameObject& go) {
        if (go.name != "Pick-Ups") return;
        for (engine::Transform* child : go.transform().children()) {
            engine::GameObject& item = child->gameObject();
            OJson entry;
            // A copy keeps the name of the template it was made from.
            entry["template"] = item.name;
            // An item without this component still gets a "partId", the name of PartId::none, so
            // each entry has the same keys.
            const auto* placeable = item.GetComponent<game::PlaceableItem>();
            entry["partId"] = game::PartIdName(placeable ? placeable->partId : game::PartId::none);
            // The cast to float below picks the float overload of ShortestNumber: a double holding
            // the float 0.1 would otherwise print as 0.10000000149011612.
            const auto* positioner = item.GetComponent<engine::SplinePositioner>();
            // Placement walks the path in single precision.
            entry["distance"] = positioner
                                    ? ShortestNumber(static_cast<float>(positioner->distance))
                                    : OJson(nullptr);
            // The sideways shift is read from the item's first child, not from the item itself; an
            // item without children gets null.
            entry["offset"] = child->childCount() > 0
                                  ? ShortestNumber(child->GetChild(0)->localPosition().x)
                                  : OJson(nullptr);
            entry["active"] = ItemTouchable(item);
            items.push_back(std::move(entry));
        }
    });
    return items;
}

}  // namespace

// The first kind found decides, in the order part, energy, obstacle. The searches pass true to
// reach switched-off objects too: without it a collected pick-up would not be found, and the
// item's still active root would answer for it.
bool ItemTouchable(engine::GameObject& item) {
    const engine::Component* touched = item.GetComponentInChildren<game::PickUpPart>(true);
    if (!touched) touched = item.GetComponentInChildren<game::PickUpEnergy>(true);
    if (!touched) touched = item.GetComponentInChildren<game::Obstacle>(true);
    return touched ? touched->gameObject().activeInHierarchy() : item.activeInHierarchy();
}

// NaN and the infinities become null, since JSON has no number for them. The float 0.1 widens to
// 0.10000000149011612; going through the text "0.1" gives the double 0.1 instead.
OJson ShortestNumber(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (IsWhole(v)) return Whole(v);
    // The shortest decimal of the float, read as the double nearest to it, which the JSON
    // writer then prints in that same short form.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // If either conversion fails, the plainly widened value is what gets written.
    double d = v;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

// No detour through text is needed here, as the JSON writer already prints a double in a short
// form that reads back to the same value.
OJson ShortestNumber(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (IsWhole(v)) return Whole(v);
    return v;
}

// The result holds references to objects of the world, so it must not be kept past a scene load. A
// negative level index means that no level was built yet.
std::optional<BuiltLevel> FindBuiltLevel(engine::World& world, std::string& error) {
    auto* level = world.FindObjectOfType<game::LevelManager>(true);
    if (!level) {
        error = "the scene has no LevelManager";
        return std::nullopt;
    }
    game::PlatformCreator* creator = level->platformCreator.get();
    if (level->levelIndex() < 0 || !creator) {
        error = "the level was never built";
        return std::nullopt;
    }
    return BuiltLevel{*level, *creator};
}

// The JSON type keeps keys in the order they are added, so the order of these statements is the
// order in the file. Only a level that was never built makes this fail; a missing component gives
// null or an empty list.
std::optional<OJson> DescribeLevel(engine::World& world, std::uint64_t seed, std::string& error) {
    const std::optional<BuiltLevel> built = FindBuiltLevel(world, error);
    if (!built) return std::nullopt;
    game::LevelManager* level = &built->level;
    game::PlatformCreator* creator = &built->creator;
    engine::SplineComputer* spline = creator->splineComputer.get();

    OJson out;
    out["seed"] = seed;
    out["index"] = level->levelIndex();
    out["corners"] = level->platformLenght;
    out["straight"] = level->platformStraight;
    out["pointsPerStraight"] = creator->pointsPerStraightSection;
    OJson points = OJson::array();
    if (spline) {
        for (int i = 0; i < spline->pointCount(); ++i) {
            // World space, so the points include the path object's own placement.
            const engine::Vector3 p = spline->GetPoint(i, engine::SplineSpace::World).position;
            points.push_back({ShortestNumber(p.x), ShortestNumber(p.y), ShortestNumber(p.z)});
        }
    }
    out["points"] = std::move(points);
    engine::SplineMesh* mesh = creator->splineMesh.get();
    // Only the first channel is counted.
    out["meshCount"] =
        mesh && mesh->GetChannelCount() > 0 ? OJson(mesh->GetChannel(0).count) : OJson(nullptr);
    out["length"] = spline ? ShortestNumber(spline->CalculateLength()) : OJson(nullptr);
    auto* parts = world.FindObjectOfType<game::PlayerParts>(true);
    out["startingPart"] = game::PartIdName(parts ? parts->StartingPart() : game::PartId::none);
    auto* items = world.FindObjectOfType<game::PlaceableItemManager>(true);
    out["startingPad"] = items ? ShortestNumber(items->startingPad) : OJson(nullptr);
    out["endingPad"] = items ? ShortestNumber(items->endingPad) : OJson(nullptr);
    out["distanceBetweenGroups"] =
        items ? ShortestNumber(items->distanceBetweenGroups) : OJson(nullptr);
    out["items"] = Items(world);
    return out;
}

bool WriteLevelDump(engine::World& world, std::uint64_t seed, const std::string& path,
                    std::string& error) {
    // A failed description returns before the output is touched, with `error` already set by
    // FindBuiltLevel.
    std::optional<OJson> level = DescribeLevel(world, seed, error);
    if (!level) return false;
    return WriteRunOutput(path, level->dump(2) + "\n", error);
}

}  // namespace app
