// The authored settings file (content/settings.json) and where content lives.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Settings {
  public:
    // The content folder: --content-dir, else $RUNNER_CONTENT_DIR, else the source tree's.
    static const std::string& ContentRoot();
    static void SetContentRoot(const std::string& dir);

    // settings.json from the content root, loaded on first use. Throws std::runtime_error
    // naming the file and the problem when it is missing or not valid JSON.
    static const nlohmann::json& Get();
    // Replaces the loaded settings (start-up from another file, tests).
    static void Set(nlohmann::json settings);
    static void Reset();
};

}  // namespace engine
