// The bystander's dressing, run-away, and the two reactions to a touch.
#include "game/world/RandomNPC.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerAnimations.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/ui/CenteredAnnouncement.h"
#include "game/world/ScoreManager.h"

namespace game {

// Dresses a bystander, animates its flight and settles what a touch does. Start makes one pick per
// dressing set, and StartRunning launches the hop and turn as a routine. OnTriggerEnter branches
// on `flatten` and then raises the multiplier. A grab hangs the bystander on the creature; the
// first one also halts the creature's path and asks for the end screen a second later.
// `grabbedBy_`, shared by all bystanders, tells that first grab from later ones.
void RandomNPC::Start() {
    for (RandomBodyPart& p : parts) p.SelectOne();
}

void RandomNPC::StartRunning() {
    StartCoroutine(_RunAnimation());
}

engine::Routine RandomNPC::_RunAnimation() {
    if (engine::Animator* a = animator.get())
        a->SetTrigger("RUN");
    else
        engine::Debug::LogError("animator of " + gameObject().name + " was not found!");
    engine::GameObject* self = MyGameObject();
    // Up by 2 in 0.25 s and back in another 0.25 s, which fills the 0.5 s wait below, so the half
    // turn starts on landing.
    engine::Tween::MoveLocalY(self, transform().localPosition().y + 2, 0.25f)
        .SetEase(engine::Ease::easeOutQuad)
        .SetLoopPingPong(1);
    co_await engine::WaitForSeconds(0.5);
    engine::Tween::RotateAround(self, {0, 1, 0}, 180, 0.25f).SetEase(engine::Ease::easeInOutQuad);
    co_await engine::WaitForSeconds(0.3);
}

void RandomNPC::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& creature = other.gameObject();
    if (!creature.CompareTag("Player")) return;
    if (flatten) {
        GetFlattened();
    } else {
        // A creature that ran dry has lost; the chase may still carry it into a bystander,
        // and a grab must not turn that loss into a win.
        engine::Transform* parent = creature.transform().parent();
        auto* walk = parent ? parent->GetComponent<PlayerSplineMovement>() : nullptr;
        if (!walk || !walk->DisabledMovement) GetGrabbed(other);
    }
    // Reached after flattening, after a grab and also when the grab was skipped, so the multiplier
    // rises in all three cases.
    GameManager* gm = GameManager::Instance.get();
    ScoreManager* score = gm ? gm->ScoreManager() : nullptr;
    if (!score) {
        engine::Debug::LogError("ScoreManager was not found!");
        return;
    }
    score->AddMultiplier();
    // Read after the raise: the first touch of a level that starts at 1 announces "x2". The
    // announcement is optional, so its absence is not logged.
    if (CenteredAnnouncement* a = CenteredAnnouncement::Instance())
        a->Announce("x" + std::to_string(score->multiplier), 1.0f, engine::Color(1, 1, 1, 1));
}

void RandomNPC::GetFlattened() {
    engine::GameObject* self = MyGameObject();
    engine::Tween::ScaleY(self, 0.05f, 0.25f).SetEase(engine::Ease::easeOutBack);
    // Moved to the scene root with its world pose kept, so it stays where it was flattened even if
    // its former parent moves on.
    transform().SetParent(nullptr, true);
    // Speed 0 freezes the animation in its current pose.
    if (engine::Animator* a = animator.get())
        a->speed = 0;
    else
        engine::Debug::LogError("animator of " + gameObject().name + " was not found!");
}

void RandomNPC::GetGrabbed(engine::Collider& playerCol) {
    engine::GameObject& creature = playerCol.gameObject();
    auto* anim = creature.GetComponent<PlayerAnimations>();
    if (!anim) engine::Debug::LogError("PlayerAnimations was not found!");

    // Without PlayerAnimations this stays null: `carry` then only logs, and the rest of the
    // level's ending still goes ahead.
    engine::Transform* grabPoint = anim ? anim->grabbedItemParent.get() : nullptr;
    auto carry = [&] {
        if (!grabPoint) {
            engine::Debug::LogError("grabbedItemParent was not found!");
            return;
        }
        // Parenting with the world pose kept preserves the bystander's size; the local position is
        // then overwritten, which puts it 0.007 along the grab point's own y axis.
        transform().SetParent(grabPoint, true);
        transform().SetLocalPosition(engine::Vector3{0, 1, 0} * 0.007f);
    };

    // Only the first grab of a level ends it; a later one is only carried.
    if (grabbedBy_.get() == &creature) {
        carry();
        return;
    }
    grabbedBy_ = &creature;

    // The final depletion must not run dry after this grab and lose a won level. Stopped
    // before the move below starts, as the stop cancels every tween of the creature.
    if (auto* energy = creature.GetComponent<PlayerEnergy>())
        energy->StopFinalDepletion();
    else
        engine::Debug::LogError("PlayerEnergy was not found!");

    if (anim) anim->Hide();
    carry();

    // The follower sits on the creature's parent. Left on, it would keep carrying the creature
    // along the path while the tween below brings it to the platform.
    engine::Transform* parent = creature.transform().parent();
    if (auto* f = parent ? parent->GetComponent<engine::SplineFollower>() : nullptr)
        f->follow = false;
    else
        engine::Debug::LogError("SplineFollower of the player's parent was not found!");

    if (engine::GameObject* platform = engine::GameObject::Find("obj_PlatformCircle"))
        engine::Tween::Move(&creature, platform->transform().position(), 0.5f)
            .SetEase(engine::Ease::easeInOutQuad);
    else
        engine::Debug::LogError("obj_PlatformCircle was not found!");

    if (engine::VirtualCamera* endCam = anim ? anim->endCam.get() : nullptr)
        endCam->priority = 10;
    else
        engine::Debug::LogError("endCam was not found!");

    // The 1 s delay leaves room for the 0.5 s move to finish. The action captures nothing and
    // looks the game manager up when it fires, so it holds no pointer across the wait.
    StartCoroutine(_WaitAndDoStuff(1.0f, [] {
        if (GameManager* gm = GameManager::Instance.get())
            gm->SetState("EndScreen");
        else
            engine::Debug::LogError("GameManager was not found!");
    }));
}

// `action` is taken by value so that the routine owns it during the wait; a reference would dangle
// once GetGrabbed has returned.
engine::Routine RandomNPC::_WaitAndDoStuff(float time, std::function<void()> action) {
    co_await engine::WaitForSeconds(time);
    action();
}

}  // namespace game
