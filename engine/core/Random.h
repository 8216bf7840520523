// The one shared random source. The engine seeds it (from the clock or --seed); game code
// only draws from it, so a seeded run with scripted input repeats exactly.
#pragma once

#include <cstdint>

namespace engine {

class Random {
  public:
    // Whole number in [min, maxExclusive); min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Real number in [min, max], both ends included.
    static float Range(float min, float max);
    // Real number in [0, 1], both ends included.
    static float value();

    static void InitState(std::uint64_t seed);
    static std::uint64_t SeedFromClock();
    static std::uint32_t NextUInt();
};

}  // namespace engine
