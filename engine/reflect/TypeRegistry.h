// The type registry: one entry per registered class, made by the class's own
// `template <class T> static void Reflect(engine::TypeBuilder<T>& t)`, which lists its
// authored fields, operations, static fields and static operations (and calls its base
// class's Reflect). A class that cannot carry a Reflect (a static class, or one below the
// registry) is given its members where it is registered.
//
//   template <class T> static void Reflect(engine::TypeBuilder<T>& t) {
//       Base::Reflect(t);
//       t.Field("speed", &T::speed).Method("Jump", &T::Jump, engine::kConsoleFunction);
//   }
//   engine::TypeRegistry::Register<Player>("game.Player");
//   engine::TypeRegistry::Register<Saver>("com.Tolvi.Saver.Saver", [](auto& t) {
//       t.StaticMethod("Clear", &Saver::Clear, engine::kConsoleFunction);
//   });
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ScriptableObject.h"
#include "engine/reflect/Codec.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// A full name registered for two classes, or one class under two full names: a fault of
// the program, found when the second registration runs.
struct RegistrationError : std::logic_error {
    using std::logic_error::logic_error;
};

class TypeRegistry {
  public:
    // Registers T under its full name (namespaces with dots; "::" is read as a dot); the
    // short name is the last part. Registering T again under the same name returns the
    // existing entry (module hooks may run twice); a full name taken by another class, or
    // T under another name, throws RegistrationError naming both.
    template <class T>
    static const TypeInfo& Register(std::string fullName) {
        return Register<T>(std::move(fullName), [](TypeBuilder<T>&) {});
    }
    // The same, and `more(builder)` adds members after T's own Reflect, if any.
    template <class T, class F>
    static const TypeInfo& Register(std::string fullName, F&& more);

    // By full name ("game.GameManager", also "game::GameManager") or unique short name.
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Of(std::type_index t);
    static const TypeInfo* Of(const Object& o) { return Of(typeid(o)); }
    // A component's entry, found by its class's ComponentTypeId.
    static const TypeInfo* Of(const Component& c);
    template <class T>
    static const TypeInfo* Of() {
        // Entries are never removed: once found, the entry is kept for the next asking.
        static std::atomic<const TypeInfo*> found{nullptr};
        const TypeInfo* t = found.load(std::memory_order_acquire);
        if (!t && (t = Of(typeid(T)))) found.store(t, std::memory_order_release);
        return t;
    }
    static std::vector<const TypeInfo*> All();

    // The entry of `type` when it is registered under `fullName`, null when neither is
    // registered; throws RegistrationError when either is taken by the other.
    static const TypeInfo* Registered(std::type_index type, std::string_view fullName);
    static TypeInfo& Add(TypeInfo info);  // used by Register; checks as Registered does
};

