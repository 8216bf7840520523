// Scroll positions measured between the content's and the viewport's screen rectangles.
#include "engine/ui/ScrollRect.h"

#include <cmath>

namespace engine {

// Turns the gap between the content's and the viewport's screen rectangles into a position per
// axis, and back into an anchored position. Nothing is cached: Get, Set and Hidden measure both
// rectangles again on each call. ScrollBy runs Hidden, Get and Set for each enabled axis, and
// missing content ends all of them early.
const RectTransform* ScrollRect::View() const {
    if (const RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

float ScrollRect::Get(int axis) const {
    const RectTransform* c = content.get();
    const RectTransform* v = View();
    if (!c || !v) return 0.0f;
    Rect cr = c->screenRect(), vr = v->screenRect();
    float cMin = axis == 0 ? cr.xMin() : cr.yMin(), vMin = axis == 0 ? vr.xMin() : vr.yMin();
    float hidden = axis == 0 ? cr.width - vr.width : cr.height - vr.height;
    // Guards the division below: with nothing hidden there is no range to measure, so the answer
    // is one end or the other.
    if (hidden <= 1e-4f) return vMin > cMin ? 1.0f : 0.0f;
    // Content from -50 with height 300, in a viewport from 0 with height 100, hides 200 and reads
    // 50 / 200 = 0.25.
    return (vMin - cMin) / hidden;
}

void ScrollRect::Set(int axis, float value) {
    RectTransform* c = content.get();
    const RectTransform* v = View();
    if (!c || !v) return;
    Rect cr = c->screenRect(), vr = v->screenRect();
    float cMin = axis == 0 ? cr.xMin() : cr.yMin(), vMin = axis == 0 ? vr.xMin() : vr.yMin();
    float hidden = axis == 0 ? cr.width - vr.width : cr.height - vr.height;
    if (hidden <= 1e-4f) return;
    // Get solved for the content's start, less where it is now. The value isn't clamped here, so
    // one outside 0 to 1 moves the content past its end.
    float screenDelta = (vMin - value * hidden) - cMin;
    // Screen pixels to the units of the content's parent.
    float unit = 1.0f;
    if (const Transform* p = c->transform().parent()) unit = p->lossyScale()[axis];
    // A parent scaled to nothing would make the division below blow up, so the content stays put.
    if (std::fabs(unit) < 1e-12f) return;
    Vector2 a = c->anchoredPosition();
    if (axis == 0)
        a.x += screenDelta / unit;
    else
        a.y += screenDelta / unit;
    c->SetAnchoredPosition(a);
}

float ScrollRect::Hidden(int axis) const {
    const RectTransform* c = content.get();
    const RectTransform* v = View();
    if (!c || !v) return 0.0f;
    Rect cr = c->screenRect(), vr = v->screenRect();
    return axis == 0 ? cr.width - vr.width : cr.height - vr.height;
}

void ScrollRect::ScrollBy(Vector2 screenDelta) {
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        float hidden = Hidden(axis);
        if (hidden <= 1e-4f) continue;
        // Dragging the content up shows what lies below it: the position falls.
        float d = axis == 0 ? screenDelta.x : screenDelta.y;
        // A drag of 20 with 200 hidden takes 0.25 to 0.15; Set then moves the content by those
        // same 20 pixels.
        float next = Get(axis) - d / hidden;
        Set(axis, Mathf::Clamp01(next));
    }
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    Set(0, p.x);
    Set(1, p.y);
}

}  // namespace engine
