// Cost of evaluating a level-sized spline at a travelled distance.
#include <benchmark/benchmark.h>

#include "bench/support/Scenes.h"
#include "engine/core/World.h"
#include "engine/spline/SplineComputer.h"

namespace engine {
namespace {

// A path like a generated level: ten corners, straights of 32 units in four steps.
SplineComputer* LevelPath(World& world, SplineType type) {
    auto* s = world.CreateGameObject("Path")->AddComponent<SplineComputer>();
    s->type = type;
    s->SetPoints(bench::LevelPathPoints());
    s->CalculateLength();  // the table is built once, outside the timing
    return s;
}

void BM_EvaluateAtDistance(benchmark::State& state) {
    World world(1);
    SplineComputer* s = LevelPath(world, static_cast<SplineType>(state.range(0)));
    const double length = s->CalculateLength();
    double d = 0;
    SplineSample out;
    for (auto _ : state) {
        d += 7.31;
        if (d > length) d -= length;
        s->Evaluate(s->PercentAtDistance(d), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetLabel(state.range(0) == 0 ? "Linear" : state.range(0) == 1 ? "CatmullRom" : "Bezier");
}
BENCHMARK(BM_EvaluateAtDistance)->Arg(0)->Arg(1)->Arg(2);

// One follower step: travel a frame's distance, then evaluate there.
void BM_FollowerStep(benchmark::State& state) {
    World world(1);
    SplineComputer* s = LevelPath(world, SplineType::CatmullRom);
    double percent = 0;
    SplineSample out;
    for (auto _ : state) {
        percent = s->Travel(percent, 10.0 / 30.0);
        if (percent >= 1.0) percent = 0;
        s->Evaluate(percent, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FollowerStep);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
