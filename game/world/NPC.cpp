// The runner's dressing, start and stop.
#include "game/world/NPC.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace game {

// The follower moves this object while the hop and turn act on child 0, so the two don't write to
// the same transform. Without children, model and animator aren't set here, and StartRunning
// reports them.
void NPC::Awake() {
    npcFollower = GetComponent<engine::SplineFollower>();
    engine::Transform& t = transform();
    if (t.childCount() > 0) {
        model = &t.GetChild(0)->gameObject();
        animator = model->GetComponent<engine::Animator>();
    }
    GenerateRandomNPC();
}

void NPC::GenerateRandomNPC() {
    for (RandomBodyPart& p : parts) p.SelectOne();
}

// A missing animator costs only the animation. A missing model ends the start altogether, because
// the follower is switched on from the end of the model's tweens.
void NPC::StartRunning() {
    if (engine::Animator* a = animator.get())
        a->SetTrigger("Run");
    else
        engine::Debug::LogError("animator of " + gameObject().name + " was not found!");
    engine::GameObject* m = model.get();
    if (!m) {
        engine::Debug::LogError("model of " + gameObject().name + " was not found!");
        return;
    }
    engine::Ref<NPC> self(this);
    // Read now so that the hop is relative: a model at 0.5 rises to 2.5 and comes back.
    const float y = m->transform().localPosition().y;
    engine::Tween::MoveLocalY(m, y + 2, 0.25f)
        .SetEase(engine::Ease::easeOutQuad)
        .SetLoopPingPong(1)
        .SetOnComplete([self, m] {
            if (!self) return;
            // Nested in the hop's completion so that the turn begins after landing, and the run in
            // turn waits for the end of the turn.
            engine::Tween::RotateAround(m, {0, 1, 0}, 180, 0.25f)
                .SetEase(engine::Ease::easeInOutQuad)
                .SetOnComplete([self] {
                    if (!self) return;
                    if (engine::SplineFollower* f = self->npcFollower.get()) {
                        // Speed is set before `follow`, so the runner never sets off at an old
                        // speed.
                        f->followSpeed = 19;
                        f->follow = true;
                    } else {
                        engine::Debug::LogError("npcFollower of " + self->gameObject().name +
                                                " was not found!");
                    }
                });
        });
}

// The follower is left alone, so a runner already on its path keeps moving.
void NPC::StopRunning() {
    if (engine::Animator* a = animator.get())
        a->SetTrigger("Hide");
    else
        engine::Debug::LogError("animator of " + gameObject().name + " was not found!");
}

}  // namespace game
