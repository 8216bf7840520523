// UI tweens expressed with the tween facility's component accessors.
#include "engine/ui/UiTween.h"

namespace engine {

// Each function hands Tween::To a getter, a setter, a target and a duration, and returns the
// handle. Alpha needs lambdas because it goes through a field and clamps on write; the moves pass
// RectTransform's own accessors.
TweenHandle<float> UiTween::Alpha(CanvasGroup* group, float to, float time) {
    return Tween::To(
        group, [](CanvasGroup& g) { return g.alpha; },
        [](CanvasGroup& g, float a) { g.alpha = Mathf::Clamp01(a); }, to, time);
}

TweenHandle<Vector2> UiTween::Move(RectTransform* rect, Vector2 to, float time) {
    return Tween::To(rect, &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition,
                     to, time);
}

TweenHandle<Vector3> UiTween::Move(RectTransform* rect, Vector3 to, float time) {
    return Tween::To(rect, &RectTransform::anchoredPosition3D,
                     &RectTransform::SetAnchoredPosition3D, to, time);
}

}  // namespace engine
