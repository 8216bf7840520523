// The part enumerations shared by the body, the pick-ups, the item placement and the test
// keys. The type of a part always travels beside its id; it is never derived from it.
#pragma once

#include <cstdint>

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

enum class PartType : std::int32_t { head = 0, torso = 1, legs = 2 };

enum class BodyType : std::int32_t { none = 0, quadruped = 1, biped = 2 };

// The enumerator's name as content writes it ("carTorso"); "none" for a value out of range.
const char* PartIdName(PartId id);

}  // namespace game
