// The desktop back end of the local notifications service.
#pragma once

#include <string>

#include "services/sdk/Notifications.h"

namespace services::sdk {

// Desktop back end: notifications.json in the data directory holds the channels, the next
// id (never reused) and the scheduled reminders. Reminders whose time has passed are marked
// delivered, and logged once, when the back end starts.
class DesktopNotificationService final : public NotificationService {
  public:
    static constexpr const char* kService = "notifications";
    static constexpr const char* kFileName = "notifications.json";
    DesktopNotificationService();
    void RegisterChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& n, const std::string& channelId) override;
    void UpdateScheduledNotification(int id, const Notification& n,
                                     const std::string& channelId) override;
    static std::string FilePath();
};

}  // namespace services::sdk
