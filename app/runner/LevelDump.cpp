// Describing the loaded level: its seed and number, the path's shape and control points, the
// road mesh count, the creature's starting torso and the placed items.
#include "app/runner/LevelDump.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/AtomicFile.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/spline/SplinePositioner.h"
#include "game/level/LevelManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerParts.h"

namespace app {
namespace {

using OJson = nlohmann::ordered_json;

OJson Whole(double v) {
    return static_cast<std::int64_t>(v);
}

bool IsWhole(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15;
}

// A reflected float field, written as the float it is; null when it is not there.
OJson ReflectedNumber(engine::World& world, std::string_view fullName, std::string_view field) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find(fullName);
    if (!type || !type->fromObject) return nullptr;
    OJson result = nullptr;
    bool found = false;
    world.ForEachObject([&](engine::GameObject& go) {
        if (found) return;
        for (auto& c : go.components()) {
            void* self = type->fromObject(c.get());
            if (!self) continue;
            found = true;
            if (const engine::FieldInfo* f = type->Field(field)) {
                const engine::Json v = f->get(self);
                if (v.is_number_float())
                    result = ShortestNumber(static_cast<float>(v.get<double>()));
                else if (v.is_number())
                    result = v.get<std::int64_t>();
            }
            return;
        }
    });
    return result;
}

OJson PartIdOf(const engine::GameObject& item) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("game.PlaceableItem");
    if (!type || !type->fromObject) return "none";
    for (auto& c : item.components()) {
        void* self = type->fromObject(c.get());
        if (!self) continue;
        const engine::FieldInfo* f = type->Field("partId");
        if (!f) return "none";
        const engine::Json v = f->get(self);
        if (v.is_string()) return v.get<std::string>();
        if (v.is_number_integer())
            return game::PartIdName(static_cast<game::PartId>(v.get<std::int32_t>()));
        return "none";
    }
    return "none";
}

OJson Items(engine::World& world) {
    OJson items = OJson::array();
    world.ForEachObject([&](engine::GameObject& go) {
        if (go.name != "Pick-Ups") return;
        for (engine::Transform* child : go.transform().children()) {
            engine::GameObject& item = child->gameObject();
            OJson entry;
            entry["template"] = item.name;
            entry["partId"] = PartIdOf(item);
            const auto* positioner = item.GetComponent<engine::SplinePositioner>();
            entry["distance"] = positioner ? ShortestNumber(positioner->distance) : OJson(nullptr);
            entry["offset"] = child->childCount() > 0
                                  ? ShortestNumber(child->GetChild(0)->localPosition().x)
                                  : OJson(nullptr);
            entry["active"] = item.activeSelf();
            items.push_back(std::move(entry));
        }
    });
    return items;
}

}  // namespace

OJson ShortestNumber(float v) {
    if (!std::isfinite(v)) return nullptr;
    if (IsWhole(v)) return Whole(v);
    // The shortest decimal of the float, read as the double nearest to it, which the JSON
    // writer then prints in that same short form.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

OJson ShortestNumber(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (IsWhole(v)) return Whole(v);
    return v;
}

std::optional<OJson> DescribeLevel(engine::World& world, std::uint64_t seed, std::string& error) {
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
            const engine::Vector3 p = spline->GetPoint(i, engine::SplineSpace::World).position;
            points.push_back({ShortestNumber(p.x), ShortestNumber(p.y), ShortestNumber(p.z)});
        }
    }
    out["points"] = std::move(points);
    engine::SplineMesh* mesh = creator->splineMesh.get();
    out["meshCount"] =
        mesh && mesh->GetChannelCount() > 0 ? OJson(mesh->GetChannel(0).count) : OJson(nullptr);
    out["length"] = spline ? ShortestNumber(spline->CalculateLength()) : OJson(nullptr);
    auto* parts = world.FindObjectOfType<game::PlayerParts>(true);
    out["startingPart"] = game::PartIdName(parts ? parts->StartingPart() : game::PartId::none);
    out["startingPad"] = ReflectedNumber(world, "game.PlaceableItemManager", "startingPad");
    out["endingPad"] = ReflectedNumber(world, "game.PlaceableItemManager", "endingPad");
    out["distanceBetweenGroups"] =
        ReflectedNumber(world, "game.PlaceableItemManager", "distanceBetweenGroups");
    out["items"] = Items(world);
    return out;
}

bool WriteLevelDump(engine::World& world, std::uint64_t seed, const std::string& path,
                    std::string& error) {
    std::optional<OJson> level = DescribeLevel(world, seed, error);
    if (!level) return false;
    const std::string text = level->dump(2) + "\n";
    engine::AtomicWriteResult written =
        engine::WriteFileAtomically(path, text.data(), text.size(), 0644);
    if (!written.ok) error = written.error;
    return written.ok;
}

}  // namespace app
