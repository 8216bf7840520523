// Registers the state machine's types with the type registry.
#pragma once

namespace com::Tolvi::StateMachine {
void RegisterStateMachineTypes();
}
