// The tap condition: allows a change to its target when the primary pointer (or a touch)
// went down this frame while the game manager allows interaction.
#pragma once

#include "tolvi/statemachine/StateCondition.h"

namespace game {

class OnMouseDown : public com::Tolvi::StateMachine::StateCondition {
  public:
    std::optional<com::Tolvi::StateMachine::ConditionData> CheckForCondition() override;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        StateCondition::Reflect(t);
    }
};

}  // namespace game
