// Pointer and keyboard routing to the UI.
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
// Turns mouse and keyboard input into clicks, scroll drags, selection changes and typed text for
// the UI. Hit tests go through UiSystem, and the topmost hit alone decides which control or scroll
// view is meant. A press records its target, and the release clicks it only if the same control is
// still there and no drag took over in between. One instance at a time is current, held here, and
// Update does nothing on the others.
Ref<EventSystem> gCurrent;
}

EventSystem* EventSystem::current() {
    return gCurrent.get();
}

bool EventSystem::IsEditingText() {
    EventSystem* es = current();
    if (!es) return false;
    auto* field = dynamic_cast<InputField*>(es->selected());
    return field && field->isFocused();
}

void EventSystem::OnEnable() {
    // A current system that is still enabled keeps the role, so one enabled later waits until
    // OnDisable hands it over.
    if (!gCurrent || !gCurrent->isActiveAndEnabled()) gCurrent = this;
}

void EventSystem::OnDisable() {
    if (gCurrent.get() != this) return;
    gCurrent = nullptr;
    // Another enabled one takes over.
    for (EventSystem* e : gameObject().world().FindObjectsOfType<EventSystem>())
        if (e != this && e->isActiveAndEnabled()) {
            gCurrent = e;
            break;
        }
}

void EventSystem::RaycastAll(Vector2 p, std::vector<UiVisit>& hits) const {
    gameObject().world().GetSystem<UiSystem>().Raycast(p, hits);
}

bool EventSystem::IsPointerOverGameObject() const {
    Vector3 m = Input::mousePosition();
    RaycastAll({m.x, m.y}, hits_);
    return !hits_.empty();
}

bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    for (const Touch& t : Input::touches()) {
        if (t.fingerId != fingerId) continue;
        RaycastAll(t.position, hits_);
        return !hits_.empty();
    }
    return false;
}

Selectable* EventSystem::ControlAt(Vector2 p) const {
    RaycastAll(p, hits_);
    if (hits_.empty()) return nullptr;
    // The tap belongs to the topmost hit; it goes to the control that hit is part of.
    for (const Transform* t = &hits_.front().graphic->transform(); t; t = t->parent()) {
        // The nearest enabled Selectable ends the search even when it is not interactable, so a
        // tap on it does not fall through to a control further up.
        for (auto& c : t->gameObject().components())
            if (auto* s = ComponentAs<Selectable>(c.get()); s && s->enabled())
                return s->IsInteractable() ? s : nullptr;
    }
    return nullptr;
}

void EventSystem::SetSelected(Selectable* s) {
    if (selected_.get() == s) return;
    Selectable* old = selected_.get();
    // The selection changes before either callback runs, so if OnDeselect selects something else,
    // the check below skips an OnSelect that is out of date.
    selected_ = s;
    if (old) old->OnDeselect();
    if (s && selected_.get() == s) s->OnSelect();
}

void EventSystem::Update() {
    if (current() != this) return;
    Vector3 m = Input::mousePosition();
    Vector2 p{m.x, m.y};
    if (Input::GetMouseButtonDown(0)) {
        Selectable* target = ControlAt(p);
        pressed_ = target;
        pressActive_ = true;
        dragging_ = false;
        pressPos_ = lastPos_ = p;
        // The scroll view the press is over, if any, may take a drag.
        dragTarget_ = nullptr;
        // hits_ still holds what ControlAt found at the press point, so no other raycast may come
        // between.
        if (!hits_.empty()) {
            for (const Transform* t = &hits_.front().graphic->transform(); t && !dragTarget_;
                 t = t->parent())
                if (auto* s = t->gameObject().GetComponent<ScrollRect>();
                    s && s->isActiveAndEnabled())
                    dragTarget_ = s;
        }
        // Pressing anywhere else takes the focus away from an input field.
        if (selected_ && selected_.get() != target) SetSelected(nullptr);
    } else if (pressActive_ && Input::GetMouseButton(0)) {
        // At the default threshold of 10, moving exactly 10 pixels is still a press and 10.5
        // starts a drag.
        if (!dragging_ && dragTarget_ && Vector2::Distance(p, pressPos_) > dragThreshold) {
            dragging_ = true;
            // Dropping the pressed control keeps the release that ends a drag from clicking it.
            pressed_ = nullptr;
            lastPos_ = pressPos_;  // the content follows the finger from where it went down
        }
        if (dragging_) {
            if (ScrollRect* s = dragTarget_.get()) s->ScrollBy(p - lastPos_);
        }
        lastPos_ = p;
    }
    // Not an else branch, so a press and release reported in the same frame still click.
    if (Input::GetMouseButtonUp(0) && pressActive_) {
        pressActive_ = false;
        dragging_ = false;
        dragTarget_ = nullptr;
        Selectable* target = pressed_.get();
        pressed_ = nullptr;
        if (target && ControlAt(p) == target) target->OnPointerClick();
    }
    if (auto* field = dynamic_cast<InputField*>(selected_.get()); field && field->isFocused()) {
        // Back ends may report Backspace and Return as keys rather than as characters.
        std::string typed = Input::inputString();
        // Added only when missing, so one key press is not passed on twice.
        if (Input::GetKeyDown(KeyCode::Backspace) && typed.find('\b') == std::string::npos)
            typed += '\b';
        if (Input::GetKeyDown(KeyCode::Return) && typed.find('\n') == std::string::npos &&
            typed.find('\r') == std::string::npos)
            typed += '\n';
        if (!typed.empty()) field->AppendTyped(typed);
    }
}

}  // namespace engine
