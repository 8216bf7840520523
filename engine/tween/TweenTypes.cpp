// Tween registrations: the easing enumeration under its content names.
#include "engine/tween/TweenTypes.h"

#include "engine/reflect/Codec.h"
#include "engine/tween/Ease.h"

namespace engine {

void RegisterTweenTypes() {
    EnumRegistry::Register<Ease>(kEaseNames);
}

}  // namespace engine