template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // An authored field; M C::* may name a member of a base class of T.
    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                        std::uint32_t marks = kNoMark) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<M>::Name();
        f.valueType = typeid(M);
        f.marks = marks;
        f.get = [member](const void* self) {
            return Codec<M>::To(static_cast<const T*>(self)->*member);
        };
        SetTypedGetter<M>(f, [member](const void* self) -> const M& {
            return static_cast<const T*>(self)->*member;
        });
        f.set = [member](void* self, const Json& j, ResolveContext* ctx) {
            M& m = static_cast<T*>(self)->*member;
            // A list is decoded afresh whatever the member held, so a kept copy is the same.
            if constexpr (ListClass<M> && std::is_copy_assignable_v<M>) {
                if (DecodedLists* kept = ctx ? ctx->Decoded() : nullptr) {
                    if (const M* list = kept->Find<M>(&j)) {
                        m = *list;
                        return;
                    }
                    const std::uint64_t resolved = ctx->ResolveCount();
                    Codec<M>::From(j, m, ctx);
                    if (ctx->ResolveCount() == resolved) kept->Keep(&j, m);
                    return;
                }
            }
            Codec<M>::From(j, m, ctx);
        };
        Replace(info_.fields, std::move(f));
        return *this;
    }

    // A property: read through a getter, written through a setter (which may be null).
    template <class V, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, V (C::*getter)() const,
                                                           void (C::*setter)(V),
                                                           std::uint32_t marks = kNoMark) {
        using M = std::remove_cvref_t<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<M>::Name();
        f.valueType = typeid(M);
        f.property = true;
        f.marks = marks;
        f.get = [getter](const void* self) {
            return Codec<M>::To((static_cast<const T*>(self)->*getter)());
        };
        SetTypedGetter<M>(f, [getter](const void* self) -> M {
            return (static_cast<const T*>(self)->*getter)();
        });
        if (setter) {
            f.set = [setter](void* self, const Json& j, ResolveContext* ctx) {
                M v{};
                Codec<M>::From(j, v, ctx);
                (static_cast<T*>(self)->*setter)(v);
            };
        }
        Replace(info_.fields, std::move(f));
        return *this;
    }
    // A read-only property: Property(name, getter, nullptr).
    template <class V, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Property(std::string name, V (C::*getter)() const,
                                                           std::nullptr_t,
                                                           std::uint32_t marks = kNoMark) {
        return Property(std::move(name), getter, static_cast<void (C::*)(V)>(nullptr), marks);
    }

    // An operation with no argument or one argument (bool, number, text or object).
    template <class R, class C, class... A>
    requires(std::is_base_of_v<C, T> &&
             sizeof...(A) <= 1) TypeBuilder& Method(std::string name, R (C::*fn)(A...),
                                                    std::uint32_t marks = kNoMark) {
        return AddMethod<R, decltype(fn), A...>(std::move(name), fn, marks);
    }
    // The same for an operation that does not change the object.
    template <class R, class C, class... A>
    requires(std::is_base_of_v<C, T> &&
             sizeof...(A) <= 1) TypeBuilder& Method(std::string name, R (C::*fn)(A...) const,
                                                    std::uint32_t marks = kNoMark) {
        return AddMethod<R, decltype(fn), A...>(std::move(name), fn, marks);
    }

    template <class V>
    TypeBuilder& StaticField(std::string name, V* ptr, std::uint32_t marks = kNoMark) {
        using M = std::remove_cv_t<V>;
        StaticFieldInfo s;
        s.name = std::move(name);
        s.typeName = Codec<M>::Name();
        s.valueType = typeid(M);
        s.marks = marks;
        s.get = [ptr] { return Codec<M>::To(*ptr); };
        if constexpr (!std::is_const_v<V>) {
            s.set = [ptr](const Json& j) { Codec<M>::From(j, *ptr, nullptr); };
        }
        info_.statics.push_back(std::move(s));
        return *this;
    }

    // A static value read through a function (a singleton, a computed setting).
    template <class F>
    TypeBuilder& StaticGetter(std::string name, F getter, std::uint32_t marks = kNoMark) {
        using M = std::remove_cvref_t<decltype(getter())>;
        StaticFieldInfo s;
        s.name = std::move(name);
        s.typeName = Codec<M>::Name();
        s.valueType = typeid(M);
        s.marks = marks;
        s.get = [getter] { return Codec<M>::To(getter()); };
        info_.statics.push_back(std::move(s));
        return *this;
    }

    // An operation that takes no object, with no argument or one (as Method).
    template <class R, class... A>
    requires(sizeof...(A) <= 1) TypeBuilder& StaticMethod(std::string name, R (*fn)(A...),
                                                          std::uint32_t marks = kNoMark) {
        StaticMethodInfo m;
        Describe<R, StaticMethodInfo, A...>(m, std::move(name), marks);
        if constexpr (sizeof...(A) == 1) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.invoke = [fn](const Json& j, ResolveContext* ctx) -> Json {
                Arg a{};
                ReadArg(j, a, ctx);
                return Call<R>([&] { return fn(a); });
            };
        } else {
            m.invoke = [fn](const Json&, ResolveContext*) -> Json {
                return Call<R>([&] { return fn(); });
            };
        }
        info_.staticMethods.push_back(std::move(m));
        return *this;
    }

    TypeInfo& info() { return info_; }

  private:
    template <class R, class F, class... A>
    TypeBuilder& AddMethod(std::string name, F fn, std::uint32_t marks) {
        MethodInfo m;
        Describe<R, MethodInfo, A...>(m, std::move(name), marks);
        if constexpr (sizeof...(A) == 1) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.invoke = [fn](void* self, const Json& j, ResolveContext* ctx) -> Json {
                Arg a{};
                ReadArg(j, a, ctx);
                return Call<R>([&] { return (static_cast<T*>(self)->*fn)(a); });
            };
        } else {
            m.invoke = [fn](void* self, const Json&, ResolveContext*) -> Json {
                return Call<R>([&] { return (static_cast<T*>(self)->*fn)(); });
            };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }
    // Name, marks, argument and result of an operation, and the check of its argument.
    template <class R, class Info, class... A>
    static void Describe(Info& m, std::string name, std::uint32_t marks) {
        m.name = std::move(name);
        m.marks = marks;
        if constexpr (std::is_void_v<R>) {
            m.returnTypeName = "void";
        } else {
            m.returnTypeName = Codec<std::remove_cvref_t<R>>::Name();
        }
        if constexpr (sizeof...(A) == 1) {
            using Arg = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<A...>>>;
            m.arg = KindOf<Arg>();
            m.argTypeName = ArgName<Arg>();
            if constexpr (KindOf<Arg>() != ArgKind::Object) {
                m.check = [](const Json& j) {
                    Arg a{};
                    Codec<Arg>::From(j, a, nullptr);
                };
            }
        }
    }
    // Fills the typed read of FieldInfo that matches M, if any; `read` returns the value.
    template <class M, class R>
    static void SetTypedGetter(FieldInfo& f, R read) {
        if constexpr (std::is_same_v<M, std::int32_t>) {
            f.getInt = [read](const void* self) { return read(self); };
        } else if constexpr (std::is_same_v<M, float>) {
            f.getFloat = [read](const void* self) { return read(self); };
        } else if constexpr (std::is_same_v<M, bool>) {
            f.getBool = [read](const void* self) { return read(self); };
        } else if constexpr (std::is_same_v<M, std::string>) {
            f.getText = [read](const void* self, std::string& out) { out = read(self); };
        }
    }

    static void Replace(std::vector<FieldInfo>& fields, FieldInfo f) {
        for (auto& x : fields) {
            if (x.name == f.name) {
                x = std::move(f);
                return;
            }
        }
        fields.push_back(std::move(f));
    }
    template <class R, class F>
    static Json Call(F&& f) {
        if constexpr (std::is_void_v<R>) {
            f();
            return nullptr;
        } else {
            return Codec<std::remove_cvref_t<R>>::To(f());
        }
    }
    template <class Arg>
    static constexpr ArgKind KindOf() {
        if constexpr (std::is_same_v<Arg, bool>)
            return ArgKind::Bool;
        else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>)
            return ArgKind::Int;
        else if constexpr (std::is_floating_point_v<Arg>)
            return ArgKind::Float;
        else if constexpr (std::is_same_v<Arg, std::string>)
            return ArgKind::String;
        else
            return ArgKind::Object;
    }
    template <class Arg>
    static std::string ArgName() {
        if constexpr (std::is_pointer_v<Arg>)
            return "Object";
        else
            return Codec<Arg>::Name();
    }
    template <class Arg>
    static void ReadArg(const Json& j, Arg& a, ResolveContext* ctx) {
        if constexpr (std::is_pointer_v<Arg>) {
            using P = std::remove_cv_t<std::remove_pointer_t<Arg>>;
            Ref<P> r;
            Codec<Ref<P>>::From(j, r, ctx);
            a = r.get();
        } else {
            Codec<Arg>::From(j, a, ctx);
        }
    }

    TypeInfo& info_;
};

