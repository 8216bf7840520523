// What saved lists and dictionaries hold: the ten element kinds that the file can encode,
// type descriptors naming an element type, and the explicit conversions between kinds.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include "tolvi/saver/Decimal.h"
#include "tolvi/saver/SaveError.h"

namespace com::Tolvi::Saver {

// In the order of Value's alternatives; Other is any type without an encoding.
enum class Kind : std::uint8_t {
    Boolean,
    Char,
    Byte,
    Int16,
    Int32,
    Int64,
    Single,
    Double,
    Decimal,
    String,
    Other
};

// One list element or dictionary value. A character is one UTF-16 code unit; values of
// types without an encoding are kept in the std::any, in memory only.
using Value = std::variant<bool, char16_t, std::uint8_t, std::int16_t, std::int32_t, std::int64_t,
                           float, double, Decimal, std::string, std::any>;

template <class T>
constexpr Kind KindOf() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return Kind::Boolean;
    else if constexpr (std::is_same_v<U, char16_t>)
        return Kind::Char;
    else if constexpr (std::is_same_v<U, std::uint8_t>)
        return Kind::Byte;
    else if constexpr (std::is_same_v<U, std::int16_t>)
        return Kind::Int16;
    else if constexpr (std::is_same_v<U, std::int32_t>)
        return Kind::Int32;
    else if constexpr (std::is_same_v<U, std::int64_t>)
        return Kind::Int64;
    else if constexpr (std::is_same_v<U, float>)
        return Kind::Single;
    else if constexpr (std::is_same_v<U, double>)
        return Kind::Double;
    else if constexpr (std::is_same_v<U, Saver::Decimal>)
        return Kind::Decimal;
    else if constexpr (std::is_same_v<U, std::string>)
        return Kind::String;
    else
        return Kind::Other;
}

// The file's tag of an encoded kind ("System.Int32"); empty for Other.
std::string_view KindTag(Kind k);
// The kind a tag names; Other for any name outside the ten.
Kind KindFromTag(std::string_view tag);
Kind KindOfValue(const Value& v);

// The full name written as the tag of a type without an encoding: its registered full
// name when the type registry knows it, else its C++ name with dots for "::".
// Specialise for a type that needs another name.
std::string FullNameOf(const std::type_info& t);
template <class T>
struct TypeName {
    static std::string Get() { return FullNameOf(typeid(T)); }
};

// A type descriptor: the kind and the full name that the file carries as a tag.
class Type {
  public:
    Type() = default;
    static Type FromName(std::string fullName);
    // The descriptor of an encoded kind, named by its tag.
    static Type Encoded(Kind k) { return Type(k, std::string(KindTag(k))); }
    template <class T>
    static Type Of() {
        constexpr Kind k = KindOf<T>();
        if constexpr (k == Kind::Other)
            return Type(k, TypeName<T>::Get());
        else
            return Type(k, std::string(KindTag(k)));
    }

    Kind kind() const { return kind_; }
    const std::string& FullName() const { return name_; }
    bool HasEncoding() const { return kind_ != Kind::Other; }

    friend bool operator==(const Type&, const Type&) = default;

  private:
    Type(Kind k, std::string name) : kind_(k), name_(std::move(name)) {}
    Kind kind_ = Kind::Other;
    std::string name_;
};

template <class T>
Value ToValue(const T& v) {
    constexpr Kind k = KindOf<T>();
    return Value(std::in_place_index<static_cast<std::size_t>(k)>, v);
}

// The explicit conversion between kinds: integers wrap when narrowed, reals are truncated
// towards zero (and must fit), characters are their code unit, a decimal converts as a
// number. Booleans and texts convert only to themselves, and Other values not at all.
// Throws SaveError for a conversion without meaning.
Value ConvertValue(const Value& v, Kind to);

// The value as T: converted for the ten kinds, the held value itself for other types.
template <class T>
T ValueAs(const Value& v) {
    constexpr Kind k = KindOf<T>();
    if constexpr (k == Kind::Other) {
        if (const std::any* a = std::get_if<std::any>(&v))
            if (const T* t = std::any_cast<T>(a)) return *t;
        throw SaveError("a saved value cannot be taken as " + TypeName<T>::Get());
    } else {
        if (KindOfValue(v) == k) return std::get<static_cast<std::size_t>(k)>(v);
        return std::get<static_cast<std::size_t>(k)>(ConvertValue(v, k));
    }
}

}  // namespace com::Tolvi::Saver
