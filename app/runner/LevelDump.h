// The level dump (--dump-level): the level loaded at the end of a run as one JSON object,
// for tests and for designers.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/core/World.h"

namespace game {
class LevelManager;
class PlatformCreator;
}  // namespace game

namespace app {

// The level manager of `world` and the creator of the level it built, or nothing (and
// `error` says why) when the scene has none or built none: what the dump and the map read.
struct BuiltLevel {
    game::LevelManager& level;
    game::PlatformCreator& creator;
};
std::optional<BuiltLevel> FindBuiltLevel(engine::World& world, std::string& error);

// Whether a placed item can still be touched: the object that carries its pick-up or spike
// is active (a pick-up switches that object off, not the item's root). The dump's "active"
// and the map's switched-off colour both say this.
bool ItemTouchable(engine::GameObject& item);

// The level in `world` now, or nothing (and `error` says why) when no level was built.
std::optional<nlohmann::ordered_json> DescribeLevel(engine::World& world, std::uint64_t seed,
                                                    std::string& error);

// Writes the description to `path` (WriteRunOutput: "-" is standard output); false with
// `error` on failure.
bool WriteLevelDump(engine::World& world, std::uint64_t seed, const std::string& path,
                    std::string& error);

// A number as the shortest decimal that reads back to the same float (or double); whole
// values are written without a fraction.
nlohmann::ordered_json ShortestNumber(float v);
nlohmann::ordered_json ShortestNumber(double v);

}  // namespace app
