// The level map (--map): the level loaded at the end of a run drawn from above in software,
// so it works headless: the path, every placed item coloured by its kind, and the end stage
// with its zones and bystanders. For designers and for bug reports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/math/Vector.h"
#include "engine/platform/Png.h"

namespace app {

using Rgb = std::array<std::uint8_t, 3>;

// The map's colours, as the README lists them.
namespace map_colour {
inline constexpr Rgb kGround{34, 40, 48};
inline constexpr Rgb kRoad{150, 150, 150};
inline constexpr Rgb kHead{255, 214, 0};
inline constexpr Rgb kTorso{0, 122, 255};
inline constexpr Rgb kLegs{175, 82, 222};
inline constexpr Rgb kEnergy{52, 199, 89};
inline constexpr Rgb kSpikes{255, 59, 48};
inline constexpr Rgb kOtherItem{255, 255, 255};
inline constexpr Rgb kEndStage{242, 217, 89};
inline constexpr Rgb kEndPath{105, 105, 120};
inline constexpr Rgb kZone{255, 45, 150};
inline constexpr Rgb kBystander{0, 200, 220};
// A switched-off item (picked up, or never switched on) in a darker shade of its kind.
constexpr Rgb SwitchedOff(Rgb c) {
    return {static_cast<std::uint8_t>(c[0] * 2 / 5), static_cast<std::uint8_t>(c[1] * 2 / 5),
            static_cast<std::uint8_t>(c[2] * 2 / 5)};
}
}  // namespace map_colour

struct LevelMap {
    engine::RgbImage image;    // rows from the bottom up: world +Z up the picture, +X right
    float minX = 0, minZ = 0;  // the world place of the picture's bottom-left corner
    float pixelsPerUnit = 1;
    struct Pixel {
        int x, y;  // y from the bottom
    };
    // The pixel that shows world place `p` (possibly outside the picture).
    Pixel PixelOf(engine::Vector3 p) const;
};

// The level in `world` now, drawn; nothing (and `error` says why) when no level was built.
std::optional<LevelMap> DrawLevelMap(engine::World& world, std::string& error);

// Draws the map and writes it as a PNG to `path` in one step; false with `error` on failure.
bool WriteLevelMap(engine::World& world, const std::string& path, std::string& error);

}  // namespace app
