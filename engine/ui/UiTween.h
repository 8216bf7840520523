// Tweens of the UI's own values: a canvas group's alpha and a rectangle's anchored
// position, each from its value when the tween begins, attached to the component's object.
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct UiTween {
    // The alpha the tween writes stays within [0, 1] whatever the easing overshoots.
    static TweenHandle<float> Alpha(CanvasGroup* group, float to, float time);
    static TweenHandle<Vector2> Move(RectTransform* rect, Vector2 to, float time);
    // With the Transform's local z.
    static TweenHandle<Vector3> Move(RectTransform* rect, Vector3 to, float time);
};

}  // namespace engine
