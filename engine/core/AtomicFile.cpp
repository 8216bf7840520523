// POSIX implementation: a uniquely named temporary, write, fsync, rename, fsync the directory
// (both flushes skipped when durable writes are off); appends through O_APPEND descriptors,
// under flock, that cut a failed record back off.
#include "engine/core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Tells this process's temporaries from those of an earlier process that had the same pid.
const std::string& Token() {
    static const std::string token = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                         std::chrono::system_clock::now().time_since_epoch().count();
        char buf[24];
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
    if (t.pid == static_cast<long>(::getpid())) return t.token && *t.token == Token();
    if (::kill(static_cast<pid_t>(t.pid), 0) == 0) return true;
    return errno != ESRCH;  // EPERM: it runs, under another user
}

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
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
        auto t = ParseTmp(name.substr(prefix.size()));
        if (!t || WriterRuns(*t)) continue;
        if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

namespace {

std::atomic<unsigned long> gCounter{0};

// A fresh temporary name beside `path`, so the rename stays within one file system.
std::string TemporaryName(const std::string& path) {
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + Token() + "-" +
           std::to_string(gCounter.fetch_add(1));
}

// Writes all of `size` bytes to `fd`.
bool WriteAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Puts the file now at `path` under the name `previous` too, whole: a hard link where the
// file system has them, a flushed copy where not. Nothing at `path` is nothing to keep.
bool KeepPrevious(const std::string& path, const std::string& previous, std::string& error,
                  bool durable) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = Why("cannot look at " + path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) return true;  // only a regular file is ours to keep
    // Already kept (a writer stopped between the two renames); a rename between two names of
    // one file would do nothing and leave the temporary behind.
    struct stat kept {};
    if (::lstat(previous.c_str(), &kept) == 0 && kept.st_dev == st.st_dev &&
        kept.st_ino == st.st_ino)
        return true;
    RemoveStaleTemporaries(previous);
    std::string tmp;
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
        tmp = TemporaryName(previous);
        made = ::link(path.c_str(), tmp.c_str()) == 0;
        if (!made && errno != EEXIST) break;
    }
    if (!made) {
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        int out = -1;
        for (int attempt = 0; in >= 0 && attempt < 100 && out < 0; ++attempt) {
            tmp = TemporaryName(previous);
            out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
            if (out < 0 && errno != EEXIST) break;
        }
        bool ok = in >= 0 && out >= 0;
        char buf[65536];
        while (ok) {
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            ok = WriteAll(out, buf, static_cast<std::size_t>(n));
        }
        if (ok && durable && ::fsync(out) != 0) ok = false;
        if (!ok) error = Why("cannot keep " + path + " as " + previous);
        if (in >= 0) ::close(in);
        if (out >= 0 && ::close(out) != 0 && ok) {
            ok = false;
            error = Why("cannot close " + previous);
        }
        if (!ok) {
            if (out >= 0) ::unlink(tmp.c_str());
            return false;
        }
    }
    if (::rename(tmp.c_str(), previous.c_str()) != 0) {
        error = Why("cannot keep " + path + " as " + previous);
        ::unlink(tmp.c_str());
        return false;
    }
    Written(previous);
    return true;
}

AtomicWriteResult Write(const std::string& path, const std::string* previous, const void* data,
                        std::size_t size, unsigned mode) {
    AtomicWriteResult r;
    RemoveStaleTemporaries(path);

    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = TemporaryName(path);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        r.ok = r.created = false;
        r.error = Why("cannot create a temporary file beside " + path);
        return r;
    }
    auto fail = [&](const std::string& what, bool open) {
        r.ok = false;
        r.error = Why(what);
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return r;
    };
    if (!WriteAll(fd, static_cast<const char*>(data), size))
        return fail("cannot write " + path, true);
    const bool durable = DurableWrites();
    if (durable && ::fsync(fd) != 0) return fail("cannot flush " + path, true);
    if (::close(fd) != 0) return fail("cannot close " + path, false);
    if (previous) {
        // Failing that, the older copy stays whole at `previous`; the new content matters more.
        std::string ignored;
        (void)KeepPrevious(path, *previous, ignored, durable);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, false);
    Written(path);
    if (!durable) return r;
    // The rename itself survives a power cut only once the directory is flushed.
    const std::string dir = SplitPath(path).dir;
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || (::fsync(dfd) != 0 && errno != EINVAL)) {
        r.ok = false;
        r.error = Why("the file was replaced, but cannot flush its directory " + dir);
    }
    if (dfd >= 0) ::close(dfd);
    return r;
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                                      unsigned mode) {
    return Write(path, nullptr, data, size, mode);
}

