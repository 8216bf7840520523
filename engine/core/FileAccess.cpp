// POSIX implementation: reads through one descriptor that stops at the cap (a file's stated
// size is not trusted: devices and FIFOs state none); outputs by rename only onto regular
// files.
#include "engine/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace engine {
namespace {

std::string Reason() {
    return std::strerror(errno);
}

std::string DirOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string FileReadLimitText(std::size_t limit) {
    if (limit % (std::size_t{1} << 20) == 0) return std::to_string(limit >> 20) + " MB";
    return std::to_string(limit) + " bytes";
}

ReadOutcome ReadWholeFile(const std::string& path, std::string& out, std::string& why,
                          std::size_t limit) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A path through a file (ENOTDIR) cannot name a file either.
        if (errno == ENOENT || errno == ENOTDIR) {
            why = "does not exist";
            return ReadOutcome::Missing;
        }
        why = "cannot be opened: " + Reason();
        return ReadOutcome::Unreadable;
    }
    const std::string tooLarge =
        "is larger than the limit of " + FileReadLimitText(limit) + " for a file read whole";
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            ::close(fd);
            why = "is a directory";
            return ReadOutcome::Unreadable;
        }
        if (S_ISREG(st.st_mode)) {
            if (static_cast<std::uint64_t>(st.st_size) > limit) {
                ::close(fd);
                why = tooLarge;
                return ReadOutcome::Unreadable;
            }
            // Straight into the result: a file that did not grow since needs no other copy.
            out.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (got < out.size()) {
                const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            out.resize(got);
        }
    }
    char buf[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = "cannot be read: " + Reason();
            ::close(fd);
            out.clear();
            return ReadOutcome::Unreadable;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            out.clear();
            out.shrink_to_fit();
            why = tooLarge;
            return ReadOutcome::Unreadable;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

namespace {

// `viaProcess`: a link passed through /proc, where a process's open files are (/dev/stdout
// leads there): such a file is someone's open stream, to be added to, not replaced.
bool Resolve(const std::string& path, std::string& resolved, std::string& why, bool& viaProcess) {
    resolved = path;
    viaProcess = false;
    // As the system's own limit on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (!viaProcess) {
            // The link's own directory, its links followed: /dev/fd is /proc/self/fd.
            char* dir = ::realpath(DirOf(resolved).c_str(), nullptr);
            viaProcess = dir && std::string_view(dir).substr(0, 6) == "/proc/";
            std::free(dir);
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
        if (n < 0) {
            why = "cannot read the link " + resolved + ": " + Reason();
            return false;
        }
        std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.empty()) {
            why = "the link " + resolved + " is empty";
            return false;
        }
        resolved = next[0] == '/' ? next : DirOf(resolved) + "/" + next;
    }
    why = "too many levels of symbolic links at " + path;
    return false;
}

// Writes all of `data` through a descriptor opened on `path` with `flags`.
AtomicWriteResult WriteInPlace(const std::string& path, const void* data, std::size_t size,
                               int flags) {
    AtomicWriteResult r;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags);
    if (fd < 0) {
        r.ok = r.created = false;
        r.error = "cannot open " + path + ": " + Reason();
        return r;
    }
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.ok = false;
            r.error = "cannot write " + path + ": " + Reason();
            ::close(fd);
            return r;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        r.ok = false;
        r.error = "cannot close " + path + ": " + Reason();
    }
    return r;
}

}  // namespace

bool ResolveOutputPath(const std::string& path, std::string& resolved, std::string& why) {
    bool viaProcess = false;
    return Resolve(path, resolved, why, viaProcess);
}

AtomicWriteResult WriteOutputFile(const std::string& path, const void* data, std::size_t size,
                                  unsigned mode) {
    AtomicWriteResult r;
    // The system follows the links to what is there (the links of /proc/self/fd to a pipe
    // included, whose text names no file); only a file to be replaced needs its own path.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        std::string target, why;
        bool viaProcess = false;
        if (!Resolve(path, target, why, viaProcess)) {
            r.ok = r.created = false;
            r.error = "cannot write " + path + ": " + why;
            return r;
        }
        if (viaProcess && S_ISREG(st.st_mode)) return WriteInPlace(path, data, size, O_APPEND);
        return WriteFileAtomically(target, data, size, mode);
    }
    if (S_ISDIR(st.st_mode)) {
        r.ok = r.created = false;
        r.error = "cannot write " + path + ": it is a directory";
        return r;
    }
    // A device or a FIFO is written as it is: replacing it would take it from its users.
    return WriteInPlace(path, data, size, 0);
}

bool CheckOutputPath(const std::string& path, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            why = "it is a directory";
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // Written in place: only the target itself must take writes.
            if (::access(path.c_str(), W_OK) != 0) {
                why = "it cannot be written: " + Reason();
                return false;
            }
            return true;
        }
    } else if (errno != ENOENT && errno != ENOTDIR) {
        why = "cannot look at it: " + Reason();
        return false;
    }
    std::string target;
    bool viaProcess = false;
    if (!Resolve(path, target, why, viaProcess)) return false;
    // Another's open file is added to in place (WriteOutputFile), as a device is written.
    if (viaProcess && S_ISREG(st.st_mode)) {
        if (::access(path.c_str(), W_OK) == 0) return true;
        why = "it cannot be written: " + Reason();
        return false;
    }
    // A new file, or one replaced by a rename: its directory takes the temporary.
    const std::string dir = DirOf(target);
    struct stat ds {};
    if (::stat(dir.c_str(), &ds) != 0) {
        const std::string reason =
            errno == ENOENT ? "does not exist" : "cannot be looked at: " + Reason();
        why = "its directory " + dir + " " + reason;
        return false;
    }
    if (!S_ISDIR(ds.st_mode)) {
        why = dir + " is not a directory";
        return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        why = "its directory " + dir + " is not writable: " + Reason();
        return false;
    }
    return true;
}

}  // namespace engine
