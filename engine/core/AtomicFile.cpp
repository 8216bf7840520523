// POSIX implementation: write, fsync, rename.
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size,
                         std::string* error) {
    auto fail = [&](const std::string& what, const std::string& tmp) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (!tmp.empty()) ::unlink(tmp.c_str());
        return false;
    };
    std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp, "");
    const char* p = static_cast<const char*>(data);
    std::size_t left = size;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("cannot write " + tmp, tmp);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot flush " + tmp, tmp);
    }
    if (::close(fd) != 0) return fail("cannot close " + tmp, tmp);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, tmp);
    return true;
}

}  // namespace engine
