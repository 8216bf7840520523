// Conversions between field values and the JSON that content and the panels use.
// A class with a static `Reflect(TypeBuilder<T>&)` and no Object base is a record: it is
// written as a JSON object of its fields.
#pragma once

#include <cstdint>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// Converts field values to JSON and back through specialisations of Codec, picked at compile time
// from the field's C++ type. Each specialisation has a Name for tools, a To that writes and a From
// that reads into an existing value and throws FieldError when the JSON does not fit. Lists and
// records hand their parts on to other codecs, passing the ResolveContext down until a reference
// or an event list needs it. Enumerations are looked up by type in EnumRegistry, so their names
// must be registered before their values are read or written by name.
template <class T>
class TypeBuilder;

// An enumeration's content names in value order from 0, registered at start-up from the
// array kept beside the enumeration (see NamesEveryValue). A closed enumeration takes only
// its named values; an open one takes any other number too, and the code that reads it says
// what such a value does. An enumeration nobody registered reads whole numbers.
struct EnumInfo {
    std::vector<std::string> names;
    bool open = false;
};

class EnumRegistry {
  public:
    template <class E, std::size_t N>
    requires std::is_enum_v<E>
    static void Register(const std::string_view (&names)[N]) {
        // The names are copied into strings the registry owns, and their positions become the
        // values: {"Left", "Right"} makes Left 0 and Right 1.
        Add(typeid(E), {std::begin(names), std::end(names)}, false);
    }
    template <class E, std::size_t N>
    requires std::is_enum_v<E>
    static void RegisterOpen(const std::string_view (&names)[N]) {
        Add(typeid(E), {std::begin(names), std::end(names)}, true);
    }
    // Null when the enumeration was never registered. The codec then falls back to plain whole
    // numbers, so callers must test for it.
    static const EnumInfo* Find(std::type_index t);
    static const std::vector<std::string>* Names(std::type_index t) {
        const EnumInfo* e = Find(t);
        return e ? &e->names : nullptr;
    }

  private:
    static void Add(std::type_index t, std::vector<std::string> names, bool open);
};

// Classes derived from Object are kept out even when they have a Reflect: a field reaches them
// through Ref, which writes a name instead of a nested object.
template <class T>
concept Record = !std::is_base_of_v<Object, T> && requires(TypeBuilder<T> & b) {
    T::Reflect(b);
};

// Declared without a body, so a field of a type that matches no specialisation fails to compile
// instead of being skipped at run time.
template <class T>
struct Codec;

// Record codec helpers, defined in TypeRegistry.h (they need the registry).
template <class T>
Json RecordToJson(const T& v);
template <class T>
void RecordFromJson(const Json& j, T& v, ResolveContext* ctx);
template <class T>
std::string RecordName();

