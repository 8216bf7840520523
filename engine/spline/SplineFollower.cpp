// Following a spline by arc length.
#include "engine/spline/SplineFollower.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

// Each update moves the stored fraction along by speed times game time, writes the pose through
// Place, then checks for arrival at the end. SetPercent works on the same fraction and arrival
// flag, and places the object without waiting for the next update.
void SplineFollower::Awake() {
    percent_ = std::clamp(startPercent, 0.0, 1.0);
}

void SplineFollower::SetPercent(double percent) {
    percent_ = std::clamp(percent, 0.0, 1.0);
    if (percent_ < 1.0) arrived_ = false;
    if (SplineComputer* s = spline.get()) Place(*s, true);
}

void SplineFollower::Place(const SplineComputer& s, bool still) {
    if (s.pointCount() == 0) return;
    Transform& t = transform();
    // A zero pose means nothing was kept, so the placing after a move always writes. Comparing the
    // transform's version puts a resting object back if other code moved it.
    if (placed_.pose != 0 && placed_.percent == percent_ && placed_.spline == s.GetInstanceID() &&
        placed_.shape == s.version() && placed_.pose == t.version())
        return;
    s.Evaluate(percent_, result_);
    t.SetPositionAndRotation(result_.position, result_.rotation());
    // A rider in motion places itself anew each frame: what it read is kept only at rest.
    placed_.pose = 0;
    if (still) placed_ = {s.GetInstanceID(), s.version(), t.version(), percent_};
}

void SplineFollower::Update() {
    SplineComputer* s = spline.get();
    if (!s) return;
    const bool moving = follow && followSpeed != 0.0f && s->pointCount() > 1;
    if (moving) percent_ = s->Travel(percent_, static_cast<double>(followSpeed) * Time::deltaTime);
    Place(*s, !moving);
    if (percent_ < 1.0) {
        arrived_ = false;
    } else if (moving && followSpeed > 0.0f && !arrived_) {
        // Set before the event goes out, so a handler calling SetPercent(0) leaves the flag
        // cleared for the next lap.
        arrived_ = true;
        onEndReached.Invoke();
    }
}

}  // namespace engine
