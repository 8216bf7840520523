// Names of the part enumerations.
#include "game/player/PartTypes.h"

#include <iterator>

namespace game {

const char* PartIdName(PartId id) {
    static constexpr const char* kNames[] = {
        "none",     "humanLeg",   "crabLeg",  "robotLeg",    "volloHead",
        "babyHead", "dragonHead", "oniHead",  "vikingTorso", "poledancerTorso",
        "carTorso", "robotTorso", "tankTorso"};
    const auto i = static_cast<std::int32_t>(id);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(kNames)) ? kNames[i] : "none";
}

}  // namespace game
