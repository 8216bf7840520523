// The canvas that UI objects live on (fitted to the screen, with a scaler), canvas groups
// that fade and block whole branches, and the UI system that keeps canvases and layouts
// up to date and walks the UI in drawing order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"
#include "engine/render/Rect.h"

namespace engine {

template <class T>
class TypeBuilder;
class Graphic;
class LayoutGroup;
class RectTransform;
class CanvasScaler;

// An overlay canvas: its rectangle covers the screen's safe area (the whole screen unless a
// notch or a home bar takes part of it), one canvas unit being scaleFactor pixels, and world
// space under it is screen pixels (origin bottom left).
class Canvas final : public Behaviour {
  public:
    Canvas() = default;
    Canvas(const Canvas&) = default;

    int sortingOrder = 0;  // canvases with a higher order draw over, and take taps first
    // Drawn over the strip that the screen overlays put along the bottom (a developer
    // overlay, whose messages must stay readable over a banner), still under their card.
    bool drawnOverStrip = false;

    bool isRootCanvas() const;
    float scaleFactor() const { return scale_; }
    // Root canvases: size, place and scale the canvas for the current screen.
    void FitScreen();
    // The canvas's rectangle transform, added if it has none.
    RectTransform& rectTransform();

    void OnEnable() override;
    void OnDisable() override;

    // Fits every canvas to the screen and runs pending layout rebuilds.
    static void ForceUpdateCanvases();

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("sortingOrder", &T::sortingOrder).Field("drawnOverStrip", &T::drawnOverStrip);
    }

  private:
    float scale_ = 1.0f;
    CachedComponent<CanvasScaler> scaler_;
    CachedComponent<RectTransform> rect_;
    // What the last fit of a root canvas read: while none of it changes, the scale and the
    // pose it set stand.
    struct Fit {
        std::uint64_t pose = 0;  // the transform's version after the fit; 0: none yet
        int x = 0, y = 0, width = 0, height = 0;
        bool scaled = false;  // a scaler, enabled
        int mode = 0, match = 0;
        float factor = 0, referenceX = 0, referenceY = 0, matchWidthOrHeight = 0;
    } fit_;
    static bool SameFit(const Fit& a, const Fit& b);
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
inline constexpr std::string_view kScaleModeNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
static_assert(NamesEveryValue(kScaleModeNames, ScaleMode::ScaleWithScreenSize),
              "one name per ScaleMode");

enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
inline constexpr std::string_view kScreenMatchModeNames[] = {"MatchWidthOrHeight", "Expand",
                                                             "Shrink"};
static_assert(NamesEveryValue(kScreenMatchModeNames, ScreenMatchMode::Shrink),
              "one name per ScreenMatchMode");

// Scales its canvas to the screen: a fixed factor, or the screen measured against a
// reference resolution (matching width, height or a blend, in log space; or Expand, which
// keeps the whole reference in view on any shape, so a taller phone gains height; or Shrink,
// which fills the screen with the reference, cutting what does not fit).
class CanvasScaler final : public Behaviour {
  public:
    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler&) = default;

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 matches width, 1 height

    float ScaleFor(float screenWidth, float screenHeight) const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("uiScaleMode", &T::uiScaleMode)
            .Field("scaleFactor", &T::scaleFactor)
            .Field("referenceResolution", &T::referenceResolution)
            .Field("screenMatchMode", &T::screenMatchMode)
            .Field("matchWidthOrHeight", &T::matchWidthOrHeight);
    }
};

// Fades a branch of the UI and decides whether it takes taps. The values multiply (alpha)
// or combine (both flags must allow) with the groups above, up to one that ignores its
// parents.
class CanvasGroup final : public Behaviour {
  public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;

    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined values for an object, from the enabled groups on it and above it.
    static float AlphaOf(const GameObject& go);
    static bool AllowsInteraction(const GameObject& go);
    static bool AllowsRaycasts(const GameObject& go);

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("alpha", &T::alpha)
            .Field("interactable", &T::interactable)
            .Field("blocksRaycasts", &T::blocksRaycasts)
            .Field("ignoreParentGroups", &T::ignoreParentGroups);
    }
};

// Clips its branch of the UI to its own rectangle: what lies outside is neither drawn nor
// tapped (a scroll view's viewport). Masks inside masks clip to their overlap.
class RectMask2D final : public Behaviour {
  public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D&) = default;

    template <class T>
    static void Reflect(TypeBuilder<T>&) {}
};

// One graphic as the UI walk meets it.
struct UiVisit {
    Graphic* graphic;
    Canvas* canvas;        // its root canvas
    float alpha;           // the canvas groups' combined alpha
    bool blocksRaycasts;   // the groups let taps reach it
    bool interactable;     // the groups let it be used
    bool clipped = false;  // a mask above limits it to `clip`
    Rect clip;             // screen pixels, when clipped
};

class UiSystem final : public WorldSystem {
  public:
    static constexpr SystemPhase kPhase = SystemPhase::LateUpdate;
    static constexpr int kOrder = 20;  // after the cameras, last before drawing

    explicit UiSystem(World& w) : world_(w) {}

    // Before drawing: canvases fitted, layouts rebuilt.
    void LateUpdate() override { Refresh(); }
    void Refresh();

    // Every enabled graphic of every enabled canvas, back to front: canvases by sorting
    // order (then by when they were enabled), within one in hierarchy order (a later
    // sibling over an earlier one, children over their parent).
    template <class F>
    void ForEachGraphic(F&& f);

    // The graphics under a screen point that take taps, topmost first.
    void Raycast(Vector2 screenPoint, std::vector<UiVisit>& hits);

    void Add(Canvas* c);
    void Remove(Canvas* c) { std::erase(canvases_, c); }
    void Add(LayoutGroup* g);
    void Remove(LayoutGroup* g) { std::erase(layouts_, g); }
    // Queues a layout rebuild for the next refresh.
    void MarkForRebuild(RectTransform* root);

  private:
    void Walk(GameObject& go, Canvas* canvas, float alpha, bool blocks, bool interactable,
              const Rect* clip, std::vector<UiVisit>& out);
    void SortedRoots(std::vector<Canvas*>& out) const;

    World& world_;
    std::vector<Canvas*> canvases_;
    std::vector<LayoutGroup*> layouts_;
    std::vector<Ref<RectTransform>> pending_;
    std::vector<Ref<RectTransform>> spare_;  // storage for pending_ between refreshes
    std::vector<UiVisit> scratch_;
    std::vector<Canvas*> roots_;
};

template <class F>
void UiSystem::ForEachGraphic(F&& f) {
    Refresh();
    // The list is borrowed so that `f` may walk the UI again.
    std::vector<UiVisit> list;
    list.swap(scratch_);
    list.clear();
    SortedRoots(roots_);
    for (Canvas* c : roots_) Walk(c->gameObject(), c, 1.0f, true, true, nullptr, list);
    for (UiVisit& v : list) f(v);
    scratch_.swap(list);
}

}  // namespace engine
