/*
 * Counts renames onto one file name: the watch opened at construction queues events in the kernel,
 * and each take drains them without blocking, so a rename is counted once.
 */
#include "tests/support/FileWrites.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace engine::testing {

FileWrites::FileWrites(const std::string& dir, std::string file)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), file_(std::move(file)) {
    inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO);
}

FileWrites::~FileWrites() {
    close(fd_);
}

int FileWrites::Take() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t len; (len = read(fd_, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + len;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            if ((e->mask & IN_MOVED_TO) && e->len && file_ == e->name) ++n;
            // Records vary in length: len bytes of padded name follow the header.
            p += sizeof(inotify_event) + e->len;
        }
    }
    return n;
}

}  // namespace engine::testing
