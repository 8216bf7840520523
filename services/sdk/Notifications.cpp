// The desktop notifications back end and the wall clock.
#include "services/sdk/Notifications.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "services/sdk/ServiceRecorder.h"

namespace services::sdk {

namespace {

std::function<std::time_t()>& Clock() {
    static std::function<std::time_t()> clock;
    return clock;
}

using Json = nlohmann::ordered_json;

Json Load() {
    Json d;
    std::ifstream in(DesktopNotificationService::FilePath());
    if (in) {
        try {
            d = Json::parse(in);
        } catch (const std::exception& e) {
            engine::Debug::LogWarning(
                std::string("notifications.json unreadable, starting empty: ") + e.what());
            d = Json();
        }
    }
    if (!d.is_object()) d = Json::object();
    if (!d.contains("channels") || !d["channels"].is_array()) d["channels"] = Json::array();
    if (!d.contains("nextId") || !d["nextId"].is_number_integer()) d["nextId"] = 1;
    if (!d.contains("reminders") || !d["reminders"].is_array()) d["reminders"] = Json::array();
    return d;
}

// The file whose write failed last: reported once, until a write works again.
std::string& FailingPath() {
    static std::string path;
    return path;
}

// Whole or not at all (temporary file, flush, rename), so a kill or a full disk leaves the
// previous reminders readable.
void Store(const Json& d) {
    const std::string path = DesktopNotificationService::FilePath();
    const std::string text = d.dump(2, ' ', false, Json::error_handler_t::replace) + '\n';
    const engine::AtomicWriteResult r =
        engine::WriteFileAtomically(path, text.data(), text.size(), 0644);
    if (r.ok) {
        if (FailingPath() == path) engine::Debug::Log(path + " written again");
        FailingPath().clear();
        return;
    }
    if (FailingPath() == path) return;
    FailingPath() = path;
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

std::time_t WallClockNow() {
    return Clock() ? Clock()() : std::time(nullptr);
}

void SetWallClock(std::function<std::time_t()> clock) {
    Clock() = std::move(clock);
}

std::string DesktopNotificationService::FilePath() {
    return engine::Application::persistentDataPath() + "/" + kFileName;
}

DesktopNotificationService::DesktopNotificationService() {
    // Temporaries of writers killed part-way; the fixed name is an older writer's.
    const std::string path = FilePath();
    engine::RemoveStaleTemporaries(path);
    std::error_code ec;
    std::filesystem::remove(path + ".tmp", ec);
    Json d = Load();
    const long long now = WallClockNow();
    bool changed = false;
    for (auto& r : d["reminders"]) {
        if (r.value("delivered", false) || r.value("fireTime", 0LL) > now) continue;
        r["delivered"] = true;
        changed = true;
        engine::Debug::Log("Reminder delivered: " + r.value("title", std::string()) + " (id " +
                           std::to_string(r.value("id", 0)) + ")");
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
        if (e.value("id", std::string()) == c.id) e = ch, found = true;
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
        if (r.value("id", -1) != id) continue;
        r = Reminder(id, n, channelId);
        Store(d);
        return;
    }
    engine::Debug::LogWarning("Notification " + std::to_string(id) +
                              " was not scheduled; added under that id");
    d["reminders"].push_back(Reminder(id, n, channelId));
    if (d["nextId"].get<int>() <= id) d["nextId"] = id + 1;  // never reused
    Store(d);
}

}  // namespace services::sdk
