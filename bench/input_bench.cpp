// Scripted input: a frame costs the events under way on it, not the whole script.
// 200,000 events over 200,000 frames, of which 300 frames are run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/platform/ScriptedInput.h"

namespace {

void BM_ScriptFrames(benchmark::State& state) {
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < 200000; ++i)
        events.push_back({{"frame", std::uint64_t(i) + 1}, {"hold", {540, 960}}, {"frames", 2u}});
    const engine::InputScript script = engine::InputScriptFromJson(events);
    for (auto _ : state) {
        for (std::uint64_t f = 1; f <= 300; ++f) {
            engine::InputFrame in;
            script(f, in);
            benchmark::DoNotOptimize(in);
        }
    }
    state.counters["frames"] = 300;
}

BENCHMARK(BM_ScriptFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
