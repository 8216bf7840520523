// Arming, contact and idle animation of pick-ups, and the part pick-up's effect.
#include "game/world/PickUp.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerParts.h"
#include "game/player/VibrationManager.h"
#include "game/world/ScoreManager.h"

namespace game {

// Arms a pick-up, spends it on the first counted contact and applies the part effect. Awake finds
// the model, starts its motion and launches Activate; until that routine sets `active`,
// OnTriggerEnter turns contacts away. A counted contact clears `active`, hands the touching object
// to the subclass's OnPlayerPickUp, shrinks the model and leaves Deactivate to switch the object
// off.
void PickUp::SmallVibrate() {
    GameManager* gm = GameManager::Instance.get();
    if (VibrationManager* v = gm ? gm->VibrationManager() : nullptr)
        v->SmallVibrate();
    else
        engine::Debug::LogError("VibrationManager was not found!");
}

void PickUp::Awake() {
    engine::Transform& t = transform();
    if (t.childCount() > 0) model = &t.GetChild(0)->gameObject();
    AnimateModel();
    StartCoroutine(Activate());
}

void PickUp::AnimateModel() {
    engine::GameObject* m = model.get();
    if (!m) {
        engine::Debug::LogError("model of " + gameObject().name + " was not found!");
        return;
    }
    // The target is worked out from the model's current height: a local y of 1 swings between 1
    // and 1.5. Calling this again in mid-hover would therefore shift the whole swing.
    engine::Tween::MoveLocalY(m, m->transform().localPosition().y + 0.5f, 0.6f)
        .SetEase(engine::Ease::easeInOutQuad)
        .SetLoopPingPong();
    engine::Tween::RotateAround(m, {0, 1, 0}, 360, 2).SetLoopClamp();
}

engine::Routine PickUp::Activate() {
    co_await engine::WaitForSeconds(0.5);
    active = true;
}

engine::Routine PickUp::Deactivate() {
    co_await engine::WaitForSeconds(0.25);
    gameObject().SetActive(false);
}

void PickUp::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player") || !active) return;
    // Cleared before the effect runs, so another contact during the 0.25 s until Deactivate finds
    // the pick-up spent.
    active = false;
    OnPlayerPickUp(&other.gameObject());
    if (engine::GameObject* m = model.get()) {
        // The hover and spin loop without end, so they are stopped before the shrink takes over
        // the model. The shrink's 0.1 s fits inside Deactivate's wait.
        engine::Tween::Cancel(m);
        engine::Tween::Scale(m, {0, 0, 0}, 0.1f).SetEase(engine::Ease::easeInBack);
    }
    StartCoroutine(Deactivate());
}

void PickUpPart::OnPlayerPickUp(engine::GameObject* _player) {
    if (auto* parts = _player->GetComponent<PlayerParts>())
        parts->ChangePart(partType, partId, bodyType);
    else
        engine::Debug::LogError("PlayerParts was not found!");
    SmallVibrate();
    GameManager* gm = GameManager::Instance.get();
    if (ScoreManager* score = gm ? gm->ScoreManager() : nullptr)
        score->AddPoints();
    else
        engine::Debug::LogError("ScoreManager was not found!");
    // This pulse scales the pick-up object itself, while OnTriggerEnter shrinks its child model.
    // The scale goes back to 1 first so that the pulse starts from a known size.
    engine::GameObject* self = &gameObject();
    engine::Tween::Cancel(self);
    transform().SetLocalScale({1, 1, 1});
    engine::Tween::Scale(self, {1.2f, 1.2f, 1.2f}, 0.1f).SetLoopPingPong(1);
}

}  // namespace game
