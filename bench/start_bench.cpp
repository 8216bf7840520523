// The runner's headless start (`runner --headless --frames 1`) as a whole process, beside a
// bare C++ program (bench_bare_program: prints a line with iostream) started the same way in
// the same iteration, with the page faults of each. Also the start on the same content
// copied to a folder the build did not bake, so it parses the JSON as starts did before the
// content was baked. The data directory is in memory (/dev/shm) where there is one, so the
// disk's flushes of the stored settings are not what is timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Times {
    double wallMs = 0, cpuMs = 0;
    double faults = 0;  // pages first touched: each a trip into the kernel
};

// Runs `args` with its output thrown away; its wall time, CPU time (user and system) and
// page faults.
Times RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&files);
        std::fprintf(stderr, "start_bench: cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto t1 = Clock::now();
    posix_spawn_file_actions_destroy(&files);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "start_bench: %s failed (status %d)\n", argv[0], status);
        std::exit(1);
    }
    auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {std::chrono::duration<double, std::milli>(t1 - t0).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime),
            static_cast<double>(usage.ru_minflt + usage.ru_majflt)};
}

std::string Scratch() {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path dir = base / ("runner-start-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir.string();
}

const std::string& ScratchDir() {
    static const std::string dir = Scratch();
    return dir;
}

// The shipped content in a folder of its own: not the folder the build baked.
const std::string& UnbakedContent() {
    static const std::string dir = [] {
        const std::string to = ScratchDir() + "/content";
        fs::copy(SHIPPED_CONTENT_DIR, to, fs::copy_options::recursive);
        return to;
    }();
    return dir;
}

// `unbaked`: the runner reads the JSON copy of the content.
void StartBeside(benchmark::State& state, bool unbaked) {
    std::vector<std::string> runner = {
        RUNNER_EXE, "--headless", "--frames",   "1",
        "--seed",   "1",          "--data-dir", ScratchDir() + "/data"};
    if (unbaked) {
        runner.push_back("--content");
        runner.push_back(UnbakedContent());
    }
    const std::vector<std::string> bare = {BARE_EXE};
    RunProcess(runner);  // the data directory made, the files in the page cache
    RunProcess(bare);
    Times r, b;
    for (auto _ : state) {
        const Times tr = RunProcess(runner), tb = RunProcess(bare);
        state.SetIterationTime(tr.wallMs / 1e3);
        r.wallMs += tr.wallMs;
        r.cpuMs += tr.cpuMs;
        r.faults += tr.faults;
        b.wallMs += tb.wallMs;
        b.cpuMs += tb.cpuMs;
        b.faults += tb.faults;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["runner_ms"] = r.wallMs / n;
    state.counters["bare_ms"] = b.wallMs / n;
    state.counters["ratio"] = r.wallMs / b.wallMs;
    state.counters["runner_cpu_ms"] = r.cpuMs / n;
    state.counters["bare_cpu_ms"] = b.cpuMs / n;
    state.counters["cpu_ratio"] = b.cpuMs > 0 ? r.cpuMs / b.cpuMs : 0;
    state.counters["runner_faults"] = r.faults / n;
    state.counters["bare_faults"] = b.faults / n;
}

void BM_StartBesideBareProgram(benchmark::State& state) {
    StartBeside(state, false);
}
BENCHMARK(BM_StartBesideBareProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_StartFromJsonBesideBareProgram(benchmark::State& state) {
    StartBeside(state, true);
}
BENCHMARK(BM_StartFromJsonBesideBareProgram)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("runner: %s\nbare program: %s\ndata directory: %s/data\n", RUNNER_EXE, BARE_EXE,
                ScratchDir().c_str());
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ec;
    fs::remove_all(ScratchDir(), ec);
    return 0;
}
