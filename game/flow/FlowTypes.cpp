// Type registration for the game flow.
#include "game/flow/FlowTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/flow/AnimationEvents.h"
#include "game/flow/FixMobileDepth.h"
#include "game/flow/GameManager.h"
#include "game/flow/HUDManager.h"
#include "game/flow/OnMouseDown.h"
#include "game/flow/RestartButton.h"
#include "tolvi/statemachine/StateMachineTypes.h"

namespace game {

// Registers the state machine's types along with the flow's own, because GameManager derives from
// StateManager and OnMouseDown from StateCondition.
void RegisterFlowTypes() {
    com::Tolvi::StateMachine::RegisterStateMachineTypes();
    // The registered name is a separate string, so renaming the C++ class does not change it.
    engine::TypeRegistry::Register<GameManager>("game.GameManager");
    engine::TypeRegistry::Register<OnMouseDown>("game.OnMouseDown");
    engine::TypeRegistry::Register<HUDManager>("game.HUDManager");
    // Its Reflect body is empty, so this type adds no fields or methods of its own.
    engine::TypeRegistry::Register<FixMobileDepth>("game.FixMobileDepth");
    engine::TypeRegistry::Register<RestartButton>("game.RestartButton");
    engine::TypeRegistry::Register<AnimationEvents>("game.AnimationEvents");
}

}  // namespace game
