// Conversions between field values and the JSON that content and the panels use.
// A class with a static `Reflect(TypeBuilder<T>&)` and no Object base is a record: it is
// written as a JSON object of its fields.
#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

template <class T>
class TypeBuilder;

// Names of an enumeration's values, registered at start-up; unnamed enums read integers.
class EnumRegistry {
  public:
    template <class E>
    static void Register(std::vector<std::string> names) {
        Table()[typeid(E)] = std::move(names);
    }
    static const std::vector<std::string>* Names(std::type_index t) {
        auto it = Table().find(t);
        return it == Table().end() ? nullptr : &it->second;
    }

  private:
    static std::unordered_map<std::type_index, std::vector<std::string>>& Table();
};

template <class T>
concept Record = !std::is_base_of_v<Object, T> && requires(TypeBuilder<T> & b) {
    T::Reflect(b);
};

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
std::vector<float> Floats(const Json& j, std::size_t minCount, std::size_t maxCount,
                          const char* what);
}  // namespace detail

template <>
struct Codec<bool> {
    static std::string Name() { return "bool"; }
    static Json To(bool v) { return v; }
    static void From(const Json& j, bool& v, ResolveContext*) {
        if (!j.is_boolean()) detail::Mismatch("a boolean", j);
        v = j.get<bool>();
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static std::string Name() {
        if constexpr (sizeof(I) == 1) return std::is_signed_v<I> ? "sbyte" : "byte";
        if constexpr (sizeof(I) == 2) return std::is_signed_v<I> ? "short" : "ushort";
        if constexpr (sizeof(I) == 4) return std::is_signed_v<I> ? "int" : "uint";
        return std::is_signed_v<I> ? "long" : "ulong";
    }
    static Json To(I v) { return v; }
    static void From(const Json& j, I& v, ResolveContext*) {
        if (!j.is_number_integer()) detail::Mismatch("a whole number", j);
        if (j.is_number_unsigned()) {
            auto u = j.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                throw FieldError("number out of range for " + Name());
            v = static_cast<I>(u);
        } else {
            auto s = j.get<std::int64_t>();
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
        if (!j.is_number()) detail::Mismatch("a number", j);
        v = j.get<F>();
    }
};

template <>
struct Codec<std::string> {
    static std::string Name() { return "string"; }
    static Json To(const std::string& v) { return v; }
    static void From(const Json& j, std::string& v, ResolveContext*) {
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
    static std::string Name() {
        auto* n = EnumRegistry::Names(typeid(E));
        return n ? "enum" : "int";
    }
    static Json To(E v) {
        auto i = static_cast<std::int64_t>(v);
        auto* n = EnumRegistry::Names(typeid(E));
        if (n && i >= 0 && static_cast<std::size_t>(i) < n->size())
            return (*n)[static_cast<std::size_t>(i)];
        return i;
    }
    static void From(const Json& j, E& v, ResolveContext*) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<std::int64_t>());
            return;
        }
        auto* n = EnumRegistry::Names(typeid(E));
        if (j.is_string() && n) {
            for (std::size_t i = 0; i < n->size(); ++i) {
                if ((*n)[i] == j.get<std::string>()) {
                    v = static_cast<E>(i);
                    return;
                }
            }
            throw FieldError("unknown value \"" + j.get<std::string>() + "\"");
        }
        detail::Mismatch(n ? "one of the enumeration's names" : "a whole number", j);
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
    static Json To(Color c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void From(const Json& j, Color& c, ResolveContext*);
};

template <class T>
struct Codec<Ref<T>> {
    static std::string Name() { return "Ref"; }
    static Json To(const Ref<T>& r) {
        Object* o = r.object();
        if (!o) return nullptr;
        return std::string(o->Name());
    }
    static void From(const Json& j, Ref<T>& r, ResolveContext* ctx) {
        if (j.is_null()) {
            r = nullptr;
            return;
        }
        if (!ctx) throw FieldError("references can only be set from content");
        Object* o = ctx->Resolve(j, typeid(T));
        T* t = dynamic_cast<T*>(o);
        if (o && !t) throw FieldError("the referenced object is not of the field's type");
        r = t;
    }
};

template <>
struct Codec<EventList> {
    static std::string Name() { return "EventList"; }
    static Json To(const EventList& e) {
        Json a = Json::array();
        for (auto& entry : e.entries()) a.push_back(entry.description);
        return a;
    }
    static void From(const Json& j, EventList& e, ResolveContext* ctx) {
        if (j.is_null()) return;
        if (!ctx) throw FieldError("event lists can only be bound from content");
        ctx->Bind(j, e);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static std::string Name() { return "list<" + Codec<T>::Name() + ">"; }
    static Json To(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& x : v) a.push_back(Codec<T>::To(x));
        return a;
    }
    static void From(const Json& j, std::vector<T>& v, ResolveContext* ctx) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) detail::Mismatch("a list", j);
        std::vector<T> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T x{};
            try {
                Codec<T>::From(j[i], x, ctx);
            } catch (const FieldError& e) {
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
    static void From(const Json& j, T& v, ResolveContext* ctx) { RecordFromJson(j, v, ctx); }
};

}  // namespace engine
