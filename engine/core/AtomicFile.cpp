// POSIX implementation: a uniquely named temporary, write, fsync, rename, fsync the directory
// (both flushes skipped when durable writes are off); appends through O_APPEND descriptors
// that first end a torn last line.
#include "engine/core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>

namespace engine {
namespace {

struct Split {
    std::string dir, base;
};

Split SplitPath(const std::string& path) {
    // The last slash divides the path: "save.json" gives {".", "save.json"}, "/a" gives {"/", "a"}
    // and "d/a" gives {"d", "a"}. The root case is apart because the text before its slash is
    // empty, which opendir and open could not use.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Tells this process's temporaries from those of an earlier process that had the same pid.
const std::string& Token() {
    // Made once and then fixed for the life of the process, since WriterRuns tells this process's
    // own temporaries by comparing against it.
    static const std::string token = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                         std::chrono::system_clock::now().time_since_epoch().count();
        char buf[24];
        // The mask keeps 40 bits, so at most 10 hex digits, which always fit in buf. Hex digits
        // hold no '-', so ParseTmp can split a name at its dashes.
        auto r = std::to_chars(buf, buf + sizeof buf,
                               static_cast<unsigned long long>(now) & 0xffffffffffULL, 16);
        return std::string(buf, r.ptr);
    }();
    return token;
}

struct TmpName {
    long pid = 0;
    std::optional<std::string> token;  // absent in the older "<file>.tmp-<pid>" form
};

// "<pid>" or "<pid>-<token>-<n>"; anything else is not ours to judge.
std::optional<TmpName> ParseTmp(std::string_view rest) {
    TmpName t;
    // Parsing stops at the first non-digit: "123-ab12-7" gives pid 123 and the tail "-ab12-7",
    // from which come the token "ab12" and the number 7. A zero or negative pid is refused because
    // kill would take it for a process group.
    auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), t.pid);
    if (ec != std::errc() || t.pid <= 0) return std::nullopt;
    std::string_view tail(p, static_cast<std::size_t>(rest.data() + rest.size() - p));
    if (tail.empty()) return t;
    if (tail[0] != '-') return std::nullopt;
    tail.remove_prefix(1);
    const auto dash = tail.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == tail.size()) return std::nullopt;
    for (char c : tail.substr(dash + 1))
        if (c < '0' || c > '9') return std::nullopt;
    t.token = std::string(tail.substr(0, dash));
    return t;
}

bool WriterRuns(const TmpName& t) {
    // For our own pid, kill would always find a running process, so the token decides. A name with
    // no token, or with another one, was left by an earlier process that had this pid.
    if (t.pid == static_cast<long>(::getpid())) return t.token && *t.token == Token();
    // Signal 0 delivers nothing; it only asks whether the process exists.
    if (::kill(static_cast<pid_t>(t.pid), 0) == 0) return true;
    return errno != ESRCH;  // EPERM: it runs, under another user
}

// Reads errno, so call it before any other system call can overwrite the reason.
std::string Why(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::atomic<bool> gDurable{true};
FileWrittenObserver gObserver = nullptr;

void Written(const std::string& path) {
    if (gObserver) gObserver(path);
}

}  // namespace

void SetFileWrittenObserver(FileWrittenObserver observer) {
    gObserver = observer;
}

void SetDurableWrites(bool durable) {
    gDurable.store(durable, std::memory_order_relaxed);
}

bool DurableWrites() {
    return gDurable.load(std::memory_order_relaxed);
}

std::size_t RemoveStaleTemporaries(const std::string& path) {
    const Split s = SplitPath(path);
    const std::string prefix = s.base + ".tmp-";
    DIR* d = ::opendir(s.dir.c_str());
    if (!d) return 0;
    std::size_t removed = 0;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name(e->d_name);
        // A name must be longer than the prefix, so there is something after it to parse.
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        auto t = ParseTmp(name.substr(prefix.size()));
        if (!t || WriterRuns(*t)) continue;
        // Counted only when the unlink succeeds; another process may have removed the file first.
        if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                                      unsigned mode) {
    // Shared by all threads, so two of them writing the same file get different temporaries.
    static std::atomic<unsigned long> counter{0};
    AtomicWriteResult r;
    RemoveStaleTemporaries(path);

    // Beside the file, so the rename stays within one file system.
    const std::string stem = path + ".tmp-" + std::to_string(::getpid()) + "-" + Token() + "-";
    std::string tmp;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that failure moves on to the next number; any
    // other error ends the loop at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = stem + std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        r.ok = r.created = false;
        r.error = Why("cannot create a temporary file beside " + path);
        return r;
    }
    // The message is built before close and unlink, which could change errno. `open` is false once
    // close has been called, so the descriptor is never closed twice.
    auto fail = [&](const std::string& what, bool open) {
        r.ok = false;
        r.error = Why(what);
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return r;
    };
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    // write may take less than asked: of 10 bytes it may take 4, leaving p 4 further on and 6 to
    // go. A size of 0 skips the loop and yields an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + path, true);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    const bool durable = DurableWrites();
    // The data must reach the disk before the rename; otherwise a power cut could leave the name
    // pointing at content that was never stored.
    if (durable && ::fsync(fd) != 0) return fail("cannot flush " + path, true);
    if (::close(fd) != 0) return fail("cannot close " + path, false);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, false);
    Written(path);
    if (!durable) return r;
    // The rename itself survives a power cut only once the directory is flushed.
    const std::string dir = SplitPath(path).dir;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // EINVAL means this file system cannot sync a directory, which is not counted as a failure.
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
        r.ok = false;
        r.error = Why("the file was replaced, but cannot flush its directory " + dir);
    }
    if (dfd >= 0) ::close(dfd);
    return r;
}

int OpenForAppend(const std::string& path, std::string& error) {
    // Read and write: the last byte is read back through the same descriptor.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Why("cannot open " + path);
        return -1;
    }
    struct stat st {};
    // Starts as a newline so that an empty or new file, where nothing is read, gets no extra line
    // end.
    char last = '\n';
    // From here an empty `error` stands for success, so callers pass it in empty.
    if (::fstat(fd, &st) != 0) {
        error = Why("cannot look at " + path);
    } else if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) {
        error = Why("cannot read " + path);
    }
    if (error.empty() && last != '\n' && !AppendAll(fd, "\n", error))
        error = "cannot end the last line of " + path + ": " + error;
    if (error.empty()) return fd;
    ::close(fd);
    return -1;
}

bool AppendAll(int fd, std::string_view text, std::string& error) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool AppendToFile(const std::string& path, std::string_view text, std::string& error) {
    const int fd = OpenForAppend(path, error);
    if (fd < 0) return false;
    bool ok = AppendAll(fd, text, error);
    if (!ok) error = "cannot append to " + path + ": " + error;
    if (ok) Written(path);
    // close runs whatever happened before, but its failure is reported only after a good append,
    // so an earlier error is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Why("cannot close " + path);
    }
    return ok;
}

}  // namespace engine
