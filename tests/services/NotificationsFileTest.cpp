// The desktop back end on a notifications.json it did not write as it is (edited, damaged,
// or from the fuzzer's corpus): it starts, keeps what it can read, and never reuses an id.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/sdk/Notifications.h"
#include "tests/support/EngineTest.h"

namespace {

using services::sdk::DesktopNotificationService;
using services::sdk::Notification;
using Json = nlohmann::json;

struct FileCase {
    const char* name;
    const char* text;
    int firstNewId;  // what the next reminder sent gets
};

class NotificationsFileTest : public ::testing::TestWithParam<FileCase> {
  protected:
    void SetUp() override {
        services::sdk::SetWallClock([] { return std::time_t{1767225600}; });
    }
    void TearDown() override { services::sdk::SetWallClock(nullptr); }
    engine::testing::TestWorld tw;
};

TEST_P(NotificationsFileTest, StartsSendsAndMovesRemindersWithoutReusingAnId) {
    {
        std::ofstream out(DesktopNotificationService::FilePath(), std::ios::binary);
        out << GetParam().text;
    }
    DesktopNotificationService service;
    service.RegisterChannel({"default_channel", "Reminders", "", "Default"});
    Notification n;
    n.title = "Back";
    n.fireTime = 1767225600 + 3600;
    const int id = service.SendNotification(n, "default_channel");
    EXPECT_EQ(id, GetParam().firstNewId);
    service.UpdateScheduledNotification(id, n, "default_channel");
    service.UpdateScheduledNotification(INT_MAX, n, "default_channel");

    std::ifstream in(DesktopNotificationService::FilePath());
    const Json file = Json::parse(in);
    int withId = 0;
    for (const auto& r : file["reminders"]) {
        ASSERT_TRUE(r.is_object());
        withId += r["id"] == id;
    }
    EXPECT_EQ(withId, 1);
    int registered = 0;
    for (const auto& c : file["channels"]) registered += c["id"] == "default_channel";
    EXPECT_EQ(registered, 1);
}

INSTANTIATE_TEST_SUITE_P(
    DamagedFiles, NotificationsFileTest,
    ::testing::Values(
        FileCase{"Empty", "", 1},
        // Found by fuzz_notifications: a reminder of the wrong shape stopped the game.
        FileCase{"ChannelIdANumber", R"({"channels": [{"id": 3}]})", 1},
        FileCase{"ReminderMembersOfOtherTypes",
                 R"({"nextId": 5, "reminders": [{"id": "1", "fireTime": "soon",
                     "delivered": 1, "title": 7}, {"id": 4, "fireTime": 0}]})",
                 5},
        FileCase{"EntriesThatAreNotObjects", R"({"channels": [1, null], "reminders": [[], 2]})", 1},
        FileCase{"NextIdAtTheLimit", R"({"nextId": 2147483647, "reminders": [{"id": 9}]})", 10},
        FileCase{"NextIdNotANumber", R"({"nextId": "x", "reminders": [{"id": 3}]})", 4},
        FileCase{"NextIdNegative", R"({"nextId": -4})", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
