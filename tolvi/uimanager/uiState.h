// One screen of the UI state manager: its canvas group, its elements, and the routines that
// show and hide it in real time.
#pragma once

#include <string>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Canvas.h"
#include "tolvi/tools/CachedReferences.h"
#include "tolvi/uimanager/IuiElement.h"

namespace com::Tolvi::uiManager {

class uiState : public com::Tolvi::Tools::CachedReferences {
  public:
    // Real-time wait before the screen shows.
    float enableDelay = 0.25f;
    // Real-time wait between starting the elements' hide animations and hiding the screen.
    float disableDelay = 0.25f;
    engine::EventList onEnable;   // when the screen has been shown, if events are wanted
    engine::EventList onDisable;  // when the screen has been hidden, if events are wanted
    // The screen's id: its scene object's name, taken on first use (see StateId).
    std::string stateId;
    // The screen's canvas group, taken on first use (see CanvasGroup).
    engine::Ref<engine::CanvasGroup> canvasGroup;
    // The elements among the direct children, in child order.
    std::vector<UiElementRef> stateElements;

    // The id, stored on first use; read before the first rename, so renaming never changes it.
    const std::string& StateId();
    // The group on the screen's object; one is added only when it has none, since a second
    // group would multiply the alphas and could leave the screen invisible for good.
    engine::CanvasGroup* CanvasGroup();

    uiState() = default;
    // A copy (of a template) takes the authored values only; it finds its own id, group and
    // elements when it is created.
    uiState(const uiState& o)
        : CachedReferences(o),
          enableDelay(o.enableDelay),
          disableDelay(o.disableDelay),
          onEnable(o.onEnable),
          onDisable(o.onDisable) {}

    void Awake() override { LoadUiElements(); }

    // Shows or hides the screen at once: alpha, taps, and the "(Shown) "/"(Hidden) " name.
    void SetState(bool _status);
    // Starts the show routine (cancelling a running hide); returns enableDelay.
    float EnterState(bool _triggerEvents);
    // Starts the hide routine (cancelling a pending show); returns disableDelay.
    float ExitState(bool _triggerEvents);
    void LoadUiElements();

    engine::Routine _ShowElements(bool _triggerEvents);
    engine::Routine _HideElements(bool _triggerEvents);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("enableDelay", &T::enableDelay)
            .Field("disableDelay", &T::disableDelay)
            .Field("onEnable", &T::onEnable)
            .Field("onDisable", &T::onDisable)
            .Field("stateId", &T::stateId)
            .Field("canvasGroup", &T::canvasGroup)
            .Method("SetState", &T::SetState)
            .Method("EnterState", &T::EnterState)
            .Method("ExitState", &T::ExitState)
            .Method("LoadUiElements", &T::LoadUiElements);
    }
};

}  // namespace com::Tolvi::uiManager
