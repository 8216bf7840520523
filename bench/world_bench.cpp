// A whole gameplay frame of the shipped main scene, mid-level: the creature rides the path
// among pick-ups and spikes while the player steers, with the end stage (zones, bystanders)
// placed; beside it the engine's bare frame of an empty world and of as many plain objects.
// Each with its allocations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/support/AllocCounter.h"
#include "bench/support/ShippedScene.h"
#include "engine/content/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerEnergy.h"
#include "game/player/PlayerSplineMovement.h"
#include "game/world/Multiplier.h"
#include "game/world/RandomNPC.h"

namespace {

constexpr double kFrame = 1.0 / 30.0;

// `contacts` false switches the creature's trigger off: the same frame without the
// events that contacts start (thrown parts, drains, pops), which allocate by nature.
// `depletion` runs the final depletion too (slowed so it never runs out): its every update
// toggles the energy icon's tween, a cancel and a new scale tween.
void GameplayFrameMidLevel(benchmark::State& state, bool contacts, bool depletion = false) {
    auto world = bench::ShippedMainScene();
    engine::InputFrame input;
    auto frame = [&] {
        world->SetInput(input);
        world->Frame(kFrame);
        input.Clear();
    };
    bench::StartPlay(*world, 60);  // a few seconds into the level
    auto* walk = world->FindObjectOfType<game::PlayerSplineMovement>();
    engine::SplineFollower* follower = walk->follower.get();
    const double from = follower->GetPercent(), to = from + 0.25;
    if (!contacts)
        walk->transform().GetChild(1)->gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(
            false);
    auto* energy = world->FindObjectOfType<game::PlayerEnergy>();
    if (depletion) {
        energy->energy = 0.9f;
        energy->fullDepletionDuration = 1e7f;
        energy->StartFinalDepletion();
    }

    std::uint64_t n = 0;
    auto step = [&] {
        ++n;
        input.pointer = {540.0f + 300.0f * std::sin(static_cast<float>(n) * 0.08f), 900.0f};
        input.primaryHeld = true;
        // The same stretch over and over, so items stay ahead and the end stays away.
        if (follower->GetPercent() > to) follower->SetPercent(from);
        frame();
    };
    for (int i = 0; i < 90; ++i) step();
    bench::RunCountingAllocs(state, "allocs_per_frame", step);
    state.counters["bystanders"] =
        static_cast<double>(world->FindObjectsOfType<game::RandomNPC>().size());
    state.counters["zones"] =
        static_cast<double>(world->FindObjectsOfType<game::Multiplier>().size());
    state.counters["objects"] = static_cast<double>(world->ObjectCount());
    state.counters["tweens"] =
        static_cast<double>(world->GetSystem<engine::TweenSystem>().ActiveCount());
    state.counters["state_is_gameplay"] =
        game::GameManager::Instance->CurrentStateName() == "Gameplay" ? 1 : 0;
}
void BM_GameplayFrameMidLevel(benchmark::State& state) {
    GameplayFrameMidLevel(state, true);
}
BENCHMARK(BM_GameplayFrameMidLevel)->Unit(benchmark::kMicrosecond);
void BM_GameplayFrameMidLevelNoContacts(benchmark::State& state) {
    GameplayFrameMidLevel(state, false);
}
BENCHMARK(BM_GameplayFrameMidLevelNoContacts)->Unit(benchmark::kMicrosecond);
void BM_GameplayFrameFinalDepletionNoContacts(benchmark::State& state) {
    GameplayFrameMidLevel(state, false, true);
}
BENCHMARK(BM_GameplayFrameFinalDepletionNoContacts)->Unit(benchmark::kMicrosecond);

void BM_BareEngineFrame(benchmark::State& state) {
    engine::World world(1);
    world.LoadSceneNow(0);
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    bench::RunCountingAllocs(state, "allocs_per_frame", [&] { world.Frame(kFrame); });
}
BENCHMARK(BM_BareEngineFrame)->Unit(benchmark::kMicrosecond);

// The engine's frame over as many objects as the main scene holds mid-level, each with
// only its transform, under a few roots: what the object count alone costs a frame.
void BM_BareEngineFrameSameObjectCount(benchmark::State& state) {
    std::size_t count = 0;
    {
        auto shipped = bench::ShippedMainScene();
        for (int i = 0; i < 80; ++i) shipped->Frame(kFrame);
        count = shipped->ObjectCount();
    }
    auto bare = bench::BareWorldOf(count);
    engine::World& world = *bare;
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    bench::RunCountingAllocs(state, "allocs_per_frame", [&] { world.Frame(kFrame); });
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_BareEngineFrameSameObjectCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