namespace detail {
std::string ShortName(const std::string& fullName);
}

template <class T, class F>
const TypeInfo& TypeRegistry::Register(std::string fullName, F&& more) {
    if (const TypeInfo* existing = Registered(typeid(T), fullName)) return *existing;
    TypeInfo info;
    info.fullName = std::move(fullName);  // Add sets the short name
    info.type = typeid(T);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind = TypeKind::Component;
        info.traits = TraitsOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Object>(new T()); };
    } else if constexpr (std::is_base_of_v<ScriptableObject, T>) {
        info.kind = TypeKind::Asset;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = [] { return std::unique_ptr<Object>(new T()); };
    } else {
        info.kind = TypeKind::Struct;
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    }
    TypeInfo& added = Add(std::move(info));
    TypeBuilder<T> b(added);
    if constexpr (requires(TypeBuilder<T> & x) { T::Reflect(x); }) T::Reflect(b);
    more(b);
    return added;
}

// A record's fields: from the registry, or, for a record nobody registered, straight from
// its Reflect (so using a record as a field never silently reads or writes nothing).
template <class T>
const TypeInfo& RecordInfo() {
    if (const TypeInfo* t = TypeRegistry::Of<T>()) return *t;
    static const TypeInfo local = [] {
        TypeInfo info;
        info.name = info.fullName = "record";
        info.type = typeid(T);
        TypeBuilder<T> b(info);
        T::Reflect(b);
        return info;
    }();
    return local;
}

template <class T>
std::string RecordName() {
    return RecordInfo<T>().name;
}

template <class T>
Json RecordToJson(const T& v) {
    Json j = Json::object();
    for (auto& f : RecordInfo<T>().fields) j[f.name] = f.get(&v);
    return j;
}

template <class T>
void RecordFromJson(const Json& j, T& v, ResolveContext* ctx) {
    const TypeInfo& t = RecordInfo<T>();
    if (!j.is_object()) detail::Mismatch("an object of fields", j);
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = t.Field(key);
        if (!f) throw FieldError("unknown field \"" + key + "\" of " + t.name);
        try {
            f->set(&v, value, ctx);
        } catch (const FieldError& e) {
            throw FieldError(key + ": " + e.what());
        }
    }
}

}  // namespace engine
