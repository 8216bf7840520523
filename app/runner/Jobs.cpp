// A spread run starts one runner process per job (--job FIRST), each over its own block of
// levels. A job plays each level as a run of its own would, in a fresh world with fresh clocks
// (main.cpp), so a level plays the same whichever job runs it and whatever J is: nothing of an
// earlier level (the clocks, the physics steps' phase) reaches it. A job runs its levels one
// after the other in its own data directory and tells the parent of each level done through a
// pipe, which drives the progress bar.
#include "app/runner/Jobs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/runner/Outputs.h"
#include "app/runner/Report.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "game/flow/GameManager.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

// The descriptor a job tells its progress on: one byte per level played. The parent names
// it in the job's environment; a job started by hand has none.
constexpr int kProgressFd = 3;
constexpr const char* kProgressVariable = "RUNNER_JOB_PROGRESS_FD";

struct Job {
    std::uint64_t index = 0, first = 0, count = 0;
    std::string dir, report, output;  // the report and output are files in `dir`
    pid_t pid = -1;
    int status = -1;
};

std::vector<std::string> JobArgs(const RunnerOptions& o, std::uint64_t seed, const Job& job) {
    std::vector<std::string> a = {"--headless", "--seed", std::to_string(seed), "--levels",
                                  std::to_string(job.count), "--job", std::to_string(job.first),
                                  "--data-dir", job.dir, "--report", job.report,
                                  // A simulation's files are thrown away: waiting on the disk
                                  // for each of them would bound its speed.
                                  "--no-sync"};
    if (!o.bot)
        a.push_back("--no-bot");
    else
        a.insert(a.end(), {"--bot", BotKindName(o.botKind)});
    if (o.frames) a.insert(a.end(), {"--frames", std::to_string(*o.frames)});
    if (!o.scene.empty()) a.insert(a.end(), {"--scene", o.scene});
    if (!o.contentDir.empty()) a.insert(a.end(), {"--content", o.contentDir});
    for (const engine::FieldOverride& set : o.overrides) a.insert(a.end(), {"--set", set.text});
    if (o.now) {
        char text[32];
        std::tm tm{};
        localtime_r(&*o.now, &tm);
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
        a.insert(a.end(), {"--now", text});
    }
    return a;
}

// Starts the runner with `args`, its output in `output` and `progress` as kProgressFd; the
// process id, or -1 when it could not be started.
pid_t Start(const std::string& self, const std::vector<std::string>& args,
            const std::string& output, int progress) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind(std::string(kProgressVariable) + "=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kProgressVariable) + "=" + std::to_string(kProgressFd));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&files, progress, kProgressFd);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed == 0 ? pid : -1;
}

// The exit status of a started job; -1 when it did not exit by itself.
int Wait(pid_t pid) {
    if (pid < 0) return -1;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Where a job tells its progress: the descriptor its parent named, when it is open.
int ProgressFd() {
    const char* named = std::getenv(kProgressVariable);
    if (!named || std::string_view(named) != std::to_string(kProgressFd)) return -1;
    return fcntl(kProgressFd, F_GETFD) == -1 ? -1 : kProgressFd;
}

}  // namespace

