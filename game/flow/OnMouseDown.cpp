// The tap condition.
#include "game/flow/OnMouseDown.h"

#include "engine/input/Input.h"
#include "game/flow/GameManager.h"

namespace game {

std::optional<com::Tolvi::StateMachine::ConditionData> OnMouseDown::CheckForCondition() {
    // The pointer first: the manager is only consulted on the frame of a tap.
    bool canChange = engine::Input::GetMouseButtonDown(0) && GameManager::Instance &&
                     GameManager::Instance->CanInteract();
    return com::Tolvi::StateMachine::ConditionData(canChange, targetState);
}

}  // namespace game
