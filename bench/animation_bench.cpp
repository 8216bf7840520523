// Cost of advancing animators whose parameters are set every frame, and the heap
// allocations per frame in a steady state.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "bench/support/Scenes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr int kAnimators = 200;
// A fixed step of game time, so the simulated work does not depend on how fast the machine is.
constexpr double kFrame = 1.0 / 30.0;

// Each animator's callback keeps a reference to `events`, so the counter must outlive the frames
// that are run.
void Populate(World& world, int& events) {
    for (int i = 0; i < kAnimators; ++i) {
        auto* go = world.CreateGameObject("Rig");
        auto* a = go->AddComponent<Animator>();
        bench::AuthorWalkerGraph(*a, [&events] { ++events; });
        go->AddComponent<bench::WalkerFeeder>()->animator = a;
    }
}

void BM_AnimatorFrame(benchmark::State& state) {
    World world(1);
    int events = 0;
    Populate(world, events);
    // 200 frames of 1/30 s are about 6.7 s of game time.
    for (int i = 0; i < 200; ++i) world.Frame(kFrame);  // every state visited
    // Read after the warm-up, so allocations made during set-up do not count.
    std::size_t before = bench::AllocCount();
    for (auto _ : state) world.Frame(kFrame);
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    // Rate and invert together give time per item: 1000 iterations make 200,000 animator updates,
    // and if they took 0.2 s the counter shows 1 microsecond.
    state.counters["per_animator"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kAnimators,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
