// Counts heap allocations made through the global operator new (every form), for
// allocations-per-frame figures. Link support/AllocCounter.cpp into the benchmark program.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

namespace bench {
// Allocations since the program started, from any thread.
std::size_t AllocCount();

// Runs `step` once per benchmark iteration and sets the counter `name` to the allocations
// it made per iteration (warm-up, if any, is the caller's, before this).
template <class F>
void RunCountingAllocs(benchmark::State& state, const char* name, F&& step) {
    const std::size_t before = AllocCount();
    for (auto _ : state) step();
    state.counters[name] =
        static_cast<double>(AllocCount() - before) / static_cast<double>(state.iterations());
}
}  // namespace bench
