// TolviExtensions: small operations on containers, names, texts, vectors and quaternions.
#pragma once

#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace com::Tolvi::Tools {

class TolviExtensions {
  public:
    TolviExtensions() = delete;

    // Fisher–Yates from the last element down with the shared random source, so a seeded run
    // repeats: while n > 1, draw k in 0 .. n-1, decrease n and swap elements n and k. Works on
    // lists, arrays and spans of any element type; one or no elements draw nothing.
    template <std::ranges::random_access_range R>
    requires std::ranges::sized_range<R>
    static void Shuffle(R&& array) {
        auto first = std::ranges::begin(array);
        auto n = static_cast<int>(std::ranges::size(array));
        while (n > 1) {
            const int k = engine::Random::Range(0, n);
            --n;
            std::ranges::iter_swap(first + n, first + k);
        }
    }

    // Lengths count characters (UTF-8 code points), not bytes. A name is refused when it is
    // empty, shorter than minLength, maxLength long or longer, starts or ends with a space, or
    // holds any character of invalidChars.
    static bool VerifyName(std::string_view nameToVerify, short minLength, short maxLength,
                           const std::vector<char>& invalidChars = {});
    // The text without every character that occurs in stringArray (whole characters, so
    // multi-byte ones are never split).
    static std::string ReplaceChars(std::string_view stringToReplace, std::string_view stringArray);
    // The text without every listed character; a byte list can only name one-byte characters.
    static std::string ReplaceChars(std::string_view stringToReplace,
                                    const std::vector<char>& charArray);

    // The raw components x, y, z, w whose axis component is non-zero, clamped to min .. max.
    static engine::Quaternion QuaterinonClamp(engine::Quaternion quaternionToClamp,
                                              engine::Quaternion axisToClamp, float min, float max);
    // Components with a non-zero axis component replaced by random reals, drawn x, y, z.
    static engine::Vector3 RandomizeVector(engine::Vector3 vectorToRandomize,
                                           engine::Vector3 axisToRandomize, float min, float max);
    static engine::Vector3 VectorClamp(engine::Vector3 vectorToClamp, engine::Vector3 axisToClamp,
                                       float min, float max);
    static engine::Vector2 VectorClamp(engine::Vector2 vectorToClamp, engine::Vector2 axisToClamp,
                                       float min, float max);
    // As VectorClamp, a component equal to a bound counting as reaching it (EqualClamp).
    static engine::Vector2 VectorEqualClamp(engine::Vector2 vectorToClamp,
                                            engine::Vector2 axisToClamp, float min, float max);
    static void ClampVector(engine::Vector3& vectorToClamp, engine::Vector3 axisToClamp, float min,
                            float max);
    static void ClampVector(engine::Vector2& vectorToClamp, engine::Vector2 axisToClamp, float min,
                            float max);

    static engine::Vector3 Direction(engine::Vector3 a, engine::Vector3 b) { return a - b; }
    static engine::Vector2 Direction(engine::Vector2 a, engine::Vector2 b) { return a - b; }
    // Zero when the two are no more than 0.00001 apart.
    static engine::Vector3 NormalizedDirection(engine::Vector3 a, engine::Vector3 b);
    static engine::Vector2 NormalizedDirection(engine::Vector2 a, engine::Vector2 b);
    static void GetDirection(engine::Vector3& a, engine::Vector3 b) { a = Direction(a, b); }
    static void GetDirection(engine::Vector2& a, engine::Vector2 b) { a = Direction(a, b); }
    static void GetNormalizedDirection(engine::Vector3& a, engine::Vector3 b) {
        a = NormalizedDirection(a, b);
    }
    static void GetNormalizedDirection(engine::Vector2& a, engine::Vector2 b) {
        a = NormalizedDirection(a, b);
    }
    // Exact comparison of x and z.
    static bool VectorsEqualIgnoreY(const engine::Vector3& a, const engine::Vector3& b) {
        return a.x == b.x && a.z == b.z;
    }
    static bool VectorsEqual(const engine::Vector3& a, const engine::Vector3& b, float tolerance);
    static bool VectorsEqual(const engine::Vector2& a, const engine::Vector2& b, float tolerance);
};

}  // namespace com::Tolvi::Tools
