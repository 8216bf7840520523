// What a component header needs to declare its `Reflect`: the debug marks and the builder's
// name. The registry itself (and the JSON it speaks) is included only where types register.
//
//   #include "engine/reflect/Reflect.h"
//   template <class T> static void Reflect(engine::TypeBuilder<T>& t) { ... }
#pragma once

#include <cstdint>

namespace engine {

enum Mark : std::uint32_t {
    kNoMark = 0,
    kConsoleFunction = 1u << 0,  // callable from the console and the reflection panels
    kConsoleField = 1u << 1,     // shown and editable in the reflection panels
    kDebugField = 1u << 2,       // shown read-only in the reflection panels
};

template <class T>
class TypeBuilder;

}  // namespace engine
