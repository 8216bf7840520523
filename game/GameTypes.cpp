// Type registration for the whole game, one call per room.
#include "game/GameTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/spline/SplineTypes.h"
#include "engine/tween/TweenTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/flow/FlowTypes.h"
#include "game/level/LevelTypes.h"
#include "game/player/PlayerTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/world/WorldTypes.h"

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
