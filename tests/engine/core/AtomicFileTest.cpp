// The one atomic-write routine: concurrent writers of one file, temporaries left by killed
// writers, the file mode and the split between "could not create" and "failed later"; the
// flushes a simulation may turn off; and the appends, which end a torn last line before
// they add theirs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
