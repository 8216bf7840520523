// The error pop-up at the bottom of the screen, sliding on real time.
#include "devtools/ErrorNotification.h"

#include "devtools/TolviDebugger.h"
#include "engine/core/Debug.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTween.h"

namespace Tolvi {

void ErrorNotification::Start() {
    // Said once here: saying it on every error would come back as another error.
    if (!tolviDebugger) engine::Debug::LogError("tolviDebugger was not found!");
    if (!text) engine::Debug::LogError("text was not found!");
    if (engine::RectTransform* c = container.get())
        c->SetAnchoredPosition3D({0, -80, 0});
    else
        engine::Debug::LogError("container was not found!");
}

void ErrorNotification::ShowError(const std::string& errorTxt) {
    const TolviDebugger* d = tolviDebugger.get();
    if (d && d->showing && d->currentWindow == 0) return;  // the console is in view
    if (engine::Text* t = text.get()) t->AssignText(errorTxt);
    if (engine::RectTransform* c = container.get())
        engine::UiTween::Move(c, engine::Vector3{0, 0, 0}, 0.12f).SetUseUnscaledTime();
}

void ErrorNotification::HideError() {
    if (engine::RectTransform* c = container.get()) {
        c->EnsureUpToDate();
        engine::UiTween::Move(c, engine::Vector3{0, -c->rect().height, 0}, 0.12f)
            .SetUseUnscaledTime();
    }
}

void ErrorNotification::ClickError() {
    HideError();
    if (TolviDebugger* d = tolviDebugger.get()) {
        d->ShowDebugger();
        d->SetActiveWindow(0);
    } else {
        engine::Debug::LogError("tolviDebugger was not found!");
    }
}

}  // namespace Tolvi
