// The shipped main scene's level and creature: building the path (its spline points and the
// road mesh along them) for a level, the whole level (path, road mesh and the placement of
// every item), one frame of the creature riding it while the player steers and the camera
// shakes, and one frame among the placed items; each with its heap allocations.
#include <benchmark/benchmark.h>

#include <cmath>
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
void BM_BuildShippedLevel(benchmark::State& state) {
    auto world = MainScene();
    for (int i = 0; i < 6; ++i) world->Frame(kFrame);  // the scene's own level stands
    auto* level = world->FindObjectOfType<game::LevelManager>();
    auto* items = world->FindObjectOfType<game::PlaceableItemManager>();
    engine::SplineMesh* road = level->platformCreator->splineMesh.get();
    engine::RoutineScheduler& routines = world->routines();
    double clock = world->gameTime();
    std::uint64_t frame = world->frameCount();
    int placed = 0;
    auto build = [&] {
        level->InitializeLevel();
        clock += 0.1;
        routines.SetClock(clock, clock, ++frame);
        routines.Tick();
        benchmark::DoNotOptimize(road->mesh().vertexCount());
        placed = items->pickUps()->transform().childCount();
    };
    auto clear = [&] {
        if (engine::GameObject* old = items->pickUps()) world->DestroyImmediate(old);
    };
    for (int i = 0; i < 3; ++i) {
        clear();
        build();
    }
    std::size_t allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear();
        const std::size_t before = bench::AllocCount();
        state.ResumeTiming();
        build();
        allocs += bench::AllocCount() - before;
    }
    state.counters["allocs_per_level"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["items"] = placed;
}
BENCHMARK(BM_BuildShippedLevel)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
