// Placing an object at a distance along a spline.
#include "engine/spline/SplinePositioner.h"

#include "engine/core/Transform.h"

namespace engine {

// Samples the spline at the stored distance and copies the sample's position and rotation to the
// transform. The placed fields record which spline, version and distance that pose came from, so
// Update samples again only when one of them differs.
void SplinePositioner::SetSpline(SplineComputer* s) {
    spline = s;
    Place();
}

void SplinePositioner::SetDistance(double d) {
    distance = d;
    Place();
}

void SplinePositioner::Place() {
    SplineComputer* s = spline.get();
    placedSpline_ = s ? s->GetInstanceID() : ObjectId{};
    placedDistance_ = distance;
    // Without a spline or points, the object keeps its last pose and result_ its last sample.
    if (!s || s->pointCount() == 0) {
        placedVersion_ = 0;
        return;
    }
    placedVersion_ = s->version();
    result_ = s->EvaluateAtDistance(distance);
    transform().SetPositionAndRotation(result_.position, result_.rotation());
}

void SplinePositioner::Update() {
    SplineComputer* s = spline.get();
    const ObjectId id = s ? s->GetInstanceID() : ObjectId{};
    if (id != placedSpline_ || distance != placedDistance_ || (s && s->version() != placedVersion_))
        Place();
}

}  // namespace engine
