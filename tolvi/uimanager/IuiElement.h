// The interface of an animated element of a screen, and a weak handle on one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace com::Tolvi::uiManager {

// Implemented by components on the direct children of a screen; the screen calls the three
// operations in this order when it shows, and HideElement when it hides.
class IuiElement {
  public:
    virtual ~IuiElement() = default;
    // Puts the element in its start (hidden) pose.
    virtual void SetElement() = 0;
    // Plays its appearing animation.
    virtual void ShowElement() = 0;
    // Plays its disappearing animation.
    virtual void HideElement() = 0;
};

// An element held by its component, so a destroyed one reads as none instead of dangling.
class UiElementRef {
  public:
    UiElementRef() = default;
    explicit UiElementRef(engine::Component* c) : component_(c) {}
    IuiElement* get() const { return dynamic_cast<IuiElement*>(component_.get()); }
    engine::Component* component() const { return component_.get(); }

  private:
    engine::Ref<engine::Component> component_;
};

}  // namespace com::Tolvi::uiManager
