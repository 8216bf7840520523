// Live components, value kinds and value texts for the developer tools.
#include "devtools/Members.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <typeindex>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tolvi {

// Collects the live components for the tools and turns field values into text and back.
// LiveComponents pairs each component with its registered type, and KindOf sorts a field by its
// value type. The two parsers accept a text only when all of it forms a number in range, and
// return nullopt otherwise. The text functions share Shortest for reals, and ValueText picks among
// them by the JSON type of the value.
std::vector<LiveComponent> LiveComponents(engine::World& world) {
    std::vector<LiveComponent> out;
    world.ForEachObject([&](engine::GameObject& go) {
        if (!go.activeInHierarchy()) return;
        // A component whose type is not registered, or is registered as another kind, is left out.
        for (auto& c : go.components())
            if (const engine::TypeInfo* t = engine::TypeRegistry::Of(*c);
                t && t->kind == engine::TypeKind::Component)
                out.push_back({c.get(), t});
    });
    return out;
}

// Only an exact match counts, so a double or a 64-bit integer comes out as kUnsupported.
ValueKind KindOf(const engine::FieldInfo& field) {
    const std::type_index t = field.valueType;
    if (t == typeid(std::int32_t)) return kInt;
    if (t == typeid(float)) return kFloat;
    if (t == typeid(std::string)) return kText;
    if (t == typeid(bool)) return kBool;
    return kUnsupported;
}

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    // Refuses a text with no digits: "" stops here with i at 0, and "-" with i at 1.
    if (i == text.size()) return std::nullopt;
    // Held in 64 bits: v is at most 2147483648 before each step, and ten times that plus 9 still
    // fits.
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // One past the largest magnitude is enough to tell; stop before it can overflow.
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) v = -v;
    // The loop lets 2147483648 through for either sign; here "-2147483648" is kept and
    // "2147483648" refused.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<float> ParseReal(std::string_view text) {
    // from_chars reads the C locale's form whatever the process locale; it takes no '+'.
    std::string_view body = text;
    if (!body.empty() && body[0] == '+') {
        body.remove_prefix(1);
        // Without this "+-1" would pass as -1, since from_chars accepts the minus left after the
        // plus.
        if (!body.empty() && body[0] == '-') return std::nullopt;
    }
    // "inf" and "nan" are refused below; hexadecimal is not part of the general form.
    float v = 0;
    auto [end, ec] =
        std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // The error code catches an empty text and a value out of range such as "1e99"; the end check
    // catches leftovers, as in "1.5x".
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {
template <class F>
std::string Shortest(F v, std::chars_format format) {
    char buf[512];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, format);
    if (ec != std::errc()) return std::to_string(v);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return std::string(buf, end);
}
}  // namespace

std::string RealText(float v) {
    return Shortest(v, std::chars_format::general);
}
std::string RealText(double v) {
    return Shortest(v, std::chars_format::general);
}
std::string PlainRealText(float v) {
    return Shortest(v, std::chars_format::fixed);
}
std::string BoolText(bool v) {
    return v ? "True" : "False";
}

std::string ValueText(const nlohmann::json& value, bool isDouble) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "";
        case nlohmann::json::value_t::boolean:
            return BoolText(value.get<bool>());
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            // JSON holds reals as doubles, so a float 0.1 arrives as 0.10000000149011612.
            // Narrowing it first brings back the short text "0.1".
            return isDouble ? RealText(value.get<double>())
                            : RealText(static_cast<float>(value.get<double>()));
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::array: {
            std::string out = "(";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i) out += ", ";
                // Elements go through this same function, so [1, 2.5] becomes "(1, 2.5)", an empty
                // array "()", and nested arrays nest their brackets.
                out += ValueText(value[i], isDouble);
            }
            return out + ")";
        }
        default:
            return value.dump();
    }
}

}  // namespace Tolvi
