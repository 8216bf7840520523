// libFuzzer target: the --now text, alone and on the runner's command line.
#include <cstdint>
#include <cstdlib>

#include "app/runner/Options.h"
#include "fuzz/FuzzSupport.h"

// Parses the same text directly and as the --now option, and aborts unless both agree on
// acceptance and on the resulting time. A refusal must also leave an error message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Set once, before the first parse, so local times don't depend on the machine's zone.
    static const bool zone = (setenv("TZ", "Europe/Berlin", 1), tzset(), true);
    (void)zone;
    const std::string text = fuzz::Text(data, size);
    std::time_t t = 0;
    std::string error;
    const bool ok = app::ParseLocalTime(text, t, error);
    if (!ok && error.empty()) std::abort();
    const auto options = app::ParseRunnerOptions({"--now", text, "--headless"}, error);
    if (ok != options.has_value()) std::abort();
    if (ok && options->now != t) std::abort();
    return 0;
}
