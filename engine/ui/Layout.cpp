// Column and row layouts, the content size fitter and the rebuild passes.
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// Lays out a branch of UI objects in two passes per axis, widths first and then heights.
// ForceRebuildLayoutImmediate lists the objects with a group or fitter, has groups measure from
// the leaves up, then lets fitters and groups set sizes from the top down. The passes share each
// group's preferred_ sizes: Calculate writes them and PreferredSize reads them, so a parent must
// be measured after its children. MarkLayoutForRebuild only queues this work with the UI system.
// Only enabled groups and fitters count, and the first on an object wins.
LayoutGroup* GroupOn(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* g = ComponentAs<LayoutGroup>(c.get()); g && g->enabled()) return g;
    return nullptr;
}

ContentSizeFitter* FitterOn(const GameObject& go) {
    for (auto& c : go.components())
        if (auto* f = ComponentAs<ContentSizeFitter>(c.get()); f && f->enabled()) return f;
    return nullptr;
}

float Along(const Rect& r, int axis) {
    return axis == 0 ? r.width : r.height;
}

// Where along the free space children go: 0 start, 0.5 middle, 1 end.
float AlignFraction(TextAnchor a, int axis) {
    // The enum runs in rows of three, so its order matters here: MiddleRight is 5, giving column 2
    // and row 1, hence 1 along x and 0.5 along y.
    int i = static_cast<int>(a);
    int col = i % 3, row = i / 3;
    return axis == 0 ? 0.5f * float(col) : 0.5f * float(row);  // rows run from the top
}

// Puts `child` at `pos` (from the parent's left or top edge) with `size` along an axis,
// anchored to the parent's top-left corner.
void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    // Only the component for this axis is replaced below; the other is written back as read.
    Vector2 ap = child.anchoredPosition();
    child.anchorMin = child.anchorMax = Vector2{0.0f, 1.0f};
    if (axis == 0) {
        child.sizeDelta.x = size;
        ap.x = pos + child.pivot.x * size;
    } else {
        child.sizeDelta.y = size;
        // Heights grow upwards while layouts count down from the top, hence the minus. With pos
        // 10, size 40 and a pivot of 0.5 the pivot lands at -30.
        ap.y = -(pos + (1.0f - child.pivot.y) * size);
    }
    child.SetAnchoredPosition(ap);
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    LayoutChildren(out);
    return out;
}

// Keeps sibling order, which becomes the stacking order. A child without a RectTransform is
// skipped and takes no space.
void LayoutGroup::LayoutChildren(std::vector<RectTransform*>& out) const {
    out.clear();
    for (Transform* t : transform().children())
        if (t->gameObject().activeSelf())
            if (auto* r = t->gameObject().GetComponent<RectTransform>()) out.push_back(r);
}

// Hashes each child's id and on/off state in sibling order, so adding, removing, switching or
// reordering children alters the result. With no children the hash is the non-zero start value, so
// the 0 set by OnEnable still reads as a change.
bool LayoutGroup::ChildrenChanged() {
    std::uint64_t sig = 1469598103934665603ull;
    for (Transform* t : transform().children()) {
        bool on = t->gameObject().activeSelf();
        sig = (sig ^ (t->GetInstanceID().Packed() * 2 + (on ? 1 : 0))) * 1099511628211ull;
    }
    if (sig == childSignature_) return false;
    childSignature_ = sig;
    return true;
}

void LayoutGroup::OnEnable() {
    UiSystem& ui = gameObject().world().GetSystem<UiSystem>();
    ui.Add(this);
    childSignature_ = 0;  // the next refresh lays the children out
}

void LayoutGroup::OnDisable() {
    gameObject().world().GetSystem<UiSystem>().Remove(this);
}

// Stores the preferred size for one axis. Children of 30 and 50 with spacing 5 and padding 20 give
// 105 along the stacking axis, and 70 across it, where only the largest counts.
void HorizontalOrVerticalLayoutGroup::Calculate(int axis) {
    const bool along = (axis == 1) == vertical_;  // the axis children are stacked on
    LayoutChildren(children_);
    const auto& children = children_;
    float total = 0, largest = 0;
    for (RectTransform* c : children) {
        float s = LayoutRebuilder::PreferredSize(*c, axis);
        total += s;
        largest = std::max(largest, s);
    }
    float pad = float(axis == 0 ? padding.horizontal() : padding.vertical());
    if (along)
        preferred_[axis] =
            pad + total + spacing * float(children.empty() ? 0 : children.size() - 1);
    else
        preferred_[axis] = pad + largest;
}

