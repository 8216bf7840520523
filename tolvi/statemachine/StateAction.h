// A unit of state work authored as an asset and shared between states and machines.
#pragma once

#include "engine/core/ScriptableObject.h"
#include "engine/reflect/Reflect.h"

namespace com::Tolvi::StateMachine {

class StateAction : public engine::ScriptableObject {
  public:
    // True skips the remaining actions of the state until the end of its next frame work.
    virtual bool Execute() = 0;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Method("Execute", &T::Execute);
    }
};

}  // namespace com::Tolvi::StateMachine
