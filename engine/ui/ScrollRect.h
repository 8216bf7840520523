// Scroll views: a content rectangle moved within a viewport, addressed by a normalised
// position (0 shows the content's left or bottom end, 1 its right or top end).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

template <class T>
class TypeBuilder;

class ScrollRect final : public Behaviour {
  public:
    ScrollRect() = default;
    ScrollRect(const ScrollRect&) = default;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // this object's own rectangle when unset
    bool horizontal = true;
    bool vertical = true;

    // Content no larger than the viewport reads 1 if it hangs below (or left of) the
    // viewport's start and 0 otherwise; setting it then moves nothing.
    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return Get(0); }
    void SetHorizontalNormalizedPosition(float v) { Set(0, v); }
    float verticalNormalizedPosition() const { return Get(1); }
    void SetVerticalNormalizedPosition(float v) { Set(1, v); }

    // Moves the content with a drag of `screenDelta` pixels along the enabled axes, no
    // further than either end.
    void ScrollBy(Vector2 screenDelta);

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("content", &T::content)
            .Field("viewport", &T::viewport)
            .Field("horizontal", &T::horizontal)
            .Field("vertical", &T::vertical)
            .Property("normalizedPosition", &T::normalizedPosition, &T::SetNormalizedPosition);
    }

  private:
    const RectTransform* View() const;
    float Get(int axis) const;
    void Set(int axis, float value);
    float Hidden(int axis) const;
};

}  // namespace engine
