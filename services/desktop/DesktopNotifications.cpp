// The desktop notifications back end.
#include "services/desktop/DesktopNotifications.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"
#include "services/desktop/ServiceRecorder.h"

namespace services::sdk {

namespace {

// The engine's bounded reader gives this kind of document.
using Json = nlohmann::json;

// A member of the JSON type the back end writes, or `fallback` (the file may have been
// edited or damaged: a value of another type must not stop the game).
bool BoolMember(const Json& o, const char* key, bool fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
long long IntegerMember(const Json& o, const char* key, long long fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_number_integer() ? it->get<long long>() : fallback;
}
std::string TextMember(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps the entries of a list that can be used: objects whose "id" is of the kind the back
// end writes (a reminder without a whole-number id could never be moved or delivered), saying
// once what was left out.
bool KeepUsable(const std::string& path, Json& list, const char* what, bool numberId) {
    Json kept = Json::array();
    for (auto& e : list) {
        if (!e.is_object()) continue;
        auto id = e.find("id");
        if (id == e.end() || (numberId ? !id->is_number_integer() : !id->is_string())) continue;
        kept.push_back(std::move(e));
    }
    if (kept.size() != list.size())
        engine::Debug::LogWarning(path + ": " + std::to_string(list.size() - kept.size()) + " " +
                                  what + " that are not objects with " +
                                  (numberId ? "a whole-number id" : "a text id") +
                                  " were left out");
    const bool leftOut = kept.size() != list.size();
    list = std::move(kept);
    return leftOut;
}

// A file that does not read as JSON is kept aside before the next write replaces it.
void KeepAside(const std::string& path, const std::string& bytes, const std::string& why) {
    if (bytes.empty()) {
        engine::Debug::LogWarning(path + " is empty; starting empty");
        return;
    }
    const std::string aside =
        path + ".damaged-" +
        std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    const engine::AtomicWriteResult r =
        engine::WriteFileAtomically(aside, bytes.data(), bytes.size(), 0644);
    if (r.ok) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        engine::Debug::LogWarning(path + " is damaged (" + why + "); kept as " + aside +
                                  ", starting empty");
    } else {
        engine::Debug::LogWarning(path + " is damaged (" + why + ") and could not be kept aside (" +
                                  r.error + "); starting empty");
    }
}

// The file that exists but could not be read: it is never written over.
std::string& UnreadableNotificationsPath() {
    static std::string path;
    return path;
}

// The file's content; `leftOut` (when given) tells whether entries were left out.
Json Load(bool* leftOut = nullptr) {
    const std::string path = DesktopNotificationService::FilePath();
    Json d;
    // Through the bounded reader every JSON file goes through: a value nested without end
    // must not reach the recursive copies and writes below.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A directory or a FIFO under its name: nothing to read (nor to wait on).
        engine::Debug::LogWarning(path + " is not a regular file; starting empty");
    } else {
        std::string bytes, why;
        const engine::ReadOutcome read = engine::ReadWholeFile(path, bytes, why);
        if (read == engine::ReadOutcome::Unreadable) {
            // Taken as empty, the next change would replace the player's reminders: they are
            // left as they are, and said once.
            if (UnreadableNotificationsPath() != path)
                engine::Debug::LogWarning(path + " " + why +
                                          "; playing on without the reminders kept there, and "
                                          "it is not written over");
            UnreadableNotificationsPath() = path;
        } else {
            if (UnreadableNotificationsPath() == path) UnreadableNotificationsPath().clear();
            engine::JsonProblem problem;
            if (read == engine::ReadOutcome::Read && !engine::ParseJsonText(bytes, d, problem)) {
                KeepAside(path, bytes, problem.path + ": " + problem.message);
                d = Json();
            }
        }
    }
    if (!d.is_object()) d = Json::object();
    if (!d.contains("channels") || !d["channels"].is_array()) d["channels"] = Json::array();
    if (!d.contains("reminders") || !d["reminders"].is_array()) d["reminders"] = Json::array();
    const bool channelsLeftOut = KeepUsable(path, d["channels"], "channels", false);
    const bool remindersLeftOut = KeepUsable(path, d["reminders"], "reminders", true);
    if (leftOut) *leftOut = channelsLeftOut || remindersLeftOut;
    // The next id must be one an int holds with room for the one after it; otherwise it
    // follows the largest id in use, so that none is reused.
    const long long next = IntegerMember(d, "nextId", 0);
    if (next < 1 || next >= std::numeric_limits<int>::max()) {
        long long largest = 0;
        for (const auto& r : d["reminders"]) largest = std::max(largest, IntegerMember(r, "id", 0));
        const bool fits = largest < std::numeric_limits<int>::max() - 1;
        if (d.contains("nextId"))
            engine::Debug::LogWarning(path + ": the next id " + d["nextId"].dump() +
                                      " is not usable; " +
                                      (fits ? "it follows the largest id in use"
                                            : "every id is taken, so ids start again at 1"));
        d["nextId"] = fits ? largest + 1 : 1;
    }
    return d;
}

// The file whose write failed last: reported once, until a write works again.
std::string& FailingNotificationsPath() {
    static std::string path;
    return path;
}

// Whole or not at all (temporary file, flush, rename), so a kill or a full disk leaves the
// previous reminders readable.
void Store(const Json& d) {
    const std::string path = DesktopNotificationService::FilePath();
    if (UnreadableNotificationsPath() == path) return;  // said when it was read
    const std::string text = d.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    const engine::AtomicWriteResult r =
        engine::WriteFileAtomically(path, text.data(), text.size(), 0644);
    if (r.ok) {
        if (FailingNotificationsPath() == path) engine::Debug::Log(path + " written again");
        FailingNotificationsPath().clear();
        return;
    }
    if (FailingNotificationsPath() == path) return;
    FailingNotificationsPath() = path;
    engine::Debug::LogError("Could not write " + path + ": " + r.error +
                            "; the next change tries again, and this is not logged again until "
                            "one is written");
}

Json Reminder(int id, const Notification& n, const std::string& channelId) {
    return Json{{"id", id},
                {"channel", channelId},
                {"title", n.title},
                {"text", n.text},
                {"smallIcon", n.smallIcon},
                {"largeIcon", n.largeIcon},
                {"fireTime", static_cast<long long>(n.fireTime)},
                {"color", Json::array({n.color.r, n.color.g, n.color.b, n.color.a})},
                {"delivered", false}};
}

}  // namespace

std::string DesktopNotificationService::FilePath() {
    return engine::Application::persistentDataPath() + "/" + kFileName;
}

DesktopNotificationService::DesktopNotificationService() {
    // Temporaries of writers killed part-way; the fixed name is an older writer's.
    const std::string path = FilePath();
    engine::RemoveStaleTemporaries(path);
    std::error_code ec;
    std::filesystem::remove(path + ".tmp", ec);
    bool leftOut = false;
    Json d = Load(&leftOut);
    const long long now = WallClockNow();
    bool changed = leftOut;  // written without them, so they are reported once
    for (auto& r : d["reminders"]) {
        if (BoolMember(r, "delivered", false) || IntegerMember(r, "fireTime", 0) > now) continue;
        r["delivered"] = true;
        changed = true;
        engine::Debug::Log("Reminder delivered: " + TextMember(r, "title") + " (id " +
                           std::to_string(IntegerMember(r, "id", 0)) + ")");
    }
    if (changed) Store(d);
}

void DesktopNotificationService::RegisterChannel(const NotificationChannel& c) {
    ServiceRecorder::Record(kService, "RegisterChannel",
                            RecordJson{{"id", c.id},
                                       {"name", c.name},
                                       {"description", c.description},
                                       {"importance", c.importance}});
    Json d = Load();
    Json ch = {{"id", c.id},
               {"name", c.name},
               {"description", c.description},
               {"importance", c.importance}};
    bool found = false;
    for (auto& e : d["channels"])
        if (TextMember(e, "id") == c.id) e = ch, found = true;
    if (!found) d["channels"].push_back(ch);
    Store(d);
}

int DesktopNotificationService::SendNotification(const Notification& n,
                                                 const std::string& channelId) {
    Json d = Load();
    const int id = d["nextId"].get<int>();
    d["nextId"] = id + 1;
    d["reminders"].push_back(Reminder(id, n, channelId));
    Store(d);
    ServiceRecorder::Record(
        kService, "SendNotification",
        RecordJson{
            {"id", id}, {"title", n.title}, {"fireTime", static_cast<long long>(n.fireTime)}});
    return id;
}

void DesktopNotificationService::UpdateScheduledNotification(int id, const Notification& n,
                                                             const std::string& channelId) {
    ServiceRecorder::Record(
        kService, "UpdateScheduledNotification",
        RecordJson{
            {"id", id}, {"title", n.title}, {"fireTime", static_cast<long long>(n.fireTime)}});
    Json d = Load();
    for (auto& r : d["reminders"]) {
        if (IntegerMember(r, "id", -1) != id) continue;
        r = Reminder(id, n, channelId);
        Store(d);
        return;
    }
    engine::Debug::LogWarning("Notification " + std::to_string(id) +
                              " was not scheduled; added under that id");
    d["reminders"].push_back(Reminder(id, n, channelId));
    if (d["nextId"].get<long long>() <= id)
        d["nextId"] = static_cast<long long>(id) + 1;  // never reused
    Store(d);
}

}  // namespace services::sdk
