// Type tags, type names and the explicit conversions between the element kinds.
#include "tolvi/saver/Value.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/Debug.h"

namespace com::Tolvi::Saver {

SaveError::SaveError(const std::string& what, std::source_location where)
    : std::runtime_error(what), trace_(engine::Debug::TraceFor(where)) {}

void SaveError::NameFile(const std::string& path) {
    // runtime_error has no way to change its text, so the base part is replaced by a new one. The
    // new message is complete before the assignment, and trace_ is left as it was. A second call
    // would put another path in front.
    static_cast<std::runtime_error&>(*this) = std::runtime_error(path + ": " + what());
}

// The base class is initialised before the members, so the message reads `section` before section_
// moves it away.
LayoutError::LayoutError(std::string section, std::size_t offset, const std::string& problem,
                         std::source_location where)
    : SaveError("the save data is malformed: " + problem + " (section " + section + ", byte " +
                    std::to_string(offset) + ")",
                where),
      section_(std::move(section)),
      offset_(offset) {}

namespace {

// The position of a tag is the number of its Kind, and KindTag and KindFromTag cast between the
// two. Reordering the table would change which kind a type name stands for.
constexpr std::array<std::string_view, 10> kTags = {
    "System.Boolean", "System.Char",   "System.Byte",   "System.Int16",   "System.Int32",
    "System.Int64",   "System.Single", "System.Double", "System.Decimal", "System.String"};

bool IsIntegral(Kind k) {
    // Relies on Char, Byte, Int16, Int32 and Int64 being consecutive in Kind. Boolean comes before
    // them and is not a number here.
    return k >= Kind::Char && k <= Kind::Int64;
}
bool IsReal(Kind k) {
    return k == Kind::Single || k == Kind::Double;
}
bool IsNumeric(Kind k) {
    return IsIntegral(k) || IsReal(k) || k == Kind::Decimal;
}

std::string KindName(Kind k) {
    return k == Kind::Other ? "a value of another type" : std::string(KindTag(k));
}

[[noreturn]] void NoConversion(Kind from, Kind to, const char* why = nullptr) {
    std::string what = "cannot convert " + KindName(from) + " to " + KindName(to);
    if (why) what += std::string(": ") + why;
    throw SaveError(what);
}

std::int64_t IntegerOf(const Value& v) {
    // Call only with an integral kind: the default case takes the value for an Int64, and std::get
    // throws if it is not. Widening to 64 bits is exact for each kind.
    switch (static_cast<Kind>(v.index())) {
        case Kind::Char:
            return std::get<char16_t>(v);
        case Kind::Byte:
            return std::get<std::uint8_t>(v);
        case Kind::Int16:
            return std::get<std::int16_t>(v);
        case Kind::Int32:
            return std::get<std::int32_t>(v);
        default:
            return std::get<std::int64_t>(v);
    }
}

// Range of an integral kind, for reals and decimals that must fit.
std::pair<std::int64_t, std::int64_t> RangeOf(Kind k) {
    switch (k) {
        case Kind::Char:
            return {0, 0xFFFF};
        case Kind::Byte:
            return {0, 0xFF};
        case Kind::Int16:
            return {INT16_MIN, INT16_MAX};
        case Kind::Int32:
            return {INT32_MIN, INT32_MAX};
        default:
            return {INT64_MIN, INT64_MAX};
    }
}

Value IntegerAs(std::int64_t i, Kind to) {
    // Does not check the range: the narrowing casts keep the low bits, so 300 as a Byte gives 44
    // and -1 as a Char gives 0xFFFF. Callers that need a range check make it first with RangeOf.
    switch (to) {
        case Kind::Char:
            return Value(std::in_place_index<1>, static_cast<char16_t>(i));
        case Kind::Byte:
            return Value(std::in_place_index<2>, static_cast<std::uint8_t>(i));
        case Kind::Int16:
            return Value(std::in_place_index<3>, static_cast<std::int16_t>(i));
        case Kind::Int32:
            return Value(std::in_place_index<4>, static_cast<std::int32_t>(i));
        default:
            return Value(std::in_place_index<5>, i);
    }
}

}  // namespace

std::string_view KindTag(Kind k) {
    // Kind::Other has no row in the table, so it must not be used as an index.
    return k == Kind::Other ? std::string_view{} : kTags[static_cast<std::size_t>(k)];
}

Kind KindFromTag(std::string_view tag) {
    for (std::size_t i = 0; i < kTags.size(); ++i)
        if (kTags[i] == tag) return static_cast<Kind>(i);
    return Kind::Other;
}

Kind KindOfValue(const Value& v) {
    return static_cast<Kind>(v.index());
}

Type Type::FromName(std::string fullName) {
    // The kind is worked out before the name is moved. An unknown name is kept in full beside
    // Kind::Other.
    Kind k = KindFromTag(fullName);
    return Type(k, std::move(fullName));
}

Value ConvertValue(const Value& v, Kind to) {
    const Kind from = KindOfValue(v);
    // Two values of Kind::Other may hold unrelated types, so they do not count as equal kinds and
    // are refused by the next check. Booleans and strings convert only to themselves.
    if (from == to && to != Kind::Other) return v;
    if (!IsNumeric(from) || !IsNumeric(to)) NoConversion(from, to);

    if (IsIntegral(from)) {
        const std::int64_t i = IntegerOf(v);
        // Between integral kinds a value that does not fit wraps, while reals and decimals that do
        // not fit throw.
        if (IsIntegral(to)) return IntegerAs(i, to);
        if (to == Kind::Single) return Value(std::in_place_index<6>, static_cast<float>(i));
        if (to == Kind::Double) return Value(std::in_place_index<7>, static_cast<double>(i));
        return Value(std::in_place_index<8>, Decimal::FromInt64(i));
    }
    if (IsReal(from)) {
        const double d = from == Kind::Single ? std::get<float>(v) : std::get<double>(v);
        if (to == Kind::Single) return Value(std::in_place_index<6>, static_cast<float>(d));
        if (to == Kind::Double) return Value(std::in_place_index<7>, d);
        if (to == Kind::Decimal) {
            auto dec = Decimal::FromDouble(d, from == Kind::Single ? 7 : 15);
            if (!dec) NoConversion(from, to, "the value is out of range");
            return Value(std::in_place_index<8>, *dec);
        }
        const auto [lo, hi] = RangeOf(to);
        // Truncates toward zero before checking, so 255.9 fits a Byte as 255 and 256.0 does not.
        // NaN needs its own test because it compares false with both bounds.
        const double t = std::trunc(d);
        // 2^63 is exact as a double; anything at or past it does not fit in 64 bits.
        if (std::isnan(t) || t < static_cast<double>(lo) || t >= 9223372036854775808.0 ||
            static_cast<std::int64_t>(t) > hi)
            NoConversion(from, to, "the value is out of range");
        return IntegerAs(static_cast<std::int64_t>(t), to);
    }
    // Only Decimal is left at this point, since the integral and real kinds have returned or
    // thrown.
    const Decimal& dec = std::get<Decimal>(v);
    if (to == Kind::Single)
        return Value(std::in_place_index<6>, static_cast<float>(dec.ToDouble()));
    if (to == Kind::Double) return Value(std::in_place_index<7>, dec.ToDouble());
    const auto [lo, hi] = RangeOf(to);
    // Truncate gets the bounds of the target, so a value it returns goes through IntegerAs without
    // wrapping.
    auto i = dec.Truncate(lo, hi);
    if (!i) NoConversion(from, to, "the value is out of range");
    return IntegerAs(*i, to);
}

}  // namespace com::Tolvi::Saver
