// libFuzzer target: the reminder date text stored in prefs.json, read back in the player's
// regional format; a date it reads writes out as text that reads again.
#include <clocale>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "services/SDKManager.h"

using services::SDKManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static const bool zone = (setenv("TZ", "Europe/Berlin", 1), tzset(), true);
    (void)zone;
    std::time_t t = 0;
    if (!SDKManager::ParseDateText(fuzz::Text(data, size), t)) return 0;
    std::time_t again = 0;
    if (!SDKManager::ParseDateText(SDKManager::DateText(t), again)) std::abort();
    (void)SDKManager::PlusDays(t, 7);
    return 0;
}
