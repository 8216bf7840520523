// Each level of a spread run is its own runner process (--seed S+i --levels 1), so a
// level plays the same whichever job runs it and whatever J is: nothing of an earlier level
// (the clocks, the physics steps' phase) reaches it. A job runs its levels one after the
// other in its own data directory.
#include "app/runner/Jobs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "app/runner/Report.h"
#include "engine/core/Application.h"

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

struct Level {
    std::uint64_t index = 0;
    int status = -1;
    std::string report, output;  // files in the job's directory
};

std::vector<std::string> LevelArgs(const RunnerOptions& o, std::uint64_t seed,
                                   const std::string& dir, const Level& level) {
    std::vector<std::string> a = {"--headless", "--seed", std::to_string(seed), "--levels", "1",
                                  "--data-dir", dir, "--report", level.report,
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

// The exit status of the runner with `args`, its output in `output`; -1 when it could not
// be started.
int Spawn(const std::string& self, const std::vector<std::string>& args,
          const std::string& output) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(self.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) return -1;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

    std::vector<Level> levels(n);
    ProgressBar bar(n);
    std::mutex lock;
    std::size_t done = 0;
    // A level that refuses its options (a --set the scene does not have) refuses them all:
    // the run stops there and says why, as a single runner would.
    std::atomic<const Level*> refused = nullptr;
    std::vector<std::thread> workers;
    for (std::uint64_t j = 0; j < jobs; ++j) {
        workers.emplace_back([&, j] {
            for (std::uint64_t i = j; i < n && !refused; i += jobs) {
                Level& level = levels[i];
                level.index = i;
                level.report = dirs[j] + "/level-" + std::to_string(i) + ".json";
                level.output = dirs[j] + "/level-" + std::to_string(i) + ".out";
                level.status = Spawn(self, LevelArgs(opts, seed + i, dirs[j], level), level.output);
                if (level.status == 2) refused = &level;
                std::lock_guard<std::mutex> hold(lock);
                bar.Update(++done);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    bar.Finish();
    if (const Level* level = refused.load()) {
        std::ifstream out(level->output);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("runner: ", 0) == 0) std::cerr << line << "\n";
        return 2;
    }

    std::vector<LevelRecord> merged;
    for (const Level& level : levels) {
        if (level.status != 0) {
            std::cerr << "runner: level " << level.index << " (seed " << seed + level.index
                      << ") failed with status " << level.status << "; see " << level.output
                      << "\n";
            return 1;
        }
        std::string error;
        auto records = ReadReport(level.report, error);
        if (!records || records->size() != 1) {
            std::cerr << "runner: level " << level.index << ": "
                      << (records ? "the report holds no single level" : error) << "\n";
            return 1;
        }
        LevelRecord r = records->front();
        r.index = static_cast<int>(level.index);
        merged.push_back(std::move(r));
    }

    // A job's stored level only counts the levels that fell to it: the totals say more.
    std::cout << Summary(seed, merged, {}) << "data directory: " << dataDir << " (job-0 to job-"
              << jobs - 1 << " in it, one per job)\n"
              << TotalsLine(merged) << std::flush;
    if (!opts.report.empty()) {
        std::string error;
        if (!WriteReport(opts.report, merged, error, opts.overrides)) {
            std::cerr << "runner: no report written to " << opts.report << ": " << error << "\n";
            return 1;
        }
        std::cerr << "runner: report written to " << opts.report << "\n";
    }
    return 0;
}

}  // namespace app
