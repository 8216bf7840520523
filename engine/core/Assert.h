// ENGINE_ASSERT(condition, message): the engine's checks of its own bookkeeping (object
// slots and generations, hook lists, component and child lists, facility slot tables).
// A failed check means the engine itself is wrong, so it stops at once: the message, the
// condition and file:line go to standard error, then abort. On where the build defines
// ENGINE_ASSERTS (debug and sanitizer builds); elsewhere the condition is not evaluated.
#pragma once

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* message, const char* condition, const char* file,
                               int line);
}  // namespace engine::detail

#if defined(ENGINE_ASSERTS) && ENGINE_ASSERTS
#define ENGINE_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0)   \
                 : ::engine::detail::AssertFailed(message, #condition, __FILE__, __LINE__))
#else
// Still parsed, so a check cannot rot unseen, and names it uses count as used.
#define ENGINE_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
