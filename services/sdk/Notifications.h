// The local notifications service: a channel, reminders sent with a fire time, and updates
// of a scheduled reminder by id.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "engine/math/Color.h"

namespace services::sdk {

struct NotificationChannel {
    std::string id, name, description;
    std::string importance = "Default";  // None, Low, Default, High
};

struct Notification {
    std::string title, text;
    std::string smallIcon, largeIcon;
    std::time_t fireTime = 0;
    engine::Color color;
};

class NotificationService {
  public:
    virtual ~NotificationService() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual int SendNotification(const Notification& n, const std::string& channelId) = 0;
    virtual void UpdateScheduledNotification(int id, const Notification& n,
                                             const std::string& channelId) = 0;
};

// The wall clock every service and the game read; a fixed clock (tests, a runner option)
// replaces it. Null restores the system clock.
std::time_t WallClockNow();
void SetWallClock(std::function<std::time_t()> clock);

}  // namespace services::sdk
