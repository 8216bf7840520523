// Loads content/settings.json once and hands it to whoever configures itself from it.
#include "engine/core/Settings.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>

#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"

namespace engine {
namespace {
// Three function-local statics hold the state: the content root, the parsed settings and the
// declared key names. Get fills the settings on first use and hands out the same object until
// SetContentRoot, Set or Reset changes it. DeclareKey calls must come before RefuseUnknownKeys,
// which checks top-level names only; declared names outlast a reset.
std::string& Root() {
    static std::string r;
    return r;
}
std::optional<nlohmann::json>& Loaded() {
    static std::optional<nlohmann::json> s;
    return s;
}
std::set<std::string>& Declared() {
    static std::set<std::string> keys;
    return keys;
}
}  // namespace

const std::string& Settings::ContentRoot() {
    auto& r = Root();
    // Empty means not resolved yet; an unset or empty variable falls back to the compiled-in
    // default.
    if (r.empty()) {
        const char* env = std::getenv("RUNNER_CONTENT_DIR");
        r = env && *env ? env : RUNNER_DEFAULT_CONTENT_DIR;
    }
    return r;
}

void Settings::SetContentRoot(const std::string& dir) {
    Root() = dir;
    // Makes the next Get read under the new root; references Get returned earlier dangle from here
    // on.
    Loaded().reset();
}

std::string Settings::FilePath() {
    return ContentRoot() + "/settings.json";
}

const nlohmann::json& Settings::Get() {
    auto& s = Loaded();
    if (!s) {
        const std::string path = FilePath();
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec))
            throw std::runtime_error(path + ": is a directory, not the settings file");
        std::string text, why;
        const ReadOutcome read = ReadWholeFile(path, text, why);
        if (read == ReadOutcome::Missing)
            throw std::runtime_error(path + ": cannot open the settings file");
        if (read == ReadOutcome::Unreadable)
            throw std::runtime_error(path + ": the settings file " + why);
        nlohmann::json j;
        JsonProblem problem;
        if (!ParseJsonText(text, j, problem))
            throw std::runtime_error(path + ": " + problem.path + ": " + problem.message);
        if (!j.is_object())
            throw std::runtime_error(path + ": the settings must be one JSON object");
        // Stored only after every check has passed, so a failed load leaves the cache empty and
        // the next Get tries again.
        s = std::move(j);
    }
    return *s;
}

void Settings::Set(nlohmann::json settings) {
    // Stands in for the file: Get then returns this without reading or checking anything.
    Loaded() = std::move(settings);
}
void Settings::Reset() {
    Loaded().reset();
}

void Settings::DeclareKey(const std::string& key) {
    Declared().insert(key);
}

void Settings::RefuseUnknownKeys() {
    const nlohmann::json& s = Get();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (Declared().count(it.key())) continue;
        std::string known;
        // The set is sorted, so declaring b then a lists "a, b".
        for (const auto& k : Declared()) known += (known.empty() ? "" : ", ") + k;
        throw std::runtime_error(FilePath() + ": $." + it.key() +
                                 ": unknown key of the settings (known keys: " + known + ")");
    }
}

}  // namespace engine
