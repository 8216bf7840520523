// The one atomic-write routine: concurrent writers of one file, temporaries left by killed
// writers, the file mode and the split between "could not create" and "failed later"; the
// flushes a simulation may turn off; the previous file kept beside; and the appends, which
// end or cut a torn last line before they add theirs, under a lock, and cut a failed one back.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/AtomicFile.h"
#include "tests/support/EngineTest.h"

// The flushes this process asks of the system: this definition stands in for the C
// library's, which it then calls.
static std::atomic<int> gFlushes{0};
extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    ++gFlushes;
    return real(fd);
}

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
const auto& ReadAll = testing::ReadFile;

void Touch(const std::string& path) {
    std::ofstream(path) << "partial";
}

// The pid of a process that has certainly ended.
pid_t EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AtomicFile, WritesTheWholeFileWithItsModeAndLeavesNoTemporary) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/prefs.json";
    const mode_t old = ::umask(022);
    AtomicWriteResult r = WriteFileAtomically(path, "first", 5);
    ASSERT_TRUE(r.ok) << r.error;
    r = WriteFileAtomically(path, "second", 6, 0640);
    ::umask(old);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadAll(path), "second");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"prefs.json"}));
}

TEST(AtomicFile, ConcurrentWritersOfOneFileNeverFailEachOther) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/out.dat";
    std::vector<std::string> errors[2];
    auto writer = [&](int w) {
        const std::string text(4096, static_cast<char>('a' + w));
        for (int i = 0; i < 200; ++i) {
            AtomicWriteResult r = WriteFileAtomically(path, text.data(), text.size());
            if (!r.ok) errors[w].push_back(r.error);
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errors[0].empty()) << errors[0].front();
    EXPECT_TRUE(errors[1].empty()) << errors[1].front();
    const std::string final = ReadAll(path);
    EXPECT_TRUE(final == std::string(4096, 'a') || final == std::string(4096, 'b'));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"out.dat"}));
}

TEST(AtomicFile, TemporariesOfEndedWritersGoAtTheNextWriteLiveOnesStay) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/prefs.json";
    const std::string ended = std::to_string(EndedPid());
    const pid_t live = ::fork();
    if (live == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string livePid = std::to_string(live);
    const std::string self = std::to_string(::getpid());
    const std::vector<std::string> stale = {
        "prefs.json.tmp-" + ended,                       // the older name, pid only
        "prefs.json.tmp-" + ended + "-5f3a-0",           // another writer, ended
        "prefs.json.tmp-" + self + "-earlierprocess-2",  // this pid's previous owner
    };
    const std::vector<std::string> kept = {
        "prefs.json.tmp-" + livePid + "-77aa-1",  // a writer still at work
        "prefs.json.tmp-notes",                   // not a temporary of ours
        "other.json.tmp-" + ended,                // another file's
    };
    for (auto& n : stale) Touch(dir.path() + "/" + n);
    for (auto& n : kept) Touch(dir.path() + "/" + n);

    AtomicWriteResult r = WriteFileAtomically(path, "{}", 2);
    ::kill(live, SIGKILL);
    ::waitpid(live, nullptr, 0);
    ASSERT_TRUE(r.ok) << r.error;

    std::vector<std::string> want = kept;
    want.push_back("prefs.json");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FilesIn(dir.path()), want);
}

TEST(AtomicFile, AFileThatCannotBeCreatedIsToldApartFromALaterFailure) {
    testing::TempDir dir;
    AtomicWriteResult r = WriteFileAtomically(dir.path() + "/missing/prefs.json", "x", 1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.created);
    EXPECT_NE(r.error.find("cannot create a temporary file beside " + dir.path() +
                           "/missing/prefs.json: "),
              std::string::npos)
        << r.error;
    EXPECT_NE(r.error.find("No such file or directory"), std::string::npos) << r.error;

    // A write that runs out of room (a file size limit here) fails after creating the
    // temporary: the old file stays whole and the temporary goes.
    const std::string path = dir.path() + "/save.dat";
    ASSERT_TRUE(WriteFileAtomically(path, "old", 3).ok);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string big(1024, 'n');
    r = WriteFileAtomically(path, big.data(), big.size());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.created);
    EXPECT_NE(r.error.find("cannot write"), std::string::npos) << r.error;
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"save.dat"}));
}

