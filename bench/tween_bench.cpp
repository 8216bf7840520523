// Cost of advancing running tweens, and heap allocations per frame in a steady state.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace engine {
namespace {

constexpr int kTweens = 500;
constexpr float kFrame = 1.0f / 30.0f;

// 500 value tweens looping forever, each with an update callback.
void BM_ValueTweenUpdate(benchmark::State& state) {
    World world(1);
    std::vector<GameObject*> objects;
    float sink = 0;
    for (int i = 0; i < kTweens; ++i) {
        auto* go = world.CreateGameObject("T");
        Tween::Value(go, 0.0f, 1.0f, 0.5f + i * 0.001f)
            .SetEase(static_cast<Ease>(i % 31))
            .SetLoopPingPong()
            .SetOnUpdate([&sink](float v) { sink += v; });
    }
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state) tweens.Advance(kFrame);
    benchmark::DoNotOptimize(sink);
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ValueTweenUpdate);

// 500 transform tweens (local position and scale), the common case in the game.
void BM_TransformTweenUpdate(benchmark::State& state) {
    World world(1);
    for (int i = 0; i < kTweens; ++i) {
        auto* go = world.CreateGameObject("T");
        if (i % 2)
            Tween::MoveLocalY(go, 0.5f, 0.6f).SetEase(Ease::easeInOutQuad).SetLoopPingPong();
        else
            Tween::Scale(go, {1.2f, 1.2f, 1.2f}, 0.1f).SetLoopPingPong();
    }
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state) tweens.Advance(kFrame);
    state.counters["per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTweens,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TransformTweenUpdate);

// Whole frames with 500 running tweens, plus one tween cancelled and restarted every frame
// (as the energy icon does during the final depletion): heap allocations per frame.
void BM_TweenFrameAllocations(benchmark::State& state) {
    World world(1);
    for (int i = 0; i < kTweens; ++i) {
        auto* go = world.CreateGameObject("T");
        Tween::RotateAround(go, Vector3::up(), 360.0f, 2.0f).SetLoopClamp();
    }
    auto* icon = world.CreateGameObject("Icon");
    float fill = 0;
    auto frame = [&] {
        Tween::Cancel(icon);
        Tween::Scale(icon, Vector3::one(), 0.1f).SetOnUpdate([&fill](Vector3 v) { fill = v.x; });
        world.Frame(kFrame);
    };
    for (int i = 0; i < 10; ++i) frame();  // grow the pools
    std::size_t before = bench::AllocCount();
    for (auto _ : state) frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(fill);
}
BENCHMARK(BM_TweenFrameAllocations);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
