// The day 1, 3, 5 and 7 reminders across starts of the app, on a fixed wall clock, read
// back from the stored settings and notifications.json.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "services/SDKManager.h"
#include "services/ServicesTypes.h"
#include "services/desktop/DesktopNotifications.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::LogType;
using engine::PlayerPrefs;
using engine::testing::TestWorld;
using services::SDKManager;
using Json = nlohmann::json;

// Ids() answers in this order, so index i means the same reminder in both: i = 2 is day 5 here and
// the day 5 id there.
constexpr int kDays[] = {1, 3, 5, 7};
constexpr std::time_t kHour = 60 * 60;

class ReminderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        services::RegisterServicesTypes();
        std::tm tm{};
        // 10 March 2026, 09:00 local time: tm counts years from 1900 and months from 0, and the -1
        // leaves it to mktime to work out whether daylight saving applies.
        tm.tm_year = 126, tm.tm_mon = 2, tm.tm_mday = 10, tm.tm_hour = 9, tm.tm_isdst = -1;
        now = std::mktime(&tm);
        // The callback reads the fixture's `now` on each call, so a test moves the clock just by
        // assigning to it.
        services::sdk::SetWallClock([this] { return now; });
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture and must be gone before the fixture is.
        services::sdk::SetWallClock(nullptr);
        engine::Settings::Reset();
    }

    // One start of the app: the services component's creation and first frame.
    void StartApp(bool daily = true, bool test = false) {
        tw.Restart();
        auto* sdk = tw.world().CreateGameObject("Services")->AddComponent<SDKManager>();
        sdk->AdjustTokenAndroid = sdk->AdjustPurchaseTokenAndroid = "t";
        sdk->dailyNotification = daily;
        sdk->testNotification = test;
        sdk->notificationTitleDay1 = "D1";
        sdk->notificationTitleDay3 = "D3";
        sdk->notificationTitleDay5 = "D5";
        sdk->notificationTitleDay7 = "D7";
        tw.Step();
    }

    std::vector<int> Ids() {
        std::vector<int> out;
        for (int n : kDays)
            out.push_back(PlayerPrefs::GetInt("ID_NOTIFICATION_DAY_" + std::to_string(n), -1));
        return out;
    }
    Json File() {
        std::ifstream in(services::sdk::DesktopNotificationService::FilePath());
        return Json::parse(in);
    }
    // The fire time of the reminder with `id`.
    std::time_t FireTime(int id) {
        // Held in a local because the loop runs over a reference into it; a loop over
        // File()["reminders"] would outlive its temporary.
        const Json file = File();
        for (auto& r : file["reminders"])
            if (r["id"] == id) return r["fireTime"].get<std::time_t>();
        return 0;
    }

    TestWorld tw;
    std::time_t now = 0;
};

TEST_F(ReminderTest, FirstStartSchedulesFourAndLaterStartsMoveThemAfterTwelveHours) {
    StartApp();
    const auto ids = Ids();
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    const std::time_t start = now;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(FireTime(ids[i]), SDKManager::PlusDays(start, kDays[i]));
        EXPECT_EQ(PlayerPrefs::GetString("DATE_NOTIFICATION_DAY_" + std::to_string(kDays[i])),
                  SDKManager::DateText(SDKManager::PlusDays(start, kDays[i])));
    }
    EXPECT_EQ(File()["channels"][0]["id"], "default_channel");

    // Day 1 fires 24 hours after the start: 11 and exactly 12 hours later it is at least
    // 12 hours away, and nothing moves.
    for (std::time_t later : {11 * kHour, 12 * kHour}) {
        now = start + later;
        StartApp();
        EXPECT_EQ(FireTime(ids[0]), SDKManager::PlusDays(start, 1)) << later / kHour;
    }
    // Now day 1 is only 11 hours away. That moves the whole series to count from this start, days
    // 3, 5 and 7 included, although those are still far off.
    now = start + 13 * kHour;
    StartApp();
    EXPECT_EQ(Ids(), ids) << "moved reminders keep their ids";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(FireTime(ids[i]), SDKManager::PlusDays(now, kDays[i]));
    EXPECT_EQ(File()["reminders"].size(), 4u);
}

TEST_F(ReminderTest, OffSchedulesNothingAndTheTestReminderComesEveryStart) {
    StartApp(false, true);
    StartApp(false, true);
    auto reminders = File()["reminders"];
    ASSERT_EQ(reminders.size(), 2u);
    EXPECT_EQ(reminders[0]["title"], "Test Notification!");
    EXPECT_EQ(reminders[1]["fireTime"].get<std::time_t>(), now + 60);
    EXPECT_FALSE(PlayerPrefs::HasKey("ID_NOTIFICATION_DAY_1"));
}

