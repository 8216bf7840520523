// Counts heap allocations made through operator new, for allocation-per-frame figures.
// Link heap_counter.cpp into the benchmark program that reads it.
#pragma once

#include <cstddef>

namespace bench {
std::size_t HeapAllocations();
}
