// Headless runs of the shipped game in one process, as `runner --headless --levels N
// --no-sync` plays them with the steering bot: the real-time factor over 100 levels, and
// what a level costs early in a long run beside what the same levels cost after a thousand.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/runner/Bots.h"
#include "app/runner/LevelRun.h"
#include "bench/support/ShippedScene.h"
#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;

// A fresh data directory and the shipped scene loaded, as the runner starts a run.
std::unique_ptr<engine::World> StartRun(const std::string& dataDir) {
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::create_directories(dataDir, ec);
    engine::SetDurableWrites(false);
    engine::Application::SetPersistentDataPath(dataDir);
    engine::Debug::SetSourceFolders(
        {"tolvi", "game", "services", "devtools", "app", "tests", "bench", "fuzz"});
    engine::Debug::SetLogFile(dataDir + "/runner.log");
    return bench::ShippedMainScene();
}

std::string DataDir(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void BM_Headless100Levels(benchmark::State& state) {
    const std::string dir = DataDir("bench-headless-100");
    double gameSeconds = 0, wallSeconds = 0, cpuSeconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = StartRun(dir);
        auto bot = app::MakeBot(app::BotKind::Steer);
        engine::HeadlessPlatform platform;
        app::LevelRunSetup setup;
        setup.seed = 1;
        setup.levels = 100;
        setup.bot = bot.get();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        const app::LevelRunResult run = app::RunLevels(*world, platform, setup);
        cpuSeconds += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wallSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        gameSeconds += world->gameTime();
        frames += run.frames;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    // The same on the processor time the run took: a shared machine's waits left out.
    state.counters["x_real_time_cpu"] = gameSeconds / cpuSeconds;
    state.counters["us_per_frame"] = wallSeconds * 1e6 / static_cast<double>(frames);
    state.counters["ms_per_level"] =
        wallSeconds * 1e3 / (100.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Headless100Levels)->Unit(benchmark::kMillisecond)->UseRealTime();

// One run of 1,040 levels in which level i plays seed 1 + (i mod 20), so levels 20-39 and
// 1,000-1,019 are the same twenty levels: the difference between them is what the run has
// piled up in between. A level's cost runs from the outcome before it to its own (its end
// screen, the restart and its play).
void BM_LevelCostAtLevel20AndLevel1000(benchmark::State& state) {
    constexpr std::size_t kSeeds = 20, kEarly = 20, kLate = 1000, kLevels = kLate + 2 * kSeeds;
    const std::string dir = DataDir("bench-headless-1000");
    double early = 0, late = 0, earlyCpu = 0, lateCpu = 0, earlyFrames = 0, lateFrames = 0;
    for (auto _ : state) {
        auto world = StartRun(dir);
        auto bot = app::MakeBot(app::BotKind::Steer);
        engine::HeadlessPlatform platform;
        std::vector<Clock::time_point> at;
        std::vector<std::clock_t> cpuAt;
        std::vector<std::uint64_t> framesAt;
        at.reserve(kLevels + 1);
        cpuAt.reserve(kLevels + 1);
        framesAt.reserve(kLevels + 1);
        at.push_back(Clock::now());
        cpuAt.push_back(std::clock());
        framesAt.push_back(0);
        app::LevelRunSetup setup;
        setup.seed = 1;
        setup.levels = kLevels;
        setup.bot = bot.get();
        setup.onOutcome = [&](std::size_t) {
            at.push_back(Clock::now());
            cpuAt.push_back(std::clock());
            framesAt.push_back(world->frameCount());
        };
        app::LevelRun run(*world, platform, setup);
        // After the run's own reseeding at each unload, which it subscribed to first.
        std::size_t unloads = 0;
        const auto token = world->sceneUnloaded().Subscribe([&](engine::Scene) {
            ++unloads;
            engine::Random::InitState(1 + unloads % kSeeds);
        });
        while (!run.Done()) run.Step();
        run.Finish();
        world->sceneUnloaded().Unsubscribe(token);
        if (at.size() <= kLevels) {
            state.SkipWithError("the run ended before its last level");
            return;
        }
        auto span = [&](std::size_t from) {
            return std::chrono::duration<double>(at[from + kSeeds] - at[from]).count();
        };
        auto cpuSpan = [&](std::size_t from) {
            return static_cast<double>(cpuAt[from + kSeeds] - cpuAt[from]) / CLOCKS_PER_SEC;
        };
        early += span(kEarly);
        late += span(kLate);
        earlyCpu += cpuSpan(kEarly);
        lateCpu += cpuSpan(kLate);
        earlyFrames += static_cast<double>(framesAt[kEarly + kSeeds] - framesAt[kEarly]);
        lateFrames += static_cast<double>(framesAt[kLate + kSeeds] - framesAt[kLate]);
    }
    const double n = static_cast<double>(state.iterations() * kSeeds);
    state.counters["us_level_20"] = early * 1e6 / n;
    state.counters["us_level_1000"] = late * 1e6 / n;
    state.counters["level_1000_over_20"] = late / early;
    state.counters["cpu_level_1000_over_20"] = lateCpu / earlyCpu;
    state.counters["frames_level_20"] = earlyFrames / n;
    state.counters["frames_level_1000"] = lateFrames / n;
}
BENCHMARK(BM_LevelCostAtLevel20AndLevel1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
