// Stored settings in prefs.json. A damaged file is kept aside and the store starts empty.
#include "engine/core/PlayerPrefs.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    bool dirty = false;
    std::string dir;   // the data directory the values came from
    std::string path;  // and the file
    std::map<std::string, Value> values;
};

Store& S() {
    static Store s;
    return s;
}

void KeepAside(const std::string& path) {
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::string aside = path + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    Debug::LogError("Stored settings file " + path + " is damaged; kept as " + aside +
                    " and starting empty");
}

Store& Loaded() {
    Store& s = S();
    // Compare the directory, not a freshly built path: gets and sets must not allocate.
    const std::string& dir = Application::persistentDataPath();
    if (s.loaded && s.dir == dir) return s;
    s = Store{};
    s.loaded = true;
    s.dir = dir;
    s.path = PlayerPrefs::FilePath();
    const std::string& path = s.path;
    std::ifstream in(path, std::ios::binary);
    if (!in) return s;
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception&) {
        in.close();
        KeepAside(path);
        return s;
    }
    if (!j.is_object()) {
        in.close();
        KeepAside(path);
        return s;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_number_integer()) {
            s.values[k] = v.get<int>();
        } else if (v.is_number_float()) {
            s.values[k] = v.get<float>();
        } else if (v.is_string()) {
            s.values[k] = v.get<std::string>();
        }
    }
    return s;
}

void Set(const std::string& key, Value v) {
    Store& s = Loaded();
    s.values[key] = std::move(v);
    s.dirty = true;
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    return Application::persistentDataPath() + "/prefs.json";
}

int PlayerPrefs::GetInt(const std::string& key, int def) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return def;
}

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    return def;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    auto& v = Loaded().values;
    auto it = v.find(key);
    if (it == v.end()) return def;
    if (auto* t = std::get_if<std::string>(&it->second)) return *t;
    return def;
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, value);
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Loaded().values.count(key) > 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    if (Loaded().values.erase(key)) S().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& s = Loaded();
    s.values.clear();
    s.dirty = true;
}

void PlayerPrefs::Save() {
    Store& s = Loaded();
    nlohmann::json j = nlohmann::json::object();
    for (auto& entry : s.values) {
        const std::string& k = entry.first;
        std::visit([&](auto& x) { j[k] = x; }, entry.second);
    }
    std::string text = j.dump(2) + "\n";
    AtomicWriteResult r = WriteFileAtomically(s.path, text.data(), text.size());
    if (!r.ok) {
        Debug::LogError("Could not write stored settings: " + r.error);
        return;
    }
    s.dirty = false;
}

void PlayerPrefs::SaveIfDirty() {
    if (S().loaded && S().dirty) Save();
}

void PlayerPrefs::Reload() {
    S() = Store{};
}

}  // namespace engine
