// Data directory resolution and the application's quit event.
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
std::string& DataPath() {
    static std::string p;
    return p;
}
}  // namespace

std::string Application::DefaultPersistentDataPath() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return (base / "tolvi" / "runner").string();
}

const std::string& Application::persistentDataPath() {
    auto& p = DataPath();
    if (p.empty()) SetPersistentDataPath(DefaultPersistentDataPath());
    return p;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    DataPath() = dir;
}

const std::string& Application::version() {
    static const std::string v = RUNNER_VERSION;
    return v;
}

Event<>& Application::quitting() {
    static Event<> e;
    return e;
}

}  // namespace engine
