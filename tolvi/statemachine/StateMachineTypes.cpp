// Type registration for the state machine.
#include "tolvi/statemachine/StateMachineTypes.h"

#include "engine/reflect/TypeRegistry.h"
#include "tolvi/statemachine/StateManager.h"

namespace com::Tolvi::StateMachine {

// Gives the state machine's types the dotted full names that the saver writes as tags for types it
// cannot encode.
void RegisterStateMachineTypes() {
    using engine::TypeRegistry;
    TypeRegistry::Register<StateData>("com.Tolvi.StateMachine.StateData");
    // Abstract, like StateCondition: only derived classes can be instantiated.
    TypeRegistry::Register<StateAction>("com.Tolvi.StateMachine.StateAction");
    TypeRegistry::Register<StateCondition>("com.Tolvi.StateMachine.StateCondition");
    // Its constructors are protected, so only derived machines can be created.
    TypeRegistry::Register<StateManager>("com.Tolvi.StateMachine.StateManager");
}

}  // namespace com::Tolvi::StateMachine
