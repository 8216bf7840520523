// Type registration for the whole game, one call per room.
#include "game/Types.h"

#include "game/flow/Types.h"
#include "game/level/Types.h"
#include "game/player/Types.h"

namespace game {

void RegisterGameTypes() {
    RegisterFlowTypes();
    RegisterLevelTypes();
    RegisterPlayerTypes();
}

}  // namespace game
