// CachedReferences: the base of most components. It keeps references to its own transform, scene
// object and rectangle transform, looked up on first use and again whenever the stored one has
// gone.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace com::Tolvi::Tools {

class CachedReferences : public engine::Behaviour {
  public:
    engine::Transform* MyTransform();
    engine::GameObject* MyGameObject();
    // None on an object without one; looked up again on the next use.
    engine::RectTransform* MyRectTransform();

    // Empty at creation; authored content may preset them.
    engine::Ref<engine::Transform> _MyTransform;
    engine::Ref<engine::GameObject> _MyGameObject;
    engine::Ref<engine::RectTransform> _MyRectTransform;

    template <class T>
    static void Reflect(engine::TypeBuilder<T>& t) {
        t.Field("_MyTransform", &T::_MyTransform)
            .Field("_MyGameObject", &T::_MyGameObject)
            .Field("_MyRectTransform", &T::_MyRectTransform);
    }

    CachedReferences() = default;
    CachedReferences(const CachedReferences&) = default;
    CachedReferences& operator=(const CachedReferences&) = default;
};

}  // namespace com::Tolvi::Tools
