// RGBA colour of four floats in [0, 1], with the usual named colours.
#pragma once

#include <cstdint>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Vector.h"

namespace engine {

// Stores a colour as four floats and blends, scales, compares and converts it. Arithmetic treats
// alpha like the other channels and doesn't clamp, so sums and products may leave [0, 1] until
// ToByte brings them back. A default colour is opaque black.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    static Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
    static constexpr Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    // 8-bit channel value for drawing and for "#RRGGBBAA" texts.
    static std::uint8_t ToByte(float c) {
        // Clamping comes before the cast so the result fits a byte: 1.2 gives 255 and -0.1 gives
        // 0. A half rounds to even, so 0.5 becomes 127.5 and then 128.
        return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(c) * 255.0f));
    }

    // Alpha is scaled too: white() * 0.5f is half-transparent grey, not opaque grey.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Compares the floats exactly, so colours that went through different arithmetic may differ in
    // their last digits.
    constexpr bool operator==(const Color&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
