// The shipped main scene's level and creature: building the path (its spline points and the
// road mesh along them) for a level, the whole level (path, road mesh and the placement of
// every item), one frame of the creature riding it while the player steers and the camera
// shakes, and one frame among the placed items; each with its heap allocations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "bench/support/AllocCounter.h"
#include "bench/support/ShippedScene.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/spline/SplineFollower.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/PlaceableItemManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerParts.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The main scene as the game loads it, its first frame run (the level is built).
std::unique_ptr<engine::World> MainScene() {
    auto world = bench::ShippedMainScene();
    world->Frame(kFrame);
    return world;
}

void BM_BuildShippedLevelPath(benchmark::State& state) {
    auto world = MainScene();
    auto* level = world->FindObjectOfType<game::LevelManager>();
    game::PlatformCreator* creator = level->platformCreator.get();
    engine::SplineMesh* road = creator->splineMesh.get();
    auto build = [&] {
        creator->GeneratePlaform(level->platformLenght, level->platformStraight);
        benchmark::DoNotOptimize(road->mesh().vertexCount());
    };
    for (int i = 0; i < 3; ++i) build();  // the storage has grown to a level's size
    bench::RunCountingAllocs(state, "allocs_per_level", build);
    state.counters["points"] = creator->pointIndex;
    state.counters["road_vertices"] = road->mesh().vertexCount();
}
BENCHMARK(BM_BuildShippedLevelPath)->Unit(benchmark::kMicrosecond);

// The points alone, with the spline's arc-length table built over them.
void BM_BuildShippedLevelPoints(benchmark::State& state) {
    auto world = MainScene();
    auto* level = world->FindObjectOfType<game::LevelManager>();
    game::PlatformCreator* creator = level->platformCreator.get();
    engine::SplineComputer* spline = creator->splineComputer.get();
    auto build = [&] {
        creator->GeneratePlaform(level->platformLenght, level->platformStraight);
        benchmark::DoNotOptimize(spline->CalculateLength());
    };
    for (int i = 0; i < 3; ++i) build();
    bench::RunCountingAllocs(state, "allocs_per_level", build);
}
BENCHMARK(BM_BuildShippedLevelPoints)->Unit(benchmark::kMicrosecond);

// A whole level as the level start builds it: the path, the road mesh, and the items placed
// along the path when the placing routine's 0.1 seconds are up (resumed here at once, so no
// frame's work is counted). The previous level's items go first, outside the timing.
// The shipped main scene with its own level standing, rebuilt on demand: `Build` starts a
// level and resumes the placing routine at once; `Clear` drops the items placed before.
struct LevelBuild {
    explicit LevelBuild(int corners = 0) : world(MainScene()) {
        for (int i = 0; i < 6; ++i) world->Frame(kFrame);  // the scene's own level stands
        level = world->FindObjectOfType<game::LevelManager>();
        items = world->FindObjectOfType<game::PlaceableItemManager>();
        if (corners > 0) level->platformLenght = corners;
        road = level->platformCreator->splineMesh.get();
        clock = world->gameTime();
        frame = world->frameCount();
        for (int i = 0; i < 3; ++i) {
            Clear();
            Build();
        }
    }
    void Build() {
        level->InitializeLevel();
        clock += 0.1;
        world->routines().SetClock(clock, clock, ++frame);
        world->routines().Tick();
        benchmark::DoNotOptimize(road->mesh().vertexCount());
        placed = items->pickUps()->transform().childCount();
    }
    void Clear() {
        if (engine::GameObject* old = items->pickUps()) world->DestroyImmediate(old);
    }

    std::unique_ptr<engine::World> world;
    game::LevelManager* level = nullptr;
    game::PlaceableItemManager* items = nullptr;
    engine::SplineMesh* road = nullptr;
    double clock = 0;
    std::uint64_t frame = 0;
    int placed = 0;
};

void BM_BuildShippedLevel(benchmark::State& state) {
    LevelBuild lb;
    std::size_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lb.Clear();
        const std::size_t before = bench::AllocCount();
        state.ResumeTiming();
        lb.Build();
        allocs += bench::AllocCount() - before;
    }
    state.counters["allocs_per_level"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["items"] = lb.placed;
}
BENCHMARK(BM_BuildShippedLevel)->Unit(benchmark::kMicrosecond);

// Level build against the items it places: the same build on paths of 4 to 32 corners, so
// the cost of an item can be read at about 40 and at about 300 items. Table at exit.
struct GrowthRow {
    double items = 0, us = 0, allocs = 0;
};
std::map<int, GrowthRow>& BuildGrowth() {
    static std::map<int, GrowthRow> table;
    return table;
}
void BM_BuildShippedLevelItems(benchmark::State& state) {
    const int corners = static_cast<int>(state.range(0));
    LevelBuild lb(corners);
    std::size_t allocs = 0;
    double ns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lb.Clear();
        const std::size_t before = bench::AllocCount();
        const auto start = std::chrono::steady_clock::now();
        state.ResumeTiming();
        lb.Build();
        state.PauseTiming();
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                  .count();
        allocs += bench::AllocCount() - before;
        state.ResumeTiming();
    }
    const double iters = static_cast<double>(state.iterations());
    GrowthRow row{static_cast<double>(lb.placed), ns / 1000.0 / iters,
                  static_cast<double>(allocs) / iters};
    BuildGrowth()[corners] = row;
    state.counters["items"] = row.items;
    state.counters["allocs_per_level"] = row.allocs;
    state.counters["us_per_item"] = row.items > 0 ? row.us / row.items : 0.0;
    state.counters["allocs_per_item"] = row.items > 0 ? row.allocs / row.items : 0.0;
}
BENCHMARK(BM_BuildShippedLevelItems)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

