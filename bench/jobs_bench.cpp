// What a job of the balance simulation spends between two levels, to the next level's first
// frame: its world renewed (objects, systems and clocks new, the checked content kept), beside
// a restart in place (the restart button, the yardstick) and a new world with its content
// installed and checked again, as jobs once started each level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/runner/Jobs.h"
#include "bench/support/AllocCounter.h"
#include "bench/support/ShippedScene.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The shipped scene loaded and a few frames run, its stored settings in a directory of its own.
std::unique_ptr<engine::World> Started() {
    const std::string dir = (std::filesystem::temp_directory_path() / "bench-jobs").string();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    engine::SetDurableWrites(false);
    engine::Application::SetPersistentDataPath(dir);
    auto world = bench::ShippedMainScene();
    for (int i = 0; i < 10; ++i) world->Frame(kFrame);
    return world;
}

// `world` may be another one after each `next`.
template <class Next>
void Measure(benchmark::State& state, const std::unique_ptr<engine::World>& world, Next&& next) {
    for (int i = 0; i < 3; ++i) next();
    bench::RunCountingAllocs(state, "allocs_per_level", next);
    state.counters["objects"] = static_cast<double>(world->ObjectCount());
}

void BM_JobNextLevelRenewedWorld(benchmark::State& state) {
    auto world = Started();
    Measure(state, world, [&] {
        app::RenewForNextLevel(*world);
        engine::Random::InitState(1);
        world->LoadSceneNow(0);
        world->Frame(kFrame);
    });
}
BENCHMARK(BM_JobNextLevelRenewedWorld)->Unit(benchmark::kMicrosecond);

void BM_JobNextLevelRestartYardstick(benchmark::State& state) {
    auto world = Started();
    Measure(state, world, [&] {
        engine::Random::InitState(1);
        world->LoadSceneNow(0);
        world->Frame(kFrame);
    });
}
BENCHMARK(BM_JobNextLevelRestartYardstick)->Unit(benchmark::kMicrosecond);

void BM_JobNextLevelNewWorld(benchmark::State& state) {
    engine::KeepParsedContent(true);
    auto world = Started();
    const std::string root = engine::Settings::ContentRoot();
    Measure(state, world, [&] {
        world.reset();
        world = std::make_unique<engine::World>(1);
        engine::InstallContent(*world, root, root + "/scenes/main.json");
        world->LoadSceneNow(0);
        world->Frame(kFrame);
    });
    engine::KeepParsedContent(false);
}
BENCHMARK(BM_JobNextLevelNewWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
