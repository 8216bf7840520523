// Scalar helpers shared by the engine and the game: clamping, interpolation, rounding.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Gives scalar maths as static functions without state, which the vector, colour and quaternion
// code builds on. Clamp01 is the shared guard: Lerp and InverseLerp pass through it, while
// LerpUnclamped lets t run past the ends. Float-to-int conversions need a value that fits an int.
struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The gap between 1 and the next float, about 1.2e-7, not the smallest positive float.
    static constexpr float Epsilon = std::numeric_limits<float>::epsilon();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
    static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    static float InverseLerp(float a, float b, float v) {
        // Equal ends would divide by zero, so they give 0. A reversed range works: InverseLerp(10,
        // 0, 2.5f) is 0.75.
        return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
    }
    // Equal within a tolerance that scales with the magnitudes involved.
    static bool Approximately(float a, float b) {
        // Near 1000 the tolerance is about 0.001. Close to zero the relative part vanishes, and
        // the fixed floor of about 1e-6 takes over.
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }
    // Nearest integer, halves to even (banker's rounding), as the game's rounding expects.
    static float Round(float v) { return std::nearbyint(v); }
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
    static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
    static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
    static float Abs(float v) { return std::fabs(v); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Sin(float f) { return std::sin(f); }
    static float Cos(float f) { return std::cos(f); }
    // Zero counts as positive, so the result is never 0.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float MoveTowards(float current, float target, float maxDelta) {
        // Returning target itself stops overshoot and lets callers test for arrival exactly. A
        // negative maxDelta moves away from target.
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    static float Repeat(float t, float length) {
        // Floor makes negative input wrap upwards: Repeat(-1, 3) is 2. The clamp catches rounding
        // that lands just outside the range; length must not be zero.
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    static float PingPong(float t, float length) {
        // One full cycle is twice the length: PingPong(4, 3) stays 4 after Repeat and then folds
        // back to 2.
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }
    // Classic improved Perlin noise in two dimensions, mapped to [0, 1].
    static float PerlinNoise(float x, float y);
};

}  // namespace engine
