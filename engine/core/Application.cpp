// Data directory resolution and the application's quit event.
#include "engine/core/Application.h"

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {
// Keeps process-wide strings and the quit event in function-local statics, built on first use, so
// there is no initialisation order to get right. The data directory is worked out lazily and then
// cached, so SetProductName affects it only when called before the first persistentDataPath.
std::string& DataPath() {
    static std::string p;
    return p;
}
std::string& Company() {
    static std::string c;
    return c;
}
std::string& Product() {
    static std::string p = "app";
    return p;
}
}  // namespace

void Application::SetProductName(std::string company, std::string product) {
    Company() = std::move(company);
    Product() = product.empty() ? "app" : std::move(product);
}

std::string Application::DefaultPersistentDataPath() {
    namespace fs = std::filesystem;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // An empty variable counts as unset. With neither variable set and the default names, the
    // result is ./.local/share/app.
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    if (!Company().empty()) base /= Company();
    return (base / Product()).string();
}

const std::string& Application::persistentDataPath() {
    auto& p = DataPath();
    // An empty string means no directory was chosen yet; p is a reference, so it sees the value
    // the setter stores.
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
