// The names of the services' environments and log levels, as their configurations take them.
#include "services/sdk/StartupServices.h"

namespace services::sdk {

const char* ServiceEnvironmentName(ServiceEnvironment e) {
    return e == ServiceEnvironment::Sandbox ? "sandbox" : "production";
}

const char* ServiceLogLevelName(ServiceLogLevel l) {
    // Indexed by the enum's value, so the order must match ServiceLogLevel: Warn is 3 and gives
    // "warn". A new level needs its name at the same position.
    constexpr const char* kNames[] = {"verbose", "debug",  "info",    "warn",
                                      "error",   "assert", "suppress"};
    return kNames[static_cast<int>(l)];
}

}  // namespace services::sdk
