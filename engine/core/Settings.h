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

    // <content root>/settings.json.
    static std::string FilePath();
    // settings.json from the content root, loaded on first use. Throws std::runtime_error
    // naming the file, the JSON path and the problem when it is missing or not valid JSON.
    static const nlohmann::json& Get();
    // Replaces the loaded settings (start-up from another file, tests).
    static void Set(nlohmann::json settings);
    static void Reset();

    // Start-up checks: each module that reads a top-level key declares it when it checks
    // its settings; then a key nobody declared (a typo) stops the start, naming the file,
    // the key and the keys that are known. Throws std::runtime_error.
    static void DeclareKey(const std::string& key);
    static void RefuseUnknownKeys();
};

}  // namespace engine
