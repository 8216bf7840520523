// Decimal: a 96-bit unsigned magnitude with a decimal scale and a sign, the one wide
// number kind that saved lists and dictionaries may hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com::Tolvi::Saver {

class Decimal {
  public:
    static constexpr int MaxScale = 28;
    static constexpr std::uint32_t SignBit = 0x80000000u;

    // The magnitude's low, middle and high words and the flags word (scale in bits 16-23,
    // sign in bit 31), exactly as the file holds them.
    std::uint32_t lo = 0, mid = 0, hi = 0, flags = 0;

    constexpr Decimal() = default;
    // Null when the flags word holds anything but a scale of 0-28 and the sign.
    static std::optional<Decimal> FromBits(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi,
                                           std::uint32_t flags);
    static Decimal FromInt64(std::int64_t v);
    // Plain decimal notation: an optional '-', digits, an optional '.' and digits; the scale is
    // the number of digits after the point. Null when the text is not one or does not fit.
    static std::optional<Decimal> Parse(std::string_view text);
    // Rounded to `significantDigits`, trailing zeros dropped, as a cast from a real does.
    // Null for a value that is not finite or too large.
    static std::optional<Decimal> FromDouble(double v, int significantDigits);

    int Scale() const { return static_cast<int>((flags >> 16) & 0xFF); }
    bool Negative() const { return (flags & SignBit) != 0; }
    bool IsZero() const { return lo == 0 && mid == 0 && hi == 0; }

    // Plain notation keeping the scale: 1234500 at scale 4 is "123.4500".
    std::string ToString() const;
    double ToDouble() const;
    // The value with its fraction cut off, when it lies within [min, max].
    std::optional<std::int64_t> Truncate(std::int64_t min, std::int64_t max) const;

    friend bool operator==(const Decimal&, const Decimal&) = default;
};

}  // namespace com::Tolvi::Saver
