// Elliptical arcs: evaluation, direction, inside test, bounds, affine transforms, crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/Line2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
// perpVector turns the major axis a quarter counterclockwise, so growing angles run
// counterclockwise around the centre (1, 2).
EllipArc2d Rotated(double angle, double a, double b, double start = 0.0, double end = 2 * kPi) {
    const Vector2d major(std::cos(angle), std::sin(angle));
    return EllipArc2d({1, 2}, major, major.perpVector(), a, b, start, end);
}
}  // namespace

TEST(EllipArc2dTest, EvaluatesOnItsAxes) {
    const EllipArc2d e = Rotated(kPi / 2, 2, 1);
    ExpectPoint(e.evalPoint(0), {1, 4});
    ExpectPoint(e.evalPoint(kPi / 2), {0, 2});
    EXPECT_FALSE(e.isClockWise());
    EXPECT_TRUE(e.isClosed());
    EXPECT_FALSE(e.isCircular());
    EXPECT_TRUE(EllipArc2d(CircArc2d({0, 0}, 3)).isCircular());
    // Direction comes from the axes, not from the order of the angles: these grow from 0 to π/2,
    // but the minor axis (0, -1) makes the sweep clockwise.
    const EllipArc2d clockwise({0, 0}, Vector2d(1, 0), Vector2d(0, -1), 2, 1, 0, kPi / 2);
    EXPECT_TRUE(clockwise.isClockWise());
    ExpectPoint(clockwise.endPoint(), {0, -1});
}

TEST(EllipArc2dTest, CircleLengthAndParamAtLength) {
    const EllipArc2d circle(CircArc2d({0, 0}, 2, 0, kPi));
    EXPECT_NEAR(circle.length(), 2 * kPi, 1e-10);
    EXPECT_NEAR(circle.paramAtLength(0, kPi), kPi / 2, 1e-9);
    const EllipArc2d e = Rotated(0.3, 5, 2);
    EXPECT_NEAR(e.length(0, kPi) * 2, e.length(), 1e-9);  // symmetric halves
    // A full ellipse that starts elsewhere still measures its circumference from 0 to 2π.
    const EllipArc2d shifted = Rotated(0.3, 5, 2, 1.0, 1.0 + 2 * kPi);
    // The range asked for starts at 0, before the curve's own start at 1. It has to wrap around
    // the closed curve, as clamping would lose the part from 0 to 1.
    EXPECT_NEAR(shifted.length(0, 2 * kPi), e.length(), 1e-9);
    EXPECT_NEAR(CircArc2d({0, 0}, 2, 1.0, 1.0 + 2 * kPi).length(0, 2 * kPi), 4 * kPi, 1e-12);
}

TEST(EllipArc2dTest, InsideTestOnTheFullEllipse) {
    // The arc covers just an eighth of a turn, yet isInside judges by the whole ellipse: half axes
    // 4 and 1 around (1, 2), so x = 4.9 is in and 5.1 is out.
    const EllipArc2d e = Rotated(0.0, 4, 1, 0, kPi / 4);
    EXPECT_TRUE(e.isInside({1, 2}));
    EXPECT_TRUE(e.isInside({4.9, 2}));
    EXPECT_FALSE(e.isInside({5.1, 2}));
    EXPECT_FALSE(e.isInside({1, 3.01}));
}

TEST(EllipArc2dTest, BoundBlockOfARotatedEllipse) {
    const double angle = 0.4, a = 5, b = 2;
    const BoundBlock2d box = Rotated(angle, a, b).orthoBoundBlock();
    // Around the centre x(t) = a·cosθ·cos t - b·sinθ·sin t, a wave whose amplitude is the
    // hypotenuse of the two factors; the height follows with sine and cosine of θ exchanged.
    const double halfWidth = std::hypot(a * std::cos(angle), b * std::sin(angle));
    const double halfHeight = std::hypot(a * std::sin(angle), b * std::cos(angle));
    ExpectPoint(box.minPoint(), {1 - halfWidth, 2 - halfHeight});
    ExpectPoint(box.maxPoint(), {1 + halfWidth, 2 + halfHeight});
    const BoundBlock2d arc = Rotated(0.0, 4, 1, 0, kPi / 2).orthoBoundBlock();
    ExpectPoint(arc.minPoint(), {1, 2});
    ExpectPoint(arc.maxPoint(), {5, 3});
}

