// Whole-file reads under the size cap, JSON text that a NUL byte must not cut short, and
// output files: a device or FIFO is written in place, a symlink followed, and the check
// before a run opens nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"
#include "tests/support/EngineTest.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// lstat looks at the path itself, so a symlink that leads to a FIFO does not count as one, and a
// missing path gives false.
bool IsFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// One text and one why serve all three calls. The reason is compared only for the directory, which
// exists but cannot be read as a file and so must come back as Unreadable, not Missing.
TEST(ReadWholeFile, ReadsAFileAndTellsAMissingOneFromOneThatCannotBeRead) {
    testing::TempDir dir;
    const std::string file = dir.path() + "/a.json";
    std::ofstream(file) << "[1, 2]";
    std::string text, why;
    EXPECT_EQ(ReadWholeFile(file, text, why), ReadOutcome::Read);
    EXPECT_EQ(text, "[1, 2]");
    EXPECT_EQ(ReadWholeFile(dir.path() + "/none.json", text, why), ReadOutcome::Missing);
    EXPECT_EQ(ReadWholeFile(dir.path(), text, why), ReadOutcome::Unreadable);
    EXPECT_EQ(why, "is a directory");
}

TEST(ReadWholeFile, RefusesWhatIsLargerThanTheCap) {
    testing::TempDir dir;
    const std::string file = dir.path() + "/big.json";
    // One byte over the cap of 100 passed below. The same file is then read with a cap of 101,
    // which shows that the limit is inclusive: a file of exactly the cap's size still passes.
    std::ofstream(file) << std::string(101, ' ');
    std::string text, why;
    EXPECT_EQ(ReadWholeFile(file, text, why, 100), ReadOutcome::Unreadable);
    EXPECT_EQ(why, "is larger than the limit of 100 bytes for a file read whole");
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(ReadWholeFile(file, text, why, 101), ReadOutcome::Read);

    // A device states no size: the cap holds while reading. A sparse file states its size.
    for (const std::string& endless : {std::string("/dev/zero"), dir.path() + "/sparse.dat"}) {
        SCOPED_TRACE(endless);
        if (endless != "/dev/zero") {
            const int fd = ::open(endless.c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            // One byte past the cap, set by length alone, so the file states a size over the limit
            // without that much data being written.
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxFileRead) + 1), 0);
            ::close(fd);
        }
        EXPECT_EQ(ReadWholeFile(endless, text, why), ReadOutcome::Unreadable);
        EXPECT_EQ(why, "is larger than the limit of 64 MB for a file read whole");
        // The string still held the 101 spaces of the last good read when the loop began, so this
        // also shows that a refused read clears old content and leaves no partial text behind.
        EXPECT_TRUE(text.empty());
    }
}

TEST(JsonText, ANulByteIsNeverTheEndOfTheText) {
    struct Case {
        std::string text, message;
    } cases[] = {
        {std::string("123\0", 4),
         "not valid JSON: text after the JSON value (a NUL byte at line 1, column 4)"},
        {std::string("{\"a\": 1}\n\0garbage", 17),
         "not valid JSON: text after the JSON value (a NUL byte at line 2, column 1)"},
        {std::string("[1,\0 2]", 7), "(the text holds a NUL byte at line 1, column 4)"},
        {std::string("\"a\0b\"", 5), "(the text holds a NUL byte at line 1, column 3)"},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        JsonProblem problem;
        EXPECT_FALSE(ParseJsonText(c.text, out, problem)) << c.text;
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << problem.message;
    }
    nlohmann::json out;
    JsonProblem problem;
    EXPECT_TRUE(ParseJsonText("[1, 2] \n", out, problem)) << problem.message;
}

// The parser would keep the last of two equal keys, losing the first value without a word.
TEST(JsonText, AKeyGivenTwiceInOneObjectIsRefusedWithTheObjectsPath) {
    // The path names the object that holds the repeated key, with array indexes from zero: the
    // second element of the list is $.list[1]. In the last case an inner object uses "k" between
    // the two uses in "o", so the keys seen in the outer object must survive the inner one opening
    // and closing.
    struct Case {
        std::string text, path, key;
    } cases[] = {
        {R"({"a": 1, "a": 2})", "$", "a"},
        {R"({"list": [{"x": 1}, {"y": [], "y": {}}]})", "$.list[1]", "y"},
        {R"({"o": {"k": 1, "j": {"k": 2}, "k": 3}})", "$.o", "k"},
    };
    for (const Case& c : cases) {
        nlohmann::json out;
        JsonProblem problem;
        EXPECT_FALSE(ParseJsonText(c.text, out, problem)) << c.text;
        EXPECT_EQ(problem.path, c.path) << c.text;
        EXPECT_EQ(problem.message, "the key \"" + c.key + "\" appears twice in one object");
    }
    nlohmann::json out;
    JsonProblem problem;
    EXPECT_TRUE(ParseJsonText(R"({"k": {"k": 1}, "j": [{"k": 2}, {"k": 3}]})", out, problem))
        << "the same key in different objects is fine: " << problem.message;
}