AtomicWriteResult WriteFileKeepingPrevious(const std::string& path, const std::string& previous,
                                           const void* data, std::size_t size, unsigned mode) {
    return Write(path, &previous, data, size, mode);
}

namespace {

// An exclusive flock on an append descriptor for as long as it lives. Where the file system
// has no locks, the appends go on without one, and no torn tail is cut.
class FileLock {
  public:
    explicit FileLock(int fd) : fd_(fd) {
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        held_ = rc == 0;
    }
    ~FileLock() {
        if (held_) ::flock(fd_, LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

// The length of `fd`'s file up to and with its last "\n" (0 when it has none), reading back
// from `size` in blocks.
bool LastLineEnd(int fd, off_t size, off_t& end) {
    char buf[4096];
    off_t at = size;
    while (at > 0) {
        const off_t from =
            at > static_cast<off_t>(sizeof buf) ? at - static_cast<off_t>(sizeof buf) : 0;
        const auto want = static_cast<std::size_t>(at - from);
        if (::pread(fd, buf, want, from) != static_cast<ssize_t>(want)) return false;
        for (std::size_t i = want; i > 0; --i)
            if (buf[i - 1] == '\n') {
                end = from + static_cast<off_t>(i);
                return true;
            }
        at = from;
    }
    end = 0;
    return true;
}

}  // namespace

int OpenForAppend(const std::string& path, std::string& error, TornTail torn, std::size_t* cut) {
    if (cut) *cut = 0;
    // Read and write: the last byte is read back through the same descriptor.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = Why("cannot open " + path);
        return -1;
    }
    {
        const FileLock lock(fd);
        struct stat st {};
        char last = '\n';
        if (::fstat(fd, &st) != 0) {
            error = Why("cannot look at " + path);
        } else if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1) {
            error = Why("cannot read " + path);
        }
        if (error.empty() && last != '\n') {
            off_t end = 0;
            if (torn == TornTail::Cut && lock.held()) {
                if (!LastLineEnd(fd, st.st_size, end))
                    error = Why("cannot read " + path);
                else if (::ftruncate(fd, end) != 0)
                    error = Why("cannot cut the torn last record off " + path);
                else if (cut)
                    *cut = static_cast<std::size_t>(st.st_size - end);
            } else if (!WriteAll(fd, "\n", 1)) {
                error = Why("cannot end the last line of " + path);
            }
        }
    }
    if (error.empty()) return fd;
    ::close(fd);
    return -1;
}

bool AppendAll(int fd, std::string_view text, std::string& error) {
    const FileLock lock(fd);
    // Under the lock no other writer appends, so the length now is where this record starts.
    struct stat st {};
    const bool known = lock.held() && ::fstat(fd, &st) == 0;
    if (WriteAll(fd, text.data(), text.size())) return true;
    error = std::strerror(errno);
    if (known && ::ftruncate(fd, st.st_size) != 0)
        error +=
            std::string(", and the part written could not be cut off: ") + std::strerror(errno);
    return false;
}

bool AppendToFile(const std::string& path, std::string_view text, std::string& error, TornTail torn,
                  std::size_t* cut) {
    const int fd = OpenForAppend(path, error, torn, cut);
    if (fd < 0) return false;
    bool ok = AppendAll(fd, text, error);
    if (!ok) error = "cannot append to " + path + ": " + error;
    if (ok) Written(path);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Why("cannot close " + path);
    }
    return ok;
}

}  // namespace engine
