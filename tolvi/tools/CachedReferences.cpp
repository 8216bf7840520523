// The cached look-ups of CachedReferences.
#include "tolvi/tools/CachedReferences.h"

namespace com::Tolvi::Tools {

// Each getter tests its stored reference first and looks the object up when that is empty, so a
// preset reference is returned as it stands, even one to another object.
engine::Transform* CachedReferences::MyTransform() {
    if (!_MyTransform) _MyTransform = &transform();
    return _MyTransform.get();
}

engine::GameObject* CachedReferences::MyGameObject() {
    if (!_MyGameObject) _MyGameObject = &gameObject();
    return _MyGameObject.get();
}

engine::RectTransform* CachedReferences::MyRectTransform() {
    if (!_MyRectTransform) _MyRectTransform = GetComponent<engine::RectTransform>();
    return _MyRectTransform.get();
}

}  // namespace com::Tolvi::Tools
