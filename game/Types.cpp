// Type registration for the whole game, one call per room.
#include "game/Types.h"

#include "game/flow/Types.h"
#include "game/ui/Types.h"

namespace game {

void RegisterGameTypes() {
    RegisterFlowTypes();
    RegisterUiTypes();
}

}  // namespace game
