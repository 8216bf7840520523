// Writer processes for the crash tests.
#include "tests/crash/Writers.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>

#include "engine/core/Debug.h"

namespace crashtest {

// Maps the page once, on the first call, and placement new gives the counters their starting
// values. The mapping is shared, so it has to exist before the fork for parent and child to see
// the same memory, which is why Fork calls this first.
Shared& SharedPage() {
    static Shared* page = [] {
        void* p = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        return new (p) Shared();
    }();
    return *page;
}

pid_t Fork(const std::function<void()>& body) {
    Shared& s = SharedPage();
    s.started = -1;
    s.done = -1;
    s.problems = 0;
    s.notes = 0;
    s.recordProblems = 0;
    s.phase = 0;
    s.lastText[0] = 0;
    // Output still buffered here would be copied into the child, which could then print it a
    // second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    engine::Debug::SetEchoToStderr(false);
    engine::Debug::SubscribeMessageThreaded(
        [&s](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Log || t == engine::LogType::Warning)
                ++s.notes;
            else
                ++s.problems;
            if (m.rfind("Could not write the service record", 0) == 0) ++s.recordProblems;
            std::snprintf(s.lastText, sizeof s.lastText, "%s", m.c_str());
        });
    // The child ends through _exit, so exit handlers and static destructors inherited from the
    // test process do not run in it.
    body();
    ::_exit(0);
}

bool KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child that finished before the signal stays a zombie until it is reaped, so its status
    // shows a normal exit and the result is false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

int Reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Payload(long n, std::size_t most) {
    // Lengths run from 1 to `most`. For n = 5 and most = 3000, 39595 % 3000 = 595 gives length
    // 596: 595 times 'f', then 'F'.
    const std::size_t length = 1 + static_cast<std::size_t>(n * 7919 % static_cast<long>(most));
    std::string s(length, static_cast<char>('a' + n % 26));
    s.back() = static_cast<char>('A' + n % 26);  // a cut short loses this
    return s;
}

com::Tolvi::Saver::DataSave SaveOf(long n) {
    com::Tolvi::Saver::DataSave d;
    d.intSave["gen_"] = static_cast<std::int32_t>(n);
    d.stringSave["payload_"] = Payload(n);
    return d;
}

int Kills() {
    const char* n = std::getenv("CRASH_KILLS");
    // Text that is not a number reads as 0 and is raised to 1.
    return n ? std::max(1, std::atoi(n)) : 30;
}

long RandomDelayUs(long most) {
    static std::mt19937_64 rng(std::random_device{}());
    return std::uniform_int_distribution<long>(0, most)(rng);
}

std::vector<std::string> Temporaries(const std::string& file) {
    const std::filesystem::path p(file);
    // Matches by name prefix in the file's own directory, without descending; directory_iterator
    // throws if that directory cannot be opened.
    const std::string prefix = p.filename().string() + ".tmp";
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(p.parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

void Report(const std::string& kind, int kills, const std::string& more) {
    std::printf("crash: %s kills=%d%s%s\n", kind.c_str(), kills, more.empty() ? "" : " ",
                more.c_str());
    std::fflush(stdout);
}

}  // namespace crashtest
