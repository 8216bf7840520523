// Standing an item on the path.
#include "game/level/PlaceableItem.h"

#include "engine/core/Debug.h"

namespace game {

void PlaceableItem::Awake() {
    if (!positioner) positioner = GetComponent<engine::SplinePositioner>();
}

void PlaceableItem::PlaceItem(engine::SplineComputer* _computer, float _distance, float _amplitud) {
    if (engine::SplinePositioner* p = positioner.get()) {
        // The spline is assigned first, so that the distance is set against the new path and not
        // an earlier one.
        p->spline = _computer;
        p->SetDistance(_distance);
    } else {
        engine::Debug::LogError("positioner was not found!");
    }
    engine::Transform* self = MyTransform();
    if (self->childCount() == 0) {
        engine::Debug::LogError(gameObject().name + " has no child to move sideways");
        return;
    }
    engine::Transform* side = self->GetChild(0);
    engine::Vector3 local = side->localPosition();
    // Only x changes; the authored y and z of the child stay. The offset is local to the root, so
    // it follows wherever the positioner stands the item.
    local.x = _amplitud;
    side->SetLocalPosition(local);
}

}  // namespace game
