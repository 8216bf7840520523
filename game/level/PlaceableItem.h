// An item that the placement puts along the path: its template's root carries this and a
// spline positioner; the first child is moved sideways and carries the model (and, in
// pick-ups and obstacles, the trigger that the creature touches).
#pragma once

#include "engine/reflect/Reflect.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplinePositioner.h"
#include "game/player/PartTypes.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class PlaceableItem : public com::Tolvi::Tools::CachedReferences {
  public:
    // The body part the item gives; none for items that give no part.
    PartId partId = PartId::none;
    // The positioner on this object, taken when it is created.
    engine::Ref<engine::SplinePositioner> positioner;

    void Awake() override;

    // Stands the item `_distance` along `_computer` from its start, `_amplitud` to the side
    // of the centre line.
    void PlaceItem(engine::SplineComputer* _computer, float _distance, float _amplitud);

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("partId", &T::partId).Field("positioner", &T::positioner);
    }
};

}  // namespace game
