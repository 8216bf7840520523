// What a component header needs to declare its `Reflect`: the debug marks and the builder's
// name, and the check that keeps an enumeration's names beside it. The registry itself (and
// the JSON it speaks) is included only where types register.
//
//   #include "engine/reflect/Reflect.h"
//   template <class T> static void Reflect(engine::TypeBuilder<T>& t) { ... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

enum Mark : std::uint32_t {
    kNoMark = 0,
    kConsoleFunction = 1u << 0,  // callable from the console and the reflection panels
    kConsoleField = 1u << 1,     // shown and editable in the reflection panels
    kDebugField = 1u << 2,       // shown read-only in the reflection panels
};

template <class T>
class TypeBuilder;

// An enumeration's content names sit beside it, in value order from 0, and the registry
// takes them from there (EnumRegistry::Register<Side>(kSideNames)):
//
//   enum class Side { Left, Right };
//   inline constexpr std::string_view kSideNames[] = {"Left", "Right"};
//   static_assert(engine::NamesEveryValue(kSideNames, Side::Right), "one name per Side");
//
// True when there is exactly one name per value up to `last`, none empty, none repeated.
template <class E, std::size_t N>
constexpr bool NamesEveryValue(const std::string_view (&names)[N], E last) {
    if (static_cast<std::size_t>(last) + 1 != N) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i].empty()) return false;
        for (std::size_t k = i + 1; k < N; ++k)
            if (names[i] == names[k]) return false;
    }
    return true;
}

}  // namespace engine
