// A spline's control point: kind, position, colour, normal, size and two tangent handles.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/reflect/Reflect.h"

namespace engine {

template <class T>
class TypeBuilder;

// How a point's two handles relate when they are edited: mirrored or independent.
enum class SplinePointType : std::uint8_t { Smooth, Broken };
inline constexpr std::string_view kSplinePointTypeNames[] = {"Smooth", "Broken"};
static_assert(NamesEveryValue(kSplinePointTypeNames, SplinePointType::Broken),
              "one name per SplinePointType");

struct SplinePoint {
    // A freshly made point is all zero (kind 0, clear colour, zero normal, size 0).
    SplinePointType type = SplinePointType::Smooth;
    Vector3 position;
    Color color{0, 0, 0, 0};
    Vector3 normal;
    float size = 0;
    Vector3 tangent;   // handle before the point (Bezier interpolation)
    Vector3 tangent2;  // handle after the point

    SplinePoint() = default;
    // A ready point: handles on the point, white, facing up, size `size`.
    explicit SplinePoint(Vector3 p, float size_ = 1.0f)
        : position(p),
          color(Color::white()),
          normal(Vector3::up()),
          size(size_),
          tangent(p),
          tangent2(p) {}

    // Moves the point and both of its handles by the same offset.
    void SetPosition(Vector3 p) {
        Vector3 offset = p - position;
        position = p;
        tangent += offset;
        tangent2 += offset;
    }

    bool operator==(const SplinePoint&) const = default;

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("type", &T::type)
            .Field("position", &T::position)
            .Field("color", &T::color)
            .Field("normal", &T::normal)
            .Field("size", &T::size)
            .Field("tangent", &T::tangent)
            .Field("tangent2", &T::tangent2);
    }
};

}  // namespace engine