// The thrown-part copies the level build makes ready (one per part placed, and one for the
// first torso), here made for a level again and again: their share of a level's build.
void BM_PrepareThrownParts(benchmark::State& state) {
    auto world = MainScene();
    for (int i = 0; i < 6; ++i) world->Frame(kFrame);
    auto* parts = world->FindObjectOfType<game::PlayerParts>();
    const int count = parts->ThrownPartsReady();
    auto drop = [&] {
        for (const auto& ready : parts->thrownPartsReady())
            if (engine::GameObject* go = ready.get()) world->DestroyImmediate(go);
    };
    std::size_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        drop();
        const std::size_t before = bench::AllocCount();
        state.ResumeTiming();
        parts->PrepareThrownParts(count);
        allocs += bench::AllocCount() - before;
    }
    state.counters["copies"] = count;
    state.counters["allocs_per_level"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PrepareThrownParts)->Unit(benchmark::kMicrosecond);

// The placement alone, on the path already built: the 0.1 seconds' routine resumed.
void BM_PlaceShippedItems(benchmark::State& state) {
    auto world = MainScene();
    for (int i = 0; i < 6; ++i) world->Frame(kFrame);
    auto* items = world->FindObjectOfType<game::PlaceableItemManager>();
    engine::RoutineScheduler& routines = world->routines();
    double clock = world->gameTime();
    std::uint64_t frame = world->frameCount();
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (engine::GameObject* old = items->pickUps()) world->DestroyImmediate(old);
        items->PlaceItems();
        clock += 0.1;
        routines.SetClock(clock, clock, ++frame);
        state.ResumeTiming();
        routines.Tick();
        placed = items->pickUps()->transform().childCount();
    }
    state.counters["items"] = placed;
}
BENCHMARK(BM_PlaceShippedItems)->Unit(benchmark::kMicrosecond);

// A frame of play once the level stands: the creature walking among the placed items, their
// positioners, triggers and hovering animations.
void BM_FrameAmongPlacedItems(benchmark::State& state) {
    auto world = MainScene();
    for (int i = 0; i < 6; ++i) world->Frame(kFrame);  // the items are placed
    auto* items = world->FindObjectOfType<game::PlaceableItemManager>();
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    walk->StartMoving();
    auto step = [&] {
        if (follower->GetPercent() > 0.95) follower->SetPercent(0.0);  // an endless road
        world->Frame(kFrame);
    };
    for (int i = 0; i < 60; ++i) step();
    bench::RunCountingAllocs(state, "allocs_per_frame", step);
    state.counters["items"] = items->pickUps()->transform().childCount();
}
BENCHMARK(BM_FrameAmongPlacedItems)->Unit(benchmark::kMicrosecond);

void BM_CreatureFrameSteeringWhileShaking(benchmark::State& state) {
    auto world = MainScene();
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    auto* lateral = world->FindObjectOfType<game::PlayerLateralMovement>();
    game::VibrationManager* vibration = game::GameManager::Instance->VibrationManager();
    engine::SplineFollower* follower = walk->follower.get();
    walk->StartMoving();
    lateral->SetPlayerControl(true);

    std::uint64_t frame = 0;
    engine::InputFrame input;
    auto step = [&] {
        ++frame;
        // A finger held down and swept from side to side; spikes' medium feedback every
        // quarter second keeps a shake running.
        input.pointer = {540.0f + 400.0f * std::sin(static_cast<float>(frame) * 0.1f), 900.0f};
        input.primaryHeld = true;
        if (frame % 8 == 0) vibration->Vibrate();
        if (follower->GetPercent() > 0.95) follower->SetPercent(0.0);  // an endless road
        world->SetInput(input);
        world->Frame(kFrame);
    };
    for (int i = 0; i < 60; ++i) step();
    bench::RunCountingAllocs(state, "allocs_per_frame", step);
}
BENCHMARK(BM_CreatureFrameSteeringWhileShaking)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!BuildGrowth().empty()) {
        // The last run of each path length (repetitions overwrite).
        std::printf("\nlevel build against items (mean of the last run)\n%8s %8s %10s %10s %12s\n",
                    "corners", "items", "us/level", "us/item", "allocs/item");
        for (const auto& [corners, r] : BuildGrowth())
            std::printf("%8d %8.0f %10.1f %10.3f %12.1f\n", corners, r.items, r.us,
                        r.items > 0 ? r.us / r.items : 0.0, r.items > 0 ? r.allocs / r.items : 0.0);
    }
    return 0;
}
