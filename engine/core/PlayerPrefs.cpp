// Stored settings in prefs.json, with the file as it was before the last write beside it in
// prefs.json.prev. A damaged file is kept aside and the store goes on from the previous copy
// (or starts empty); a file that cannot be read is never written over; a value the store
// cannot hold is reported and left out, after the file is copied aside.
//
// In this file, in order: the store and the copies kept aside; what a value may hold; reading
// the file (ReadWhole, Document, TakeValues, the previous copy, LoadFile); writing it (Write);
// then PlayerPrefs itself: the typed getters and setters, keys, Save and Reload.
#include "engine/core/PlayerPrefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

// The first retry of a failed write waits this long on the unscaled clock; each further
// failure doubles the wait, up to the cap.
constexpr double kFirstRetryDelay = 1.0;
constexpr double kLongestRetryDelay = 60.0;

struct Store {
    bool loaded = false;
    bool dirty = false;
    std::string dir;   // the data directory the values came from
    std::string path;  // and the file
    std::map<std::string, Value> values;
    // The file the values were read from, as it was, and the keys that still hold what it
    // had: a key read as another kind than it holds is copied aside before it is written.
    std::string bytes;
    std::set<std::string> asRead, reported;
    bool keptAside = false;  // a copy of `bytes` is already on disk
    // Why the file could not be read; it is then never written over.
    std::string unreadable;

    // A file that could not be read whole must be copied aside before it is replaced; when
    // that copy failed at load it is tried again before every write.
    struct Aside {
        std::string bytes;
        bool removeOriginal = false;  // a damaged file goes; a partly read one is replaced
        std::string path;             // "<file>.damaged-<stamp>" or "<file>.original-<stamp>"
    };
    std::optional<Aside> aside;

    // Failed writes: logged once, retried with a growing delay.
    bool failing = false;
    std::string failure;
    double retryAt = 0, delay = 0;
    int failedAttempts = 0;
};

Store& S() {
    static Store s;
    return s;
}

// Kept apart from the store, which a reload starts afresh.
std::uint64_t gChanges = 0;

// The engine's unscaled clock, at full precision while a frame runs.
double Now() {
    if (const World* w = World::CurrentOrNull()) return w->realTime();
    return static_cast<double>(Time::unscaledTime);
}

void NeedAside(Store& s, std::string bytes, bool damaged) {
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    s.aside = Store::Aside{std::move(bytes), damaged,
                           s.path + (damaged ? ".damaged-" : ".original-") + std::to_string(stamp)};
}

// Copies the file as it was aside (durably, like the file itself).
bool KeepAside(Store& s, std::string& asidePath, std::string& error) {
    asidePath = s.aside->path;
    AtomicWriteResult r =
        WriteFileAtomically(asidePath, s.aside->bytes.data(), s.aside->bytes.size());
    if (!r.ok) {
        error = r.error;
        return false;
    }
    if (s.aside->removeOriginal) std::remove(s.path.c_str());
    s.aside.reset();
    s.keptAside = true;
    return true;
}

const char* KindName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::array:
            return "a list";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::null:
            return "null";
        default:
            return "a value";
    }
}

// The value as the store holds it, or why it cannot hold it.
std::optional<Value> Holdable(const nlohmann::json& v, std::string& why) {
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return Value(static_cast<int>(v.get<std::uint64_t>()));
        why = "the integer " + v.dump() + " is outside the range of a stored integer";
        return std::nullopt;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
            return Value(static_cast<int>(i));
        why = "the integer " + v.dump() + " is outside the range of a stored integer";
        return std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
            return Value(static_cast<float>(d));
        why = "the number " + v.dump() + " is outside the range of a stored float";
        return std::nullopt;
    }
    if (v.is_string()) return Value(v.get<std::string>());
    why = std::string(KindName(v)) + ", which stored settings cannot hold";
    return std::nullopt;
}

std::string PreviousPath(const Store& s) {
    return s.path + ".prev";
}

enum class Read { Whole, Absent, Failed };

// Reads the whole file; "no such file" (or a directory on its path that is a file, where no
// file can be) is the only failure that means absent. `why` says what stopped it, without the
// path. Only a regular file is read (never waiting on a FIFO put under its name).
Read ReadWhole(const std::string& path, std::string& bytes, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return Read::Absent;
        why = std::string("cannot be opened: ") + std::strerror(errno);
        return Read::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "is a directory" : "is not a regular file";
        ::close(fd);
        return Read::Failed;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileRead) {
        why = "is larger than the limit of " + FileReadLimitText() + " for a file read whole";
        ::close(fd);
        return Read::Failed;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return Read::Failed;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Read::Whole;
}

