// libFuzzer target: the notifications back end's notifications.json as the game finds it:
// the back end starts (delivering what is due), registers its channel, sends a reminder
// and moves one.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "services/desktop/DesktopNotifications.h"

using namespace services::sdk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    static const bool clock = (SetWallClock([] { return std::time_t{1767225600}; }), true);
    (void)clock;
    fuzz::ClearDataDir();
    fuzz::WriteFile(DesktopNotificationService::FilePath(), fuzz::Text(data, size));
    DesktopNotificationService service;
    service.RegisterChannel({"default_channel", "Reminders", "Daily reminders"});
    Notification n;
    n.title = "Come back";
    n.fireTime = WallClockNow() + 86400;
    const int id = service.SendNotification(n, "default_channel");
    service.UpdateScheduledNotification(id, n, "default_channel");
    service.UpdateScheduledNotification(1, n, "default_channel");
    return 0;
}
