// Starting and stopping the ride along the path.
#include "game/player/PlayerSplineMovement.h"

#include "engine/core/Debug.h"

namespace game {

// Switches the spline follower on and off and records the requested state in isWalking_, even when
// there is no follower. Awake looks one up only if none is assigned.
void PlayerSplineMovement::Awake() {
    if (!follower) follower = GetComponent<engine::SplineFollower>();
}

// The flag limits the error to one log entry; later calls just return null.
engine::SplineFollower* PlayerSplineMovement::Follower() {
    engine::SplineFollower* f = follower.get();
    if (!f && !followerReported_) {
        followerReported_ = true;
        engine::Debug::LogError("follower was not found!");
    }
    return f;
}

void PlayerSplineMovement::StartMoving() {
    if (DisabledMovement) return;
    if (engine::SplineFollower* f = Follower()) {
        f->followSpeed = speed;
        f->follow = true;
    }
    isWalking_ = true;
}

void PlayerSplineMovement::StopMoving() {
    if (engine::SplineFollower* f = Follower()) f->follow = false;
    isWalking_ = false;
}

}  // namespace game
