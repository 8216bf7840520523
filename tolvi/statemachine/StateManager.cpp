// Building the machine and changing state.
#include "tolvi/statemachine/StateManager.h"

#include "engine/core/Debug.h"

namespace com::Tolvi::StateMachine {

// Turns the authored records into live states keyed by name, then moves between them by name. Init
// has to run before SetState can find a state; it rebuilds the map and enters the second record.
// Tick and FixedTick pass through to the current state, while ConditionsCheck asks it for a next
// name and hands that to SetState.
void StateManager::Init() {
    // Building again starts afresh; the old live states (and pointers to them) go away.
    currentState_ = lastState_ = nullptr;
    allStates.clear();
    for (std::size_t i = 0; i < statesData.size(); ++i) {
        const std::string& name = statesData[i].name;
        if (allStates.contains(name)) {
            engine::Debug::LogError("State name " + name +
                                    " is already registered! No state is entered.");
            return;
        }
        allStates.try_emplace(name, statesData.Share(i));
    }
    if (statesData.size() < 2) {
        engine::Debug::LogError(
            "A state machine needs at least two states; the second is the starting state. "
            "No state is entered.");
        return;
    }
    SetState(statesData[1].name);
}

// The old state exits before the target is looked up, so an unknown name leaves no current state
// and both ticks do nothing, while lastState_ holds the state just left.
void StateManager::SetState(const std::string& targetId) {
    if (currentState_) currentState_->OnExit();
    State* found = GetState(targetId);
    if (!found) engine::Debug::LogError(targetId + " was not found!");
    lastState_ = currentState_;
    currentState_ = found;
    if (found) found->OnEnter();
}

State* StateManager::GetState(const std::string& stateId) {
    auto it = allStates.find(stateId);
    return it == allStates.end() ? nullptr : &it->second;
}

void StateManager::ConditionsCheck() {
    if (!currentState_) return;
    if (std::optional<std::string> next = currentState_->CheckForStateChangeConditions())
        SetState(*next);
}

void StateManager::Tick() {
    if (currentState_) currentState_->Tick();
}

void StateManager::FixedTick() {
    if (currentState_) currentState_->FixedTick();
}

}  // namespace com::Tolvi::StateMachine
