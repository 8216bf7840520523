// Type registration for the whole game, one call per room.
#include "game/Types.h"

#include "engine/animation/Types.h"
#include "engine/physics/Types.h"
#include "engine/render/Types.h"
#include "engine/spline/Types.h"
#include "engine/tween/Types.h"
#include "engine/ui/Types.h"
#include "game/flow/Types.h"
#include "game/level/Types.h"
#include "game/player/Types.h"
#include "game/ui/Types.h"
#include "game/world/Types.h"

namespace game {

void RegisterGameTypes() {
    // What the game's content is made of, so this registration alone loads its scenes and
    // templates (registering a type again is harmless).
    engine::RegisterTweenTypes();
    engine::RegisterSplineTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterFlowTypes();
    RegisterLevelTypes();
    RegisterPlayerTypes();
    RegisterWorldTypes();
    RegisterUiTypes();
}

}  // namespace game
