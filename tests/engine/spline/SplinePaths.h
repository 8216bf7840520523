// Paths shared by the spline tests.
#pragma once

#include <vector>

#include "engine/spline/SplinePoint.h"

namespace engine::testing {

// A staircase like the level path: straights of 32 units in four steps, right-angle
// corners of 24 units in and out, swerving to +X and back to +Z.
inline std::vector<SplinePoint> Staircase() {
    std::vector<SplinePoint> pts{SplinePoint({0, 0, 0})};
    Vector3 pos, dir = Vector3::forward();
    auto straight = [&] {
        for (int i = 0; i < 4; ++i) {
            pos += dir * 8.0f;
            pts.emplace_back(pos);
        }
    };
    auto corner = [&](Vector3 next) {
        pos += dir * 24.0f;
        pts.emplace_back(pos);
        dir = next;
        pos += dir * 24.0f;
        pts.emplace_back(pos);
    };
    straight();
    corner(Vector3::right());
    straight();
    corner(Vector3::forward());
    straight();
    return pts;
}

// Straight along +Z with unequal gaps.
inline std::vector<SplinePoint> Straight() {
    return {SplinePoint({0, 0, 0}), SplinePoint({0, 0, 10}), SplinePoint({0, 0, 30})};
}

}  // namespace engine::testing
