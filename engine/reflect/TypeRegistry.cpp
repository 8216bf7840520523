// The registry's tables and the shared codec helpers.
#include "engine/reflect/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace engine {
namespace {
// Names are looked up as they are written, without a string built for the look-up.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameMap = std::unordered_map<std::string, TypeInfo*, NameHash, std::equal_to<>>;

// The deque owns each entry and the maps hold bare pointers into it, so entries must not be erased
// or moved once added.
struct Tables {
    std::deque<TypeInfo> types;  // stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byType;
    // The same by the address of the type's name: hashing a pointer instead of the name's
    // text. A type whose type_info lives elsewhere (another module) is found in byType.
    std::unordered_map<const char*, TypeInfo*> byTypeName;
    // Components by their ComponentTypeId.
    std::vector<TypeInfo*> byComponentId;
    NameMap byName;   // full names
    NameMap byShort;  // short names; null where two types share one
};
// Built on first use, so a registration run during static initialisation finds the tables ready
// whatever order the source files are initialised in.
Tables& T() {
    static Tables t;
    return t;
}
// Turns "game::GameManager" into "game.GameManager". A lone colon is kept, and a name already
// dotted comes back unchanged.
std::string Dotted(std::string_view n) {
    std::string out;
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] == ':' && i + 1 < n.size() && n[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += n[i];
        }
    }
    return out;
}
// The C++ name of a type, for registration faults.
std::string CppName(std::type_index t) {
    int status = 0;
    // The demangled text is allocated with malloc, hence std::free as the deleter. When demangling
    // fails, the raw name is returned instead.
    std::unique_ptr<char, void (*)(void*)> d(
        abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && d ? d.get() : t.name();
}
std::unordered_map<std::type_index, EnumInfo>& Enums() {
    static std::unordered_map<std::type_index, EnumInfo> t;
    return t;
}
}  // namespace

void EnumRegistry::Add(std::type_index t, std::vector<std::string> names, bool open) {
    // Registering an enumeration again replaces its entry in place, so a pointer Find gave out
    // earlier stays valid and sees the new names.
    Enums()[t] = EnumInfo{std::move(names), open};
}

const EnumInfo* EnumRegistry::Find(std::type_index t) {
    auto it = Enums().find(t);
    return it == Enums().end() ? nullptr : &it->second;
}

namespace detail {
std::string ShortName(const std::string& fullName) {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

void NotAnEnumValue(const Json& got, const EnumInfo& e) {
    std::string names;
    for (const auto& n : e.names) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    if (got.is_string())
        throw FieldError("unknown value \"" + got.get<std::string>() + "\": one of " + names);
    // The count is made signed before subtracting, so an empty list of names reads as -1 instead
    // of wrapping to a huge number. With names Left and Right, the number 5 is reported as not one
    // of the values 0 to 1.
    throw FieldError(got.dump() + " is not one of the values 0 to " +
                     std::to_string(static_cast<long long>(e.names.size()) - 1) + " (" + names +
                     ")");
}

void Mismatch(const char* wanted, const Json& got) {
    // Only a scalar's value is quoted, as in "expected a boolean, found number 3". A list or
    // object is named by its type alone, which keeps the message short.
    throw FieldError(std::string("expected ") + wanted + ", found " + got.type_name() +
                     (got.is_primitive() ? " " + got.dump() : ""));
}

FloatList Floats(const Json& j, std::size_t minCount, std::size_t maxCount, const char* what) {
    constexpr std::size_t kRoom = sizeof(FloatList::v) / sizeof(float);
    // This bound is what keeps the unchecked writes to out.v below inside its four places.
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount || j.size() > kRoom)
        Mismatch(what, j);
    FloatList out;
    for (auto& x : j) {
        if (!x.is_number()) Mismatch(what, j);
        out.v[out.size++] = x.get<float>();
    }
    return out;
}
}  // namespace detail

