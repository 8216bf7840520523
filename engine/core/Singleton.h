// "The first one created wins" for components that keep one global instance in a static Ref.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine {

// Makes `self` the instance unless a live one exists. A duplicate destroys its own scene
// object and is switched off at once, object and all: the destruction waits for the
// frame's end, and nothing of the copy must run before it (the other components of a copy
// that a reload brings, such as the auto-save beside the services, never wake). Returns
// whether `self` is (now) the instance.
template <class T>
bool ClaimSingleton(Ref<T>& instance, T& self) {
    if (instance && instance.get() != &self) {
        Object::Destroy(&self.gameObject());
        self.SetEnabled(false);
        self.gameObject().SetActive(false);
        return false;
    }
    instance = &self;
    return true;
}

}  // namespace engine
