// The overlay's two fades, linear, on game time.
#include "game/ui/BlackFade.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"

namespace game {

namespace {

// A scene with UI only has no game manager: the step is skipped and said in the log.
GameManager* Manager() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm) engine::Debug::LogError("GameManager was not found!");
    return gm;
}

}  // namespace

void BlackFade::Awake() {
    if (!canvasGroup) canvasGroup = GetComponent<engine::CanvasGroup>();
    FadeOut();
}

engine::CanvasGroup* BlackFade::Group() {
    if (!canvasGroup)
        engine::Debug::LogError("canvasGroup of " + MyGameObject()->name + " was not found!");
    return canvasGroup.get();
}

void BlackFade::FadeOut() {
    engine::CanvasGroup* group = Group();
    if (!group) return;
    group->alpha = 1.0f;
    engine::Tween::To(group, &engine::CanvasGroup::alpha, 0.0f, 0.2f)
        .SetDelay(0.1f)
        .SetOnComplete([] {
            if (GameManager* gm = Manager()) gm->ActivateInteractions();
        });
}

void BlackFade::FadeIn() {
    engine::CanvasGroup* group = Group();
    if (!group) return;
    group->alpha = 0.0f;
    engine::Tween::To(group, &engine::CanvasGroup::alpha, 1.0f, 0.2f).SetOnComplete([] {
        if (GameManager* gm = Manager()) gm->RestartGame();
    });
}

}  // namespace game
