// The build rig marker (one per build) and the part model marker (one per model).
#pragma once

#include "engine/reflect/Reflect.h"
#include "game/player/PartTypes.h"
#include "tolvi/tools/CachedReferences.h"

namespace game {

class Body : public com::Tolvi::Tools::CachedReferences {
  public:
    BodyType bodyType = BodyType::none;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("bodyType", &T::bodyType);
    }
};

class Part : public com::Tolvi::Tools::CachedReferences {
  public:
    PartId partId = PartId::none;
    // The build whose attachment point holds this model.
    BodyType bodyType = BodyType::none;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        CachedReferences::Reflect(t);
        t.Field("partId", &T::partId).Field("bodyType", &T::bodyType);
    }
};

}  // namespace game
