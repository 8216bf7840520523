// The live state built from one authored record. It shares the record (and so its lists)
// rather than copying it, and keeps it alive for as long as the state lives.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tolvi/statemachine/StateData.h"

namespace com::Tolvi::StateMachine {

class State {
    // Declared first: the lists below refer into it.
    std::shared_ptr<StateData> data_;

  public:
    // Empty entries in the record's lists are reported here, once; they are skipped when run.
    explicit State(std::shared_ptr<StateData> data);

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    ActionList& onEnterActions;
    engine::EventList& onEnterEvents;
    ActionList& fixedUpdateActions;
    engine::EventList& fixedEvents;
    ActionList& updateActions;
    engine::EventList& updateEvents;
    ActionList& onExitActions;
    engine::EventList& onExitEvents;
    ConditionList& stateChangeConditions;

    // While set, no further action of this state runs; only the frame work clears it.
    bool forceSkip = false;

    void OnEnter();
    void FixedTick();
    void Tick();
    void OnExit();

    // The actions in order until one asks to skip the rest; then the events, always.
    void ExecuteActionsArray(const ActionList& actions, const engine::EventList& events);

    // The target of the first condition that allows a change (asked a second time for the
    // target), or none.
    std::optional<std::string> CheckForStateChangeConditions();

  private:
    std::string name_;
};

}  // namespace com::Tolvi::StateMachine
