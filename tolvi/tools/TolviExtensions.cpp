// TolviExtensions: names, texts and vector helpers.
#include "tolvi/tools/TolviExtensions.h"

#include <algorithm>
#include <cmath>

namespace com::Tolvi::Tools {

namespace {

// Filters text by whole UTF-8 characters and applies per-component operations to vectors and
// quaternions. The text functions cut their input with one splitter, so lengths and removals work
// on characters instead of bytes. The vector functions that take an axis use it purely as a mask:
// a non-zero component selects, whatever its size or sign. No state is kept here; only
// RandomizeVector depends on something shared, the random source it advances.
constexpr bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Splits UTF-8 text into whole characters; a stray continuation byte stands alone.
std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // The first byte is taken whatever it is, so the loop always advances. The bytes C3 A9 21
        // give a two-byte piece and then a one-byte piece.
        std::size_t j = i + 1;
        while (j < text.size() && IsContinuation(static_cast<unsigned char>(text[j]))) ++j;
        // The pieces are views into the caller's text and are valid only as long as it is.
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

bool Listed(const std::vector<char>& list, char c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Mathf.Clamp's order of tests, which decides the result when min > max.
float Clamp(float v, float min, float max) {
    // With min 5 and max 1, a value of 3 gives 5 and a value of 7 gives 1. NaN fails both tests
    // and comes back unchanged.
    return v < min ? min : (v > max ? max : v);
}
// Differs from Clamp when the bounds are crossed: with min 5 and max 1, a value of 5 gives 5 here
// but 1 there.
float EqualClamp(float v, float min, float max) {
    return v <= min ? min : (v >= max ? max : v);
}

}  // namespace

bool TolviExtensions::VerifyName(std::string_view nameToVerify, short minLength, short maxLength,
                                 const std::vector<char>& invalidChars) {
    const auto length = static_cast<long>(Characters(nameToVerify).size());
    // The lower bound is inclusive and the upper one exclusive: 3 and 16 accept 3 to 15
    // characters. Refusing length 0 here also keeps front() and back() below from reading an empty
    // view.
    if (length == 0 || length >= maxLength || length < minLength) return false;
    if (nameToVerify.front() == ' ' || nameToVerify.back() == ' ') return false;
    // This test goes byte by byte. An ASCII entry cannot match inside a multi-byte character,
    // whose bytes are all 0x80 or above.
    return std::none_of(nameToVerify.begin(), nameToVerify.end(),
                        [&](char c) { return Listed(invalidChars, c); });
}

std::string TolviExtensions::ReplaceChars(std::string_view stringToReplace,
                                          std::string_view stringArray) {
    const auto removed = Characters(stringArray);
    std::string out;
    out.reserve(stringToReplace.size());
    for (std::string_view ch : Characters(stringToReplace))
        if (std::find(removed.begin(), removed.end(), ch) == removed.end()) out += ch;
    return out;
}

std::string TolviExtensions::ReplaceChars(std::string_view stringToReplace,
                                          const std::vector<char>& charArray) {
    std::string out;
    out.reserve(stringToReplace.size());
    // Multi-byte characters are kept without consulting the list, so a listed byte cannot cut one
    // apart.
    for (std::string_view ch : Characters(stringToReplace))
        if (ch.size() != 1 || !Listed(charArray, ch[0])) out += ch;
    return out;
}

engine::Quaternion TolviExtensions::QuaterinonClamp(engine::Quaternion q, engine::Quaternion axis,
                                                    float min, float max) {
    // The components are clamped one by one and the result is not normalised again, so a unit
    // quaternion may come back with another length.
    if (axis.x != 0) q.x = Clamp(q.x, min, max);
    if (axis.y != 0) q.y = Clamp(q.y, min, max);
    if (axis.z != 0) q.z = Clamp(q.z, min, max);
    if (axis.w != 0) q.w = Clamp(q.w, min, max);
    return q;
}

engine::Vector3 TolviExtensions::RandomizeVector(engine::Vector3 v, engine::Vector3 axis, float min,
                                                 float max) {
    // Unselected components draw nothing, so the mask also decides how far a seeded random
    // sequence advances.
    if (axis.x != 0) v.x = engine::Random::Range(min, max);
    if (axis.y != 0) v.y = engine::Random::Range(min, max);
    if (axis.z != 0) v.z = engine::Random::Range(min, max);
    return v;
}

engine::Vector3 TolviExtensions::VectorClamp(engine::Vector3 v, engine::Vector3 axis, float min,
                                             float max) {
    if (axis.x != 0) v.x = Clamp(v.x, min, max);
    if (axis.y != 0) v.y = Clamp(v.y, min, max);
    if (axis.z != 0) v.z = Clamp(v.z, min, max);
    return v;
}

engine::Vector2 TolviExtensions::VectorClamp(engine::Vector2 v, engine::Vector2 axis, float min,
                                             float max) {
    if (axis.x != 0) v.x = Clamp(v.x, min, max);
    if (axis.y != 0) v.y = Clamp(v.y, min, max);
    return v;
}

engine::Vector2 TolviExtensions::VectorEqualClamp(engine::Vector2 v, engine::Vector2 axis,
                                                  float min, float max) {
    if (axis.x != 0) v.x = EqualClamp(v.x, min, max);
    if (axis.y != 0) v.y = EqualClamp(v.y, min, max);
    return v;
}

void TolviExtensions::ClampVector(engine::Vector3& v, engine::Vector3 axis, float min, float max) {
    v = VectorClamp(v, axis, min, max);
}

void TolviExtensions::ClampVector(engine::Vector2& v, engine::Vector2 axis, float min, float max) {
    v = VectorClamp(v, axis, min, max);
}

engine::Vector3 TolviExtensions::NormalizedDirection(engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 d = a - b;
    const float m = d.magnitude();
    // The result points from b towards a: (3, 0, 4) and the origin give length 5 and (0.6, 0,
    // 0.8). The threshold keeps a tiny length out of the division.
    return m > 0.00001f ? d / m : engine::Vector3::zero();
}

engine::Vector2 TolviExtensions::NormalizedDirection(engine::Vector2 a, engine::Vector2 b) {
    const engine::Vector2 d = a - b;
    const float m = d.magnitude();
    return m > 0.00001f ? d / m : engine::Vector2::zero();
}

bool TolviExtensions::VectorsEqual(const engine::Vector3& a, const engine::Vector3& b,
                                   float tolerance) {
    // Each component is tested alone, so the accepted region is a box: with tolerance 1,
    // differences of 1, 1 and 1 pass although the points are about 1.73 apart. A NaN component
    // makes the result false.
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

bool TolviExtensions::VectorsEqual(const engine::Vector2& a, const engine::Vector2& b,
                                   float tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

}  // namespace com::Tolvi::Tools
