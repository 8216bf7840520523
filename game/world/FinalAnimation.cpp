// Both end sequences.
#include "game/world/FinalAnimation.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/RandomNPC.h"

namespace game {

// Both end sequences darken the scene with a tween, start the final energy depletion and then move
// the creature's spline follower onto a final path. The creature is reached through `player`,
// found here by its tag, and through the parent that carries it. The depletion can already stop
// the creature, so both sequences start it first and check for that before they touch the
// follower.
void FinalSequenceBase::Awake() {
    player = engine::GameObject::FindWithTag("Player");
    if (!player) engine::Debug::LogError("Player was not found!");
}

void FinalSequenceBase::EnvironmentStep(float v) {
    // Built anew for each step, so the raw pointers are read from the references at that moment;
    // `reported_` outlives the step, which keeps a missing piece from being logged on every frame.
    FinalEnvironment env{cam.get(), &lights, verticalFog.get(), vFogColor, dFogColor, backColor};
    game::EnvironmentStep(env, v, reported_);
}

void FinalSequenceBase::Darken(float time) {
    // The callback holds a reference and tests it, since an update may still come after this
    // component has gone.
    engine::Ref<FinalSequenceBase> self(this);
    engine::Tween::Value(MyGameObject(), 1.0f, 0.0f, time).SetOnUpdate([self](float v) {
        if (self) self->EnvironmentStep(v);
    });
}

engine::SplineFollower* FinalSequenceBase::CreatureFollower() const {
    engine::GameObject* p = player.get();
    engine::Transform* parent = p ? p->transform().parent() : nullptr;
    engine::SplineFollower* f = parent ? parent->GetComponent<engine::SplineFollower>() : nullptr;
    if (!f) engine::Debug::LogError("SplineFollower of the player's parent was not found!");
    return f;
}

bool FinalSequenceBase::CreatureDisabled() const {
    engine::GameObject* p = player.get();
    engine::Transform* parent = p ? p->transform().parent() : nullptr;
    auto* walk = parent ? parent->GetComponent<PlayerSplineMovement>() : nullptr;
    // Without a movement component the answer is false, so the chase goes on.
    return walk && walk->DisabledMovement;
}

bool FinalSequenceBase::StartFinalDepletion() const {
    PlayerEnergy* energy = player ? player->GetComponent<PlayerEnergy>() : nullptr;
    if (!energy) {
        engine::Debug::LogError("PlayerEnergy was not found!");
        return false;
    }
    energy->StartFinalDepletion();
    return true;
}

void FinalAnimation::Awake() {
    // Has to come first: it fills `player`, whose parent is read next.
    FinalSequenceBase::Awake();
    if (engine::Transform* parent = player ? player->transform().parent() : nullptr)
        playerSplineMovement = parent->GetComponent<PlayerSplineMovement>();
    if (!playerSplineMovement) engine::Debug::LogError("playerSplineMovement was not found!");
}

void FinalAnimation::SetEnviromentForFinalAnimation() {
    if (engine::VirtualCamera* c = finalCam.get())
        c->priority = 100;
    else
        engine::Debug::LogError("finalCam was not found!");
    Darken(0.5f);
}

void FinalAnimation::StartFinalAnimation() {
    // The result is ignored, so a creature without energy can still walk.
    StartFinalDepletion();
    // Running dry there has already lost the level and stopped the creature.
    if (PlayerSplineMovement* m = playerSplineMovement.get(); !m || m->DisabledMovement) return;
    engine::SplineComputer* spline = finalSpline.get();
    if (!spline) {
        engine::Debug::LogError("finalSpline was not found!");
        return;
    }
    if (engine::SplineFollower* f = CreatureFollower()) {
        // The path is set before the position, so that 0 means the start of `finalSpline`.
        f->spline = spline;
        f->SetPercent(0);
        f->follow = true;
        f->followSpeed = 18;
    }
}

void FinalModuleAnimation::StartFinalAnimation() {
    StartCoroutine(_FinalAnimation());
}

engine::Routine FinalModuleAnimation::_FinalAnimation() {
    engine::GameObject* self = MyGameObject();
    // 1. Centre the creature sideways.
    if (engine::GameObject* p = player.get()) {
        const engine::Vector3 from = p->transform().localPosition();
        engine::Ref<engine::GameObject> target(p);
        // Runs on this object, so the cancel on the creature 0.25 s later leaves its last 0.05 s
        // alone. Height and depth are held at their starting values: (2, 1, 0) goes to (0, 1, 0).
        engine::Tween::Value(self, from, engine::Vector3{0, from.y, from.z}, 0.3f)
            .SetEase(engine::Ease::easeInOutQuad)
            .SetOnUpdate([target](engine::Vector3 v) {
                if (target) target->transform().SetLocalPosition(v);
            });
    }
    co_await engine::WaitForSeconds(0.25);

    // 2. Grow it and darken the scene.
    if (engine::GameObject* p = player.get()) {
        // Ends tweens still running on the creature, which could otherwise work against the growth
        // from 1 to 1.6.
        engine::Tween::Cancel(p);
        p->transform().SetLocalScale({1, 1, 1});
        engine::Tween::Scale(p, {1.6f, 1.6f, 1.6f}, 0.35f).SetEase(engine::Ease::easeOutBack);
    }
    Darken(1.0f);
    co_await engine::WaitForSeconds(1.0);

    // 3. The bystanders hop and turn away.
    for (std::size_t i = 0; i < npcs.size(); ++i) {
        // A missing entry is logged by its index and the others still start.
        if (RandomNPC* npc = npcs[i].get())
            npc->StartRunning();
        else
            engine::Debug::LogError("npcs[" + std::to_string(i) + "] was not found!");
    }
    co_await engine::WaitForSeconds(0.8);

    // 4. They run; the creature chases along their path, faster.
    engine::SplineFollower* bystanders = npcFollower.get();
    if (bystanders) {
        bystanders->follow = true;
        bystanders->followSpeed = 18.8f;
    } else {
        engine::Debug::LogError("npcFollower was not found!");
    }
    StartFinalDepletion();
    // A creature that arrived dry has lost and broken apart there: sending it on down the
    // chase would flatten bystanders under the end screen and change the score it shows.
    if (CreatureDisabled()) co_return;
    engine::SplineComputer* path = bystanders ? bystanders->spline.get() : nullptr;
    if (!path) {
        engine::Debug::LogError("spline of npcFollower was not found!");
        co_return;
    }
    if (engine::SplineFollower* f = CreatureFollower()) {
        f->spline = path;
        f->SetPercent(0);
        f->follow = true;
        // Against the bystanders' 18.8 on the same path, the creature closes in by the difference,
        // 6.2.
        f->followSpeed = 25;
    }
}

}  // namespace game