int RunJobs(const RunnerOptions& opts, std::uint64_t seed, const std::string& self,
            const std::string& dataDir) {
    const std::uint64_t n = *opts.levels;
    const std::uint64_t jobs = std::min<std::uint64_t>(*opts.jobs, n);
    std::vector<std::string> dirs;
    for (std::uint64_t j = 0; j < jobs; ++j) {
        const std::string dir = dataDir + "/job-" + std::to_string(j);
        std::error_code ec;
        fs::remove_all(dir, ec);
        if (!ec) fs::create_directories(dir, ec);
        if (ec) {
            std::cerr << "runner: cannot make " << dir << " afresh: " << ec.message() << "\n";
            return 1;
        }
        dirs.push_back(dir);
    }

    // Contiguous blocks, as even as the count allows.
    std::vector<Job> all(jobs);
    for (std::uint64_t j = 0; j < jobs; ++j) {
        Job& job = all[j];
        job.index = j;
        job.first = n * j / jobs;
        job.count = n * (j + 1) / jobs - job.first;
        job.dir = dirs[j];
        job.report = job.dir + "/report.json";
        job.output = job.dir + "/job.out";
    }

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::cerr << "runner: cannot make the jobs' progress pipe: " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    for (Job& job : all) job.pid = Start(self, JobArgs(opts, seed, job), job.output, pipeFds[1]);
    close(pipeFds[1]);
    // Every job holds the pipe open until it ends, so its end is the end of the last job.
    ProgressBar bar(n);
    std::size_t done = 0;
    for (char bytes[256];;) {
        const ssize_t got = read(pipeFds[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bar.Update(done += static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    for (Job& job : all) job.status = Wait(job.pid);
    bar.Finish();
    // A level that refuses its options (a --set the scene does not have) refuses them all:
    // every job stops at its first level, and the run says why, as a single runner would.
    for (const Job& job : all) {
        if (job.status != 2) continue;
        std::ifstream out(job.output);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("runner: ", 0) == 0) std::cerr << line << "\n";
        return 2;
    }

    std::vector<LevelRecord> merged;
    for (const Job& job : all) {
        if (job.status != 0) {
            std::cerr << "runner: job " << job.index << " (levels " << job.first << " to "
                      << job.first + job.count - 1 << ", seeds " << seed + job.first << " to "
                      << seed + job.first + job.count - 1 << ") failed with status " << job.status
                      << "; see " << job.output << "\n";
            return 1;
        }
        std::string error;
        auto records = ReadReport(job.report, error);
        if (!records || records->size() != job.count) {
            std::cerr << "runner: job " << job.index << ": "
                      << (records ? "the report does not hold the job's " +
                                        std::to_string(job.count) + " levels"
                                  : error)
                      << "\n";
            return 1;
        }
        for (LevelRecord& r : *records) merged.push_back(std::move(r));
    }

    // A job's stored level only counts the levels that fell to it: the totals say more.
    (AnyStandardOutput(opts) ? std::cerr : std::cout)
        << Summary(seed, merged, {}) << "data directory: " << dataDir << " (job-0 to job-"
        << jobs - 1 << " in it, one per job)\n"
        << TotalsLine(merged) << std::flush;
    if (!opts.report.empty()) {
        std::string error;
        if (!WriteReport(opts.report, merged, error, opts.overrides)) {
            std::cerr << "runner: no report written to " << OutputName(opts.report) << ": " << error
                      << "\n";
            return 1;
        }
        std::cerr << "runner: report written to " << OutputName(opts.report) << "\n";
    }
    return 0;
}

}  // namespace app

namespace app {

void RenewForNextLevel(engine::World& world) {
    world.Renew(typeid(engine::ContentStore));
    engine::PlayerPrefs::Reload();
    engine::Application::targetFrameRate = -1;
    engine::Application::SetFocusedFlag(true);
    engine::Application::SetPausedFlag(false);
}

int RunJob(const RunnerOptions& opts, std::uint64_t seed, const PlayAlone& play) {
    const std::uint64_t first = *opts.job, n = *opts.levels;
    const int progress = ProgressFd();
    std::vector<LevelRecord> records;
    for (std::uint64_t i = first; i < first + n; ++i) {
        std::vector<LevelRecord> played;
        const int status = play(seed + i, i + 1 == first + n, played);
        // A refusal has said why already; the parent passes it on.
        if (status == 2) return 2;
        if (status != 0 || played.size() != 1) {
            std::cerr << "runner: level " << i << " (seed " << seed + i << ") "
                      << (status != 0 ? "failed with status " + std::to_string(status)
                                      : std::string("recorded no single level"))
                      << "\n";
            return status != 0 ? status : 1;
        }
        LevelRecord r = std::move(played.front());
        r.index = static_cast<int>(i);
        records.push_back(std::move(r));
        if (progress >= 0) (void)!write(progress, "+", 1);
    }
    std::cout << Summary(seed, records,
                         {{engine::Application::persistentDataPath(),
                           engine::PlayerPrefs::GetInt(game::GameManager::kLevelKey),
                           engine::PlayerPrefs::GetInt(game::GameManager::kTriesKey)}})
              << TotalsLine(records) << std::flush;
    if (!opts.report.empty()) {
        std::string error;
        if (!WriteReport(opts.report, records, error, opts.overrides)) {
            std::cerr << "runner: no report written to " << OutputName(opts.report) << ": " << error
                      << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