TEST(WriteOutputFile, AFifoIsWrittenAndStaysAFifo) {
    testing::TempDir dir;
    const std::string fifo = dir.path() + "/out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Open for reading first, without waiting for a writer, so the write does not block.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The six bytes wait in the pipe until the read below, so one thread can play both ends.
    const AtomicWriteResult r = WriteOutputFile(fifo, "report", 6);
    ASSERT_TRUE(r.ok) << r.error;
    // Zero-filled and longer than the report, so the bytes read end in a NUL and can be taken as a
    // C string.
    char buf[16] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 6);
    ::close(reader);
    EXPECT_EQ(std::string(buf), "report");
    EXPECT_TRUE(IsFifo(fifo));
    // Nothing else may appear in the directory: a temporary left beside the FIFO would show here.
    EXPECT_EQ(testing::FilesIn(dir.path()), std::vector<std::string>{"out.fifo"});
}

TEST(WriteOutputFile, ASymlinkIsFollowedAndADirectoryRefused) {
    testing::TempDir dir;
    const std::string target = dir.path() + "/real.json";
    std::ofstream(target) << "old";
    // The link's target is relative, so it is resolved from the link's directory and not from the
    // working directory of the test.
    fs::create_symlink("real.json", dir.path() + "/link.json");
    AtomicWriteResult r = WriteOutputFile(dir.path() + "/link.json", "new", 3);
    ASSERT_TRUE(r.ok) << r.error;
    // Renaming a new file over the given path would have replaced the link itself and left
    // real.json with "old".
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/link.json"));
    EXPECT_EQ(testing::ReadFile(target), "new");

    // A dangling link gets the file it names.
    fs::create_symlink(dir.path() + "/made.json", dir.path() + "/dangling.json");
    r = WriteOutputFile(dir.path() + "/dangling.json", "made", 4);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/dangling.json"));
    EXPECT_EQ(testing::ReadFile(dir.path() + "/made.json"), "made");

    r = WriteOutputFile(dir.path(), "x", 1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cannot write " + dir.path() + ": it is a directory");
}

// /dev/fd/N (and /dev/stdout) lead through /proc to a file another holds open: replacing it
// would leave that holder writing to a file no longer there.
TEST(WriteOutputFile, AFileHeldOpenReachedThroughProcIsAppendedTo) {
    testing::TempDir dir;
    const std::string file = dir.path() + "/log.txt";
    // With O_APPEND each write through this descriptor goes to the current end of the file, so
    // "end" lands after the report whatever was added in between.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "summary\n", 8), 8);
    std::string why;
    EXPECT_TRUE(CheckOutputPath("/dev/fd/" + std::to_string(fd), why)) << why;
    const AtomicWriteResult r = WriteOutputFile("/dev/fd/" + std::to_string(fd), "report\n", 7);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(::write(fd, "end\n", 4), 4);
    ::close(fd);
    // All three parts in order: replacing the file would leave only "report" at this path, and
    // truncating it would lose "summary".
    EXPECT_EQ(testing::ReadFile(file), "summary\nreport\nend\n");
}

TEST(CheckOutputPath, LooksAtTheTargetAndItsDirectoryWithoutOpeningAFifo) {
    testing::TempDir dir;
    const std::string fifo = dir.path() + "/out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link sits in a directory that exists, but its target does not, so the check has to judge
    // the directory of the target. The message expected below names that one.
    fs::create_symlink("missing/r.json", dir.path() + "/astray.json");
    std::string why;
    // No reader: opening the FIFO to write would wait here for ever.
    EXPECT_TRUE(CheckOutputPath(fifo, why)) << why;
    EXPECT_TRUE(CheckOutputPath(dir.path() + "/new.json", why)) << why;
    // A bare name has no directory part, and must pass as a file in the working directory.
    EXPECT_TRUE(CheckOutputPath("relative.json", why)) << why;
    EXPECT_FALSE(CheckOutputPath(dir.path() + "/missing/r.json", why));
    EXPECT_EQ(why, "its directory " + dir.path() + "/missing does not exist");
    EXPECT_FALSE(CheckOutputPath(dir.path() + "/astray.json", why));
    EXPECT_EQ(why, "its directory " + dir.path() + "/missing does not exist");
    EXPECT_FALSE(CheckOutputPath(dir.path(), why));
    EXPECT_EQ(why, "it is a directory");
    // Here the parent exists but is a regular file, which gets its own message instead of the one
    // for a missing directory.
    std::ofstream(dir.path() + "/file") << "x";
    EXPECT_FALSE(CheckOutputPath(dir.path() + "/file/r.json", why));
    EXPECT_EQ(why, dir.path() + "/file is not a directory");
    EXPECT_TRUE(IsFifo(fifo));
}

}  // namespace
}  // namespace engine