namespace detail {
[[noreturn]] void Mismatch(const char* wanted, const Json& got);
// A number or name that is not one of the enumeration's values; the message lists them.
[[noreturn]] void NotAnEnumValue(const Json& got, const EnumInfo& e);
// The numbers of a short list ([x, y, z] and the like), kept in place: fields of vectors are
// read by the thousand at every scene load.
struct FloatList {
    float v[4] = {0, 0, 0, 0};
    std::size_t size = 0;
    float operator[](std::size_t i) const { return v[i]; }
};
// Between minCount and maxCount (at most 4) numbers.
FloatList Floats(const Json& j, std::size_t minCount, std::size_t maxCount, const char* what);
}  // namespace detail

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static Json To(bool v) { return v; }
    static void From(const Json& j, bool& v, ResolveContext*) {
        // No conversion from numbers: 0 and 1 are refused as booleans.
        if (!j.is_boolean()) detail::Mismatch("a boolean", j);
        v = j.get<bool>();
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    // Named by size and sign, not by the C++ spelling, so an 8-byte integer is "long" or "ulong"
    // however it was declared.
    static std::string Name() {
        if constexpr (sizeof(I) == 1) return std::is_signed_v<I> ? "sbyte" : "byte";
        if constexpr (sizeof(I) == 2) return std::is_signed_v<I> ? "short" : "ushort";
        if constexpr (sizeof(I) == 4) return std::is_signed_v<I> ? "int" : "uint";
        return std::is_signed_v<I> ? "long" : "ulong";
    }
    static Json To(I v) { return v; }
    static void From(const Json& j, I& v, ResolveContext*) {
        // A number written with a fraction is stored as floating point and refused here, even 3.0.
        if (!j.is_number_integer()) detail::Mismatch("a whole number", j);
        // The JSON library keeps signed and unsigned integers apart, and each is compared in its
        // own width before the cast, so nothing wraps. For a byte field, 300 is above 255 and
        // throws.
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                throw FieldError("number out of range for " + Name());
            v = static_cast<I>(u);
        } else {
            auto s = j.get<std::int64_t>();
            // For an unsigned field the minimum is 0, so -1 stops here. The upper bound still
            // matters in this branch because a JSON value built in code from a signed integer
            // stays signed even when positive. The test for s > 0 comes first so that a negative
            // number is not turned into a huge unsigned one.
            if (s < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
                (s > 0 && static_cast<std::uint64_t>(s) >
                              static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
                throw FieldError("number out of range for " + Name());
            v = static_cast<I>(s);
        }
    }
};

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> {
    static std::string Name() { return sizeof(F) == 4 ? "float" : "double"; }
    static Json To(F v) { return v; }
    static void From(const Json& j, F& v, ResolveContext*) {
        // Whole numbers pass too, so 3 in content fills a float field.
        if (!j.is_number()) detail::Mismatch("a number", j);
        v = j.get<F>();
    }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "string"; }
    static Json To(const std::string& v) { return v; }
    static void From(const Json& j, std::string& v, ResolveContext*) {
        // Null stands for the empty text, so content can clear a string without a type fault.
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_string()) detail::Mismatch("a text", j);
        v = j.get<std::string>();
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static std::string Name() { return EnumRegistry::Find(typeid(E)) ? "enum" : "int"; }
    static Json To(E v) {
        auto i = static_cast<std::underlying_type_t<E>>(v);
        const EnumInfo* e = EnumRegistry::Find(typeid(E));
        // The cmp functions compare by mathematical value whatever the signs of the types, so -1
        // counts as below 0 and not as a huge index. A value without a name is written as its
        // number: with two names, 1 gives the second name and 7 gives 7.
        if (e && std::cmp_greater_equal(i, 0) && std::cmp_less(i, e->names.size()))
            return e->names[static_cast<std::size_t>(i)];
        return i;
    }
    static void From(const Json& j, E& v, ResolveContext*) {
        const EnumInfo* e = EnumRegistry::Find(typeid(E));
        if (j.is_number_integer()) {
            // A number the underlying type cannot hold is refused by its own codec.
            std::underlying_type_t<E> i{};
            Codec<std::underlying_type_t<E>>::From(j, i, nullptr);
            // Closed enumerations stop here when the number has no name: with two names, 0 and 1
            // pass and 2 throws. Open and unregistered ones take whatever the underlying type
            // holds.
            if (e && !e->open &&
                !(std::cmp_greater_equal(i, 0) && std::cmp_less(i, e->names.size())))
                detail::NotAnEnumValue(j, *e);
            v = static_cast<E>(i);
            return;
        }
        // Names must match exactly, including case. For an unregistered enumeration a string skips
        // this block and ends in the mismatch below.
        if (j.is_string() && e) {
            for (std::size_t i = 0; i < e->names.size(); ++i) {
                if (e->names[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
            }
            detail::NotAnEnumValue(j, *e);
        }
        detail::Mismatch(e ? "one of the enumeration's names" : "a whole number", j);
    }
};

template <>
struct Codec<Vector2> {
    static std::string Name() { return "Vector2"; }
    static Json To(Vector2 v) { return Json::array({v.x, v.y}); }
    static void From(const Json& j, Vector2& v, ResolveContext*) {
        auto f = detail::Floats(j, 2, 2, "[x, y]");
        v = {f[0], f[1]};
    }
};

template <>
struct Codec<Vector2Int> {
    static std::string Name() { return "Vector2Int"; }
    static Json To(Vector2Int v) { return Json::array({v.x, v.y}); }
    static void From(const Json& j, Vector2Int& v, ResolveContext*) {
        // Read element by element through the int codec and not through Floats, so fractions and
        // numbers beyond int are refused instead of rounded.
        if (!j.is_array() || j.size() != 2) detail::Mismatch("[x, y] of whole numbers", j);
        Codec<int>::From(j[0], v.x, nullptr);
        Codec<int>::From(j[1], v.y, nullptr);
    }
};

template <>
struct Codec<Vector3> {
    static std::string Name() { return "Vector3"; }
    static Json To(Vector3 v) { return Json::array({v.x, v.y, v.z}); }
    static void From(const Json& j, Vector3& v, ResolveContext*) {
        auto f = detail::Floats(j, 3, 3, "[x, y, z]");
        v = {f[0], f[1], f[2]};
    }
};

template <>
struct Codec<Vector4> {
    static std::string Name() { return "Vector4"; }
    static Json To(Vector4 v) { return Json::array({v.x, v.y, v.z, v.w}); }
    static void From(const Json& j, Vector4& v, ResolveContext*) {
        auto f = detail::Floats(j, 4, 4, "[x, y, z, w]");
        v = {f[0], f[1], f[2], f[3]};
    }
};

// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quaternion> {
    static std::string Name() { return "Quaternion"; }
    // Goes through the Vector3 codec, which gives the same three-number array that From reads.
    static Json To(Quaternion q) { return Codec<Vector3>::To(q.eulerAngles()); }
    static void From(const Json& j, Quaternion& q, ResolveContext*) {
        auto f = detail::Floats(j, 3, 3, "[x, y, z] in degrees");
        q = Quaternion::Euler(f[0], f[1], f[2]);
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static std::string Name() { return "Color"; }
    // Alpha is written even when it is 1, and a colour read from a hex string comes back out as
    // four numbers.
    static Json To(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void From(const Json& j, Color& c, ResolveContext*);
};

template <class T>
struct Codec<Ref<T>> {
    static std::string Name() { return "Ref"; }
    static Json To(const Ref<T>& r) {
        Object* o = r.object();
        // An empty reference becomes null, which From turns back into an empty reference.
        if (!o) return nullptr;
        return std::string(o->Name());
    }
    static void From(const Json& j, Ref<T>& r, ResolveContext* ctx) {
        // Handled before the context is checked, so a reference can be cleared from a tool that
        // has no ResolveContext, though not set.
        if (j.is_null()) {
            r = nullptr;
            return;
        }
        if (!ctx) throw FieldError("references can only be set from content");
        Object* o = ctx->Resolve(j, typeid(T));
        T* t = dynamic_cast<T*>(o);
        // The cast gives null both for no object and for one of the wrong class; testing `o` tells
        // them apart. When Resolve returns null the reference simply becomes empty.
        if (o && !t) throw FieldError("the referenced object is not of the field's type");
        r = t;
    }
};

template <>
struct Codec<EventList> {
    static std::string Name() { return "EventList"; }
    static Json To(const EventList& e) {
        Json a = Json::array();
        // Writes each entry's description as text for display, not the live binding.
        for (auto& entry : e.entries()) a.push_back(entry.description);
        return a;
    }
    static void From(const Json& j, EventList& e, ResolveContext* ctx) {
        // Null leaves the list as it is, unlike the string and list codecs, where null clears.
        // Bind adds to the entries already there.
        if (j.is_null()) return;
        if (!ctx) throw FieldError("event lists can only be bound from content");
        ctx->Bind(j, e);
    }
};

// Lists: std::vector, and any list class of the same shape (a list whose elements keep
// their addresses, say), written as a JSON array of their elements.
template <class L>
concept ListClass = !std::is_same_v<L, std::string> && requires(L l, const L c) {
    // These requirements are what the list codec below uses: an element type, appending, clearing
    // and iteration. std::string has the same shape but is excluded, since it is written as text.
    typename L::value_type;
    l.push_back(std::declval<typename L::value_type>());
    l.clear();
    c.size();
    c.begin();
    c.end();
};

template <ListClass L>
struct Codec<L> {
    using T = typename L::value_type;
    static std::string Name() { return "list<" + Codec<T>::Name() + ">"; }
    static Json To(const L& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(Codec<T>::To(x));
        return a;
    }
    static void From(const Json& j, L& v, ResolveContext* ctx) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) detail::Mismatch("a list", j);
        // Elements are collected in a separate list and moved over at the end, so a bad element
        // leaves the field's old contents in place.
        L out;
        for (std::size_t i = 0; i < j.size(); ++i) {
            T x{};
            try {
                Codec<T>::From(j[i], x, ctx);
            } catch (const FieldError& e) {
                // Each level of nesting puts its index in front, so a fault in a list of lists
                // reads like "[2]: [0]: expected a number, ...".
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
            out.push_back(std::move(x));
        }
        v = std::move(out);
    }
};

// Vector<bool> is a bitset, not a container of bools.
template <>
struct Codec<std::vector<bool>> {
    // This full specialisation wins over the general list codec, whose From needs a real bool to
    // read each element into.
    static std::string Name() { return "list<bool>"; }
    static Json To(const std::vector<bool>& v) {
        Json a = Json::array();
        for (bool b : v) a.push_back(b);
        return a;
    }
    static void From(const Json& j, std::vector<bool>& v, ResolveContext*) {
        if (!j.is_array()) detail::Mismatch("a list", j);
        v.clear();
        for (auto& x : j) {
            if (!x.is_boolean()) detail::Mismatch("a boolean", x);
            v.push_back(x.get<bool>());
        }
    }
};

template <Record T>
struct Codec<T> {
    static std::string Name() { return RecordName<T>(); }
    static Json To(const T& v) { return RecordToJson(v); }
    // The context goes along so that references and event lists inside the record can be resolved
    // as well.
    static void From(const Json& j, T& v, ResolveContext* ctx) { RecordFromJson(j, v, ctx); }
};

}  // namespace engine
