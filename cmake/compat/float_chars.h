// Floating-point to_chars / from_chars on top of the C library's printf and strtod, for a C++
// library that lacks them (emscripten's). It gives the same text as the standard ones: the
// shortest digits that read back as the same value (the nearest of them to the value), in
// the plain, fixed, scientific and general forms. Natively it is compiled only by its test,
// which checks it against the standard library on many values.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

namespace runner_compat {

struct CharsResult {
    char* ptr;
    std::errc ec;
};
struct ParseResult {
    const char* ptr;
    std::errc ec;
};

// 0: the plain form (the shorter of fixed and scientific, fixed on a tie).
enum class FloatFormat { plain, scientific, fixed, general };

namespace detail {

template <class F>
F Parse(const char* text) {
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The shortest significant digits of v (finite, > 0) that read back as v, the nearest to v
// of those: digits[0..n) and the decimal exponent of the first digit.
template <class F>
void Shortest(F v, char* digits, int& n, int& exponent) {
    constexpr int most = std::numeric_limits<F>::max_digits10;
    char text[64];
    for (int p = 1; p <= most; ++p) {
        std::snprintf(text, sizeof text, "%.*e", p - 1, static_cast<double>(v));
        // text: d[.ddd]e±xx
        char* e = std::strchr(text, 'e');
        int exp = std::atoi(e + 1);
        int count = 0;
        for (char* c = text; c < e; ++c)
            if (*c != '.') digits[count++] = *c;
        bool found = Parse<F>(text) == v;
        if (!found && p < most) {
            // The nearest p digits miss; where the gap to the next value down is the smaller
            // one (v a power of two), the p digits one step the other way may still hit.
            char other[32];
            int otherExp = exp;
            std::memcpy(other, digits, count);
            const bool up = static_cast<double>(v) > std::strtod(text, nullptr);
            int i = count - 1;
            if (up) {
                while (i >= 0 && other[i] == '9') other[i--] = '0';
                if (i >= 0) {
                    ++other[i];
                } else {
                    other[0] = '1';
                    ++otherExp;
                }
            } else {
                while (i >= 0 && other[i] == '0') other[i--] = '9';
                if (i > 0 || (i == 0 && other[0] > '1')) {
                    --other[i];
                } else if (i == 0) {
                    // 1000 -> 0999: one digit fewer above, as 9.99 one decade down.
                    if (count > 1) {
                        std::memmove(other, other + 1, count - 1);
                        other[count - 1] = '9';
                    } else {
                        other[0] = '9';
                    }
                    --otherExp;
                }
            }
            char retry[64];
            int len = std::snprintf(retry, sizeof retry, "%c", other[0]);
            if (count > 1) {
                retry[len++] = '.';
                std::memcpy(retry + len, other + 1, count - 1);
                len += count - 1;
            }
            std::snprintf(retry + len, sizeof retry - len, "e%d", otherExp);
            if (Parse<F>(retry) == v) {
                std::memcpy(digits, other, count);
                exp = otherExp;
                found = true;
            }
        }
        if (found) {
            while (count > 1 && digits[count - 1] == '0') --count;
            n = count;
            exponent = exp;
            return;
        }
    }
}

inline CharsResult Put(char* first, char* last, const char* text, int len) {
    if (len < 0 || last - first < len) return {last, std::errc::value_too_large};
    std::memcpy(first, text, len);
    return {first + len, std::errc()};
}

// digits × 10^exponent written in full, no exponent.
inline int WriteFixed(char* out, const char* digits, int n, int exponent) {
    int len = 0;
    if (exponent < 0) {
        out[len++] = '0';
        out[len++] = '.';
        for (int i = 0; i < -exponent - 1; ++i) out[len++] = '0';
        std::memcpy(out + len, digits, n);
        return len + n;
    }
    std::memcpy(out, digits, n);
    len = n;
    if (n <= exponent + 1) {
        for (int i = n; i <= exponent; ++i) out[len++] = '0';
        return len;
    }
    std::memmove(out + exponent + 2, out + exponent + 1, n - exponent - 1);
    out[exponent + 1] = '.';
    return n + 1;
}

inline int WriteScientific(char* out, const char* digits, int n, int exponent) {
    int len = 0;
    out[len++] = digits[0];
    if (n > 1) {
        out[len++] = '.';
        std::memcpy(out + len, digits + 1, n - 1);
        len += n - 1;
    }
    return len + std::snprintf(out + len, 16, "e%c%02d", exponent < 0 ? '-' : '+',
                               exponent < 0 ? -exponent : exponent);
}

}  // namespace detail

template <class F>
CharsResult ToChars(char* first, char* last, F v, FloatFormat format = FloatFormat::plain) {
    static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
    char text[400];
    int len = 0;
    if (std::signbit(v) && !std::isnan(v)) text[len++] = '-';
    if (std::isnan(v))
        return detail::Put(first, last, std::signbit(v) ? "-nan" : "nan", std::signbit(v) ? 4 : 3);
    if (std::isinf(v)) {
        std::memcpy(text + len, "inf", 3);
        return detail::Put(first, last, text, len + 3);
    }
    const F a = std::fabs(v);
    if (a == 0) {
        const char* zero = format == FloatFormat::scientific ? "0e+00" : "0";
        std::memcpy(text + len, zero, std::strlen(zero));
        return detail::Put(first, last, text, len + static_cast<int>(std::strlen(zero)));
    }
    char digits[32];
    int n = 0, exponent = 0;
    detail::Shortest(a, digits, n, exponent);
    // A whole number written in full is written exactly (the standard's nearest of the
    // shortest texts), not as the shortest digits padded with zeros.
    auto fixed = [&](char* out) {
        if (n <= exponent + 1) return std::snprintf(out, 360, "%.0f", static_cast<double>(a));
        return detail::WriteFixed(out, digits, n, exponent);
    };
    switch (format) {
        case FloatFormat::scientific:
            len += detail::WriteScientific(text + len, digits, n, exponent);
            break;
        case FloatFormat::fixed:
            len += fixed(text + len);
            break;
        case FloatFormat::general:
            // As printf's %g at its default precision of 6 decides: fixed from 1e-4 to 1e6.
            if (exponent >= -4 && exponent < 6)
                len += detail::WriteFixed(text + len, digits, n, exponent);
            else
                len += detail::WriteScientific(text + len, digits, n, exponent);
            break;
        case FloatFormat::plain: {
            char sci[64];
            const int sciLen = detail::WriteScientific(sci, digits, n, exponent);
            // The fixed form's length, without writing a long one out.
            const int fixedLen =
                exponent < 0 ? n + 1 - exponent : (n <= exponent + 1 ? exponent + 1 : n + 1);
            if (fixedLen <= sciLen) {
                len += fixed(text + len);
            } else {
                std::memcpy(text + len, sci, sciLen);
                len += sciLen;
            }
            break;
        }
    }
    return detail::Put(first, last, text, len);
}

// The general form of from_chars: [-](digits[.digits]|.digits)[(e|E)[+|-]digits], "inf",
// "infinity", "nan", "nan(chars)", case-insensitive; no leading spaces or '+'.
template <class F>
ParseResult FromChars(const char* first, const char* last, F& value) {
    static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    auto word = [&](const char* w) {
        const std::size_t len = std::strlen(w);
        if (static_cast<std::size_t>(last - p) < len) return false;
        for (std::size_t i = 0; i < len; ++i)
            if ((p[i] | 0x20) != w[i]) return false;
        return true;
    };
    if (word("inf")) {
        p += word("infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return {p, std::errc()};
    }
    if (word("nan")) {
        p += 3;
        if (p < last && *p == '(') {
            const char* q = p + 1;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') p = q + 1;
        }
        value =
            negative ? -std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::quiet_NaN();
        return {p, std::errc()};
    }
    const char* start = p;
    bool anyDigit = false, nonZero = false;
    while (p < last && *p >= '0' && *p <= '9') {
        nonZero |= *p != '0';
        anyDigit = true;
        ++p;
    }
    if (p < last && *p == '.') {
        ++p;
        while (p < last && *p >= '0' && *p <= '9') {
            nonZero |= *p != '0';
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && *q >= '0' && *q <= '9') {
            while (q < last && *q >= '0' && *q <= '9') ++q;
            p = q;
        }
    }
    // strtod wants a terminated text of the accepted part only.
    const std::size_t len = static_cast<std::size_t>(p - start);
    char small[128];
    char* text = len < sizeof small ? small : static_cast<char*>(std::malloc(len + 1));
    if (!text) return {first, std::errc::not_enough_memory};
    std::memcpy(text, start, len);
    text[len] = '\0';
    const F parsed = detail::Parse<F>(text);
    if (text != small) std::free(text);
    if (std::isinf(parsed) || (parsed == 0 && nonZero)) return {p, std::errc::result_out_of_range};
    value = negative ? -parsed : parsed;
    return {p, std::errc()};
}

}  // namespace runner_compat
