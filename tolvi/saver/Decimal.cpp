// Decimal conversions, done on a 128-bit integer so that no precision is lost on the way.
#include "tolvi/saver/Decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace com::Tolvi::Saver {

namespace {

using U128 = unsigned __int128;
// The largest value that fits the three 32-bit words, 2^96 - 1, a number of 29 digits.
constexpr U128 kMaxMagnitude = (U128{1} << 96) - 1;

U128 Magnitude(const Decimal& d) {
    return (U128{d.hi} << 64) | (U128{d.mid} << 32) | U128{d.lo};
}

// Expects a magnitude of at most 96 bits, since higher bits would be cut off, and a scale within
// MaxScale. The scale goes into bits 16 to 23 of flags: scale 2 gives 0x00020000, plus the sign
// bit for a negative number.
Decimal Make(U128 magnitude, int scale, bool negative) {
    Decimal d;
    d.lo = static_cast<std::uint32_t>(magnitude);
    d.mid = static_cast<std::uint32_t>(magnitude >> 32);
    d.hi = static_cast<std::uint32_t>(magnitude >> 64);
    d.flags = (static_cast<std::uint32_t>(scale) << 16) | (negative ? Decimal::SignBit : 0u);
    return d;
}

}  // namespace

std::optional<Decimal> Decimal::FromBits(std::uint32_t lo, std::uint32_t mid, std::uint32_t hi,
                                         std::uint32_t flags) {
    // Bits outside the sign and the scale byte must be zero, so that damaged input is refused
    // instead of becoming a number.
    if ((flags & ~(SignBit | 0x00FF0000u)) != 0) return std::nullopt;
    if (((flags >> 16) & 0xFF) > MaxScale) return std::nullopt;
    Decimal d;
    d.lo = lo;
    d.mid = mid;
    d.hi = hi;
    d.flags = flags;
    return d;
}

Decimal Decimal::FromInt64(std::int64_t v) {
    // Unsigned negation, so that INT64_MIN's magnitude 2^63 comes out right.
    const auto u = static_cast<std::uint64_t>(v);
    return Make(U128{v < 0 ? 0 - u : u}, 0, v < 0);
}

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    U128 m = 0;
    int digits = 0, scale = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            // At least one digit must come before the point, so ".5" is refused, as is a second
            // point.
            if (point || digits == 0) return std::nullopt;
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        m = m * 10 + static_cast<unsigned>(c - '0');
        // Tested after every digit: m is below 2^96 beforehand, so m * 10 + 9 still fits in 128
        // bits and cannot wrap around before the test.
        if (m > kMaxMagnitude) return std::nullopt;
        ++digits;
        if (point) ++scale;
    }
    // Refuses an empty text, a lone "-" and a point with nothing after it. Trailing zeros count
    // towards the scale: "1.50" is kept as 150 with scale 2.
    if (digits == 0 || (point && scale == 0) || scale > MaxScale) return std::nullopt;
    return Make(m, scale, negative);
}

std::optional<Decimal> Decimal::FromDouble(double v, int significantDigits) {
    if (!std::isfinite(v)) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", significantDigits - 1, v);
    // buf is [-]d.ddde[+-]xx: collect the digits and the exponent of the first one.
    std::string digits;
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // The number of places after the point. 12.5 has digits "125" and exponent 1, so the scale is
    // 3 - 1 - 1 = 1; 1500 has "15" and 3, so it is -2, meaning two zeros to append.
    int scale = static_cast<int>(digits.size()) - 1 - exponent;
    if (scale > MaxScale) {
        // Too many places: round at the 28th, as the fixed notation does.
        std::snprintf(buf, sizeof buf, "%.28f", std::fabs(v));
        std::string fixed = buf;
        while (fixed.back() == '0') fixed.pop_back();
        // A value too small for 28 places, such as 1e-30, is stripped down to "0." and becomes "0"
        // here; Parse would refuse the bare point.
        if (fixed.back() == '.') fixed.pop_back();
        auto d = Parse(fixed);
        if (!d) return std::nullopt;
        if (negative && !d->IsZero()) d->flags |= SignBit;
        return d;
    }
    // Appends only: GCC 12 warns wrongly about inserts into and sums of strings at -O3.
    std::string text;
    const auto size = static_cast<int>(digits.size());
    if (scale <= 0) {
        // A nonzero digit followed by 30 or more zeros has over 29 digits and cannot fit, so the
        // text need not be built.
        if (-scale > 29) return std::nullopt;
        text.append(digits).append(static_cast<std::size_t>(-scale), '0');
    } else if (size <= scale) {
        // For 0.00012 the digits are "12" and the scale is 5, so three zeros go between "0." and
        // the digits.
        text.append("0.").append(static_cast<std::size_t>(scale - size), '0').append(digits);
    } else {
        text.append(digits, 0, static_cast<std::size_t>(size - scale))
            .append(1, '.')
            .append(digits, static_cast<std::size_t>(size - scale));
    }
    digits = std::move(text);
    auto d = Parse(digits);
    // Large values that passed the length test can still exceed 2^96 - 1; Parse finds those.
    if (!d) return std::nullopt;
    if (negative && !d->IsZero()) d->flags |= SignBit;
    return d;
}

std::string Decimal::ToString() const {
    char buf[40];  // 2^96 has 29 digits, and at most 28 of them follow the point
    int n = 0;
    U128 m = Magnitude(*this);
    do {
        // Digits come out lowest first and are turned round below. For magnitude 5 and scale 2 the
        // buffer is padded to three digits, and the point after index 2 gives "0.05".
        buf[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    const int scale = Scale();
    while (n <= scale) buf[n++] = '0';  // one digit at least before the point
    std::string out;
    out.reserve(static_cast<std::size_t>(n) + 2);
    if (Negative()) out += '-';
    for (int i = n - 1; i >= 0; --i) {
        out += buf[i];
        if (i == scale && scale > 0) out += '.';
    }
    return out;
}

double Decimal::ToDouble() const {
    // Going through the exact text leaves the rounding to one strtod call, where dividing by a
    // power of ten would round more than once.
    return std::strtod(ToString().c_str(), nullptr);
}

std::optional<std::int64_t> Decimal::Truncate(std::int64_t min, std::int64_t max) const {
    U128 m = Magnitude(*this);
    // Integer division drops the places one at a time, so the result is cut towards zero: 2.9
    // gives 2 and -2.9 gives -2.
    for (int s = Scale(); s > 0; --s) m /= 10;
    if (!Negative()) {
        if (m > static_cast<U128>(static_cast<std::uint64_t>(max))) return std::nullopt;
        return static_cast<std::int64_t>(m);
    }
    // A value such as -0.5 is cut to 0, which must be accepted even when min is 0, so this comes
    // before the test that refuses negatives.
    if (m == 0) return 0;
    // -m >= min  <=>  m <= |min|, computed without overflowing INT64_MIN.
    if (min >= 0 || m > U128{0 - static_cast<std::uint64_t>(min)}) return std::nullopt;
    return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(m));
}

}  // namespace com::Tolvi::Saver
