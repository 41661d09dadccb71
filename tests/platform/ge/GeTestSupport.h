// What the geometry library's tests share: the constants they build cases from and the point
// comparison with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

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
}  // namespace ge_test