// Each call with what the file held when the observer was called.
std::vector<std::pair<std::string, std::string>> gWritten;
void NoteWritten(const std::string& path) {
    gWritten.emplace_back(path, testing::ReadFile(path));
}

TEST(AtomicFile, TheObserverHearsOfEachChangedFileOnceItLandsAndOfNoFailedWrite) {
    testing::TempDir dir;
    gWritten.clear();
    SetFileWrittenObserver(&NoteWritten);
    const std::string prefs = dir.path() + "/prefs.json", log = dir.path() + "/runner.log";
    ASSERT_TRUE(WriteFileAtomically(prefs, "{}", 2).ok);
    std::string error;
    ASSERT_TRUE(AppendToFile(log, "line\n", error)) << error;
    EXPECT_FALSE(WriteFileAtomically(dir.path() + "/missing/save.dat", "x", 1).ok);
    EXPECT_FALSE(AppendToFile(dir.path() + "/missing/analytics.jsonl", "x\n", error));
    SetFileWrittenObserver(nullptr);
    ASSERT_TRUE(WriteFileAtomically(prefs, "{ }", 3).ok);
    // Each is told once the new content is in place, so a copy made then is the new one.
    using Seen = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(gWritten, (Seen{{prefs, "{}"}, {log, "line\n"}}));

    // A write that keeps the previous file changes that file too.
    gWritten.clear();
    SetFileWrittenObserver(&NoteWritten);
    ASSERT_TRUE(WriteFileKeepingPrevious(prefs, prefs + ".prev", "{\"a\":1}", 7).ok);
    SetFileWrittenObserver(nullptr);
    EXPECT_EQ(gWritten, (Seen{{prefs + ".prev", "{ }"}, {prefs, "{\"a\":1}"}}));
}

TEST(AtomicFile, AnAppendStartsOnANewLine) {
    struct Case {
        const char* name;
        std::optional<std::string> before;
        std::string after;
    };
    const Case cases[] = {
        {"no file yet", std::nullopt, "new\n"},
        {"an empty file", "", "new\n"},
        {"whole lines", "one\n", "one\nnew\n"},
        {"a torn last line", "one\ntw", "one\ntw\nnew\n"},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string path = dir.path() + "/records.jsonl";
        if (c.before) std::ofstream(path, std::ios::binary) << *c.before;
        std::string error;
        EXPECT_TRUE(AppendToFile(path, "new\n", error)) << c.name << ": " << error;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
    }
    std::string error;
    EXPECT_FALSE(AppendToFile("/nonexistent-dir/records.jsonl", "x\n", error));
    EXPECT_EQ(error, "cannot open /nonexistent-dir/records.jsonl: No such file or directory");
}

// Files larger than `bytes` cannot be written while it lives: a full disk (SIGXFSZ ignored,
// as a full disk raises none).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_);
    }

  private:
    rlimit saved_{};
    void (*old_)(int);
};

TEST(AtomicFile, AnAppendThatRunsOutOfRoomIsCutBackOff) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/records.jsonl";
    std::ofstream(path, std::ios::binary) << "one\n";
    std::string error;
    {
        FileSizeLimit limit(10);  // room for six bytes of the record: a short write
        EXPECT_FALSE(AppendToFile(path, "a record that does not fit\n", error));
    }
    EXPECT_NE(error.find("cannot append to " + path + ": File too large"), std::string::npos)
        << error;
    EXPECT_EQ(ReadAll(path), "one\n");
    // Through one descriptor kept open (the log's way), and then with room again.
    std::string openError;
    const int fd = OpenForAppend(path, openError);
    ASSERT_GE(fd, 0) << openError;
    {
        FileSizeLimit limit(6);
        EXPECT_FALSE(AppendAll(fd, "entry that does not fit\n", error));
    }
    EXPECT_EQ(ReadAll(path), "one\n");
    EXPECT_TRUE(AppendAll(fd, "two\n", error)) << error;
    ::close(fd);
    EXPECT_EQ(ReadAll(path), "one\ntwo\n");
}

