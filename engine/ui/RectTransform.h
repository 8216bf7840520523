// Rectangle transforms: a UI object's rectangle within its parent's, set by anchors, a
// pivot, an anchored position and a size. It sits beside the object's Transform and keeps
// the Transform's local position in step, so code may move a UI object either way.
#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/render/Rect.h"

namespace engine {

template <class T>
class TypeBuilder;
class Canvas;

class RectTransform final : public Component {
  public:
    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    // Anchors and pivot are fractions of the parent's rectangle and of this one.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    // Size beyond the anchors' span: with both anchors equal it is the size itself.
    Vector2 sizeDelta{100.0f, 100.0f};

    // The pivot's position relative to the anchors' reference point, in the parent's
    // units. Kept as the truth while the parent's rectangle changes size; a move made
    // through the Transform is read back into it.
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    // With the Transform's local z.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 p);

    // This rectangle in its own space (the pivot at the origin).
    Rect rect() const;
    // Corners in world space: bottom left, top left, top right, bottom right. World space
    // is screen pixels under an overlay canvas.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The screen rectangle: the bounds of the world corners in x and y.
    Rect screenRect() const;
    // Whether a screen point lies inside the (possibly turned or scaled) rectangle.
    bool ContainsScreenPoint(Vector2 p) const;
    // Sets sizeDelta so that the rectangle has `size` along an axis (0 = x, 1 = y).
    void SetSizeWithCurrentAnchors(int axis, float size);

    RectTransform* parentRect() const;
    // The nearest canvas above, this object's own included.
    Canvas* canvas() const;

    // The rectangle transform of `go`, added if it has none (for building UI in code).
    static RectTransform& Of(GameObject& go);

    // Brings this rectangle and every one above it up to date with the screen and with
    // moves made through the Transforms (done before any rectangle is read).
    void EnsureUpToDate() const;
    // Only this one, assuming those above are up to date.
    void Sync() const;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("anchorMin", &T::anchorMin)
            .Field("anchorMax", &T::anchorMax)
            .Field("pivot", &T::pivot)
            .Field("sizeDelta", &T::sizeDelta)
            .Property("anchoredPosition", &T::anchoredPosition, &T::SetAnchoredPosition);
    }

  private:
    Vector2 AnchorReference() const;  // in the parent's space

    mutable Vector2 anchored_;
    mutable Vector2 lastLocal_;  // the Transform's local x and y when last in step
    mutable Vector2 lastRef_;
    mutable bool synced_ = false;
    CachedComponent<RectTransform> parentRect_;  // read on the parent's object
    CachedComponent<Canvas> canvas_;             // this object's own, if any
};

}  // namespace engine
