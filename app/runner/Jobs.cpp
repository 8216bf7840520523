// A spread run starts one runner process per job (--job 0 --levels N) and hands the levels
// out one at a time, in order, to whichever job asks next: a job that drew short levels takes
// more of them, so the jobs end together. A job plays each level as a run of its own would, in
// its world renewed with fresh clocks (main.cpp), so a level plays the same whichever job runs
// it and whatever J is: nothing of an earlier level (its objects, the clocks, the physics
// steps' phase) reaches it. A job runs its levels in its own data directory and tells the
// parent of each level done through a pipe, which drives the progress bar.
#include "app/runner/Jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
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

// POSIX leaves it to the program to declare this variable. Spawn passes it on, so each level's
// runner inherits this process's environment.
extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

// The descriptor a job tells its progress on: one byte per level played. The parent names
// it in the job's environment; a job started by hand has none.
constexpr int kProgressFd = 3;
constexpr const char* kProgressVariable = "RUNNER_JOB_PROGRESS_FD";
// The descriptor a job is handed its levels on, one message per level (its index), shared by
// all the jobs: whichever reads first plays it. The end of the messages ends the job.
constexpr int kLevelsFd = 4;
constexpr const char* kLevelsVariable = "RUNNER_JOB_LEVELS_FD";

struct Job {
    std::uint64_t index = 0;
    std::string dir, report, output;  // the report and output are files in `dir`
    pid_t pid = -1;
    int status = -1;
};

std::vector<std::string> JobArgs(const RunnerOptions& o, std::uint64_t seed, const Job& job) {
    std::vector<std::string> a = {"--headless", "--seed", std::to_string(seed), "--levels",
                                  std::to_string(*o.levels), "--job", "0", "--data-dir", job.dir,
                                  "--report", job.report,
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

// Starts the runner with `args`, its output in `output`, `progress` as kProgressFd and
// `levels` as kLevelsFd; the process id, or -1 when it could not be started.
pid_t Start(const std::string& self, const std::vector<std::string>& args,
            const std::string& output, int progress, int levels) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind(std::string(kProgressVariable) + "=", 0) != 0 &&
            std::string_view(*e).rfind(std::string(kLevelsVariable) + "=", 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kProgressVariable) + "=" + std::to_string(kProgressFd));
    env.push_back(std::string(kLevelsVariable) + "=" + std::to_string(kLevelsFd));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&files, progress, kProgressFd);
    posix_spawn_file_actions_adddup2(&files, levels, kLevelsFd);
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

// A descriptor the parent named in the environment as `variable`, when it is open; else -1.
int NamedFd(const char* variable, int fd) {
    const char* named = std::getenv(variable);
    if (!named || std::string_view(named) != std::to_string(fd)) return -1;
    return fcntl(fd, F_GETFD) == -1 ? -1 : fd;
}

// Hands out the levels on `fd` as the jobs read them and counts the levels done on
// `progress` until every job has closed it.
class HandOut {
  public:
    HandOut(int fd, int progress, std::uint64_t levels, ProgressBar& bar)
        : fd_(fd), progress_(progress), levels_(levels), bar_(bar) {}

    void Run() {
        for (;;) {
            pollfd watched[2] = {{progress_, POLLIN, 0}, {fd_, POLLOUT, 0}};
            const nfds_t count = fd_ >= 0 ? 2 : 1;
            if (poll(watched, count, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (count == 2 && watched[1].revents) Send();
            if (watched[0].revents && !Read()) break;
        }
        Close();
    }

  private:
    // As many levels as the jobs' queue takes now; the queue closes after the last.
    void Send() {
        while (next_ < levels_) {
            const std::uint64_t level = next_;
            const ssize_t sent = send(fd_, &level, sizeof level, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (sent != static_cast<ssize_t>(sizeof level)) break;  // every job is gone
            ++next_;
        }
        Close();
    }
    void Close() {
        if (fd_ < 0) return;
        close(fd_);
        fd_ = -1;
    }
    // False once every job has ended.
    bool Read() {
        char bytes[256];
        const ssize_t got = read(progress_, bytes, sizeof bytes);
        if (got < 0) return errno == EINTR || errno == EAGAIN;
        if (got == 0) return false;
        bar_.Update(done_ += static_cast<std::size_t>(got));
        return true;
    }

    int fd_, progress_;
    std::uint64_t levels_, next_ = 0;
    std::size_t done_ = 0;
    ProgressBar& bar_;
};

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

    std::vector<Job> all(jobs);
    for (std::uint64_t j = 0; j < jobs; ++j) {
        Job& job = all[j];
        job.index = j;
        job.dir = dirs[j];
        job.report = job.dir + "/report.json";
        job.output = job.dir + "/job.out";
    }

    int pipeFds[2], queue[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        std::cerr << "runner: cannot make the jobs' progress pipe: " << std::strerror(errno)
                  << "\n";
        return 1;
    }
    // Messages keep their bounds, so each read takes one whole level, whichever job reads.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, queue) != 0) {
        std::cerr << "runner: cannot make the jobs' level queue: " << std::strerror(errno) << "\n";
        close(pipeFds[0]);
        close(pipeFds[1]);
        return 1;
    }
    for (Job& job : all)
        job.pid = Start(self, JobArgs(opts, seed, job), job.output, pipeFds[1], queue[1]);
    close(pipeFds[1]);
    close(queue[1]);
    // Every job holds the pipe open until it ends, so its end is the end of the last job.
    ProgressBar bar(n);
    HandOut(queue[0], pipeFds[0], n, bar).Run();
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
            std::cerr << "runner: job " << job.index << " failed with status " << job.status
                      << "; see " << job.output << "\n";
            return 1;
        }
        std::string error;
        auto records = ReadReport(job.report, error);
        if (!records) {
            std::cerr << "runner: job " << job.index << ": " << error << "\n";
            return 1;
        }
        for (LevelRecord& r : *records) merged.push_back(std::move(r));
    }
    std::sort(merged.begin(), merged.end(),
              [](const LevelRecord& a, const LevelRecord& b) { return a.index < b.index; });
    for (std::uint64_t i = 0; i < n; ++i)
        if (merged.size() != n || merged[i].index != static_cast<int>(i)) {
            std::cerr << "runner: the jobs' reports do not hold each of the " << n
                      << " levels once\n";
            return 1;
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

int RunJob(const RunnerOptions& opts, std::uint64_t seed, const PlayAlone& play,
           const QuitJob& quit) {
    const std::uint64_t first = *opts.job, n = *opts.levels;
    const int progress = NamedFd(kProgressVariable, kProgressFd);
    const int handed = NamedFd(kLevelsVariable, kLevelsFd);
    std::uint64_t byHand = first;
    // The next level to play; none when the job is over.
    auto next = [&]() -> std::optional<std::uint64_t> {
        if (handed < 0) return byHand < first + n ? std::optional(byHand++) : std::nullopt;
        std::uint64_t level = 0;
        ssize_t got;
        while ((got = read(handed, &level, sizeof level)) < 0 && errno == EINTR) {
        }
        if (got != static_cast<ssize_t>(sizeof level)) return std::nullopt;
        return level;
    };
    std::vector<LevelRecord> records;
    while (const std::optional<std::uint64_t> level = next()) {
        const std::uint64_t i = *level;
        if (i < first || i >= first + n) {
            std::cerr << "runner: handed level " << i << ", not one of levels " << first << " to "
                      << first + n - 1 << "\n";
            return 1;
        }
        std::vector<LevelRecord> played;
        const int status = play(seed + i, played);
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
    if (const int status = quit(); status != 0) return status;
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
