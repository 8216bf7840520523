// Tolerant comparisons of the math value types for the math tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine::mathtest {

inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
    if ((actual - expected).magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// The same rotation (q and -q both count): each axis lands in the same place.
inline ::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected,
                                               float tol = 1e-4f) {
    for (Vector3 axis : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        if ((actual * axis - expected * axis).magnitude() > tol)
            return ::testing::AssertionFailure()
                   << actual << " is not " << expected << " (axis " << axis << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::mathtest
