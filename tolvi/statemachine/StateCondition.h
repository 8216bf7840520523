// A condition authored as an asset: asked late in the frame whether the machine should
// change to another state, and to which.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/ScriptableObject.h"
#include "engine/reflect/Reflect.h"

namespace com::Tolvi::StateMachine {

// A condition's answer; the machine takes the target from here, not from the condition.
struct ConditionData {
    bool canChange = false;
    std::string targetState;

    ConditionData(bool canChange, std::string targetState)
        : canChange(canChange), targetState(std::move(targetState)) {}
};

class StateCondition : public engine::ScriptableObject {
  public:
    std::string targetState;

    // No answer (nullopt) is an authoring fault; the machine logs it and asks the next
    // condition. Asked twice in a frame when it allows a change: answer the same both times.
    virtual std::optional<ConditionData> CheckForCondition() = 0;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("targetState", &T::targetState);
    }
};

}  // namespace com::Tolvi::StateMachine
