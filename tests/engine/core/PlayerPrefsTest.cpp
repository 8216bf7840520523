// Stored settings: values survive a restart, are written at the end of the frame that
// changed them, a damaged file is kept aside while the store goes on from the previous copy,
// a file that cannot be read is never written over, and a value of another kind is kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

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

// A reader that polls a value every frame reads it again only when Changes() moved: every
// way a value can change moves it, and reading moves nothing.
TEST(PlayerPrefs, ChangesMovesWithEveryChangeAndNotWithReads) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Level", 3);
    struct Case {
        const char* what;
        void (*act)();
        bool moves;
    };
    const Case cases[] = {
        {"GetInt", [] { PlayerPrefs::GetInt("Level"); }, false},
        {"GetFloat", [] { PlayerPrefs::GetFloat("Level"); }, false},
        {"GetString", [] { PlayerPrefs::GetString("Level"); }, false},
        {"HasKey", [] { PlayerPrefs::HasKey("Level"); }, false},
        {"Save", [] { PlayerPrefs::Save(); }, false},
        {"SetInt", [] { PlayerPrefs::SetInt("Level", 4); }, true},
        {"SetInt of the same value", [] { PlayerPrefs::SetInt("Level", 4); }, true},
        {"SetFloat", [] { PlayerPrefs::SetFloat("Volume", 0.5f); }, true},
        {"SetString", [] { PlayerPrefs::SetString("Name", "x"); }, true},
        {"DeleteKey", [] { PlayerPrefs::DeleteKey("Name"); }, true},
        {"DeleteAll", [] { PlayerPrefs::DeleteAll(); }, true},
        {"Reload", [] { PlayerPrefs::Reload(); }, true},
    };
    for (const Case& c : cases) {
        PlayerPrefs::GetInt("Level");  // read, as a poller would
        const std::uint64_t before = PlayerPrefs::Changes();
        c.act();
        EXPECT_EQ(PlayerPrefs::Changes() != before, c.moves) << c.what;
    }
    // Another data directory holds other values: the next reading must see them.
    PlayerPrefs::SetInt("Level", 5);
    tw.Step();
    const std::uint64_t before = PlayerPrefs::Changes();
    testing::TempDir other;
    Application::SetPersistentDataPath(other.path());
    EXPECT_NE(PlayerPrefs::Changes(), before);
    EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), -1);
    const std::uint64_t read = PlayerPrefs::Changes();
    EXPECT_EQ(PlayerPrefs::Changes(), read) << "settled once the new directory is read";
    Application::SetPersistentDataPath(tw.dataDir());
    EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), 5);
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
    // and makes no second copy (the file as it was is also the previous copy now).
    tw.Step();
    tw.log().Clear();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("Tries"), 3);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u);
    EXPECT_EQ(FilesIn(tw.dataDir()).size(), 3u);
    EXPECT_EQ(ReadAll(PlayerPrefs::FilePath() + ".prev"), edited);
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

std::string PreviousPath() {
    return PlayerPrefs::FilePath() + ".prev";
}

// Two wins: the file holds level 7 and its previous copy level 6.
void StoreLevelSixThenSeven(testing::TestWorld& tw) {
    PlayerPrefs::SetInt("Level", 6);
    tw.Step();
    PlayerPrefs::SetInt("Level", 7);
    tw.Step();
}

TEST(PlayerPrefs, EachWriteKeepsTheFileAsItWasBesideIt) {
    testing::TestWorld tw;
    PlayerPrefs::SetInt("Level", 1);
    tw.Step();
    EXPECT_FALSE(fs::exists(PreviousPath()));  // nothing to keep at the first write
    const std::string first = ReadAll(PlayerPrefs::FilePath());
    PlayerPrefs::SetInt("Level", 2);
    PlayerPrefs::SetString("Name", "Ana");
    tw.Step();
    EXPECT_EQ(ReadAll(PreviousPath()), first);
    const std::string second = ReadAll(PlayerPrefs::FilePath());
    PlayerPrefs::SetInt("Level", 3);
    tw.Step();
    EXPECT_EQ(ReadAll(PreviousPath()), second);
    EXPECT_EQ(FilesIn(tw.dataDir()), (std::vector<std::string>{"prefs.json", "prefs.json.prev"}));
}

struct FallbackCase {
    const char* name;
    std::optional<std::string> previous;  // the previous copy's content; none: no copy
    int level;                            // what the store goes on with
    const char* said;
};
void PrintTo(const FallbackCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedFileFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(DamagedFileFallback, GoesOnFromThePreviousCopyAndSaysSoOnce) {
    testing::TestWorld tw;
    const FallbackCase& c = GetParam();
    { std::ofstream(PlayerPrefs::FilePath(), std::ios::binary) << "{\"Level\": 7, \"Tr"; }
    if (c.previous) std::ofstream(PreviousPath(), std::ios::binary) << *c.previous;
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), c.level);
    tw.Step(3);
    const auto errors = tw.log().Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(PlayerPrefs::FilePath() + " is damaged"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.said), std::string::npos) << errors[0];
    // The damaged file is kept aside, the previous copy is left as it was, and the store's
    // values are written back under the file's name.
    EXPECT_EQ(FilesStartingWith(tw.dataDir(), "prefs.json.damaged-").size(), 1u);
    if (c.previous) {
        EXPECT_EQ(ReadAll(PreviousPath()), *c.previous);
    }
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level", -1), c.level);
}

