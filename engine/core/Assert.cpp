// The failure path of ENGINE_ASSERT. Straight to standard error, not through the log: the
// log's delivery runs later in the frame, and the process does not live that long.
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

void AssertFailed(const char* message, const char* condition, const char* file, int line) {
    std::fprintf(stderr, "Engine assertion failed: %s\n  condition: %s\n  at %s:%d\n", message,
                 condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine::detail
