// Loads content/settings.json once and hands it to whoever configures itself from it.
#include "engine/core/Settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {
std::string& Root() {
    static std::string r;
    return r;
}
std::optional<nlohmann::json>& Loaded() {
    static std::optional<nlohmann::json> s;
    return s;
}
}  // namespace

const std::string& Settings::ContentRoot() {
    auto& r = Root();
    if (r.empty()) {
        const char* env = std::getenv("RUNNER_CONTENT_DIR");
        r = env && *env ? env : RUNNER_DEFAULT_CONTENT_DIR;
    }
    return r;
}

void Settings::SetContentRoot(const std::string& dir) {
    Root() = dir;
    Loaded().reset();
}

const nlohmann::json& Settings::Get() {
    auto& s = Loaded();
    if (!s) {
        std::string path = ContentRoot() + "/settings.json";
        std::ifstream in(path);
        if (!in) throw std::runtime_error(path + ": cannot open the settings file");
        try {
            s = nlohmann::json::parse(in);
        } catch (const nlohmann::json::parse_error& e) {
            throw std::runtime_error(path + ": not valid JSON: " + e.what());
        }
        if (!s->is_object()) {
            s.reset();
            throw std::runtime_error(path + ": the settings must be one JSON object");
        }
    }
    return *s;
}

void Settings::Set(nlohmann::json settings) {
    Loaded() = std::move(settings);
}
void Settings::Reset() {
    Loaded().reset();
}

}  // namespace engine
