// Counts heap allocations made through the global operator new (every form), for
// allocations-per-frame figures. Link support/AllocCounter.cpp into the benchmark program.
#pragma once

#include <cstddef>

namespace bench {
// Allocations since the program started, from any thread.
std::size_t AllocCount();
}  // namespace bench
