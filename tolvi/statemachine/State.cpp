// Running a state's actions, events and conditions.
#include "tolvi/statemachine/State.h"

#include "engine/core/Debug.h"

namespace com::Tolvi::StateMachine {

namespace {

// Runs the phases of a state and finds the state to change to. Enter, fixed, frame and exit work
// all go through ExecuteActionsArray with their own pair of lists, and they share forceSkip, so a
// skip requested in one phase carries into later ones until Tick ends. Null list entries are
// logged on construction and passed over afterwards.
template <class List>
void ReportEmptyEntries(const std::string& state, const char* listName, const List& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i])
            engine::Debug::LogError("State " + state + ": entry " + std::to_string(i) + " of " +
                                    listName + " is empty");
    }
}

}  // namespace

// The record must not be null: the list members are references into it, bound through data_, which
// is initialised first. The name is a copy, so SetName leaves the record alone.
State::State(std::shared_ptr<StateData> data)
    : data_(std::move(data)),
      onEnterActions(data_->onEnterActions),
      onEnterEvents(data_->onEnterEvents),
      fixedUpdateActions(data_->fixedUpdateActions),
      fixedEvents(data_->fixedEvents),
      updateActions(data_->updateActions),
      updateEvents(data_->updateEvents),
      onExitActions(data_->onExitActions),
      onExitEvents(data_->onExitEvents),
      stateChangeConditions(data_->stateChangeConditions),
      name_(data_->name) {
    ReportEmptyEntries(name_, "onEnterActions", onEnterActions);
    ReportEmptyEntries(name_, "fixedUpdateActions", fixedUpdateActions);
    ReportEmptyEntries(name_, "updateActions", updateActions);
    ReportEmptyEntries(name_, "onExitActions", onExitActions);
    ReportEmptyEntries(name_, "stateChangeConditions", stateChangeConditions);
}

void State::OnEnter() {
    ExecuteActionsArray(onEnterActions, onEnterEvents);
}

void State::FixedTick() {
    ExecuteActionsArray(fixedUpdateActions, fixedEvents);
}

void State::Tick() {
    ExecuteActionsArray(updateActions, updateEvents);
    // Cleared after the actions, not before: a skip requested in OnEnter therefore also suppresses
    // the update actions of the next Tick, and the Tick after that runs them again.
    forceSkip = false;
}

void State::OnExit() {
    ExecuteActionsArray(onExitActions, onExitEvents);
}

void State::ExecuteActionsArray(const ActionList& actions, const engine::EventList& events) {
    // Index loop: an action may change the list it belongs to.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Tested before each action, so a flag still set from an earlier phase stops even the
        // first one.
        if (forceSkip) break;
        StateAction* action = actions[i].get();
        if (!action) continue;  // reported when the state was built
        forceSkip = action->Execute();
    }
    // Outside the loop, so the events fire even when the actions were skipped or the list is
    // empty.
    events.Invoke();
}

// List order is priority: the first condition that allows a change decides, and later ones are not
// asked.
std::optional<std::string> State::CheckForStateChangeConditions() {
    for (std::size_t i = 0; i < stateChangeConditions.size(); ++i) {
        StateCondition* condition = stateChangeConditions[i].get();
        if (!condition) continue;  // reported when the state was built
        std::optional<ConditionData> answer = condition->CheckForCondition();
        if (!answer) {
            engine::Debug::LogError("State " + name_ + ": condition " + condition->name +
                                    " gave no answer");
            continue;
        }
        if (!answer->canChange) continue;
        // The target is taken from this second answer; the first one only decides whether to ask
        // again.
        std::optional<ConditionData> confirmed = condition->CheckForCondition();
        if (!confirmed) {
            engine::Debug::LogError("State " + name_ + ": condition " + condition->name +
                                    " gave no answer");
            // Silence at this point ends the search without a change, whereas silence on the first
            // call moves on to the next condition.
            return std::nullopt;
        }
        return confirmed->targetState;
    }
    return std::nullopt;
}

}  // namespace com::Tolvi::StateMachine