// The document in `bytes`, or why it is damaged.
std::optional<nlohmann::json> Document(const std::string& bytes, std::string& damage) {
    nlohmann::json j;
    JsonProblem problem;
    if (!ParseJsonText(bytes, j, problem)) {
        damage = problem.path + ": " + problem.message;
        return std::nullopt;
    }
    if (!j.is_object()) {
        damage = "it is not one JSON object";
        return std::nullopt;
    }
    return j;
}

// Takes every value the store can hold; returns what it refused.
std::vector<std::string> TakeValues(Store& s, const nlohmann::json& j) {
    std::vector<std::string> refused;
    for (auto& [k, v] : j.items()) {
        std::string why;
        if (auto value = Holdable(v, why)) {
            s.values[k] = std::move(*value);
            s.asRead.insert(k);
        } else {
            refused.push_back("\"" + k + "\" is " + why);
        }
    }
    return refused;
}

// Falls back to the copy kept at the last write; says how the store goes on: from that copy,
// or as `without` says (with why the copy could not serve).
std::string FromPrevious(Store& s, const std::string& without) {
    const std::string prev = PreviousPath(s);
    std::string bytes, why;
    const Read read = ReadWhole(prev, bytes, why);
    if (read == Read::Absent) return without;
    if (read == Read::Failed)
        return without + " (nor can the previous copy " + prev + " serve: it " + why + ")";
    std::string damage;
    const auto j = Document(bytes, damage);
    if (!j)
        return without + " (nor can the previous copy " + prev + " serve: it is damaged too, " +
               damage + ")";
    const auto refused = TakeValues(s, *j);
    s.bytes = std::move(bytes);
    return "going on from the previous copy " + prev +
           (refused.empty() ? std::string()
                            : " (" + std::to_string(refused.size()) +
                                  " of its values cannot be held and are left out)");
}

void LoadFile(Store& s) {
    // A write killed part-way leaves its temporary; the file itself is whole either way.
    RemoveStaleTemporaries(s.path);
    std::string bytes, why;
    const Read read = ReadWhole(s.path, bytes, why);
    if (read == Read::Absent) return;
    if (read == Read::Failed) {
        // Taken as absent, the next write would replace the player's progress: play on with
        // what can be read, and leave the file as it is.
        s.unreadable = why;
        Debug::LogError("Stored settings file " + s.path + " " + why + "; " +
                        FromPrevious(s, "playing on without it") + ", and it is not written over");
        return;
    }
    std::string damage;
    const auto j = Document(bytes, damage);
    if (!j) {
        NeedAside(s, std::move(bytes), true);
        std::string aside, error;
        if (KeepAside(s, aside, error))
            Debug::LogError("Stored settings file " + s.path + " is damaged (" + damage +
                            "); kept as " + aside + " and " + FromPrevious(s, "starting empty"));
        else
            Debug::LogError("Stored settings file " + s.path + " is damaged (" + damage +
                            ") and could not be copied aside (" + error + "); " +
                            FromPrevious(s, "starting empty") +
                            ", and the file is not written over until a copy is made");
        s.keptAside = false;  // what was kept aside is the damaged file, not the values' source
        s.dirty = !s.values.empty();  // the file comes back from the previous copy
        return;
    }
    const std::vector<std::string> refused = TakeValues(s, *j);
    s.bytes = bytes;
    if (refused.empty()) return;
    // Nothing is lost: the file as it was is copied aside before the rewrite leaves the
    // refused values out.
    NeedAside(s, std::move(bytes), false);
    std::string aside, error;
    const bool kept = KeepAside(s, aside, error);
    for (const auto& r : refused)
        Debug::LogError("Stored settings file " + s.path + ": " + r + "; left out");
    if (kept)
        Debug::LogError("Stored settings file " + s.path + " held values that were left out; " +
                        "the file as it was is kept as " + aside);
    else
        Debug::LogError("Stored settings file " + s.path + " held values that were left out, " +
                        "and it could not be copied aside (" + error +
                        "); it is not written over until a copy is made");
    s.dirty = true;  // rewritten without them, so the copy is made once
}

