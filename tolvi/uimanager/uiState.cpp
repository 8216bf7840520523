// A screen's show and hide, at once and as real-time routines.
#include "tolvi/uimanager/uiState.h"

#include "engine/core/GameObject.h"

namespace com::Tolvi::uiManager {

const std::string& uiState::StateId() {
    if (stateId.empty()) stateId = MyGameObject()->name;
    return stateId;
}

engine::CanvasGroup* uiState::CanvasGroup() {
    if (!canvasGroup) {
        canvasGroup = GetComponent<engine::CanvasGroup>();
        if (!canvasGroup) canvasGroup = MyGameObject()->AddComponent<engine::CanvasGroup>();
    }
    return canvasGroup.get();
}

void uiState::SetState(bool _status) {
    // Read before the name is written below, so the prefix is replaced and not stacked: "Menu"
    // becomes "(Hidden) Menu", then "(Shown) Menu".
    const std::string& id = StateId();
    engine::CanvasGroup* group = CanvasGroup();
    // The object itself stays active, so alpha alone would leave an unseen screen still catching
    // taps.
    group->alpha = _status ? 1.0f : 0.0f;
    group->blocksRaycasts = _status;
    group->interactable = _status;
    MyGameObject()->name = (_status ? "(Shown) " : "(Hidden) ") + id;
}

float uiState::EnterState(bool _triggerEvents) {
    StopAllCoroutines();
    StartCoroutine(_ShowElements(_triggerEvents));
    return enableDelay;
}

// uiManager waits the returned time before entering the next screen, which then waits its own
// enableDelay: with both at 0.25, it shows about 0.5 seconds after the change.
float uiState::ExitState(bool _triggerEvents) {
    // A show cancelled during its wait never reaches SetState(true) or onEnable.
    StopAllCoroutines();
    StartCoroutine(_HideElements(_triggerEvents));
    return disableDelay;
}

void uiState::LoadUiElements() {
    for (engine::Transform* child : MyTransform()->children()) {
        for (auto& c : child->gameObject().components()) {
            if (dynamic_cast<IuiElement*>(c.get())) {
                stateElements.emplace_back(c.get());
                // One entry per child: further element components on the same object are not
                // collected.
                break;
            }
        }
    }
}

engine::Routine uiState::_ShowElements(bool _triggerEvents) {
    co_await engine::WaitForSecondsRealtime(enableDelay);
    SetState(true);
    if (_triggerEvents && !onEnable.empty()) onEnable.Invoke();
    // Elements destroyed since they were collected are skipped.
    for (const UiElementRef& e : stateElements) {
        if (IuiElement* element = e.get()) {
            // The start pose comes first, so that the appearing animation has somewhere to start
            // from.
            element->SetElement();
            element->ShowElement();
        }
    }
}

engine::Routine uiState::_HideElements(bool _triggerEvents) {
    for (const UiElementRef& e : stateElements)
        if (IuiElement* element = e.get()) element->HideElement();
    // The screen stays visible and touchable during this wait; an animation longer than
    // disableDelay is cut from view.
    co_await engine::WaitForSecondsRealtime(disableDelay);
    SetState(false);
    if (_triggerEvents && !onDisable.empty()) onDisable.Invoke();
}

}  // namespace com::Tolvi::uiManager
