// The part enumerations shared by the body, the pick-ups, the item placement and the test
// keys. The type of a part always travels beside its id; it is never derived from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/reflect/Reflect.h"

namespace game {

enum class PartId : std::int32_t {
    none = 0,
    humanLeg = 1,
    crabLeg = 2,
    robotLeg = 3,
    volloHead = 4,
    babyHead = 5,
    dragonHead = 6,
    oniHead = 7,
    vikingTorso = 8,
    poledancerTorso = 9,
    carTorso = 10,
    robotTorso = 11,
    tankTorso = 12,
};

inline constexpr std::string_view kPartIdNames[] = {
    "none",    "humanLeg",    "crabLeg",         "robotLeg", "volloHead",  "babyHead", "dragonHead",
    "oniHead", "vikingTorso", "poledancerTorso", "carTorso", "robotTorso", "tankTorso"};
static_assert(engine::NamesEveryValue(kPartIdNames, PartId::tankTorso), "one name per PartId");

enum class PartType : std::int32_t { head = 0, torso = 1, legs = 2 };
inline constexpr std::string_view kPartTypeNames[] = {"head", "torso", "legs"};
static_assert(engine::NamesEveryValue(kPartTypeNames, PartType::legs), "one name per PartType");

enum class BodyType : std::int32_t { none = 0, quadruped = 1, biped = 2 };
inline constexpr std::string_view kBodyTypeNames[] = {"none", "quadruped", "biped"};
static_assert(engine::NamesEveryValue(kBodyTypeNames, BodyType::biped), "one name per BodyType");

// The enumerator's name as content writes it ("carTorso"); "none" for a value out of range.
const char* PartIdName(PartId id);

}  // namespace game
