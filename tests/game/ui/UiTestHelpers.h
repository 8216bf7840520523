// Shared by the game's UI tests: a frame rate on which their times are whole frames, and a
// component-wise comparison that names the axis that is off.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace game::testing {

inline constexpr int kUiFps = 100;

inline void ExpectNear(engine::Vector3 got, engine::Vector3 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance) << "x";
    EXPECT_NEAR(got.y, want.y, tolerance) << "y";
    EXPECT_NEAR(got.z, want.z, tolerance) << "z";
}

inline void ExpectNear(engine::Color got, engine::Color want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.r, want.r, tolerance) << "r";
    EXPECT_NEAR(got.g, want.g, tolerance) << "g";
    EXPECT_NEAR(got.b, want.b, tolerance) << "b";
    EXPECT_NEAR(got.a, want.a, tolerance) << "a";
}

}  // namespace game::testing
