// Rectangle geometry and its link with the Transform's local position.
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"

namespace engine {

// Null at the top of the hierarchy and also when the parent object has no RectTransform; an
// ancestor further up is not searched for.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? parentRect_.Get(p->gameObject()) : nullptr;
}

Canvas* RectTransform::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

RectTransform& RectTransform::Of(GameObject& go) {
    if (auto* r = go.GetComponent<RectTransform>()) return *r;
    return *go.AddComponent<RectTransform>();
}

// Worked out afresh through all the parents on each call, from anchors and sizes alone. In a
// parent 400 wide, anchors at 0.25 and 0.75 with sizeDelta.x -20 give 180, and a centred pivot
// puts the left edge at -90.
Rect RectTransform::rect() const {
    Vector2 parentSize;
    if (const RectTransform* p = parentRect()) parentSize = p->rect().size();
    float w = parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x;
    float h = parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    // The point between the anchors at the pivot's fraction. For a parent 400 wide with a centred
    // pivot, anchors 0 and 1 and pivot.x 0.25 give -200 + 100 = -100.
    Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x,
              anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

void RectTransform::Sync() const {
    Vector2 ref = AnchorReference();
    Vector3 lp = transform().localPosition();
    Vector2 local{lp.x, lp.y};
    // A local position that differs from the remembered one was moved from outside and wins, even
    // if the reference moved too. Otherwise the anchored position wins and the Transform follows,
    // as on the first sync, which overwrites its x and y but keeps z.
    if (synced_ && local != lastLocal_) {
        anchored_ = local - ref;  // moved through the Transform (a tween, a parent change)
    } else if (!synced_ || ref != lastRef_) {
        local = ref + anchored_;
        transform().SetLocalPosition({local.x, local.y, lp.z});
    }
    lastLocal_ = local;
    lastRef_ = ref;
    synced_ = true;
}

void RectTransform::EnsureUpToDate() const {
    // Top down: a parent's rectangle decides where its children sit.
    const RectTransform* chain[64];
    int n = 0;
    // Holds at least this rectangle, so chain[n - 1] is valid, and at most 64 levels.
    for (const RectTransform* r = this; r && n < 64; r = r->parentRect()) chain[n++] = r;
    const RectTransform* top = chain[n - 1];
    // Comes before any Sync, because each one reads its parent's rect().
    if (Canvas* c = top->canvas_.Get(top->gameObject())) c->FitScreen();
    for (int i = n - 1; i >= 0; --i) chain[i]->Sync();
}

Vector2 RectTransform::anchoredPosition() const {
    EnsureUpToDate();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    // Leaves lastRef_ and synced_ current, so only lastLocal_ needs setting below.
    EnsureUpToDate();
    anchored_ = p;
    Vector2 local = AnchorReference() + p;
    Vector3 lp = transform().localPosition();
    transform().SetLocalPosition({local.x, local.y, lp.z});
    // Without this the next Sync would take our own write for an outside move.
    lastLocal_ = local;
}

Vector3 RectTransform::anchoredPosition3D() const {
    Vector2 a = anchoredPosition();
    return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vector3 p) {
    SetAnchoredPosition({p.x, p.y});
    // Read again after the call above, so that writing z keeps the new x and y.
    Vector3 lp = transform().localPosition();
    transform().SetLocalPosition({lp.x, lp.y, p.z});
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    EnsureUpToDate();
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
            t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::screenRect() const {
    auto c = GetWorldCorners();
    // A turned rectangle gets a larger box: a 100 by 100 square at 45 degrees spans about 141 each
    // way.
    Vector2 lo{c[0].x, c[0].y}, hi = lo;
    for (const Vector3& p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
    auto c = GetWorldCorners();
    // Inside a convex quadrilateral: on the same side of all four edges. A rectangle
    // scaled to nothing has no inside.
    float area = 0;
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        Vector2 a{c[i].x, c[i].y}, b{c[(i + 1) % 4].x, c[(i + 1) % 4].y};
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point exactly on an edge sets neither flag and counts as inside. Either sign alone is
        // accepted, so mirrored rectangles work too.
        pos = pos || cross > 0;
        neg = neg || cross < 0;
        // Adds up to twice the signed area. Without it, a quad collapsed to a point would give
        // only zero crosses and contain everything.
        area += a.x * b.y - b.x * a.y;
    }
    return std::fabs(area) > 1e-6f && !(pos && neg);
}

// The inverse of the sum in rect(): 150 wanted in a parent of 400 with anchors 0 and 1 stores
// -250. The anchored position is untouched, so the rectangle grows or shrinks about its pivot.
void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Vector2 parentSize;
    if (const RectTransform* p = parentRect()) parentSize = p->rect().size();
    if (axis == 0)
        sizeDelta.x = size - parentSize.x * (anchorMax.x - anchorMin.x);
    else
        sizeDelta.y = size - parentSize.y * (anchorMax.y - anchorMin.y);
}

}  // namespace engine
