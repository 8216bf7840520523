// xoshiro128** seeded through splitmix64; our own draws so results do not depend on the
// standard library's distributions.
#include "engine/core/Random.h"

#include <chrono>

namespace engine {
namespace {
// Shared by all draws, so the order of calls decides what each one gets.
std::uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x6A09E667u};

// k must stay within 1 to 31, since shifting by the full 32 bits is undefined.
std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

std::uint32_t Random::NextUInt() {
    // Result and t both need s[1] as it was before the mixing below, whose steps build on each
    // other in this order.
    const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

void Random::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (int i = 0; i < 4; i += 2) {
        std::uint64_t v = SplitMix(x);
        s[i] = static_cast<std::uint32_t>(v);
        s[i + 1] = static_cast<std::uint32_t>(v >> 32);
    }
    // An all-zero state would map to itself and yield 0 forever.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

std::uint64_t Random::SeedFromClock() {
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Lemire's nearly divisionless method: unbiased over the range.
    std::uint32_t range = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // The high half of the product is the offset from min, the low half decides on rejection. With
    // range 6 and a draw of 2^31, the offset is 3 and low is 0.
    std::uint64_t m = std::uint64_t(NextUInt()) * range;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < range) {
        // This is 2^32 mod range, 4 for a range of 6, so a low of 0 is redrawn. Being below range,
        // it needs computing only when low is too.
        std::uint32_t threshold = static_cast<std::uint32_t>(-range) % range;
        while (low < threshold) {
            m = std::uint64_t(NextUInt()) * range;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

// Takes one draw even when min equals max, unlike the integer version, which returns early.
float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

}  // namespace engine
