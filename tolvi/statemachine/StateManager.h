// The named-state machine component: builds live states from its authored records, enters
// the starting state (the second record) on its first frame, runs the current state each
// frame and physics step, and late in the frame lets its conditions pick the next state.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Reflect.h"
#include "tolvi/statemachine/State.h"
#include "tolvi/tools/CachedReferences.h"

namespace com::Tolvi::StateMachine {

class StateManager : public com::Tolvi::Tools::CachedReferences {
  public:
    // Live states share these records: the list may change after the machine is built.
    StateRecords statesData;
    // Element references stay valid as states are added, so CurrentState may point in here.
    std::unordered_map<std::string, State> allStates;

    State* CurrentState() const { return currentState_; }
    void SetCurrentState(State* s) { currentState_ = s; }
    State* LastState() const { return lastState_; }
    void SetLastState(State* s) { lastState_ = s; }

    void Init();
    void SetState(const std::string& targetId);
    State* GetState(const std::string& stateId);
    void ConditionsCheck();
    void Tick();
    void FixedTick();

    void Start() override { Init(); }
    void FixedUpdate() override { FixedTick(); }
    void Update() override { Tick(); }
    void LateUpdate() override { ConditionsCheck(); }

    // The current state's name, empty when there is none.
    std::string CurrentStateName() const { return currentState_ ? currentState_->Name() : ""; }

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("statesData", &T::statesData)
            .Method("Init", &T::Init)
            .Method("SetState", &T::SetState)
            .Method("ConditionsCheck", &T::ConditionsCheck)
            .Method("Tick", &T::Tick)
            .Method("FixedTick", &T::FixedTick);
    }

  protected:
    // Only concrete machines are components.
    StateManager() = default;
    // A copy builds its own states from its own records on its first frame.
    StateManager(const StateManager& o) : CachedReferences(o), statesData(o.statesData) {}

  private:
    State* currentState_ = nullptr;
    State* lastState_ = nullptr;
};

}  // namespace com::Tolvi::StateMachine
