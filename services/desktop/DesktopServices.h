// The back ends of desktop and headless runs, as one set.
#pragma once

#include "services/sdk/ServiceSet.h"

namespace services::sdk {

// They record every call in analytics.jsonl.
ServiceSet CreateDesktopServices();

}  // namespace services::sdk
