// A disk that fills up part-way (a file-size limit in a child process, SIGXFSZ ignored as a
// full disk raises none) and a data directory that goes away mid-run (also under the
// shipped scene, played by the bot): the previous files
// stay whole, the engine's own files report a failure once until it recovers, the save
// file reports every failed save, and writing resumes once there is room again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/ScriptedInput.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "services/desktop/DesktopNotifications.h"
#include "services/desktop/ServiceRecorder.h"
#include "tests/crash/Writers.h"
#include "tests/support/EngineTest.h"
#include "tolvi/saver/SaveError.h"
#include "tolvi/saver/Saver.h"

namespace crashtest {
namespace {

namespace fs = std::filesystem;
using com::Tolvi::Saver::DataSave;
using com::Tolvi::Saver::Saver;
using engine::LogType;
using engine::testing::ReadFile;

// One kind of file: `write(n)` writes generation n (0 is small, 1 is large); `read` gives
// the generation in the file, failing the test when it is not whole.
struct Kind {
    // `file` is the full path, which the tests also read as raw bytes to compare before and after.
    std::string name, file;
    std::function<void(long)> write;
    std::function<long()> read;
    long failuresLogged;       // over three failed writes
    std::string recoveryNote;  // part of the message logged when it works again
    // True for files that grow by a line per write. Their old content must remain as a prefix,
    // where the other files are replaced as a whole.
    bool appended = false;
};

// Splits at newlines and keeps a last piece that has none: "a\nb" gives a and b, "a\n" gives only
// a. A torn record at the end of a file is therefore seen by the readers and not lost.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(text.substr(at, nl - at));
    if (at < text.size()) out.push_back(text.substr(at));  // unfinished
    return out;
}

// Apart from runner.log the writers take no path, so the persistent data path must already be
// `dir` when they run. The lambdas copy `dir` because they outlive this call.
std::vector<Kind> Kinds(const std::string& dir) {
    using services::sdk::DesktopNotificationService;
    using services::sdk::ServiceRecorder;
    std::vector<Kind> kinds;
    // The save file is the one kind that reports each of the three failures. Its empty recovery
    // note makes the test skip the check for a recovery message.
    kinds.push_back({"save.dat", dir + "/save.dat", [](long n) { Saver::Save(SaveOf(n)); },
                     [] {
                         const DataSave d =
                             Saver::FromFileBytes(Saver::ReadFile(Saver::filePath()), Saver::key());
                         const long n = d.intSave.at("gen_");
                         EXPECT_EQ(d.stringSave.at("payload_"), Payload(n));
                         return n;
                     },
                     3, ""});
    kinds.push_back({"prefs.json", dir + "/prefs.json",
                     [](long n) {
                         engine::PlayerPrefs::SetInt("gen", static_cast<int>(n));
                         engine::PlayerPrefs::SetString("payload", Payload(n));
                         engine::PlayerPrefs::Save();
                     },
                     [dir] {
                         // A file cut short makes parse throw, which fails the test, so no
                         // separate check for wholeness is needed.
                         const auto j = nlohmann::json::parse(ReadFile(dir + "/prefs.json"));
                         const long n = j.at("gen").get<long>();
                         EXPECT_EQ(j.at("payload"), Payload(n));
                         return n;
                     },
                     1, "Stored settings written to"});
    kinds.push_back(
        {"notifications.json", dir + "/notifications.json",
         [](long n) {
             services::sdk::Notification note;
             note.title = "gen " + std::to_string(n);
             note.text = Payload(n);
             note.fireTime = 4102444800;
             // The same id is used for every generation, and the reader looks only at the first
             // reminder, so a later write has to replace the earlier one.
             DesktopNotificationService().UpdateScheduledNotification(1, note, "default_channel");
         },
         [dir] {
             const auto j = nlohmann::json::parse(ReadFile(dir + "/notifications.json"));
             const auto& r = j.at("reminders").at(0);
             // Skips the four characters of "gen ", so "gen 1" gives 1.
             const long n = std::stol(r.at("title").get<std::string>().substr(4));
             EXPECT_EQ(r.at("text"), Payload(n));
             return n;
         },
         1, "written again"});
    // The appended files: the generation of the last whole line.
    kinds.push_back(
        {"analytics.jsonl", dir + "/analytics.jsonl",
         [](long n) {
             ServiceRecorder::Record("disk", "Write", {{"n", n}, {"payload", Payload(n, 200)}});
         },
         [dir] {
             long last = -1;
             for (const std::string& line : Lines(ReadFile(dir + "/analytics.jsonl"))) {
                 // With exceptions turned off a bad line comes back as discarded. It is reported
                 // with its text and the remaining lines are still read.
                 const auto j = nlohmann::json::parse(line, nullptr, false);
                 if (j.is_discarded()) {
                     ADD_FAILURE() << "a line that is not a record: " << line;
                     continue;
                 }
                 // Other services write to this file too, for instance when a reminder changes, so
                 // their records are passed over.
                 if (j.value("service", "") != "disk") continue;
                 last = j.at("arguments").at("n");
                 EXPECT_EQ(j.at("arguments").at("payload"), Payload(last, 200));
             }
             return last;
         },
         1, "Service records written to", true});
    kinds.push_back({"runner.log", dir + "/runner.log",
                     [dir](long n) {
                         // Set once: setting the file again starts its failure report anew.
                         static std::string set;
                         // The static lasts for the whole process and is not cleared when a test
                         // calls SetLogFile(""). The file is set again only because the next test
                         // uses another directory. A forked child changes its own copy, so the
                         // next child sets the file once more.
                         if (set != dir) engine::Debug::SetLogFile(dir + "/runner.log");
                         set = dir;
                         engine::Debug::Log("entry " + std::to_string(n) + " " + Payload(n, 300));
                     },
                     [dir] {
                         long last = -1;
                         for (const std::string& line : Lines(ReadFile(dir + "/runner.log"))) {
                             // The log also holds other messages, such as the recovery note. The
                             // prefix is 12 characters long, which is where the number starts
                             // below, and stol stops at the space after it.
                             if (line.rfind("[Log] entry ", 0) != 0) continue;
                             const long n = std::stol(line.substr(12));
                             // The line is rebuilt from its number and compared in full, so a cut
                             // entry does not count and `last` stays at the previous whole one.
                             if (line == "[Log] entry " + std::to_string(n) + " " + Payload(n, 300))
                                 last = n;
                         }
                         return last;
                     },
                     1, "is written again", true});
    return kinds;
}

// The data path, settings and log file belong to the whole process, so the fixture points them at
// a fresh directory and the destructor undoes the log file and the loaded settings.
class FullDiskTest : public ::testing::Test {
  protected:
    FullDiskTest() {
        engine::Debug::SetEchoToStderr(false);
        engine::Settings::SetContentRoot(SHIPPED_CONTENT_DIR);
        engine::Application::SetPersistentDataPath(dir_.path());
        // Has to follow the change of data path, so that settings left in memory by an earlier
        // test are not carried into this one.
        engine::PlayerPrefs::Reload();
    }
    // The body runs before dir_ is destroyed, so the log file is let go before its directory
    // disappears.
    ~FullDiskTest() override {
        engine::Debug::SetLogFile("");
        engine::PlayerPrefs::Reload();
    }
    engine::testing::TempDir dir_;
};

// For each kind one child writes generation 0. A second child then fails three times under a size
// limit, stops itself, and after being continued writes once more without the limit. The parent
// reads the files while the child is stopped and again after it has ended.
TEST_F(FullDiskTest, PreviousFilesStayWholeAndWritingResumesWithRoom) {
    for (const Kind& k : Kinds(dir_.path())) {
        SCOPED_TRACE(k.name);
        // Writing in a child keeps the parent's engine state untouched, so the second child does
        // not start with anything this write left in memory.
        ASSERT_EQ(Reap(Fork([&] { k.write(0); })), 0);
        ASSERT_EQ(k.read(), 0);
        const std::string before = ReadFile(k.file);
        // The child's counters and last message are read through this page, since ordinary memory
        // is no longer shared after a fork.
        Shared& s = SharedPage();
        const pid_t pid = Fork([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit r{};
            ::getrlimit(RLIMIT_FSIZE, &r);
            // Only the soft limit is lowered. The hard limit stays as it was, which is what allows
            // a process without privileges to raise the soft one again later.
            const rlim_t room = r.rlim_cur;
            // Room for the old file and a few bytes: the new generation does not fit.
            r.rlim_cur = static_cast<rlim_t>(before.size() + 40);
            ::setrlimit(RLIMIT_FSIZE, &r);
            // Three failures in a row tell a report made once from a report made every time: the
            // save file must give 3, the others 1.
            for (int i = 0; i < 3; ++i) k.write(1);
            s.phase = 1;
            ::raise(SIGSTOP);
            r.rlim_cur = room;
            ::setrlimit(RLIMIT_FSIZE, &r);
            // This runs in the same process as the failures, so it tests that a writer gets over
            // the failure it remembers, not that a fresh start works.
            k.write(1);
        });
        int status = 0;
        // WUNTRACED makes waitpid return when the child stops, not only when it ends. From here
        // until SIGCONT the child is frozen and the files cannot change under the checks.
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        // A reminder's change is also a service record, whose failure is that file's.
        const auto own = [&] {
            return s.problems.load() - (k.appended ? 0 : s.recordProblems.load());
        };
        EXPECT_EQ(own(), k.failuresLogged) << s.lastText;
        EXPECT_EQ(k.read(), 0) << "the previous content is whole";
        // An append that did not fit was cut back off: no torn record is left.
        EXPECT_EQ(ReadFile(k.file), before);
        EXPECT_EQ(Temporaries(k.file), std::vector<std::string>{});
        ::kill(pid, SIGCONT);
        // Waits for the child to end, so its last write and last message are complete before they
        // are read.
        ASSERT_EQ(Reap(pid), 0);
        EXPECT_EQ(k.read(), 1) << "written once there is room";
        // The count must not have moved: neither the successful write nor the recovery message may
        // count as a further problem.
        EXPECT_EQ(own(), k.failuresLogged) << s.lastText;
        if (!k.recoveryNote.empty()) {
            EXPECT_NE(std::string(s.lastText).find(k.recoveryNote), std::string::npos)
                << s.lastText;
        }
        if (k.appended) {
            // The new entry follows the old one directly, on a line of its own.
            const std::string after = ReadFile(k.file);
            // Together these show that the old bytes are untouched and that the file ends with a
            // finished line.
            EXPECT_EQ(after.substr(0, before.size()), before);
            EXPECT_EQ(after.back(), '\n');
        }
    }
}

// Runs without forking, so the writers keep their state through loss and return, and one
// LogCapture sees all the messages.
TEST_F(FullDiskTest, ADataDirectoryThatGoesAwayIsWrittenAgainWhenItComesBack) {
    // A directory below the temporary one, so that it can be removed and made again while the
    // fixture's own stays.
    const std::string dir = dir_.path() + "/data";
    fs::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir);
    engine::testing::LogCapture log;
    for (const Kind& k : Kinds(dir)) {
        SCOPED_TRACE(k.name);
        k.write(0);
        ASSERT_EQ(k.read(), 0);
    }
    fs::remove_all(dir);
    // Marks where the messages after the removal begin.
    const std::size_t before = log.messages().size();
    int saveRefused = 0;
    // Each kind is written once per round, so the failures of different files are interleaved. One
    // file's failure must not make another report again.
    for (int i = 0; i < 3; ++i)
        for (const Kind& k : Kinds(dir)) {
            try {
                // Only SaveError is caught, so any other exception leaves the test body and fails
                // it. The other four kinds have to report through the log.
                k.write(1);
            } catch (const com::Tolvi::Saver::SaveError&) {
                ++saveRefused;  // the save file cannot even be created: its caller hears
            }
        }
    std::vector<std::string> problems;
    for (std::size_t i = before; i < log.messages().size(); ++i)
        if (log.messages()[i].type == LogType::Error) problems.push_back(log.messages()[i].text);
    EXPECT_EQ(saveRefused, 3);
    // Stored settings, the service records (the reminders' too), the log: once each.
    EXPECT_EQ(problems.size(), 4u) << ::testing::PrintToString(problems);
    for (const std::string& what : std::vector<std::string>{
             "Could not write stored settings", "Could not write the service record",
             "Could not write " + dir + "/notifications.json", "Could not write the log file"}) {
        // Each text must begin exactly one error. With the total of four above, this leaves no
        // room for an unexpected one.
        EXPECT_EQ(std::count_if(problems.begin(), problems.end(),
                                [&](const std::string& p) { return p.rfind(what, 0) == 0; }),
                  1)
            << what << "\n"
            << ::testing::PrintToString(problems);
    }