// Reads this rectangle's current size, so the parent group or own fitter must have set it for this
// axis first.
void HorizontalOrVerticalLayoutGroup::Place(int axis) {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    const bool along = (axis == 1) == vertical_;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    LayoutChildren(children_);
    const auto& children = children_;
    const float size = Along(self->rect(), axis);
    const float start = float(axis == 0 ? padding.left : padding.top);
    const float inner = size - float(axis == 0 ? padding.horizontal() : padding.vertical());
    const float align = AlignFraction(childAlignment, axis);

    if (!along) {
        for (RectTransform* c : children) {
            // A controlled child fills the inner width or height when expanding; otherwise it gets
            // its preferred size, capped so that it does not outgrow the padding.
            float s = control ? (expand ? inner
                                        : std::min(LayoutRebuilder::PreferredSize(*c, axis), inner))
                              : Along(c->rect(), axis);
            SetChildAlongAxis(*c, axis, start + (inner - s) * align, s);
        }
        return;
    }
    std::vector<float>& sizes = sizes_;
    sizes.clear();
    float total = 0;
    for (RectTransform* c : children) {
        float s = control ? LayoutRebuilder::PreferredSize(*c, axis) : Along(c->rect(), axis);
        sizes.push_back(s);
        total += s;
    }
    if (!children.empty()) total += spacing * float(children.size() - 1);
    // Negative when the children need more than there is. Neither branch below then applies, so
    // they keep their sizes and run past the end.
    float free = inner - total;
    float extraEach = 0, pos = start;
    if (free > 0 && expand) {
        // With inner 200, sizes 30 and 50 and spacing 20, 100 is free and the slots become 80 and
        // 100. Without expansion, middle alignment starts the row 50 further in instead.
        extraEach = free / float(children.size());
    } else if (free > 0) {
        pos += free * align;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        float slot = sizes[i] + extraEach;
        // Without control the child keeps its size and sits in its widened slot.
        float s = control ? slot : sizes[i];
        SetChildAlongAxis(*children[i], axis, pos + (slot - s) * align, s);
        pos += slot + spacing;
    }
}

void ContentSizeFitter::SetLayout(int axis) {
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    RectTransform* self = GetComponent<RectTransform>();
    if (mode == FitMode::Unconstrained || !self) return;
    self->SetSizeWithCurrentAnchors(axis, LayoutRebuilder::PreferredSize(*self, axis));
}

// A group answers from its last calculation, so its value is stale until it is measured again; a
// text is asked afresh. The group comes first when an object has both.
float LayoutRebuilder::PreferredSize(const RectTransform& r, int axis) {
    const GameObject& go = r.gameObject();
    if (const LayoutGroup* g = GroupOn(go)) return g->preferredSize(axis);
    for (auto& c : go.components())
        if (auto* t = ComponentAs<const Text>(c.get()); t && t->enabled())
            return axis == 0 ? t->preferredWidth() : t->preferredHeight();
    return Along(r.rect(), axis);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    // The lists are borrowed from the last rebuild, so a rebuild does not allocate (a
    // rebuild started from inside this one gets fresh ones).
    static std::vector<GameObject*> spareNodes, spareStack;
    std::vector<GameObject*> nodes, stack;
    nodes.swap(spareNodes);
    stack.swap(spareStack);
    nodes.clear();
    stack.assign(1, &root.gameObject());
    // Objects of the branch with a layout part, parents before children.
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // An inactive object drops out with its whole subtree, except the root, which is laid out
        // even when switched off.
        if (!go->activeSelf() && go != &root.gameObject()) continue;
        if (GroupOn(*go) || FitterOn(*go)) nodes.push_back(go);
        const auto& kids = go->transform().children();
        // Pushed in reverse so that the stack pops siblings in their own order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    root.EnsureUpToDate();
    for (int axis = 0; axis < 2; ++axis) {
        // Walking the parents-first list backwards reaches every child before its parent.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (LayoutGroup* g = GroupOn(**it)) {
                if (axis == 0)
                    g->CalculateLayoutInputHorizontal();
                else
                    g->CalculateLayoutInputVertical();
            }
        }
        for (GameObject* go : nodes) {
            // The fitter goes before the group on the same object, because the group divides up
            // the size the fitter sets.
            if (ContentSizeFitter* f = FitterOn(*go)) f->SetLayout(axis);
            if (LayoutGroup* g = GroupOn(*go)) {
                if (axis == 0)
                    g->SetLayoutHorizontal();
                else
                    g->SetLayoutVertical();
            }
        }
    }
    spareNodes.swap(nodes);
    spareStack.swap(stack);
}

// Climbs while the parent has an enabled group and stops at the first without one. A text in a row
// inside a column queues the column; a rectangle whose parent has no group queues itself.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    RectTransform* root = &rect;
    for (RectTransform* p = rect.parentRect(); p && GroupOn(p->gameObject()); p = p->parentRect())
        root = p;
    rect.gameObject().world().GetSystem<UiSystem>().MarkForRebuild(root);
}

}  // namespace engine
