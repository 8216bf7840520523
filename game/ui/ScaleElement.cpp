// The element's scale-in, optional endless pulse, and scale-out.
#include "game/ui/ScaleElement.h"

#include "engine/tween/Tween.h"

namespace game {

void ScaleElement::SetElement() {
    engine::Tween::Cancel(MyGameObject());
    MyTransform()->SetLocalScale(startingValue);
}

// The pulse hangs on the scale-in's completion. With the default values and usePingPong on, the
// scale goes from 0 to 1 in 0.2 s, then swings between 1 and 0.8 at 0.6 s a leg.
void ScaleElement::ShowElement() {
    engine::Tween::Cancel(MyGameObject());
    engine::Ref<ScaleElement> self(this);
    // Whether to pulse is settled now, not when the scale-in ends.
    const bool pulse = usePingPong;
    engine::Tween::Scale(MyGameObject(), finishingValue, scaleTime)
        .SetEase(scaleEasing)
        .SetOnComplete([self, pulse] {
            if (!self) return;
            self->onShownComplete.Invoke();
            if (!pulse || !self) return;
            // Unlike usePingPong, the pulse's size, time and easing are read only now, so changes
            // made during the scale-in count.
            engine::Tween::Scale(self->MyGameObject(), self->minValue, self->pingPongTime)
                .SetEase(self->pingPongEasing)
                .SetLoopPingPong();
        });
}

void ScaleElement::HideElement() {
    // The pulse has no end of its own, so it must be cancelled or it would compete with the shrink
    // for the scale.
    engine::Tween::Cancel(MyGameObject());
    engine::Ref<ScaleElement> self(this);
    engine::Tween::Scale(MyGameObject(), startingValue, scaleTime)
        .SetEase(scaleEasing)
        .SetOnComplete([self] {
            if (self) self->onHideComplete.Invoke();
        });
}

}  // namespace game
