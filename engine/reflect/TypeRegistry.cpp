// The registry's tables and the shared codec helpers.
#include "engine/reflect/TypeRegistry.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {
struct Tables {
    std::deque<TypeInfo> types;  // stable addresses
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Tables& T() {
    static Tables t;
    return t;
}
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
}  // namespace

std::unordered_map<std::type_index, std::vector<std::string>>& EnumRegistry::Table() {
    static std::unordered_map<std::type_index, std::vector<std::string>> t;
    return t;
}

namespace detail {
std::string ShortName(const std::string& fullName) {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

void Mismatch(const char* wanted, const Json& got) {
    throw FieldError(std::string("expected ") + wanted + ", found " + got.type_name() +
                     (got.is_primitive() ? " " + got.dump() : ""));
}

std::vector<float> Floats(const Json& j, std::size_t minCount, std::size_t maxCount,
                          const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Mismatch(what, j);
    std::vector<float> out;
    for (auto& x : j) {
        if (!x.is_number()) Mismatch(what, j);
        out.push_back(x.get<float>());
    }
    return out;
}
}  // namespace detail

void Codec<Color>::From(const Json& j, Color& c, ResolveContext*) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](std::size_t i) {
                return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f;
            };
            c = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return;
        }
        throw FieldError("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    }
    auto f = detail::Floats(j, 3, 4, "[r, g, b] or [r, g, b, a]");
    c = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
    auto& t = T();
    t.types.push_back(std::move(info));
    TypeInfo* p = &t.types.back();
    t.byType[p->type] = p;
    return *p;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    std::string n = Dotted(name);
    const TypeInfo* byShort = nullptr;
    int shortMatches = 0;
    for (auto& t : T().types) {
        if (t.fullName == n) return &t;
        if (t.name == n) {
            byShort = &t;
            ++shortMatches;
        }
    }
    return shortMatches == 1 ? byShort : nullptr;
}

const TypeInfo* TypeRegistry::Of(std::type_index type) {
    auto& m = T().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : T().types) out.push_back(&t);
    return out;
}

}  // namespace engine
