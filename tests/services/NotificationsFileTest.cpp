// The desktop back end on a notifications.json it did not write as it is (edited, damaged,
// or from the fuzzer's corpus): it starts, keeps what it can read, and never reuses an id.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/FileAccess.h"
#include "services/desktop/DesktopNotifications.h"
#include "tests/support/EngineTest.h"

namespace {

using services::sdk::DesktopNotificationService;
using services::sdk::Notification;
using Json = nlohmann::json;
using engine::LogType;

// Starts a DesktopNotificationService on a file the test has prepared, then checks the ids it
// hands out and the file it leaves behind. Each test puts the file in place before it constructs
// the service, then sends reminders and reads the results back from disk and from the log. The
// parameterized test takes every FileCase through one sequence of register, send and move, with
// firstNewId as the outcome that differs. The separate tests cover what is logged, what is kept
// aside, and paths that cannot be read as a normal file.
struct FileCase {
    const char* name;
    const char* text;
    int firstNewId;  // what the next reminder sent gets
};

class NotificationsFileTest : public ::testing::TestWithParam<FileCase> {
  protected:
    void SetUp() override {
        // A fixed clock keeps the reminder below exactly one hour ahead, whenever the test is run.
        services::sdk::SetWallClock([] { return std::time_t{1767225600}; });
    }
    // The clock replacement is set through a free function and is not tied to this fixture, so it
    // has to be taken out again for the tests that follow.
    void TearDown() override { services::sdk::SetWallClock(nullptr); }
    engine::testing::TestWorld tw;
};

TEST_P(NotificationsFileTest, StartsSendsAndMovesRemindersWithoutReusingAnId) {
    {
        // The inner scope closes the stream, so the whole text is in the file before the service
        // is constructed.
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
    // Moving a reminder has to replace its entry; if it added a second one, withId below would
    // come to 2.
    service.UpdateScheduledNotification(id, n, "default_channel");
    // An id at the top of the int range that was not handed out. The file must still parse after
    // this call and hold a single entry for the id that was.
    service.UpdateScheduledNotification(INT_MAX, n, "default_channel");

    std::ifstream in(DesktopNotificationService::FilePath());
    const Json file = Json::parse(in);
    int withId = 0;
    for (const auto& r : file["reminders"]) {
        // Damaged entries must not be carried over into the rewritten file, and reading the id on
        // the next line needs an object.
        ASSERT_TRUE(r.is_object());
        withId += r["id"] == id;
    }
    EXPECT_EQ(withId, 1);
    int registered = 0;
    for (const auto& c : file["channels"]) registered += c["id"] == "default_channel";
    EXPECT_EQ(registered, 1);
}

// The expected id shows which number wins. A usable nextId is taken as it is, so 5 gives 5. Where
// it is no number, the largest kept id counts: 3 gives 4. The same holds at 2147483647, the
// largest 32-bit int, which leaves no room for a following id, so the kept 9 gives 10. A negative
// nextId with no reminders starts again at 1.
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

// A value nested 50,000 deep inside a member (100 KB) once took every start down; the
// bounded reader refuses the file by its name, and it is kept aside before it is replaced.
TEST(NotificationsFile, ADeeplyNestedValueIsRefusedNamingTheFileAndKeptAside) {
    engine::testing::TestWorld tw;
    services::sdk::SetWallClock([] { return std::time_t{1767225600}; });
    const std::string path = DesktopNotificationService::FilePath();
    // The text is valid JSON with matching brackets, so only its depth can be the reason for
    // refusing it.
    const std::string text = R"({"nextId": 3, "reminders": [{"id": 2, "deep": )" +
                             std::string(50000, '[') + std::string(50000, ']') + "}]}";
    { std::ofstream(path, std::ios::binary) << text; }
    DesktopNotificationService service;
    Notification n;
    n.title = "Back";
    n.fireTime = 1767225600 + 3600;
    // The file's nextId of 3 is not used: nothing is taken from a refused file, so numbering
    // starts at 1.
    EXPECT_EQ(service.SendNotification(n, "default_channel"), 1);
    // Put back before the assertions, because a failing ASSERT leaves the test at once and would
    // skip it.
    services::sdk::SetWallClock(nullptr);

    const auto warnings = tw.log().Texts(LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    // rfind with position 0 tests for a prefix: the warning has to open with the path and the
    // place in the document where reading stopped.
    EXPECT_EQ(warnings[0].rfind(path + " is damaged ($.reminders[0].deep", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("nested deeper than the limit"), std::string::npos) << warnings[0];
    const auto files = engine::testing::FilesIn(engine::Application::persistentDataPath());
    std::string aside;
    // The end of the name is not known here, so the copy is looked for by its prefix.
    for (const auto& f : files)
        if (f.rfind("notifications.json.damaged-", 0) == 0) aside = f;
    ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(files);
    EXPECT_NE(
        warnings[0].find("kept as " + engine::Application::persistentDataPath() + "/" + aside),
        std::string::npos);
    // The copy has to match the refused text byte for byte, while the file under the usual name
    // now holds just the new reminder.
    EXPECT_EQ(engine::testing::ReadFile(engine::Application::persistentDataPath() + "/" + aside),
              text);
    EXPECT_EQ(Json::parse(engine::testing::ReadFile(path))["reminders"].size(), 1u);
}

TEST(NotificationsFile, EntriesItCannotUseAreLeftOutWithAWarningNamingTheFile) {
    engine::testing::TestWorld tw;
    const std::string path = DesktopNotificationService::FilePath();
    {
        // One of the two channels has a number as its id. Of the five reminders only the one with
        // id 2 is usable; the others are a number, a string, an object with a text id and one with
        // no id. That gives the counts 1 and 4 in the warnings.
        std::ofstream(path) << R"({"nextId": 4, "channels": [{"id": 1}, {"id": "c"}],
            "reminders": [3, {"id": 2, "delivered": true}, "x", {"id": "1"}, {"title": "t"}]})";
    }
    DesktopNotificationService service;
    service.RegisterChannel({"default_channel", "Reminders", "", "Default"});
    Notification n;
    n.fireTime = 1;
    service.SendNotification(n, "default_channel");
    // Said once, by the start, which writes the file without them.
    EXPECT_EQ(
        tw.log().Texts(LogType::Warning),
        (std::vector<std::string>{
            path + ": 1 channels that are not objects with a text id were left out",
            path + ": 4 reminders that are not objects with a whole-number id were left out"}));
    const Json file = Json::parse(engine::testing::ReadFile(path));
    // The kept reminder and the new one. The kept one comes back with exactly the members it had,
    // and the new one takes its id 4 from nextId.
    EXPECT_EQ(file["reminders"].size(), 2u);
    EXPECT_EQ(file["reminders"][0], Json::parse(R"({"id": 2, "delivered": true})"));
    EXPECT_EQ(file["reminders"][1]["id"], 4);
    // The kept channel "c" and the one registered above.
    EXPECT_EQ(file["channels"].size(), 2u);
}

TEST(NotificationsFile, ADirectoryOrAFifoUnderItsNameStartsEmptyWithoutWaiting) {
    for (const bool fifo : {false, true}) {
        engine::testing::TestWorld tw;
        const std::string path = DesktopNotificationService::FilePath();
        // Opening a FIFO for reading normally waits until something opens it for writing, and
        // nothing does here, so a plain open would hang the test.
        if (fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(path);
        DesktopNotificationService service;
        Notification n;
        n.fireTime = 1;
        EXPECT_EQ(service.SendNotification(n, "default_channel"), 1);
        EXPECT_TRUE(
            tw.log().Contains(LogType::Warning, path + " is not a regular file; starting empty"))
            << ::testing::PrintToString(tw.log().Texts(LogType::Warning));
    }
}

// A file over the size cap for files read whole cannot be read: the reminders in it are the
// player's, so it is left exactly as it is, and said once however often the store is used.
TEST(NotificationsFile, AFileLargerThanTheCapIsLeftAsItIsAndSaidOnce) {
    engine::testing::TestWorld tw;
    const std::string path = DesktopNotificationService::FilePath();
    { std::ofstream(path, std::ios::binary) << R"({"nextId": 7})"; }
    // One byte over is the smallest size that breaks the limit. Growing the file adds zero bytes
    // at the end and leaves the text at its start in place.
    std::filesystem::resize_file(path, engine::kMaxFileRead + 1);  // sparse: no disk used
    {
        // The service is gone before the file is examined, so a write made on destruction would be
        // noticed too.
        DesktopNotificationService service;
        service.RegisterChannel({"default_channel", "Reminders", "", "Default"});
        Notification n;
        n.fireTime = 1;
        service.SendNotification(n, "default_channel");
        // A second send gives the service another occasion to write the file or repeat the
        // warning; neither may happen.
        service.SendNotification(n, "default_channel");
    }
    EXPECT_EQ(std::filesystem::file_size(path), engine::kMaxFileRead + 1);
    std::ifstream in(path, std::ios::binary);
    // The original text is 13 characters long, so this reads back just the part in front of the
    // added zeros.
    std::string head(13, '\0');
    in.read(head.data(), 13);
    EXPECT_EQ(head, R"({"nextId": 7})");
    const auto warnings = tw.log().Texts(LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0], path +
                               " is larger than the limit of 64 MB for a file read whole; playing "
                               "on without the reminders kept there, and it is not written over");
}

}  // namespace
