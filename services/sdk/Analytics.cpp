// The names of the progression statuses, as the analytics services receive them.
#include "services/sdk/Analytics.h"

namespace services::sdk {

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// one is added. The last return answers only values outside the enum.
const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Started:
            return "Started";
        case ProgressionStatus::Completed:
            return "Completed";
        case ProgressionStatus::Failed:
            return "Failed";
    }
    return "Unknown";
}

}  // namespace services::sdk
