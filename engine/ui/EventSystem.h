// Routes the pointer to the UI: a tap (press and release over the same control) clicks
// the topmost usable control under the pointer, typed text goes to the focused input
// field, and code can ask whether the pointer is over the UI.
#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/ui/Canvas.h"

namespace engine {

template <class T>
class TypeBuilder;
class Selectable;
class ScrollRect;

class EventSystem final : public Behaviour {
  public:
    EventSystem() = default;
    EventSystem(const EventSystem&) = default;

    // Pixels the pointer must travel while pressed before a press over a scroll view
    // becomes a drag of its content; a drag clicks nothing.
    float dragThreshold = 10.0f;

    // The enabled event system (the first one enabled wins while it lives).
    static EventSystem* current();

    // Whether a graphic that takes taps lies under the pointer.
    bool IsPointerOverGameObject() const;
    // Likewise for one touch, by finger id.
    bool IsPointerOverGameObject(int fingerId) const;
    // Everything under a screen point that takes taps, topmost first.
    void RaycastAll(Vector2 screenPoint, std::vector<UiVisit>& hits) const;
    // The control a tap at this point would reach: the nearest Selectable above the
    // topmost hit, if it is usable; nothing when that hit has none.
    Selectable* ControlAt(Vector2 screenPoint) const;

    Selectable* selected() const { return selected_.get(); }
    // Whether typed text goes to an input field now: the current event system's selection
    // is a focused input field. Key bindings stand aside while it does.
    static bool IsEditingText();
    // Selection changes notify both controls (an input field ends its editing).
    void SetSelected(Selectable* s);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("dragThreshold", &T::dragThreshold);
    }

  private:
    Ref<Selectable> selected_;
    Ref<Selectable> pressed_;
    Ref<ScrollRect> dragTarget_;
    Vector2 pressPos_, lastPos_;
    bool pressActive_ = false;
    bool dragging_ = false;
    mutable std::vector<UiVisit> hits_;
};

}  // namespace engine
