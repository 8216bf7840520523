// The boolean switch.
#include "devtools/BooleanUI.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTween.h"

namespace Tolvi {

namespace {
const engine::Color kOn{1.0f, 0.75f, 0.35f, 1.0f};
const engine::Color kOff{0.5f, 0.5f, 0.5f, 1.0f};
float DotX(bool on) {
    return on ? 25.0f : -25.0f;
}
}  // namespace

void BooleanUI::Init(bool value) {
    boolState = value;
    if (engine::Image* d = dotColor.get()) d->color = value ? kOn : kOff;
    if (engine::RectTransform* r = dotPosition.get()) {
        engine::Tween::Cancel(&r->gameObject());  // a slide still under way would undo it
        r->SetAnchoredPosition({DotX(value), 0});
    }
}

void BooleanUI::SetBoolean(bool value) {
    boolState = value;
    if (engine::Image* d = dotColor.get()) d->color = value ? kOn : kOff;
    // On real time, like the rest of the overlay, so it moves while the game is paused.
    if (engine::RectTransform* r = dotPosition.get())
        engine::UiTween::Move(r, engine::Vector3{DotX(value), 0, 0}, 0.1f).SetUseUnscaledTime();
}

void BooleanUI::SwitchBool() {
    SetBoolean(!boolState);
    onSwitch.Invoke();
}

}  // namespace Tolvi
