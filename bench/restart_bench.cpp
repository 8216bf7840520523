// Restarting the shipped main scene as the restart button does: the scene reloaded, its
// level built on the first frame, and the frames until the items stand; beside it a bare
// reload of as many plain objects, which is what the engine alone spends on a load.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "bench/support/AllocCounter.h"
#include "bench/support/ShippedScene.h"
#include "engine/content/Content.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/level/PlaceableItemManager.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// `frames` frames after the reload: 1 is the level's path and road built, 4 the items
// placed as well (their routine waits 0.1 seconds). `reparse` reads and parses the scene
// file at every load, as loads did before they kept the parsed description.
void Restart(benchmark::State& state, int frames, bool reparse = false) {
    auto world = bench::ShippedMainScene();
    if (reparse) {
        const std::string file = engine::Settings::ContentRoot() + "/scenes/main.json";
        world->SetSceneBuilder([file](engine::World& w, int, engine::Scene& scene) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            engine::ContentLoader::LoadSceneText(w, text.str(), file, &scene);
        });
    }
    for (int i = 0; i < 10; ++i) world->Frame(kFrame);
    auto restart = [&] {
        world->LoadSceneNow(0);
        for (int i = 0; i < frames; ++i) world->Frame(kFrame);
    };
    for (int i = 0; i < 3; ++i) restart();
    bench::RunCountingAllocs(state, "allocs_per_restart", restart);
    state.counters["objects"] = static_cast<double>(world->ObjectCount());
    auto* items = world->FindObjectOfType<game::PlaceableItemManager>();
    state.counters["items"] =
        items && items->pickUps() ? items->pickUps()->transform().childCount() : 0;
}
void BM_RestartMainSceneFirstFrame(benchmark::State& state) {
    Restart(state, 1);
}
BENCHMARK(BM_RestartMainSceneFirstFrame)->Unit(benchmark::kMicrosecond);
void BM_RestartMainSceneFirstFrameReparsed(benchmark::State& state) {
    Restart(state, 1, true);
}
BENCHMARK(BM_RestartMainSceneFirstFrameReparsed)->Unit(benchmark::kMicrosecond);
void BM_RestartMainSceneItemsPlaced(benchmark::State& state) {
    Restart(state, 4);
}
BENCHMARK(BM_RestartMainSceneItemsPlaced)->Unit(benchmark::kMicrosecond);

// As many objects as the main scene stands with after a restart's first frame, each with
// only its transform, under a few roots: the engine's own cost of destroying and building.
void BM_BareReloadSameObjectCount(benchmark::State& state) {
    std::size_t count = 0;
    {
        auto world = bench::ShippedMainScene();
        world->Frame(kFrame);
        world->LoadSceneNow(0);
        world->Frame(kFrame);
        count = world->ObjectCount();
    }
    auto bare = bench::BareWorldOf(count);
    engine::World& world = *bare;
    auto reload = [&] {
        world.LoadSceneNow(0);
        world.Frame(kFrame);
    };
    for (int i = 0; i < 3; ++i) reload();
    bench::RunCountingAllocs(state, "allocs_per_restart", reload);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_BareReloadSameObjectCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
