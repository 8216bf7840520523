// Stored settings: values survive a restart, are written at the end of the frame that
// changed them, and a damaged file is kept aside while the store starts empty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/FileAccess.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
const auto& ReadAll = testing::ReadFile;

class Progress : public Behaviour {
  public:
    void Update() override {
        if (Time::frameCount == 2) {
            PlayerPrefs::SetInt("Level", PlayerPrefs::GetInt("Level", 1) + 1);
            PlayerPrefs::SetFloat("Volume", 0.35f);
            PlayerPrefs::SetString("Name", "Zoë \"the\" runner");
        }
    }
};

TEST(PlayerPrefs, ValuesSurviveARestartWrittenAtFrameEnd) {
    testing::TestWorld tw;
    tw.world().CreateGameObject("P")->AddComponent<Progress>();
    tw.Step(2);
    tw.Restart();  // as after a crash: nothing saved explicitly
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume"), 0.35f);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Zoë \"the\" runner");
    EXPECT_TRUE(PlayerPrefs::HasKey("Level"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Tries"));
    // A value of another type reads as the default, as does a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("Volume", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("Level", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("Tries", 2.5f), 2.5f);
    // Only the settings file is left: the temporary file was renamed over it.
    EXPECT_EQ(FilesIn(tw.dataDir()), (std::vector<std::string>{"prefs.json"}));
}

TEST(PlayerPrefs, DeleteAndOverwriteAreStoredToo) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("A", 1);
    PlayerPrefs::SetInt("B", 2);
    PlayerPrefs::SetInt("C", 3);
    tw.Step();
    PlayerPrefs::DeleteKey("A");
    PlayerPrefs::SetString("B", "two");
    tw.Step();
    tw.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("A"));
    EXPECT_EQ(PlayerPrefs::GetString("B"), "two");
    EXPECT_EQ(PlayerPrefs::GetInt("C"), 3);
    PlayerPrefs::DeleteAll();
    tw.Step();
    tw.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("C"));
}

TEST(PlayerPrefs, PauseAndQuitSave) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Paused", 1);
    tw.world().SendApplicationPause(true);
    PlayerPrefs::Reload();  // drop memory: only what is on disk counts
    EXPECT_EQ(PlayerPrefs::GetInt("Paused"), 1);
    PlayerPrefs::SetInt("Quit", 1);
    tw.world().SendApplicationQuit();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("Quit"), 1);
}

struct DamagedCase {
    const char* name;
    std::string content;
};
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedFile, IsKeptAsideAndTheStoreStartsEmpty) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Level", 7);
    tw.Step();
    const std::string path = PlayerPrefs::FilePath();
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << GetParam().content; }
    tw.Restart();

    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "is damaged"))
        << ::testing::PrintToString(tw.log().Texts(LogType::Error));
    auto files = FilesIn(tw.dataDir());
    ASSERT_EQ(files.size(), 1u);
    const std::string aside = tw.dataDir() + "/" + files[0];
    EXPECT_EQ(files[0].rfind("prefs.json.damaged-", 0), 0u) << files[0];
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, aside));

    // New progress goes to a new file; the damaged one is left as it was.
    PlayerPrefs::SetInt("Level", 2);
    tw.Step();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 2);
    EXPECT_EQ(ReadAll(aside), GetParam().content);
    EXPECT_EQ(FilesIn(tw.dataDir()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, DamagedFile,
    ::testing::Values(DamagedCase{"Garbage", "\x01\x02 not json"},
                      DamagedCase{"Truncated", "{\"Level\": 7, \"Na"},
                      DamagedCase{"NotAnObject", "[1, 2, 3]"}, DamagedCase{"Empty", ""},
                      DamagedCase{"TextAfterANulByte", std::string("{\"Level\": 7}\0{", 14)}),
    [](const auto& info) { return std::string(info.param.name); });

// A file past the cap on files read whole is not read, and this run's values never replace it.
TEST(PlayerPrefs, AFileLargerThanTheCapIsUnreadableAndNotWrittenOver) {
    testing::TestWorld tw;
    const std::string path = PlayerPrefs::FilePath();
    const off_t size = static_cast<off_t>(kMaxFileRead) + 1;
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);  // sparse: nothing of it reaches the disk
        ::close(fd);
    }
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    EXPECT_TRUE(tw.log().Contains(LogType::Error,
                                  "Stored settings file " + path +
                                      " is larger than the limit of 64 MB for a file read whole; "
                                      "playing on without it, and it is not written over"))
        << ::testing::PrintToString(tw.log().Texts(LogType::Error));
    PlayerPrefs::SetInt("Level", 2);
    tw.Step();
    PlayerPrefs::Save();
    // Progress that does not reach the disk is a failure its caller hears of.
    EXPECT_EQ(PlayerPrefs::WriteFailure(),
              path +
                  " is larger than the limit of 64 MB for a file read whole, so it is not "
                  "written over");
    EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(size));
    EXPECT_EQ(FilesIn(tw.dataDir()), std::vector<std::string>{"prefs.json"});
}

// Files larger than `bytes` cannot be written while it lives (writes fail with EFBIG).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

  private:
    rlimit saved_{};
    void (*old_)(int);
};

std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& f : FilesIn(dir))
        if (f.rfind(prefix, 0) == 0) out.push_back(f);
    return out;
}

