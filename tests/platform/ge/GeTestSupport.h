// What the geometry library's tests share: the constants they build cases from and the point
// comparison with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <vector>

#include "platform/ge/Point2d.h"
#include "platform/ge/Point3d.h"

namespace ge_test {
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

inline void ExpectPoint(const ge::Point2d& actual, const ge::Point2d& expected, double tol = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

inline void ExpectPoint(const ge::Point3d& actual, const ge::Point3d& expected, double tol = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A block 12 wide and 20 deep, clockwise, whose top is a zigzag of 60 teeth 0.2 apart and 10 high;
// the first point repeated at the end. Inset by 2 its valleys' corner pieces lie twenty deep across
// one another, and the offsets of its sides pass through their crossings.
inline std::vector<ge::Point2d> ZigzagBlockPoints() {
    std::vector<ge::Point2d> points;
    for (int i = 0; i <= 120; ++i) points.push_back({0.1 * i, i % 2 == 1 ? 10.0 : 0.0});
    points.push_back({12, -20});
    points.push_back({0, -20});
    points.push_back({0, 0});
    return points;
}
}  // namespace ge_test