TEST(AtomicFile, ARecordFileCutsATornLastRecordOffAndSaysHowMuch) {
    struct Case {
        const char* name;
        std::string before, after;
        std::size_t cut;
    };
    const Case cases[] = {
        {"no file yet", "", "new\n", 0},
        {"whole lines", "one\n", "one\nnew\n", 0},
        {"a torn last record", "one\n{\"service\":\"dis", "one\nnew\n", 15},
        {"only a torn record", "{\"serv", "new\n", 6},
        {"a torn record longer than a read block", "one\n" + std::string(10000, 'x'), "one\nnew\n",
         10000},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string path = dir.path() + "/records.jsonl";
        if (!c.before.empty()) std::ofstream(path, std::ios::binary) << c.before;
        std::string error;
        std::size_t cut = 99;
        EXPECT_TRUE(AppendToFile(path, "new\n", error, TornTail::Cut, &cut)) << c.name << error;
        EXPECT_EQ(ReadAll(path), c.after) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
    }
}

// Runs sharing a data directory: a record another writer is still appending (under its lock)
// is not taken for torn.
TEST(AtomicFile, ATailBeingWrittenUnderAnotherWritersLockIsLeftAlone) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/records.jsonl";
    const int other = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    ASSERT_EQ(::write(other, "one\ntw", 6), 6);
    std::atomic<bool> appended{false};
    std::string error;
    std::thread writer([&] {
        std::size_t cut = 0;
        EXPECT_TRUE(AppendToFile(path, "new\n", error, TornTail::Cut, &cut)) << error;
        EXPECT_EQ(cut, 0u);
        appended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(appended) << "appended while another writer held the lock";
    ASSERT_EQ(::write(other, "o\n", 2), 2);
    ::flock(other, LOCK_UN);
    writer.join();
    ::close(other);
    EXPECT_EQ(ReadAll(path), "one\ntwo\nnew\n");
}

TEST(AtomicFile, TheFileAsItWasIsKeptBesideAtEachWrite) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/prefs.json", previous = path + ".prev";
    ASSERT_TRUE(WriteFileKeepingPrevious(path, previous, "first", 5).ok);
    EXPECT_FALSE(fs::exists(previous)) << "nothing to keep at the first write";
    ASSERT_TRUE(WriteFileKeepingPrevious(path, previous, "second", 6).ok);
    EXPECT_EQ(ReadAll(previous), "first");
    ASSERT_TRUE(WriteFileKeepingPrevious(path, previous, "third", 5).ok);
    EXPECT_EQ(ReadAll(previous), "second");
    EXPECT_EQ(ReadAll(path), "third");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"prefs.json", "prefs.json.prev"}));
    // Two names of one file would make the next write change the previous copy too.
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(path.c_str(), &a), 0);
    ASSERT_EQ(::stat(previous.c_str(), &b), 0);
    EXPECT_NE(a.st_ino, b.st_ino);

    // A writer stopped between its two renames leaves both names on one file; the next write
    // keeps that file and leaves no temporary.
    fs::remove(previous);
    fs::create_hard_link(path, previous);
    ASSERT_TRUE(WriteFileKeepingPrevious(path, previous, "fourth", 6).ok);
    EXPECT_EQ(ReadAll(previous), "third");
    EXPECT_EQ(ReadAll(path), "fourth");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"prefs.json", "prefs.json.prev"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A player's writes reach the disk (the file, then the directory of the rename); a
// simulation may turn that off and still never sees a half-written file.
TEST(AtomicFile, DurableWritesFlushFileAndDirectoryUnlessTurnedOff) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/prefs.json";
    ASSERT_TRUE(DurableWrites());
    int before = gFlushes;
    ASSERT_TRUE(WriteFileAtomically(path, "first", 5).ok);
    EXPECT_EQ(gFlushes - before, 2);

    SetDurableWrites(false);
    before = gFlushes;
    const AtomicWriteResult r = WriteFileAtomically(path, "second", 6);
    SetDurableWrites(true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(gFlushes - before, 0);
    EXPECT_EQ(ReadAll(path), "second");
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"prefs.json"}));
}

}  // namespace
}  // namespace engine
