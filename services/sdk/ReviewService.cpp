// The names of the review results, as settings.json and the records spell them.
#include "services/sdk/ReviewService.h"

#include <iterator>

namespace services::sdk {

namespace {

// Simulates the review flow: a client call reads its result from the settings, records it and
// returns an operation that the current world's DeferredCompletions finishes on a later frame. The
// result is fixed at the time of the call, so a later settings change does not affect a pending
// operation. This table must follow the order of ReviewErrorCode, because the lookups in both
// directions use the enum value as its index.
constexpr const char* kNames[] = {"NoError", "ServiceUnavailable", "StoreUnavailable",
                                  "InvalidRequest", "InternalError"};

}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode e) {
    // A negative value becomes a huge unsigned one, so the single bound check below covers both
    // ends.
    auto i = static_cast<std::size_t>(e);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

// The match is exact and case-sensitive, and `out` is left untouched on failure.
// "StoreUnavailable" is found at index 2.
bool ReviewErrorCodeFromName(const std::string& name, ReviewErrorCode& out) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            out = static_cast<ReviewErrorCode>(i);
            return true;
        }
    }
    return false;
}

}  // namespace services::sdk
