// What the developer tools read through the type registry: the live components with their
// registered types, the four value kinds the panels edit, and the texts of values and numbers
// (whole, locale-independent, finite) that the panels and the console show and parse.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Component;
class World;
struct FieldInfo;
struct TypeInfo;
}  // namespace engine

namespace Tolvi {

// One script component on an active scene object, with its registered type.
struct LiveComponent {
    engine::Component* component;
    const engine::TypeInfo* type;
};

// The registered components on active objects of the loaded scenes, objects in creation
// order and each object's components in order.
std::vector<LiveComponent> LiveComponents(engine::World& world);

// The kinds a panel row handles: 0 int, 1 float, 2 text, 3 bool; -1 any other type. Told
// by the value's exact C++ type, so an enumeration is never taken for an int.
enum ValueKind : int { kUnsupported = -1, kInt = 0, kFloat = 1, kText = 2, kBool = 3 };
ValueKind KindOf(const engine::FieldInfo& field);

// Whole 32-bit numbers: an optional sign and digits, nothing else.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);
// A finite 32-bit real in the plain decimal form ("-1.5", "2", "1e3"), nothing else.
std::optional<float> ParseReal(std::string_view text);

// The shortest text that reads back as the same value.
std::string RealText(float v);
std::string RealText(double v);
// The same without an exponent, for a decimal input field ("100000000000000000000").
std::string PlainRealText(float v);
std::string BoolText(bool v);  // "True" / "False"

// A value as the registry hands it out, as text: numbers in decimal (reals as `RealText`, as
// doubles when `isDouble`), booleans as `BoolText`, texts as they are, a reference as its
// object's name and an empty one as nothing, vectors as "(x, y, z)".
std::string ValueText(const nlohmann::json& value, bool isDouble = false);

}  // namespace Tolvi