    fs::create_directories(dir);
    const std::size_t back = log.messages().size();
    for (const Kind& k : Kinds(dir)) {
        SCOPED_TRACE(k.name);
        // Generation 2 was not written before, so reading it back proves that the first write
        // after the return reached the file.
        k.write(2);
        EXPECT_EQ(k.read(), 2);
    }
    // Counts the errors of the whole test, while `problems` holds those after the removal.
    // Equality therefore means that there were none before it and none since the directory came
    // back.
    EXPECT_EQ(log.Count(LogType::Error), problems.size());
    std::string notes;
    for (std::size_t i = back; i < log.messages().size(); ++i)
        notes += log.messages()[i].text + "\n";
    EXPECT_NE(notes.find("Stored settings written to"), std::string::npos) << notes;
    EXPECT_NE(notes.find("Service records written to"), std::string::npos) << notes;
    EXPECT_NE(notes.find("notifications.json written again"), std::string::npos) << notes;
    EXPECT_NE(notes.find("The log file " + dir + "/runner.log is written again"), std::string::npos)
        << notes;
}

// The shipped main scene, played by the bot, while its data directory goes away for two
// levels and comes back.
TEST(VanishingDataDirectory, TheGameGoesOnAndItsFilesAreWrittenAgain) {
    engine::Debug::SetEchoToStderr(false);
    app::RegisterAllTypes();
    engine::Settings::SetContentRoot(SHIPPED_CONTENT_DIR);
    engine::testing::TestWorld t(5);
    const std::string dir = t.dataDir();
    engine::Debug::SetLogFile(dir + "/runner.log");
    engine::InstallContent(t.world(), SHIPPED_CONTENT_DIR,
                           std::string(SHIPPED_CONTENT_DIR) + "/scenes/main.json");
    int loads = 0;
    // Subscribed before the first scene is loaded. The count of loads is the test's only measure
    // of progress.
    t.world().sceneLoaded().Subscribe([&](engine::Scene, engine::LoadSceneMode) { ++loads; });
    t.world().LoadSceneNow(0);
    engine::HeadlessPlatform platform;
    const auto bot = engine::BotScript(engine::Screen::width(), engine::Screen::height());
    // Runs until n more scenes have loaded, one frame at a time so that the count is checked after
    // each. For two levels the limit is 10800 frames, which turns a stuck bot into a failure and
    // not an endless loop. An ASSERT in here leaves only the lambda, and the test itself goes on.
    auto playLevels = [&](int n) {
        const int until = loads + n;
        for (int frame = 0; loads < until; ++frame) {
            ASSERT_LT(frame, n * 30 * 180) << "the bot no longer gets through the levels";
            ASSERT_NO_THROW(engine::RunFrames(t.world(), platform, 1, bot));
        }
    };
    // Returns every error since the start, so the lists taken at different stages can be compared
    // directly.
    auto errors = [&] { return t.log().Texts(LogType::Error); };
    playLevels(2);
    ASSERT_EQ(errors(), std::vector<std::string>{});

    fs::remove_all(dir);
    playLevels(2);
    const auto gone = errors();
    // The game writes again and again during two levels, yet each file may be reported only once.
    // The total below rules out other errors.
    for (const char* what :
         {"Could not write stored settings", "Could not write the service record",
          "Could not write the log file"}) {
        EXPECT_EQ(std::count_if(gone.begin(), gone.end(),
                                [&](const std::string& e) { return e.rfind(what, 0) == 0; }),
                  1)
            << what << "\n"
            << ::testing::PrintToString(gone);
    }
    EXPECT_EQ(gone.size(), 3u) << ::testing::PrintToString(gone);

    fs::create_directories(dir);
    playLevels(2);
    // The list is cumulative, so being equal to `gone` means that no error was added during the
    // last two levels.
    EXPECT_EQ(errors(), gone) << "nothing more went wrong";
    EXPECT_TRUE(t.log().ContainsSubstring(LogType::Log, "Stored settings written to"));
    EXPECT_TRUE(t.log().ContainsSubstring(LogType::Log, "Service records written to"));
    EXPECT_TRUE(t.log().ContainsSubstring(LogType::Log, "is written again"));
    // Reads the files themselves, as the messages alone do not prove their content. The directory
    // was made anew, so whatever is in it was written after the return.
    const auto prefs = nlohmann::json::parse(ReadFile(dir + "/prefs.json"));
    EXPECT_TRUE(prefs.contains("Level") || prefs.contains("Tries")) << prefs.dump();
    EXPECT_NE(ReadFile(dir + "/analytics.jsonl").find("\"LevelStart\""), std::string::npos);
    EXPECT_NE(ReadFile(dir + "/runner.log").find("is written again"), std::string::npos);
    // The log file setting outlives this test, so it is cleared before the data directory's owner,
    // `t`, goes out of scope.
    engine::Debug::SetLogFile("");
}

}  // namespace
}  // namespace crashtest