// A key read as an int holds another kind, as the file had it: said once, and the file is
// copied aside before anything is written, so the value is not lost when the game stores its
// own.
void ReportKind(Store& s, const std::string& key, const Value& v) {
    if (!s.asRead.count(key) || s.reported.count(key)) return;
    s.reported.insert(key);
    std::string held;
    if (const auto* f = std::get_if<float>(&v)) {
        held = "the number " + nlohmann::json(*f).dump() + ", not a whole number";
    } else if (const auto* t = std::get_if<std::string>(&v)) {
        constexpr std::size_t kShown = 40;
        held = "the text " + nlohmann::json(t->size() > kShown ? t->substr(0, kShown) + "..." : *t)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::string copy = "the file is copied aside before anything is written";
    if (!s.keptAside && !s.aside && s.unreadable.empty()) NeedAside(s, s.bytes, false);
    if (s.keptAside) copy = "a copy of the file as it was is already kept";
    Debug::LogError("Stored settings file " + s.path + ": \"" + key + "\" holds " + held +
                    " where a whole number is read; it reads as the default until the game "
                    "stores a number there, and " +
                    copy);
}

bool WholeInt(float f) {
    return std::isfinite(f) && std::trunc(f) == f && f >= -2147483648.0f && f < 2147483648.0f;
}

Store& Loaded() {
    Store& s = S();
    // Compare the directory, not a freshly built path: gets and sets must not allocate.
    const std::string& dir = Application::persistentDataPath();
    if (s.loaded && s.dir == dir) return s;
    ++gChanges;
    s = Store{};
    s.loaded = true;
    s.dir = dir;
    s.path = PlayerPrefs::FilePath();
    LoadFile(s);
    return s;
}

// One attempt to write the file; failures are logged once and retried later.
void Write(Store& s) {
    std::string error;
    if (!s.unreadable.empty()) {
        // Said at load; the changes stay in memory.
        if (s.failure.empty())
            s.failure = s.path + " " + s.unreadable + ", so it is not written over";
        return;
    }
    if (s.aside) {
        std::string asidePath;
        if (KeepAside(s, asidePath, error))
            Debug::Log("Stored settings file " + s.path + " is now kept as " + asidePath);
        else
            error = "cannot copy " + s.path + " aside before writing over it: " + error;
    }
    if (!s.aside) {
        nlohmann::json j = nlohmann::json::object();
        for (auto& entry : s.values) {
            const std::string& k = entry.first;
            std::visit([&](auto& x) { j[k] = x; }, entry.second);
        }
        std::string text = j.dump(2) + "\n";
        AtomicWriteResult r =
            WriteFileKeepingPrevious(s.path, PreviousPath(s), text.data(), text.size());
        if (r.ok) {
            s.dirty = false;
            s.bytes = std::move(text);
            s.keptAside = false;
            if (s.failing)
                Debug::Log("Stored settings written to " + s.path + " again, after " +
                           std::to_string(s.failedAttempts) + " failed attempts");
            s.failing = false;
            s.failure.clear();
            s.failedAttempts = 0;
            return;
        }
        error = r.error;
    }
    s.delay = s.failing ? std::min(s.delay * 2, kLongestRetryDelay) : kFirstRetryDelay;
    s.retryAt = Now() + s.delay;
    ++s.failedAttempts;
    if (!s.failing || error != s.failure)
        Debug::LogError("Could not write stored settings: " + error +
                        "; the changes are kept and the write is retried, with a growing delay");
    s.failing = true;
    s.failure = error;
}

void Set(const std::string& key, Value v) {
    Store& s = Loaded();
    ++gChanges;
    s.values[key] = std::move(v);
    s.asRead.erase(key);
    s.dirty = true;
}

}  // namespace

std::string PlayerPrefs::FilePath() {
    return Application::persistentDataPath() + "/prefs.json";
}

int PlayerPrefs::GetInt(const std::string& key, int def) {
    Store& s = Loaded();
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    // 7.0 is a whole number written by another tool; it keeps its kind until the game
    // stores the key.
    if (auto* f = std::get_if<float>(&it->second); f && WholeInt(*f)) return static_cast<int>(*f);
    ReportKind(s, key, it->second);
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
    ++gChanges;
    if (Loaded().values.erase(key)) S().dirty = true;
    S().asRead.erase(key);
}

void PlayerPrefs::DeleteAll() {
    Store& s = Loaded();
    ++gChanges;
    s.values.clear();
    s.asRead.clear();
    s.dirty = true;
}

void PlayerPrefs::Save() {
    Write(Loaded());
}

void PlayerPrefs::SaveIfDirty() {
    Store& s = S();
    if (!s.loaded || !s.dirty) return;
    // A microsecond of slack: the clock is a sum of frame times, rounded each frame.
    if (s.failing && Now() + 1e-6 < s.retryAt) return;
    Write(s);
}

const std::string& PlayerPrefs::WriteFailure() {
    return S().failure;
}

void PlayerPrefs::Reload() {
    ++gChanges;
    S() = Store{};
}

std::uint64_t PlayerPrefs::Changes() {
    // Not read yet, or read from another data directory: the next access reads again.
    const Store& s = S();
    if (!s.loaded || s.dir != Application::persistentDataPath()) ++gChanges;
    return gChanges;
}

}  // namespace engine