TEST(EllipArc2dTest, AffineTransformsKeepThePointSet) {
    const EllipArc2d original = Rotated(0.3, 4, 1.5, 0.5, 2.5);
    // x gains 0.7·y and y drops by 3. A shear leaves the images of the axes no longer
    // perpendicular, so transformBy must find new axes and angles.
    const Matrix2d shear = [] {
        Matrix2d m;
        m.entry[0][1] = 0.7;
        m.entry[1][2] = -3;
        return m;
    }();
    const Matrix2d transforms[] = {Matrix2d::rotation(1.1, {3, 3}), Matrix2d::scaling(2.0, 0.5, {1, 1}),
                                   Matrix2d::mirroring(Line2d({0, 0}, Point2d(1, 2))), shear};
    for (const Matrix2d& m : transforms) {
        EllipArc2d moved = original;
        ASSERT_TRUE(moved.transformBy(m));
        for (int i = 0; i <= 8; ++i) {
            const double t = original.startAng() + (original.endAng() - original.startAng()) * i / 8;
            const Point2d expected = m.transformPoint(original.evalPoint(t));
            // The angles of the moved arc may be shifted, so points are matched by their share of
            // the sweep, i/8, and not by equal angle.
            const double u = moved.startAng() + (moved.endAng() - moved.startAng()) * i / 8;
            ExpectPoint(moved.evalPoint(u), expected, 1e-9);
        }
        EXPECT_GE(moved.majorRadius(), moved.minorRadius());
        EXPECT_NEAR(moved.majorAxis().dotProduct(moved.minorAxis()), 0.0, 1e-12);
    }
    EllipArc2d flat = original;
    // Scaling x by 0 would flatten the ellipse into a line, so the transform is refused.
    EXPECT_FALSE(flat.transformBy(Matrix2d::scaling(0.0, 1.0, {0, 0})));
}

TEST(EllipArc2dTest, ReverseKeepsThePointSet) {
    EllipArc2d e = Rotated(0.2, 3, 1, 1.0, 4.0);
    const auto forward = e.getSamplePoints(7);
    e.reverseParam();
    EXPECT_TRUE(e.isClockWise());
    const auto backward = e.getSamplePoints(7);
    for (int i = 0; i < 7; ++i) ExpectPoint(forward[i], backward[6 - i], 1e-12);
}

TEST(EllipArc2dTest, ClosestPointAndCrossingWithALine) {
    const EllipArc2d e({0, 0}, Vector2d(1, 0), Vector2d(0, 1), 4, 2);
    ExpectPoint(e.closestPointTo({9, 0}), {4, 0}, 1e-9);
    ExpectPoint(e.closestPointTo({0, -7}), {0, -2}, 1e-9);
    EXPECT_NEAR(e.distanceTo({0, 3}), 1.0, 1e-9);
    int n = 0;
    Point2d p1, p2;
    // At y = 1, x²/16 + 1/4 = 1 gives x = ±4·√0.75 ≈ ±3.46, inside the segment's ±5. The fabs
    // below leaves open which crossing comes first.
    EXPECT_TRUE(e.intersectWith(LineSeg2d({-5, 1}, {5, 1}), n, p1, p2));
    EXPECT_EQ(n, 2);
    EXPECT_NEAR(std::fabs(p1.x), 4 * std::sqrt(0.75), 1e-9);
    EXPECT_FALSE(e.intersectWith(Line2d({0, 3}, Vector2d(1, 0)), n, p1, p2));
    // The line touches the top at (0, 2): a tangent counts as one crossing, not as two equal ones
    // or none.
    EXPECT_TRUE(e.intersectWith(Line2d({0, 2}, Vector2d(1, 0)), n, p1, p2));
    EXPECT_EQ(n, 1);
}
