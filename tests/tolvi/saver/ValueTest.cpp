// Decimals in plain notation and the explicit conversions between element kinds.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "tolvi/saver/Value.h"

namespace com::Tolvi::Saver {
namespace {

TEST(ValueTest, DecimalTextKeepsItsScale) {
    // The long integer is 2^96 - 1, the largest decimal coefficient, and the tiny fraction uses
    // all 28 decimal places. The list of refused texts below goes one step past each. "-0.00" must
    // keep both its sign and its scale.
    const std::pair<const char*, const char*> cases[] = {
        {"123.4500", "123.4500"},
        {"0.005", "0.005"},
        {"-7", "-7"},
        {"-0.00", "-0.00"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"}};
    for (auto [in, out] : cases) {
        auto d = Decimal::Parse(in);
        // Stops here on a refusal, because the next line dereferences the optional.
        ASSERT_TRUE(d) << in;
        EXPECT_EQ(d->ToString(), out);
    }
    // Trailing zeros count towards the scale: four digits follow the point.
    EXPECT_EQ(Decimal::Parse("123.4500")->Scale(), 4);
    // A point needs digits on both sides, and exponents, a second point and trailing letters are
    // refused, so no text is read in part.
    for (const char* bad : {"", "-", "1.", ".5", "1e5", "1.2.3", "12a",
                            "79228162514264337593543950336", "0.00000000000000000000000000001"})
        EXPECT_FALSE(Decimal::Parse(bad)) << bad;
}

Value V(auto v) {
    return ToValue(v);
}

// Same kind and same value (values of other types never compare equal).
bool Same(const Value& a, const Value& b) {
    // This has to come first: std::get below throws when the second value holds another
    // alternative.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // std::any has no operator==, so the comparison must be dropped at compile time; an
            // ordinary if would not compile.
            if constexpr (std::is_same_v<T, std::any>)
                return false;
            else
                return x == std::get<T>(b);
        },
        a);
}

TEST(ValueTest, ConversionsBehaveAsExplicitCasts) {
    struct Case {
        const char* name;
        Value from;
        Kind to;
        Value expected;
    };
    const Decimal d1234500 = *Decimal::Parse("123.4500");
    // Integers keep their low bits: 300 - 256 = 44, 70000 - 65536 = 4464, and 2^32 + 5 leaves 5.
    // Reals and decimals drop the fraction towards zero, so -3.9 gives -3 and not -4. 16777217 is
    // 2^24 + 1, which a float cannot hold, and the tie rounds to the even 16777216. 1.1f is really
    // about 1.10000002, and seven significant digits bring it back to 1.1.
    const Case cases[] = {
        {"int to byte wraps", V(std::int32_t{300}), Kind::Byte, V(std::uint8_t{44})},
        {"negative int to byte wraps", V(std::int32_t{-1}), Kind::Byte, V(std::uint8_t{255})},
        {"int to short wraps", V(std::int32_t{70000}), Kind::Int16, V(std::int16_t{4464})},
        {"long to int wraps", V(std::int64_t{1} << 32 | 5), Kind::Int32, V(std::int32_t{5})},
        {"byte to long widens", V(std::uint8_t{200}), Kind::Int64, V(std::int64_t{200})},
        {"real to int truncates", V(3.9), Kind::Int32, V(std::int32_t{3})},
        {"negative real to int truncates towards zero", V(-3.9f), Kind::Int32, V(std::int32_t{-3})},
        {"character to int is its code unit", V(u'A'), Kind::Int32, V(std::int32_t{65})},
        {"int to character", V(std::int32_t{0x20AC}), Kind::Char, V(u'\u20AC')},
        {"int to float", V(std::int32_t{16777217}), Kind::Single, V(16777216.0f)},
        {"float to double", V(0.1f), Kind::Double, V(static_cast<double>(0.1f))},
        {"double to float rounds", V(0.1), Kind::Single, V(0.1f)},
        {"decimal to int truncates", V(d1234500), Kind::Int32, V(std::int32_t{123})},
        {"negative decimal to short", V(*Decimal::Parse("-5.9")), Kind::Int16, V(std::int16_t{-5})},
        {"decimal to double", V(d1234500), Kind::Double, V(123.45)},
        {"double to decimal", V(0.1), Kind::Decimal, V(*Decimal::Parse("0.1"))},
        {"float to decimal keeps 7 digits", V(1.1f), Kind::Decimal, V(*Decimal::Parse("1.1"))},
        {"large double to decimal", V(1e20), Kind::Decimal,
         V(*Decimal::Parse("100000000000000000000"))},
        {"long to decimal", V(std::numeric_limits<std::int64_t>::min()), Kind::Decimal,
         V(*Decimal::Parse("-9223372036854775808"))},
        {"same kind", V(std::string("x")), Kind::String, V(std::string("x"))},
    };
    for (const Case& c : cases) {
        // Same also compares the kind, so a correct number in the wrong alternative fails too.
        EXPECT_TRUE(Same(ConvertValue(c.from, c.to), c.expected)) << c.name;
    }
}

TEST(ValueTest, ConversionsWithoutMeaningFail) {
    // Out-of-range reals and decimals throw where integers wrap: -1.0 to a byte is refused, though
    // the integer -1 becomes 255. 9.3e18 is just above the long limit of about 9.22e18, 1e30 is
    // above the decimal limit of about 7.9e28, and 40000 is above 32767. The last row builds
    // alternative 10 in place from an array, a type that has no conversion.
    const std::pair<Value, Kind> cases[] = {
        {V(std::string("12")), Kind::Int32},
        {V(std::int32_t{1}), Kind::String},
        {V(true), Kind::Int32},
        {V(std::int32_t{1}), Kind::Boolean},
        {V(1e10), Kind::Int32},
        {V(-1.0), Kind::Byte},
        {V(std::numeric_limits<double>::quiet_NaN()), Kind::Int64},
        {V(9.3e18), Kind::Int64},
        {V(std::numeric_limits<double>::infinity()), Kind::Decimal},
        {V(1e30), Kind::Decimal},
        {V(*Decimal::Parse("40000")), Kind::Int16},
        {V(*Decimal::Parse("-1")), Kind::Char},
        {Value(std::in_place_index<10>, std::array<int, 8>{}), Kind::Int32},
    };
    // The kinds are printed as numbers to tell the rows apart, since the rows have no names.
    for (const auto& [from, to] : cases)
        EXPECT_THROW(ConvertValue(from, to), SaveError)
            << "kind " << static_cast<int>(KindOfValue(from)) << " to " << static_cast<int>(to);
}

TEST(ValueTest, TypeNamesAreTheFileTags) {
    EXPECT_EQ(Type::Of<std::int32_t>().FullName(), "System.Int32");
    EXPECT_EQ(Type::Of<char16_t>().FullName(), "System.Char");
    EXPECT_EQ(Type::Of<Decimal>().FullName(), "System.Decimal");
    EXPECT_EQ(Type::FromName("System.String"), Type::Of<std::string>());
    // A name outside the basic kinds is still accepted as a type, but with kind Other; the
    // matching C++ type reports that it has no encoding.
    EXPECT_EQ(Type::FromName("System.UInt16").kind(), Kind::Other);
    EXPECT_FALSE(Type::Of<std::uint16_t>().HasEncoding());
}

}  // namespace
}  // namespace com::Tolvi::Saver
