// The wall clock.
#include "services/sdk/Notifications.h"

namespace services::sdk {

namespace {

// Built on the first call, so a clock set during another file's static initialisation is kept, not
// overwritten by later construction.
std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

}  // namespace

std::time_t WallClockNow() {
    return Clock() ? Clock()() : std::time(nullptr);
}

void SetWallClock(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}

}  // namespace services::sdk
