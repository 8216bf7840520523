// The element's hidden pose, its scale-in and endless move, and its shrink.
#include "game/ui/MoveElementPingPong.h"

#include "engine/core/Debug.h"
#include "engine/tween/Tween.h"

namespace game {

// Cancels first, so that a tween still running can't overwrite the pose set here. The scale is set
// before the initPos check, so with useScale on a missing mark still leaves the element at
// startingValue.
void MoveElementPingPong::SetElement() {
    engine::Tween::Cancel(MyGameObject());
    if (useScale) MyTransform()->SetLocalScale(startingValue);
    if (!initPos) {
        engine::Debug::LogError("initPos of " + MyGameObject()->name + " was not found!");
        return;
    }
    MyTransform()->SetPosition(initPos->position());
}

void MoveElementPingPong::ShowElement() {
    engine::Tween::Cancel(MyGameObject());
    // Without the scale-in there is no completion callback, so onShownComplete isn't invoked on
    // this branch.
    if (!useScale) {
        StartMove();
        return;
    }
    engine::Ref<MoveElementPingPong> self(this);
    engine::Tween::Scale(MyGameObject(), finishingValue, scaleTime)
        .SetEase(scaleEasing)
        .SetOnComplete([self] {
            if (!self) return;
            self->onShownComplete.Invoke();
            // Checked a second time because a listener of onShownComplete may have destroyed the
            // element.
            if (self) self->StartMove();
        });
}

// Only the target is given, so the move swings between finalPos and wherever the element stands
// now, which is initPos after SetElement.
void MoveElementPingPong::StartMove() {
    if (!finalPos) {
        engine::Debug::LogError("finalPos of " + MyGameObject()->name + " was not found!");
        return;
    }
    engine::Tween::Move(MyGameObject(), finalPos->position(), moveTime)
        .SetEase(moveEasing)
        .SetLoopPingPong();
}

void MoveElementPingPong::HideElement() {
    // Ends the endless move as well as a scale-in still under way, whose completion would start
    // that move.
    engine::Tween::Cancel(MyGameObject());
    // Shrinks whatever useScale says: a hidden element never stays in sight.
    engine::Ref<MoveElementPingPong> self(this);
    engine::Tween::Scale(MyGameObject(), startingValue, scaleTime)
        .SetEase(scaleEasing)
        .SetOnComplete([self] {
            if (self) self->onHideComplete.Invoke();
        });
}

}  // namespace game
