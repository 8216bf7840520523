// The browser build's floating-point to_chars / from_chars stand-in against the standard
// library's, which the native build uses: any difference in text would make the two builds'
// files and numbers differ.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cmake/compat/float_chars.h"

namespace {

using runner_compat::FloatFormat;

// The 512 bytes are enough for the longest text a finite double can give here: in fixed form the
// largest has 309 digits and a sign, and the smallest ones take a little over 320 decimals.
template <class F>
std::string Standard(F v, FloatFormat format) {
    char buf[512];
    std::to_chars_result r{};
    switch (format) {
        case FloatFormat::plain:
            // Without a format argument the library picks the shorter of fixed and scientific
            // notation by itself, so this is a case of its own and not the same call as general.
            r = std::to_chars(buf, buf + sizeof buf, v);
            break;
        case FloatFormat::scientific:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
            break;
        case FloatFormat::fixed:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
            break;
        case FloatFormat::general:
            r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
            break;
    }
    // to_chars writes no terminating zero, so the end of the text is known only from r.ptr.
    return std::string(buf, r.ptr);
}

template <class F>
std::string Compat(F v, FloatFormat format) {
    char buf[512];
    auto r = runner_compat::ToChars(buf, buf + sizeof buf, v, format);
    // This check is not fatal: after a failed conversion the text up to r.ptr is still returned,
    // and the caller's comparison runs too.
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

constexpr FloatFormat kFormats[] = {FloatFormat::plain, FloatFormat::scientific, FloatFormat::fixed,
                                    FloatFormat::general};

// Values where shortest printing goes wrong most often: powers of two (the gap below is
// half the gap above) and their neighbours, whole numbers, decimal fractions, extremes.
template <class F, class Bits>
std::vector<F> Awkward() {
    std::vector<F> values = {F(0),
                             -F(0),
                             F(1),
                             F(0.1),
                             F(0.3),
                             F(1) / F(3),
                             F(123456789),
                             F(1e7),
                             F(9.999999e6),
                             F(1e-5),
                             F(0.0001),
                             F(1e16),
                             F(1e22),
                             F(1e23),
                             std::numeric_limits<F>::max(),
                             std::numeric_limits<F>::min(),
                             std::numeric_limits<F>::denorm_min(),
                             std::numeric_limits<F>::lowest(),
                             std::numeric_limits<F>::epsilon()};
    // min_exponent is one above the power of the smallest normal number, hence the -1. For float
    // the loop runs from 2^-126 to 2^127, so the first lower neighbour is the largest subnormal
    // and no value overflows.
    for (int e = std::numeric_limits<F>::min_exponent - 1; e < std::numeric_limits<F>::max_exponent;
         ++e) {
        const F p = std::ldexp(F(1), e);
        for (F v : {p, std::nextafter(p, F(0)), std::nextafter(p, F(INFINITY))}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // Gives 0 to 19.999 in steps of 0.001, most of which have no exact binary form, and multiples
    // of 37.5 up to 749962.5, which are exact.
    for (int i = 0; i < 20000; ++i) {
        values.push_back(static_cast<F>(i) / F(1000));
        values.push_back(static_cast<F>(i) * F(37.5));
    }
    for (int e = -30; e <= 30; ++e) values.push_back(static_cast<F>(std::pow(10.0, e)));
    (void)sizeof(Bits);
    return values;
}

// Each round adds one or two values, so the result can be one longer than count.
template <class F, class Bits>
std::vector<F> RandomValues(std::size_t count) {
    // The fixed seed makes each run test the same values, so a reported mismatch can be
    // reproduced.
    std::mt19937_64 rng(20270102);
    std::vector<F> values;
    while (values.size() < count) {
        // Random bits spread the values evenly over the exponents, where a random number from a
        // range would hardly ever be tiny. For float the cast to Bits keeps the low 32 bits of the
        // 64 drawn.
        const F v = std::bit_cast<F>(static_cast<Bits>(rng()));
        // Infinities and NaNs also come out of random bits. They are dropped here and have a test
        // of their own.
        if (std::isfinite(v)) values.push_back(v);
        // Game-sized numbers too: a uniform spread over the ranges positions and times have.
        values.push_back(static_cast<F>(std::uniform_real_distribution<double>(-2000, 2000)(rng)));
    }
    return values;
}

// Every value is tried in all four formats. The bits go into the message because the text itself
// is what is in doubt.
template <class F, class Bits>
void ExpectSameText(const std::vector<F>& values) {
    int failures = 0;
    for (F v : values) {
        for (FloatFormat format : kFormats) {
            const std::string want = Standard(v, format), got = Compat(v, format);
            // The order of the && matters: the counter rises only on a mismatch. Ten are printed
            // in full, the rest are only counted, and the total is checked at the end.
            if (want != got && ++failures <= 10)
                ADD_FAILURE() << "bits 0x" << std::hex << std::bit_cast<Bits>(v) << " format "
                              << static_cast<int>(format) << ": standard " << want << ", stand-in "
                              << got;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(FloatChars, FloatTextMatchesTheStandardLibrary) {
    ExpectSameText<float, std::uint32_t>(Awkward<float, std::uint32_t>());
    ExpectSameText<float, std::uint32_t>(RandomValues<float, std::uint32_t>(100000));
}

TEST(FloatChars, DoubleTextMatchesTheStandardLibrary) {
    ExpectSameText<double, std::uint64_t>(Awkward<double, std::uint64_t>());
    ExpectSameText<double, std::uint64_t>(RandomValues<double, std::uint64_t>(50000));
}

TEST(FloatChars, SpecialValuesAndShortBuffers) {
    // The signs are part of the comparison, so a negative NaN has to print just as the standard
    // library prints it.
    for (float v : {INFINITY, -INFINITY, NAN, -NAN})
        for (FloatFormat format : kFormats) EXPECT_EQ(Compat(v, format), Standard(v, format));
    char buf[4];
    // "123.25" needs six characters and the buffer has four. As with std::to_chars, the result
    // must be value_too_large with ptr at the end of the buffer. Leaving out the format also
    // exercises the default argument.
    auto r = runner_compat::ToChars(buf, buf + sizeof buf, 123.25f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

template <class F>
using BitsOf = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;

// Compares error code, characters consumed and value. The first two are compared for failed parses
// as well, the value only when the standard library succeeded.
template <class F>
void ExpectSameParse(const std::string& text) {
    // Both start from a number that is not among the listed texts, so a parser that reports
    // success without storing a value shows up as a mismatch.
    F want = F(-7), got = F(-7);
    const auto a = std::from_chars(text.data(), text.data() + text.size(), want);
    const auto b = runner_compat::FromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(a.ec, b.ec) << "\"" << text << "\"";
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << "\"" << text << "\"";
    if (a.ec == std::errc()) {
        // A NaN is unequal to itself and its bits may differ, so being NaN is enough. Everything
        // else is compared by bits, which tells -0 from 0 where == would not.
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got)) << "\"" << text << "\"";
        else
            EXPECT_EQ(std::bit_cast<BitsOf<F>>(want), std::bit_cast<BitsOf<F>>(got))
                << "\"" << text << "\"";
    }
}

TEST(FloatChars, ParsingMatchesTheStandardLibrary) {
    // Many texts are there for where parsing stops: "1e+" ends after the 1, "0x1p3" after the 0,
    // and "+1" and "  1" are refused at the first character. Others probe the range: 1e40
    // overflows float but fits double, and 3.4028236e38 lies just past the point where rounding
    // still gives the largest float, which 3.4028235e38 does give.
    const char* texts[] = {"0",
                           "-0",
                           "1.5",
                           "  1",
                           "+1",
                           ".5",
                           "5.",
                           "-.5e3",
                           "1e",
                           "1e+",
                           "1e-3x",
                           "1E5",
                           "inf",
                           "-Infinity",
                           "infinit",
                           "nan",
                           "nan(1)",
                           "NaN(",
                           "abc",
                           "",
                           "-",
                           ".",
                           "1e40",
                           "1e-50",
                           "1e400",
                           "1e-400",
                           "0.000000000000000000000000000000000000000000001",
                           "3.4028235e38",
                           "3.4028236e38",
                           "1.17549435e-38",
                           "1.4e-45",
                           "0x1p3",
                           "123456789012345678901234567890",
                           "9.999999999999999999999e22"};
    for (const char* t : texts) {
        ExpectSameParse<float>(t);
        ExpectSameParse<double>(t);
    }
    // Every shortest text reads back the same way.
    for (float v : RandomValues<float, std::uint32_t>(20000)) {
        ExpectSameParse<float>(Standard(v, FloatFormat::plain));
        // Widening is exact, but the shortest double text is usually much longer than the float's:
        // 0.1f becomes 0.10000000149011612. This gives the double parser long digit strings.
        ExpectSameParse<double>(Standard(static_cast<double>(v), FloatFormat::general));
    }
}

}  // namespace
