// Canvases fitted to the screen, canvas groups, and the UI system's walk and refresh.
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The search starts at the parent, so this object's own Canvas is not taken for one above it.
bool Canvas::isRootCanvas() const {
    Transform* p = transform().parent();
    return !p || !p->gameObject().GetComponentInParent<Canvas>();
}

namespace {
// Bitwise equality makes a NaN equal to itself, so a NaN setting does not force a new fit on every
// call. Zero and negative zero count as different, which costs only one extra fit.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

bool Canvas::SameFit(const Fit& a, const Fit& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.scaled == b.scaled && a.mode == b.mode && a.match == b.match &&
           SameBits(a.factor, b.factor) && SameBits(a.referenceX, b.referenceX) &&
           SameBits(a.referenceY, b.referenceY) &&
           SameBits(a.matchWidthOrHeight, b.matchWidthOrHeight);
}

// A nested canvas only copies the scale of the nearest canvas above it. A root canvas works out
// its own scale, centres itself on the safe area and sizes its rectangle to cover it.
void Canvas::FitScreen() {
    if (!isRootCanvas()) {
        // Zero marks the remembered fit as unusable, so a canvas that later becomes a root is
        // fitted in full even if the screen has not changed.
        fit_.pose = 0;
        if (Canvas* up = transform().parent()->gameObject().GetComponentInParent<Canvas>())
            scale_ = up->scaleFactor();
        return;
    }
    // UI stays clear of notches and home bars; the scene behind it still fills the screen.
    const ScreenArea area = Screen::safeArea();
    const float w = float(area.width), h = float(area.height);
    const CanvasScaler* scaler = scaler_.Get(gameObject());
    Fit now;
    now.x = area.x, now.y = area.y, now.width = area.width, now.height = area.height;
    now.scaled = scaler && scaler->isActiveAndEnabled();
    if (now.scaled) {
        now.mode = static_cast<int>(scaler->uiScaleMode);
        now.match = static_cast<int>(scaler->screenMatchMode);
        now.factor = scaler->scaleFactor;
        now.referenceX = scaler->referenceResolution.x;
        now.referenceY = scaler->referenceResolution.y;
        now.matchWidthOrHeight = scaler->matchWidthOrHeight;
    }
    Transform& t = transform();
    // The same screen and scaler, and no move of the canvas since: the scale and the pose
    // it would set are those it has.
    const bool same = fit_.pose != 0 && SameFit(now, fit_) && t.version() == fit_.pose;
    float s = scale_;
    if (!same) {
        s = now.scaled ? scaler->ScaleFor(w, h) : 1.0f;
        // Written as a negation so that NaN is caught along with zero and negative scales; the
        // size below is divided by s.
        if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
        scale_ = s;
        Vector3 centre{float(area.x) + w * 0.5f, float(area.y) + h * 0.5f, 0.0f};
        if (t.position() != centre) t.SetPosition(centre);
        if (t.rotation() != Quaternion::identity()) t.SetRotation(Quaternion::identity());
        if (t.localScale() != Vector3{s, s, s}) t.SetLocalScale({s, s, s});
    }
    // Taken before the rectangle's sync: a sync that moves the canvas calls for a fit again.
    now.pose = t.version();
    // With both anchors and the pivot at the centre, sizeDelta is the whole size in canvas units:
    // an area 1920 wide at scale 1.5 gives 1280. This runs even when the fit is unchanged, so
    // values written here by other code are replaced.
    if (RectTransform* rt = rect_.Get(gameObject())) {
        rt->anchorMin = rt->anchorMax = Vector2{0.5f, 0.5f};
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {w / s, h / s};
        rt->Sync();
    }
    fit_ = now;
}

RectTransform& Canvas::rectTransform() {
    if (RectTransform* rt = rect_.Get(gameObject())) return *rt;
    return RectTransform::Of(gameObject());
}

// The system keeps plain pointers, so each canvas added here has to be taken out again in
// OnDisable.
void Canvas::OnEnable() {
    gameObject().world().GetSystem<UiSystem>().Add(this);
}
void Canvas::OnDisable() {
    gameObject().world().GetSystem<UiSystem>().Remove(this);
}

void Canvas::ForceUpdateCanvases() {
    if (World* w = World::CurrentOrNull()) w->GetSystem<UiSystem>().Refresh();
}

// Example: a 3840x1080 screen with a 1920x1080 reference gives ratios 2 and 1, so Expand returns 1
// and Shrink returns 2. A match of 0.5 returns 2^0.5, about 1.41. Blending logarithms lets
// opposite ratios cancel: 2 and 0.5 meet at 1, where a plain average would give 1.25.
float CanvasScaler::ScaleFor(float screenWidth, float screenHeight) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 ||
        screenHeight <= 0)
        return 1.0f;
    const float byWidth = screenWidth / referenceResolution.x;
    const float byHeight = screenHeight / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(byWidth, byHeight);
    if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(byWidth, byHeight);
    float logW = std::log2(byWidth);
    float logH = std::log2(byHeight);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::exp2(logW + (logH - logW) * m);
}