INSTANTIATE_TEST_SUITE_P(
    PreviousCopies, DamagedFileFallback,
    ::testing::Values(FallbackCase{"Whole", "{\"Level\": 6}", 6,
                                   "going on from the previous copy "},
                      FallbackCase{"None", std::nullopt, -1, " and starting empty"},
                      FallbackCase{"DamagedToo", "{\"Level\": 6", -1,
                                   " and starting empty (nor can the previous copy "}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase {
    const char* name;
    const char* reason;  // the system's, as the log gives it
    void (*make)(const std::string& path);
    bool (*unchanged)(const std::string& path);
};
void PrintTo(const UnreadableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableFile : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableFile, IsNotTakenAsAbsentNorWrittenOver) {
    const UnreadableCase& c = GetParam();
    testing::TestWorld tw;
    StoreLevelSixThenSeven(tw);
    const std::string path = PlayerPrefs::FilePath();
    const std::string previous = ReadAll(PreviousPath());
    c.make(path);
    tw.Restart();

    // What can be read is the previous copy: level 6, not the first level.
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 6);
    PlayerPrefs::SetInt("Level", 7);
    PlayerPrefs::Save();
    tw.Step(5);
    const auto errors = tw.log().Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "Stored settings file " + path + " " + c.reason +
                             "; going on from the previous copy " + PreviousPath() +
                             ", and it is not written over");
    EXPECT_TRUE(c.unchanged(path));
    EXPECT_EQ(ReadAll(PreviousPath()), previous);
    EXPECT_EQ(FilesIn(tw.dataDir()).size(), 2u) << ::testing::PrintToString(FilesIn(tw.dataDir()));
    // The run knows its progress did not reach the disk.
    EXPECT_EQ(PlayerPrefs::WriteFailure(), path + " " + c.reason + ", so it is not written over");
}

INSTANTIATE_TEST_SUITE_P(
    ReadErrors, UnreadableFile,
    ::testing::Values(UnreadableCase{"ADirectory", "is a directory",
                                     [](const std::string& p) {
                                         fs::remove(p);
                                         fs::create_directory(p);
                                     },
                                     [](const std::string& p) { return fs::is_directory(p); }},
                      UnreadableCase{"ASymlinkLoop",
                                     "cannot be opened: Too many levels of symbolic links",
                                     [](const std::string& p) {
                                         fs::remove(p);
                                         fs::create_symlink("prefs.json", p);
                                     },
                                     [](const std::string& p) {
                                         std::error_code ec;
                                         return fs::is_symlink(fs::symlink_status(p, ec)) &&
                                                fs::read_symlink(p, ec) == "prefs.json";
                                     }},
                      // Opened as a file would be, a FIFO would hold the game until someone
                      // wrote to it.
                      UnreadableCase{"AFifo", "is not a regular file",
                                     [](const std::string& p) {
                                         fs::remove(p);
                                         ::mkfifo(p.c_str(), 0600);
                                     },
                                     [](const std::string& p) { return fs::is_fifo(p); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Root reads a file whatever its mode; the cases above cover a read error there.
TEST(PlayerPrefs, AFileWithoutReadPermissionIsNotWrittenOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its permissions";
    testing::TestWorld tw;
    StoreLevelSixThenSeven(tw);
    const std::string path = PlayerPrefs::FilePath();
    const std::string content = ReadAll(path);
    fs::permissions(path, fs::perms::none);
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 6);
    PlayerPrefs::SetInt("Level", 7);
    tw.Step(3);
    EXPECT_TRUE(tw.log().ContainsSubstring(
        LogType::Error,
        "prefs.json cannot be opened: Permission denied; going on from the previous copy"));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(path), content);
}

TEST(PlayerPrefs, AWholeNumberWrittenAsAFloatReadsAsAnIntAndKeepsItsKind) {
    testing::TestWorld tw;
    {
        std::ofstream(PlayerPrefs::FilePath())
            << R"({"Level": 7.0, "Tries": 2, "Top": -2147483648.0})";
    }
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("Top"), std::numeric_limits<int>::min());
    PlayerPrefs::SetInt("Tries", 3);
    tw.Step();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Level"), 7.0f);  // still a float in the file
    PlayerPrefs::SetInt("Level", 8);
    tw.Step();
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetFloat("Level", -1.0f), -1.0f);  // now the game's own int
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 8);
    EXPECT_EQ(tw.log().Count(LogType::Error), 0u)
        << ::testing::PrintToString(tw.log().Texts(LogType::Error));
}

struct KindCase {
    const char* name;
    const char* value;  // JSON under "Level"
    const char* said;
};
void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class OtherKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(OtherKind, IsReportedOnceAndTheFileCopiedAsideBeforeAnyWrite) {
    testing::TestWorld tw;
    const std::string file =
        std::string(R"({"Level": )") + GetParam().value + R"(, "Tries": 2, "Name": "Ana"})";
    { std::ofstream(PlayerPrefs::FilePath(), std::ios::binary) << file; }
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Level", 1), 1);
    const auto errors = tw.log().Texts(LogType::Error);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(PlayerPrefs::FilePath() + ": \"Level\" holds " + GetParam().said),
              std::string::npos)
        << errors[0];
    // Nothing is written yet; the first write makes the copy first.
    EXPECT_EQ(FilesIn(tw.dataDir()), (std::vector<std::string>{"prefs.json"}));
    PlayerPrefs::SetInt("Level", 1);
    tw.Step();
    const auto copies = FilesStartingWith(tw.dataDir(), "prefs.json.original-");
    ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(FilesIn(tw.dataDir()));
    EXPECT_EQ(ReadAll(tw.dataDir() + "/" + copies[0]), file);
    tw.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Tries"), 2);
    EXPECT_EQ(PlayerPrefs::GetString("Name"), "Ana");
    EXPECT_EQ(tw.log().Count(LogType::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OtherKind,
                         ::testing::Values(KindCase{"Text", "\"7\"", "the text \"7\""},
                                           KindCase{"Fraction", "7.5", "the number 7.5"},
                                           KindCase{"BeyondAnInt", "3e9", "the number 3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