TEST_F(ReminderTest, ErasedSettingsGiveANewSeriesBesideTheOld) {
    StartApp();
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    StartApp();
    // Ids 1 to 4 are not handed out again though the settings that held them are gone, so the old
    // entries keep theirs and the file ends with eight.
    EXPECT_EQ(Ids(), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(File()["reminders"].size(), 8u);
}

TEST_F(ReminderTest, AnUnreadableDateOrAMissingIdReschedules) {
    StartApp();
    const auto ids = Ids();
    // Two different kinds of damage: day 1 keeps its id but loses its date, day 5 keeps its date
    // but loses its id.
    PlayerPrefs::SetString("DATE_NOTIFICATION_DAY_1", "not a date");
    PlayerPrefs::DeleteKey("ID_NOTIFICATION_DAY_5");
    PlayerPrefs::Save();
    // After one hour day 1 is still 23 hours away, so the twelve-hour rule alone would move
    // nothing; whatever moves below does so because of the damage.
    now += kHour;
    StartApp();
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Warning, "could not be read"));
    auto after = Ids();
    EXPECT_EQ(after[0], ids[0]);
    EXPECT_EQ(after[2], 5) << "a new reminder for the day whose id was missing";
    // The undamaged days 3 and 7 are counted from the new start too, so the series keeps its
    // spacing.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(FireTime(after[i]), SDKManager::PlusDays(now, kDays[i]));
}

TEST_F(ReminderTest, PassedRemindersAreDeliveredAtStartAndStillUpdatable) {
    StartApp();
    now += 2 * 24 * kHour;
    tw.log().Clear();
    StartApp();
    EXPECT_TRUE(tw.log().Contains(LogType::Log, "Reminder delivered: D1 (id 1)"));
    // Delivery leaves the entry in the file under its id, so the start can give it a new time.
    EXPECT_EQ(FireTime(1), SDKManager::PlusDays(now, 1)) << "updated by its id";
}

// The process's time zone for as long as it lives.
class TimeZone {
  public:
    explicit TimeZone(const char* tz) {
        // Copied at once, since setenv may invalidate the pointer getenv gave.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

  private:
    // Empty if TZ was not set at all, in which case the destructor removes the variable instead of
    // setting it to an empty text.
    std::optional<std::string> old_;
};

// Takes the calendar's own numbers: 2027, 3, 27, 8 is 08:00 on 27 March 2027, stored as tm_year
// 127 and tm_mon 2.
std::time_t LocalTime(int year, int month, int day, int hour) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Across a daylight-saving night the twelve hours are a wall clock's, like the days: the
// spring night is an hour short, the autumn night an hour long.
TEST_F(ReminderTest, TheTwelveHoursAreLocalClockHoursAcrossDaylightSavingNights) {
    const TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");  // Europe/Berlin's rule
    struct Case {
        const char* night;
        int month, day;    // the morning the series is scheduled, at 08:00
        double realHours;  // until the next start
        bool moves;
    };
    // Day 1 falls at 08:00 the next morning. After 11.5 real hours it is 19:30, 12.5 clock hours
    // before; after 12.5 it is 20:30, 11.5 before. In spring 11.5 real hours remain at 19:30, in
    // autumn 12.5 at 20:30, so counting real seconds would get the first and last rows wrong.
    const Case cases[] = {
        {"spring", 3, 27, 11.5, false},
        {"spring", 3, 27, 12.5, true},
        {"autumn", 10, 30, 11.5, false},
        {"autumn", 10, 30, 12.5, true},
    };
    for (const Case& c : cases) {
        tw.Restart();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Save();
        const std::time_t scheduled = LocalTime(2027, c.month, c.day, 8);
        now = scheduled;
        StartApp();
        // Read back, not assumed to be 1: after erased settings each case gets new ids beside
        // those of the case before.
        const int day1 = Ids()[0];
        now = scheduled + static_cast<std::time_t>(c.realHours * kHour);
        StartApp();
        const std::time_t expected = SDKManager::PlusDays(c.moves ? now : scheduled, 1);
        EXPECT_EQ(FireTime(day1), expected) << c.night << " night, " << c.realHours << " h later";
        EXPECT_EQ(PlayerPrefs::GetString("DATE_NOTIFICATION_DAY_1"), SDKManager::DateText(expected))
            << c.night << " night, " << c.realHours << " h later";
    }
}

}  // namespace
