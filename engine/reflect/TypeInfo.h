// What the type registry knows of a class: its names, how to make one, its authored
// fields, its callable operations, its static fields and static operations, each with the
// debug marks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/reflect/Reflect.h"

namespace engine {

using Json = nlohmann::json;

// A value that does not fit a field (wrong JSON type, unknown name, dangling reference).
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lists decoded from a description that is kept unchanged (a scene's, built again at every
// restart), by the place of their JSON value in it, so the next build copies a list instead
// of decoding it again. Only a list whose decoding resolved no reference and bound no event
// is kept: it depends on its text alone.
class DecodedLists {
  public:
    template <class L>
    const L* Find(const Json* at) const {
        auto it = byNode_.find(at);
        return it != byNode_.end() && it->second.type == typeid(L)
                   ? static_cast<const L*>(it->second.value.get())
                   : nullptr;
    }
    template <class L>
    void Keep(const Json* at, const L& list) {
        byNode_.try_emplace(at, Entry{typeid(L), std::make_shared<const L>(list)});
    }
    void Clear() { byNode_.clear(); }

  private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<const void> value;
    };
    std::unordered_map<const Json*, Entry> byNode_;
};

// Turns references written in content into live objects; the content loader provides it.
class ResolveContext {
  public:
    virtual ~ResolveContext() = default;
    // `ref` as written in content; `wanted` the referenced C++ type. Throws FieldError.
    virtual Object* Resolve(const Json& ref, const std::type_info& wanted) = 0;
    // Adds the bindings written in content to `list`. Throws FieldError.
    virtual void Bind(const Json& bindings, EventList& list) = 0;
    // The lists kept for the description being built, when it is kept unchanged; null else.
    virtual DecodedLists* Decoded() { return nullptr; }
    // How many Resolve and Bind calls this context has answered so far.
    virtual std::uint64_t ResolveCount() const { return 0; }
};

enum class TypeKind { Component, Asset, Struct };

struct FieldInfo {
    std::string name;
    std::string typeName;  // "int", "float", "Vector3", "Ref<GameObject>", "list<StateData>"
    // The C++ type of the value, so tools tell an int from an enumeration read as one.
    std::type_index valueType = typeid(void);
    bool property = false;  // read and written through accessors, not a data member
    std::uint32_t marks = 0;
    std::function<Json(const void* self)> get;
    std::function<void(void* self, const Json& value, ResolveContext* ctx)> set;  // FieldError
    // Typed reads for tools that show a value every frame, without building a JSON value:
    // the one matching the value's type is set (int32, float, bool or text), the others
    // empty. A text is copied into `out`, reusing its storage.
    std::function<std::int32_t(const void* self)> getInt;
    std::function<float(const void* self)> getFloat;
    std::function<bool(const void* self)> getBool;
    std::function<void(const void* self, std::string& out)> getText;
};

enum class ArgKind { None, Bool, Int, Float, String, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string argTypeName;
    std::string returnTypeName;  // "void" when nothing comes back
    std::uint32_t marks = 0;
    // Converts the argument (FieldError when it does not fit) and calls; the result as JSON.
    std::function<Json(void* self, const Json& arg, ResolveContext* ctx)> invoke;
    // Converts a bool, number or text argument without calling (FieldError when it does not
    // fit), so a binding is refused when it is loaded rather than when it runs.
    std::function<void(const Json& arg)> check;
};

// An operation of the class that takes no object (`Saver::Clear`).
struct StaticMethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string argTypeName;
    std::string returnTypeName;  // "void" when nothing comes back
    std::uint32_t marks = 0;
    std::function<Json(const Json& arg, ResolveContext* ctx)> invoke;  // as MethodInfo's
    std::function<void(const Json& arg)> check;
};

struct StaticFieldInfo {
    std::string name;
    std::string typeName;
    std::type_index valueType = typeid(void);
    std::uint32_t marks = 0;
    std::function<Json()> get;
    std::function<void(const Json&)> set;  // empty for read-only statics
};

struct TypeInfo {
    std::string name;      // "GameManager"
    std::string fullName;  // "game.GameManager"
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::Struct;
    ComponentTraits traits;                           // components only
    std::function<std::unique_ptr<Object>()> create;  // components and assets
    std::function<void*(Object*)> fromObject;         // Object* to this type's pointer
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<StaticFieldInfo> statics;
    std::vector<StaticMethodInfo> staticMethods;

    const FieldInfo* Field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    // The first operation of that name (an overload taking an argument comes after).
    const MethodInfo* Method(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
    const MethodInfo* Method(std::string_view n, bool withArgument) const {
        for (auto& m : methods)
            if (m.name == n && (m.arg != ArgKind::None) == withArgument) return &m;
        return nullptr;
    }
    const StaticFieldInfo* Static(std::string_view n) const {
        for (auto& s : statics)
            if (s.name == n) return &s;
        return nullptr;
    }
    const StaticMethodInfo* StaticMethod(std::string_view n) const {
        for (auto& m : staticMethods)
            if (m.name == n) return &m;
        return nullptr;
    }
};

}  // namespace engine
