// The shipped main scene's level path and creature: building the path (its spline points
// and the road mesh along them) for a level, and one frame of the creature riding it while
// the player steers and the camera shakes; each with its heap allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/AllocCounter.h"
#include "engine/animation/Types.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/physics/Types.h"
#include "engine/render/Types.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/Types.h"
#include "engine/tween/Types.h"
#include "engine/ui/Types.h"
#include "game/Types.h"
#include "game/flow/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/level/PlatformCreator.h"
#include "game/player/PlayerLateralMovement.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/player/VibrationManager.h"
#include "services/Types.h"
#include "tolvi/tools/Types.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// The main scene as the game loads it, its first frame run (the level is built).
std::unique_ptr<engine::World> MainScene() {
    engine::Debug::SetEchoToStderr(false);
    engine::RegisterTweenTypes();
    engine::RegisterSplineTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAnimationTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    com::Tolvi::Tools::RegisterToolsTypes();
    services::RegisterServicesTypes();
    game::RegisterGameTypes();
    auto world = std::make_unique<engine::World>(1);
    const std::string root = engine::Settings::ContentRoot();
    engine::InstallContent(*world, root, root + "/scenes/main.json");
    world->LoadSceneNow(0);
    world->Frame(kFrame);
    return world;
}

void BM_BuildShippedLevelPath(benchmark::State& state) {
    auto world = MainScene();
    auto* level = world->FindObjectOfType<game::LevelManager>();
    game::PlatformCreator* creator = level->platformCreator.get();
    engine::SplineMesh* road = creator->splineMesh.get();
    auto build = [&] {
        level->InitializeLevel();
        benchmark::DoNotOptimize(road->mesh().vertexCount());
    };
    for (int i = 0; i < 3; ++i) build();  // the storage has grown to a level's size
    const std::size_t before = bench::AllocCount();
    for (auto _ : state) build();
    state.counters["allocs_per_level"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    state.counters["points"] = creator->pointIndex;
    state.counters["road_vertices"] = road->mesh().vertexCount();
}
BENCHMARK(BM_BuildShippedLevelPath)->Unit(benchmark::kMicrosecond);

// The points alone, with the spline's arc-length table built over them.
void BM_BuildShippedLevelPoints(benchmark::State& state) {
    auto world = MainScene();
    auto* level = world->FindObjectOfType<game::LevelManager>();
    engine::SplineComputer* spline = level->platformCreator->splineComputer.get();
    auto build = [&] {
        level->InitializeLevel();
        benchmark::DoNotOptimize(spline->CalculateLength());
    };
    for (int i = 0; i < 3; ++i) build();
    const std::size_t before = bench::AllocCount();
    for (auto _ : state) build();
    state.counters["allocs_per_level"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BuildShippedLevelPoints)->Unit(benchmark::kMicrosecond);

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
    const std::size_t before = bench::AllocCount();
    for (auto _ : state) step();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CreatureFrameSteeringWhileShaking)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