void Codec<Color>::From(const Json& j, Color& c, ResolveContext*) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // The digits are checked here because std::stoi would otherwise accept a sign or a space,
        // or stop early at a bad character.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](std::size_t i) {
                return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f;
            };
            // "#FF8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with alpha 1 as no fourth
            // pair is written.
            c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return;
        }
        throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    }
    auto f = detail::Floats(j, 3, 4, "[r, g, b] or [r, g, b, a]");
    c = {f[0], f[1], f[2], f.size == 4 ? f[3] : 1.0f};
}

// Three outcomes: the entry when this type already holds this very name, null when both are free,
// and RegistrationError when just one is taken or each belongs to a different entry.
const TypeInfo* TypeRegistry::Registered(std::type_index type, std::string_view fullName) {
    auto& t = T();
    const std::string name = Dotted(fullName);
    auto byType = t.byType.find(type);
    auto byName = t.byName.find(name);
    const TypeInfo* sameType = byType == t.byType.end() ? nullptr : byType->second;
    const TypeInfo* sameName = byName == t.byName.end() ? nullptr : byName->second;
    if (sameType && sameType == sameName) return sameType;
    if (sameName)
        throw RegistrationError("the type name \"" + name + "\" is registered for " +
                                CppName(sameName->type) + " already; " + CppName(type) +
                                " cannot be registered under it too");
    if (sameType)
        throw RegistrationError(CppName(type) + " is registered as \"" + sameType->fullName +
                                "\" already; it cannot be registered again as \"" + name + "\"");
    return nullptr;
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    info.fullName = Dotted(info.fullName);
    info.name = detail::ShortName(info.fullName);
    // Runs before any table is touched, so a refused type leaves the registry as it was. Adding
    // the same type and name twice throws too; a caller that allows repeats asks Registered first.
    if (Registered(info.type, info.fullName))
        throw RegistrationError("\"" + info.fullName + "\" is registered already");
    auto& t = T();
    t.types.push_back(std::move(info));
    TypeInfo* p = &t.types.back();
    t.byType[p->type] = p;
    t.byTypeName[p->type.name()] = p;
    t.byName[p->fullName] = p;
    // With "game.Door" and "ui.Door" registered, "Door" maps to null. The null entry stays in the
    // map, so a third Door cannot claim the short name.
    if (auto [at, added] = t.byShort.try_emplace(p->name, p); !added) at->second = nullptr;
    if (const ComponentTypeId id = p->traits.typeId; p->kind == TypeKind::Component && id != 0) {
        // Id 0 counts as no id. The table grows to fit: id 5 in an empty table makes six slots,
        // the unused ones null.
        if (t.byComponentId.size() <= id) t.byComponentId.resize(id + 1, nullptr);
        t.byComponentId[id] = p;
    }
    return *p;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& t = T();
    std::string dotted;
    // The view is pointed at `dotted`, which is declared outside the condition so that it outlives
    // both look-ups.
    if (name.find("::") != std::string_view::npos) name = dotted = Dotted(name);
    // Full names go first, so a type outside any namespace is still found by its plain name when
    // others share that short name.
    if (auto it = t.byName.find(name); it != t.byName.end()) return it->second;
    auto it = t.byShort.find(name);
    // A shared short name gives null, just as an unknown one does.
    return it == t.byShort.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(std::type_index type) {
    auto& t = T();
    if (auto it = t.byTypeName.find(type.name()); it != t.byTypeName.end()) return it->second;
    auto it = t.byType.find(type);
    return it == t.byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component& c) {
    const auto& byId = T().byComponentId;
    const ComponentTypeId id = c.typeId();
    // An id past the table or in an empty slot falls through to the look-up by type, so a
    // component registered without an id is still found.
    if (id != 0 && id < byId.size() && byId[id]) return byId[id];
    return Of(typeid(c));
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    // Entries come out in registration order.
    for (auto& t : T().types) out.push_back(&t);
    return out;
}

}  // namespace engine
