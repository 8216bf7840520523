// The trace pop-up: it scales in with a small overshoot and out again, on real time.
#include "devtools/TraceLog.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiTween.h"

namespace Tolvi {

namespace {
// A show and a hide in quick succession would otherwise both finish, the hide's end
// switching the pop-up off just after it opened.
void Stop(engine::Component* c) {
    if (c) engine::Tween::Cancel(&c->gameObject());
}
}  // namespace

void TraceLog::ShowTraceLog(const std::string& trace) {
    gameObject().SetActive(true);
    if (engine::Text* t = text.get()) {
        t->SetText(trace.empty() ? std::string(kNoTrace) : trace);
        // The text's rectangle may fit its content: lay it out again for the new text.
        if (auto* r = t->GetComponent<engine::RectTransform>())
            engine::LayoutRebuilder::MarkLayoutForRebuild(*r);
    }
    Stop(background.get());
    Stop(main.get());
    if (engine::CanvasGroup* b = background.get())
        engine::UiTween::Alpha(b, 0.6f, 0.2f).SetUseUnscaledTime();
    if (engine::RectTransform* m = main.get()) {
        engine::Ref<engine::ScrollRect> scroll = scrollRect;
        engine::Tween::Scale(&m->gameObject(), {1, 1, 1}, 0.2f)
            .SetEase(engine::Ease::easeOutBack)
            .SetUseUnscaledTime()
            .SetOnComplete([scroll] {
                if (engine::ScrollRect* s = scroll.get()) s->SetNormalizedPosition({0, 1});
            });
    }
}

void TraceLog::HideTraceLog() {
    Stop(background.get());
    Stop(main.get());
    if (engine::CanvasGroup* b = background.get())
        engine::UiTween::Alpha(b, 0.0f, 0.08f).SetUseUnscaledTime();
    engine::Ref<engine::GameObject> self(&gameObject());
    auto close = [self] {
        if (engine::GameObject* go = self.get()) go->SetActive(false);
    };
    if (engine::RectTransform* m = main.get())
        engine::Tween::Scale(&m->gameObject(), {0, 0, 0}, 0.08f)
            .SetUseUnscaledTime()
            .SetOnComplete(close);
    else
        close();
}

}  // namespace Tolvi
