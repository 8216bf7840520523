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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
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

StoredProgress Progress(const std::string& dir) {
    StoredProgress p{dir};
    std::ifstream in(dir + "/prefs.json");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object()) {
        p.level = j.value("Level", 0);
        p.tries = j.value("Tries", 0);
    }
    return p;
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
    std::vector<std::thread> workers;
    for (std::uint64_t j = 0; j < jobs; ++j) {
        workers.emplace_back([&, j] {
            for (std::uint64_t i = j; i < n; i += jobs) {
                Level& level = levels[i];
                level.index = i;
                level.report = dirs[j] + "/level-" + std::to_string(i) + ".json";
                level.output = dirs[j] + "/level-" + std::to_string(i) + ".out";
                level.status = Spawn(self, LevelArgs(opts, seed + i, dirs[j], level), level.output);
                std::lock_guard<std::mutex> hold(lock);
                bar.Update(++done);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    bar.Finish();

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

    std::vector<StoredProgress> stored;
    for (const std::string& dir : dirs) stored.push_back(Progress(dir));
    std::cout << Summary(seed, merged, stored);
    if (!opts.report.empty()) {
        std::string error;
        if (!WriteReport(opts.report, merged, error)) {
            std::cerr << "runner: no report written to " << opts.report << ": " << error << "\n";
            return 1;
        }
        std::cerr << "runner: report written to " << opts.report << "\n";
    }
    return 0;
}

}  // namespace app
