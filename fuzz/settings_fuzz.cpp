// libFuzzer target: the content settings (settings.json), read and checked at start-up by
// every module that has settings. A bad file stops the start with an error, never a crash.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/runner/RegisterTypes.h"
#include "engine/core/Settings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static const bool registered = (app::RegisterAllTypes(), true);
    (void)registered;
    static const std::string root = [] {
        const std::string r = fuzz::DataDir() + "/content";
        std::filesystem::create_directories(r);
        engine::Settings::SetContentRoot(r);
        return r;
    }();
    fuzz::WriteFile(root + "/settings.json", fuzz::Text(data, size));
    engine::Settings::Reset();
    try {
        app::CheckSettings();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