TEST(PlayerPrefs, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    testing::TestWorld tw;
    const std::string damaged = "{\"Level\": 41, \"Tries\": 9, \"Name\": \"lost in a crash";
    { std::ofstream(PlayerPrefs::FilePath(), std::ios::binary) << damaged; }
    {
        FileSizeLimit limit(8);  // the copy aside cannot be written
        EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
        PlayerPrefs::SetInt("Level", 1);
        tw.Step();  // a write is due, but it would destroy the only copy
    }
    const auto errors = tw.log().Texts(LogType::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("could not be copied aside"), std::string::npos) << errors[0];
    for (const auto& e : errors) EXPECT_EQ(e.find("kept as"), std::string::npos) << e;
    EXPECT_EQ(ReadAll(PlayerPrefs::FilePath()), damaged);
    EXPECT_TRUE(FilesStartingWith(tw.dataDir(), "prefs.json.damaged-").empty());

    // Once the copy can be made, it is made before the file is replaced.
    tw.RunFor(1.1);
    const auto aside = FilesStartingWith(tw.dataDir(), "prefs.json.damaged-");
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(FilesIn(tw.dataDir()));
    EXPECT_EQ(ReadAll(tw.dataDir() + "/" + aside[0]), damaged);
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 1);
}

TEST(PlayerPrefs, AHandEditedFileKeepsEveryValueTheStoreCanHoldAndACopyOfTheRest) {
    testing::TestWorld tw;
    const std::string edited = R"({
  "Level": 12,
  "Tries": 3,
  "Volume": 0.5,
  "Name": "Zoë",
  "Negative": -2147483648,
  "Sound": true,
  "Unlocked": [1, 2],
  "Nothing": null,
  "Profile": {"a": 1},
  "Coins": 99999999999,
  "Debt": -3000000000,
  "Huge": 1e40
})";
    { std::ofstream(PlayerPrefs::FilePath(), std::ios::binary) << edited; }
    tw.Restart();

    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Tries"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("Volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Zoë");
    EXPECT_EQ(PlayerPrefs::GetInt("Negative"), std::numeric_limits<int>::min());
    for (const char* key : {"Sound", "Unlocked", "Nothing", "Profile", "Coins", "Debt", "Huge"}) {
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        const std::string quoted = std::string(1, '"').append(key).append("\" is ");
        EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, quoted))
            << key << ": " << ::testing::PrintToString(tw.log().Texts(LogType::Error));
    }
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "the integer 99999999999 is outside"));
    EXPECT_TRUE(tw.log().ContainsSubstring(LogType::Error, "the number 1e+40 is outside"));
    const auto copies = FilesStartingWith(tw.dataDir(), "prefs.json.original-");
    ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(FilesIn(tw.dataDir()));
    EXPECT_EQ(ReadAll(tw.dataDir() + "/" + copies[0]), edited);
    EXPECT_TRUE(
        tw.log().ContainsSubstring(LogType::Error, "kept as " + tw.dataDir() + "/" + copies[0]));

    // The file is rewritten with what the store holds, so the next start reads it cleanly
    // and makes no second copy.
    tw.Step();
    tw.log().Clear();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Tries"), 3);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
    EXPECT_EQ(FilesIn(tw.dataDir()).size(), 2u);
}

TEST(PlayerPrefs, TemporariesLeftByKilledWritersGoAtTheNextSave) {
    testing::TestWorld tw;
    // What a game killed during its writes left behind: the older name and the current one.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string pid = std::to_string(ended);
    for (const std::string& name : {"prefs.json.tmp-" + pid, "prefs.json.tmp-" + pid + "-1a2b-7"})
        std::ofstream(tw.dataDir() + "/" + name) << "{\"Level\": ";
    PlayerPrefs::SetInt("Level", 3);
    tw.Step();
    EXPECT_EQ(FilesIn(tw.dataDir()), (std::vector<std::string>{"prefs.json"}));
}

class EveryFrame : public Behaviour {
  public:
    void Update() override { PlayerPrefs::SetInt("Frame", static_cast<int>(Time::frameCount)); }
};

TEST(PlayerPrefs, AFailingWriteIsLoggedOnceRetriedLaterAndItsRecoveryLogged) {
    testing::TestWorld tw;
    const std::string gone = tw.dataDir() + "/gone";
    Application::SetPersistentDataPath(gone);
    fs::remove_all(gone);  // removed while the game runs
    tw.world().CreateGameObject("P")->AddComponent<EveryFrame>();
    tw.Step();  // the first attempt fails at once
    const double failedAt = tw.world().realTime();
    tw.RunFor(10);  // retried 1, 3 and 7 s after the first failure: the next try is at 15 s
    ASSERT_EQ(tw.log().Count(LogType::Error), 1u)
        << ::testing::PrintToString(tw.log().Texts(LogType::Error));
    const std::string error = tw.log().Texts(LogType::Error)[0];
    EXPECT_EQ(
        error.rfind("Could not write stored settings: cannot create a temporary file beside " +
                        gone + "/prefs.json: No such file or directory",
                    0),
        0u)
        << error;
    EXPECT_NE(PlayerPrefs::WriteFailure().find("No such file or directory"), std::string::npos);

    fs::create_directories(gone);
    while (tw.world().realTime() < failedAt + 15 - 0.05) {
        tw.Step();
        ASSERT_FALSE(fs::exists(gone + "/prefs.json"))
            << "retried early, at " << tw.world().realTime() - failedAt;
    }
    tw.Step(2);
    EXPECT_TRUE(fs::exists(gone + "/prefs.json"));
    EXPECT_TRUE(PlayerPrefs::WriteFailure().empty());
    EXPECT_EQ(tw.log().Count(LogType::Error), 1u);
    EXPECT_TRUE(tw.log().ContainsSubstring(
        LogType::Log, "Stored settings written to " + gone + "/prefs.json again, after 4 failed"));
    // From then on each frame writes again.
    tw.Step();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("Frame"), static_cast<int>(Time::frameCount));
}

}  // namespace
}  // namespace engine
