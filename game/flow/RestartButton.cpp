// The restart button's fade-in.
#include "game/flow/RestartButton.h"

#include "engine/core/Debug.h"
#include "engine/tween/Tween.h"

namespace game {

void RestartButton::Awake() {
    if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
}

void RestartButton::EnableButton() {
    engine::CanvasGroup* group = canvasGroup.get();
    if (!group) {
        engine::Debug::LogError("RestartButton: no CanvasGroup on " + gameObject().name);
        return;
    }
    // The completion callback runs later, when the group may be gone, so it captures a reference
    // it can test instead of the raw pointer.
    engine::Ref<engine::CanvasGroup> target(group);
    engine::Tween::To(group, &engine::CanvasGroup::alpha, 1.0f, 0.25f).SetOnComplete([target] {
        if (!target) return;
        // Set only at completion, so a tap during the fade does not reach the button through this
        // group.
        target->blocksRaycasts = true;
        target->interactable = true;
    });
}

}  // namespace game
