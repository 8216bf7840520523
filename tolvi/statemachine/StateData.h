// One authored state: its name, the actions and event lists run on enter, each physics
// step, each frame and on exit, and the conditions that can leave it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "tolvi/statemachine/StateAction.h"
#include "tolvi/statemachine/StateCondition.h"

namespace com::Tolvi::StateMachine {

using ActionList = std::vector<engine::Ref<StateAction>>;
using ConditionList = std::vector<engine::Ref<StateCondition>>;

// An absent list in content reads as an empty one, which is skipped the same way.
struct StateData {
    std::string name;
    ActionList onEnterActions;
    engine::EventList onEnterEvents;
    ActionList fixedUpdateActions;
    engine::EventList fixedEvents;
    ActionList updateActions;
    engine::EventList updateEvents;
    ActionList onExitActions;
    engine::EventList onExitEvents;
    ConditionList stateChangeConditions;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("name", &T::name)
            .Field("onEnterActions", &T::onEnterActions)
            .Field("onEnterEvents", &T::onEnterEvents)
            .Field("fixedUpdateActions", &T::fixedUpdateActions)
            .Field("fixedEvents", &T::fixedEvents)
            .Field("updateActions", &T::updateActions)
            .Field("updateEvents", &T::updateEvents)
            .Field("onExitActions", &T::onExitActions)
            .Field("onExitEvents", &T::onExitEvents)
            .Field("stateChangeConditions", &T::stateChangeConditions);
    }
};

}  // namespace com::Tolvi::StateMachine
