// The energy bar's animations, the drains in spikes and the final depletion. Bar animations
// and the depletion are tweens on the creature's own object, so each cancel here also stops
// what other components tween on the creature.
#include "game/player/PlayerEnergy.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"
#include "game/player/VibrationManager.h"

namespace game {

namespace {
// Keeps the energy and its display apart: energy changes at once, while a tween carries
// currentlyDisplayedEnergy after it and then updates the icon's pulse. Pick-ups and spike drains
// both go through AnimateBar, and each drain is a coroutine whose handle sits in loseEnergy.
// Reaching 0 there does not lose the level: OutOfEnergy is called only by the final depletion, at
// its end or at once if nothing is left.
enum : unsigned {
    kFill = 1,
    kIcon = 2,
    kSpline = 4,
    kLateral = 8,
    kParts = 16,
    kManager = 32,
    kVibration = 64,
};
}  // namespace

void PlayerEnergy::Awake() {
    if (!playerSpline)
        if (engine::Transform* parent = transform().parent())
            playerSpline = parent->gameObject().GetComponent<PlayerSplineMovement>();
    if (!playerLateralMovement) playerLateralMovement = GetComponent<PlayerLateralMovement>();
    if (!playerParts) playerParts = GetComponent<PlayerParts>();
    loseEnergy.reserve(4);
    // A drain's routine made and dropped unstarted: its frame is then kept for the drains
    // of play, which so take nothing from the heap.
    { engine::Routine unused = LoseEnergy(); }
}

PlayerEnergy* PlayerEnergy::Alive(engine::ObjectId id) {
    return static_cast<PlayerEnergy*>(engine::ObjectTable::Get(id));
}

void PlayerEnergy::Missing(unsigned bit, const char* name) {
    if (reported_ & bit) return;
    reported_ |= bit;
    engine::Debug::LogError(std::string(name) + " was not found!");
}

void PlayerEnergy::Cancel() {
    engine::Tween::Cancel(MyGameObject());
}

void PlayerEnergy::ShowBar(float v) {
    if (engine::Image* fill = energyBarFill.get())
        fill->SetFillAmount(v);
    else
        Missing(kFill, "energyBarFill");
    // Energy 0.5 puts the icon at 0.5 × 562 + 50 = 331.
    if (engine::RectTransform* icon = energyIcon.get())
        icon->SetAnchoredPosition({0.0f, v * kIconTravel + kIconBase});
    else
        Missing(kIcon, "energyIcon");
}

void PlayerEnergy::AddOrRemoveEnergy(float _energy) {
    energy = std::clamp(energy + _energy, 0.0f, 1.0f);
    AnimateBar(energy);
}

void PlayerEnergy::AnimateBar(float _targetValue) {
    Cancel();
    // A plain id, not a Ref: the closures then fit inside the callbacks, without allocating.
    const engine::ObjectId self = GetInstanceID();
    engine::Tween::Value(MyGameObject(), currentlyDisplayedEnergy, _targetValue, fillTime)
        .SetEase(fillEasing)
        .SetOnUpdate([self](float v) {
            if (PlayerEnergy* e = Alive(self)) {
                e->currentlyDisplayedEnergy = v;
                e->ShowBar(v);
            }
        })
        .SetOnComplete([self] {
            if (PlayerEnergy* e = Alive(self)) e->AnimateEnergyIcon();
        });
}

void PlayerEnergy::AnimateEnergyIcon() {
    engine::RectTransform* icon = energyIcon.get();
    if (energy >= 1.0f && !isTweening) {
        isTweening = true;
        if (!icon) return Missing(kIcon, "energyIcon");
        engine::GameObject* go = &icon->gameObject();
        engine::Tween::Cancel(go);
        // Back to scale 1 first, so the pulse swings between 1 and scale even if an earlier tween
        // was cut off midway.
        go->transform().SetLocalScale({1, 1, 1});
        engine::Tween::Scale(go, {scale, scale, scale}, time).SetEase(easing).SetLoopPingPong();
    } else {
        isTweening = false;
        if (!icon) return Missing(kIcon, "energyIcon");
        engine::GameObject* go = &icon->gameObject();
        engine::Tween::Cancel(go);
        engine::Tween::Scale(go, {1, 1, 1}, 0.1f);
    }
}

void PlayerEnergy::StartLosingEnergy() {
    PlayerLateralMovement* lateral = playerLateralMovement.get();
    if (!lateral) return Missing(kLateral, "playerLateralMovement");
    if (!lateral->PlayerControl()) return;
    // Every drain keeps its handle: a second spike entered while one drains adds a drain,
    // and leaving stops one of them, so none is left running once every spike is left.
    if (engine::RoutineHandle h = StartCoroutine(LoseEnergy())) loseEnergy.push_back(h);
}

void PlayerEnergy::StopLosingEnergy() {
    const engine::RoutineScheduler& routines = gameObject().world().routines();
    // Takes handles from the newest back until one is found running, and stops that one alone.
    // With an older drain running and a newer one already ended, the newer handle is dropped and
    // the older drain stops; an empty list does nothing.
    while (!loseEnergy.empty()) {
        const engine::RoutineHandle h = loseEnergy.back();
        loseEnergy.pop_back();
        // Drains stopped by a switch-off of the creature are not counted.
        if (routines.IsRunning(h)) {
            StopCoroutine(h);
            return;
        }
    }
}

// Never ends by itself; StopLosingEnergy stops it through its handle. The first bite falls on
// entry, before any wait: at -0.2 per second each bite is -0.05, so energy 1 drops to 0.95 at once
// and to 0.9 a quarter second later.
engine::Routine PlayerEnergy::LoseEnergy() {
    for (;;) {
        energy = std::clamp(energy + energyLostPerSecond * kDrainStep, 0.0f, 1.0f);
        AnimateBar(energy);
        GameManager* manager = GameManager::Instance.get();
        if (!manager)
            Missing(kManager, "GameManager");
        else if (VibrationManager* vibration = manager->VibrationManager())
            vibration->Vibrate();
        else
            Missing(kVibration, "VibrationManager");
        co_await engine::WaitForSeconds(kDrainStep);
    }
}

void PlayerEnergy::StartFinalDepletion() {
    if (energy <= 0.0f) return OutOfEnergy();
    Cancel();
    const engine::ObjectId self = GetInstanceID();
    engine::Tween::Value(MyGameObject(), energy, 0.0f, energy * fullDepletionDuration)
        .SetOnUpdate([self](float v) {
            if (PlayerEnergy* e = Alive(self)) {
                e->AnimateEnergyIcon();
                e->ShowBar(v);
            }
        })
        .SetOnComplete([self] {
            if (PlayerEnergy* e = Alive(self)) e->OutOfEnergy();
        });
}

// Has to come before the tween completes, since its completion calls OutOfEnergy.
void PlayerEnergy::StopFinalDepletion() {
    Cancel();
}

// Stops the creature, breaks it, then reports the loss. Each step checks its own reference, so a
// missing one is logged and the others still happen.
void PlayerEnergy::OutOfEnergy() {
    if (PlayerSplineMovement* spline = playerSpline.get()) {
        spline->DisabledMovement = true;
        spline->StopMoving();
    } else {
        Missing(kSpline, "playerSpline");
    }
    if (PlayerParts* parts = playerParts.get())
        parts->FinalBreak();
    else
        Missing(kParts, "playerParts");
    if (GameManager* manager = GameManager::Instance.get())
        manager->Lose();
    else
        Missing(kManager, "GameManager");
}

}  // namespace game