namespace {

// Visits enabled groups from the object itself upwards. A group that ignores its parents ends the
// climb only after the remaining groups on the same object have been visited.
template <class F>
void ForGroupsAbove(const GameObject& go, F&& f) {
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (auto& c : t->gameObject().components()) {
            auto* g = ComponentAs<CanvasGroup>(c.get());
            if (!g || !g->enabled()) continue;
            f(*g);
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

// Alphas multiply, so two nested groups at 0.5 give 0.25; with no group at all the result is 1.
float CanvasGroup::AlphaOf(const GameObject& go) {
    float a = 1.0f;
    ForGroupsAbove(go, [&](const CanvasGroup& g) { a *= Mathf::Clamp01(g.alpha); });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
    bool ok = true;
    ForGroupsAbove(go, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& go) {
    bool ok = true;
    ForGroupsAbove(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

// Adding twice has no effect. Registration order is kept, and SortedRoots falls back on it for
// equal sorting orders.
void UiSystem::Add(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiSystem::Add(LayoutGroup* g) {
    if (std::find(layouts_.begin(), layouts_.end(), g) == layouts_.end()) layouts_.push_back(g);
}

// Queues each root once. The entries are Refs, and Refresh skips those that have become null by
// the time it runs.
void UiSystem::MarkForRebuild(RectTransform* root) {
    for (auto& r : pending_)
        if (r.get() == root) return;
    pending_.emplace_back(root);
}

// Canvases are fitted first, then changed groups are queued, so the rebuilds at the end work with
// the new canvas sizes and include those groups.
void UiSystem::Refresh() {
    // Indexing stays valid if the list grows during the loop, and a canvas appended meanwhile is
    // fitted in the same refresh.
    for (std::size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        c->rectTransform();
        c->FitScreen();
    }
    // A group whose set of shown children changed stacks them again.
    for (LayoutGroup* g : layouts_)
        if (g->ChildrenChanged())
            LayoutRebuilder::MarkLayoutForRebuild(RectTransform::Of(g->gameObject()));
    if (pending_.empty()) return;
    // Rebuilds may queue more for the next refresh; both lists keep their storage.
    std::vector<Ref<RectTransform>> work;
    work.swap(pending_);
    // The queue continues in the empty spare list, so a rebuild that marks another root does not
    // disturb the list being iterated.
    pending_.swap(spare_);
    for (auto& r : work)
        if (RectTransform* rt = r.get()) LayoutRebuilder::ForceRebuildLayoutImmediate(*rt);
    // Clearing drops the references but keeps the capacity, which the swap hands to spare_ for the
    // next refresh.
    work.clear();
    spare_.swap(work);
}

void UiSystem::SortedRoots(std::vector<Canvas*>& out) const {
    out.clear();
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // A stable insertion sort: canvases are few, and std::stable_sort takes a heap buffer.
    for (std::size_t i = 1; i < out.size(); ++i) {
        Canvas* c = out[i];
        std::size_t j = i;
        // The strict comparison leaves equal orders in place: 2, 0, 2, 1 becomes 0, 1, 2, 2 with
        // the two 2s in their original sequence.
        for (; j > 0 && out[j - 1]->sortingOrder > c->sortingOrder; --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

// Depth first, with a parent's graphics before its children's. Alpha, flags and clip are passed by
// value, so what one branch changes does not reach its siblings.
void UiSystem::Walk(GameObject& go, Canvas* canvas, float alpha, bool blocks, bool interactable,
                    const Rect* clip, std::vector<UiVisit>& out) {
    if (!go.activeInHierarchy()) return;
    // A disabled nested canvas hides its whole subtree. An enabled one is walked through, and its
    // graphics are still recorded under the outer canvas.
    if (Canvas* nested = go.GetComponent<Canvas>();
        nested && nested != canvas && !nested->enabled())
        return;
    for (auto& comp : go.components()) {
        auto* g = ComponentAs<CanvasGroup>(comp.get());
        if (!g || !g->enabled()) continue;
        // Discards what was inherited before applying this group: under an alpha of 0.5, a group
        // at 0.8 yields 0.8 instead of 0.4.
        if (g->ignoreParentGroups) {
            alpha = 1.0f;
            blocks = interactable = true;
        }
        alpha *= Mathf::Clamp01(g->alpha);
        blocks = blocks && g->blocksRaycasts;
        interactable = interactable && g->interactable;
    }
    RectTransform* rt = go.GetComponent<RectTransform>();
    if (rt) rt->Sync();
    // Declared at function scope because clip may point to it during the recursive calls below.
    Rect own;
    if (rt) {
        if (auto* mask = go.GetComponent<RectMask2D>(); mask && mask->enabled()) {
            const Rect r = rt->screenRect();
            if (clip) {
                // The overlap; none at all leaves an empty rectangle.
                const float x0 = std::max(r.xMin(), clip->xMin());
                const float y0 = std::max(r.yMin(), clip->yMin());
                // Taking the maximum with x0 prevents a negative width: a mask spanning 0 to 50
                // inside a clip spanning 80 to 200 gives x0 = x1 = 80.
                const float x1 = std::max(x0, std::min(r.xMax(), clip->xMax()));
                const float y1 = std::max(y0, std::min(r.yMax(), clip->yMax()));
                own = Rect::MinMax({x0, y0}, {x1, y1});
            } else {
                own = r;
            }
            // Set before the graphics are collected, so a mask clips those on its own object as
            // well as its descendants.
            clip = &own;
        }
    }
    for (auto& comp : go.components()) {
        auto* g = ComponentAs<Graphic>(comp.get());
        if (g && g->enabled() && rt)
            out.push_back(
                {g, canvas, alpha, blocks, interactable, clip != nullptr, clip ? *clip : Rect{}});
    }
    for (Transform* child : go.transform().children())
        Walk(child->gameObject(), canvas, alpha, blocks, interactable, clip, out);
}

// Alpha and interactable are not tested here, so a fully transparent graphic can still be hit;
// each visit carries both values for the caller.
void UiSystem::Raycast(Vector2 p, std::vector<UiVisit>& hits) {
    hits.clear();
    ForEachGraphic([&](const UiVisit& v) {
        if (v.graphic->raycastTarget && v.blocksRaycasts && (!v.clipped || v.clip.Contains(p)) &&
            v.graphic->rectTransform()->ContainsScreenPoint(p))
            hits.push_back(v);
    });
    // The walk puts later graphics last, so reversing makes the last one visited the first hit.
    std::reverse(hits.begin(), hits.end());
}

}  // namespace engine
