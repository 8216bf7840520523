// Preloaded (LD_PRELOAD) into a runner under test: counts the process's fsync calls and
// writes the count to $FSYNC_COUNT_FILE when the process ends.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> gCount{0};

struct Report {
    ~Report() {
        const char* path = std::getenv("FSYNC_COUNT_FILE");
        if (!path) return;
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%d\n", gCount.load());
            std::fclose(f);
        }
    }
} gReport;

}  // namespace

extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    ++gCount;
    return real(fd);
}
