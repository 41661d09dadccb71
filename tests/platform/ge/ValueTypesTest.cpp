// Points, vectors, matrices, tolerances, intervals, boxes and kind codes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/EntityId.h"
#include "platform/ge/Interval.h"
#include "platform/ge/Line2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Tol.h"
#include "platform/ge/Vector2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

// The result runs from 0 up to 2π, so directions below the x axis come back as large positive
// angles: (1, -1) gives 1.75π, where atan2 alone would give -π/4. The zero vector has no direction
// and counts as angle 0.
TEST(Vector2dTest, AngleIsDirectionFromXAxisInZeroToTwoPi) {
    struct Case {
        Vector2d v;
        double angle;
    } cases[] = {
        {{1, 0}, 0.0}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, 1.5 * kPi}, {{1, -1}, 1.75 * kPi}, {{0, 0}, 0.0},
    };
    // Doubles between 4 and 8 lie about 8.9e-16 apart, so for the two largest angles this
    // tolerance admits an error of one step at most.
    for (const Case& c : cases) EXPECT_NEAR(c.v.angle(), c.angle, 1e-15) << c.v.x << "," << c.v.y;
}

TEST(Vector2dTest, AngleToIsUnsignedAngleBetween) {
    EXPECT_NEAR(Vector2d(1, 0).angleTo({0, 1}), kPi / 2, 1e-15);
    // A quarter turn clockwise gives the same π/2 as one counter-clockwise: which side the other
    // vector lies on is lost.
    EXPECT_NEAR(Vector2d(1, 0).angleTo({0, -1}), kPi / 2, 1e-15);
    EXPECT_NEAR(Vector2d(1, 0).angleTo({-1, 0}), kPi, 1e-15);
    // With a zero vector there is no angle to measure; exactly 0 is expected, not a NaN from
    // dividing by the length.
    EXPECT_EQ(Vector2d(0, 0).angleTo({1, 0}), 0.0);
}

TEST(Vector2dTest, NormalOfZeroIsZeroAndOfThreeFourIsUnit) {
    const Vector2d n = Vector2d(3, 4).normal();
    EXPECT_DOUBLE_EQ(n.x, 0.6);
    EXPECT_DOUBLE_EQ(n.y, 0.8);
    // Without a usable length the result is the zero vector, also when only one component is NaN,
    // so callers have to be ready for a normal that isn't of unit length.
    EXPECT_TRUE(Vector2d(0, 0).normal().isZeroLength());
    EXPECT_TRUE(Vector2d(kNaN, 1).normal().isZeroLength());
}

TEST(Vector2dTest, ParallelPerpendicularAndCodirectionalUseEqualVector) {
    const Tol tol(1e-10, 1e-6);
    // The sine of the angle off the axis is 1e-7 / 5 = 2e-8: within the vector tolerance of 1e-6
    // but far beyond the point tolerance of 1e-10, which shows which of the two decides. Opposite
    // directions still count as parallel.
    EXPECT_TRUE(Vector2d(1, 0).isParallelTo({-5, 1e-7}, tol));
    EXPECT_FALSE(Vector2d(1, 0).isParallelTo({1, 1e-5}, tol));
    EXPECT_FALSE(Vector2d(1, 0).isCodirectionalTo({-5, 0}, tol));
    EXPECT_TRUE(Vector2d(1, 0).isCodirectionalTo({5, 0}, tol));
    EXPECT_TRUE(Vector2d(2, 0).isPerpendicularTo({0, -3}, tol));
    // A zero vector is parallel to nothing, even though its cross product with any finite vector
    // is 0.
    EXPECT_FALSE(Vector2d(0, 0).isParallelTo({1, 0}, tol));
    EXPECT_TRUE(Vector2d(0.6, 0.8).isUnitLength());
    EXPECT_TRUE(Vector2d(1e-11, 0).isZeroLength());
}

TEST(Vector2dTest, RotateAndMirror) {
    Vector2d v(1, 0);
    v.rotateBy(kPi / 2);
    EXPECT_NEAR(v.x, 0.0, 1e-15);
    EXPECT_NEAR(v.y, 1.0, 1e-15);
    Vector2d w(1, 2);
    w.mirror({1, 1});  // reflect in the diagonal: x and y swap
    EXPECT_NEAR(w.x, 2.0, 1e-15);
    EXPECT_NEAR(w.y, 1.0, 1e-15);
    Vector2d unchanged(1, 2);
    // A zero vector gives no axis to reflect in, so the vector stays as it was.
    unchanged.mirror({0, 0});
    EXPECT_EQ(unchanged.x, 1.0);
}

TEST(Point2dTest, RotateMirrorScaleAboutAPoint) {
    Point2d p(2, 1);
    // Seen from the centre (1, 1) the point is (1, 0); a quarter turn makes that (0, 1), which
    // lands on (1, 2).
    p.rotateBy(kPi / 2, {1, 1});
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.y, 2.0, 1e-15);
    Point2d q(3, 5);
    q.mirror(Line2d({0, 1}, Vector2d(1, 0)));  // the line y = 1
    EXPECT_NEAR(q.x, 3.0, 1e-15);
    EXPECT_NEAR(q.y, -3.0, 1e-15);
    Point2d r(3, 3);
    r.scaleBy(2.0, {1, 1});
    EXPECT_DOUBLE_EQ(r.x, 5.0);
    EXPECT_DOUBLE_EQ(r.y, 5.0);
    // The limit itself still counts as equal: a gap of exactly the default 1e-10 passes, twice
    // that fails.
    EXPECT_TRUE(Point2d(0, 0).isEqualTo({1e-10, 0}));
    EXPECT_FALSE(Point2d(0, 0).isEqualTo({2e-10, 0}));
}

TEST(Matrix2dTest, ComposesInverseAndClassifies) {
    const Matrix2d rotate = Matrix2d::rotation(0.3, {2, -1});
    const Matrix2d move = Matrix2d::translation({5, 7});
    // The right-hand factor acts first: this rotates, then moves. Swapped, the rotation would turn
    // the shift as well.
    const Matrix2d both = move * rotate;
    const Point2d p(4, 9);
    const Point2d viaBoth = both.transformPoint(p);
    const Point2d stepwise = move.transformPoint(rotate.transformPoint(p));
    EXPECT_NEAR(viaBoth.x, stepwise.x, 1e-12);
    EXPECT_NEAR(viaBoth.y, stepwise.y, 1e-12);
    const Point2d back = both.inverse().transformPoint(viaBoth);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    double scale = 0;
    // Unequal centres only change the translation part; what counts is that both axes are
    // stretched by the same 3 and stay perpendicular. The factor comes back through the pointer.
    EXPECT_TRUE((Matrix2d::scaling(3.0, {1, 1}) * rotate).isUniScaledOrtho(Context::gTol, &scale));
    EXPECT_NEAR(scale, 3.0, 1e-12);
    EXPECT_FALSE(Matrix2d::scaling(2.0, 3.0, {0, 0}).isUniScaledOrtho());
    EXPECT_LT(Matrix2d::mirroring(Line2d::kXAxis).det(), 0.0);
    // A scale of 0 makes the determinant 0, and invert() reports the failure by its return value.
    Matrix2d singular = Matrix2d::scaling(0.0);
    EXPECT_FALSE(singular.invert());
    EXPECT_TRUE(Matrix2d::kIdentity.isIdentity());
}

TEST(Matrix2dTest, MirroringInADiagonalLineSwapsCoordinates) {
    // A second argument of type Point2d is a point the line passes through, whereas a Vector2d is
    // its direction.
    const Matrix2d m = Matrix2d::mirroring(Line2d({0, 0}, Point2d(1, 1)));
    const Point2d p = m.transformPoint({3, -2});
    EXPECT_NEAR(p.x, -2.0, 1e-15);
    EXPECT_NEAR(p.y, 3.0, 1e-15);
    // A line without direction is no mirror at all.
    EXPECT_TRUE(Matrix2d::mirroring(Line2d({1, 1}, Vector2d(0, 0))).isIdentity());
}

TEST(TolTest, DefaultsAndGlobalTolerance) {
    Tol tol;
    EXPECT_EQ(tol.equalPoint(), 1e-10);
    EXPECT_EQ(tol.equalVector(), 1e-10);
    // The sign is dropped: -0.5 is stored as 0.5.
    tol.setEqualPoint(-0.5);
    EXPECT_EQ(tol.pointTolerance(), 0.5);
    // The global tolerance is shared by all tests in the process, so it has to be put back. The
    // check in between is an EXPECT, which carries on after a failure and so still reaches the
    // restoring line.
    const Tol saved = Context::gTol;
    Context::gTol = Tol(1e-8, 1e-8);
    // 5e-9 lies between the two tolerances, so the answer flips with the global value: it is read
    // at the time of the call.
    EXPECT_TRUE(Point2d(0, 0).isEqualTo({5e-9, 0}));
    Context::gTol = saved;
    EXPECT_FALSE(Point2d(0, 0).isEqualTo({5e-9, 0}));
}

TEST(IntervalTest, BoundsContainAndClamp) {
    // Bounds given in reverse are put in order, so the lower one reads back as 1.
    const Interval bounded(3.0, 1.0);
    double lo, hi;
    bounded.getBounds(lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 3.0);
    // The ends have a little slack: 1e-13 past the upper bound is still inside.
    EXPECT_TRUE(bounded.contains(3.0 + 1e-13));
    EXPECT_FALSE(bounded.contains(3.1));
    EXPECT_FALSE(bounded.contains(kNaN));
    EXPECT_EQ(bounded.clamp(7.0), 3.0);
    EXPECT_DOUBLE_EQ(bounded.length(), 2.0);
    const Interval unbounded;
    EXPECT_FALSE(unbounded.isBounded());
    EXPECT_TRUE(unbounded.contains(-1e300));
    EXPECT_TRUE(std::isinf(unbounded.length()));
}

TEST(BoundBlock2dTest, ExtendsAndTestsOverlap) {
    BoundBlock2d box;
    EXPECT_TRUE(box.isEmpty());
    // A point with a NaN coordinate is skipped whole: its y of 100 would otherwise raise the top
    // above 5.
    box.extend({1, 2}).extend({-1, 5}).extend({kNaN, 100});
    Point2d lo, hi;
    box.getMinMaxPoints(lo, hi);
    EXPECT_EQ(lo.x, -1.0);
    EXPECT_EQ(lo.y, 2.0);
    EXPECT_EQ(hi.x, 1.0);
    EXPECT_EQ(hi.y, 5.0);
    EXPECT_TRUE(box.contains({0, 3}));
    EXPECT_FALSE(box.isDisjoint(BoundBlock2d({1, 5}, {2, 6})));  // touching corners overlap
    // A gap along one axis is enough: x is 0.5 apart although the y ranges touch at 5.
    EXPECT_TRUE(box.isDisjoint(BoundBlock2d({1.5, 5}, {2, 6})));
}

TEST(EntityIdTest, KindCodesAndKindOfBases) {
    // The numeric values are pinned, so inserting or reordering kinds in a way that shifts these
    // codes fails here.
    EXPECT_EQ(static_cast<int>(EntityId::kCircArc2d), 10);
    EXPECT_EQ(static_cast<int>(EntityId::kEllipArc2d), 16);
    EXPECT_EQ(static_cast<int>(EntityId::kLineSeg2d), 22);
    EXPECT_EQ(static_cast<int>(EntityId::kPolyline2d), 34);
    EXPECT_EQ(static_cast<int>(EntityId::kNurbCurve2d), 36);
    EXPECT_EQ(static_cast<int>(EntityId::kCompositeCrv2d), 46);
    EXPECT_EQ(static_cast<int>(EntityId::kCircArc3d), 11);
    EXPECT_EQ(static_cast<int>(EntityId::kLineSeg3d), 23);
    EXPECT_EQ(static_cast<int>(EntityId::kPolyline3d), 40);
    EXPECT_EQ(static_cast<int>(EntityId::kCompositeCrv3d), 47);
    EXPECT_TRUE(IsKindOf(EntityId::kLineSeg2d, EntityId::kLinearEnt2d));
    EXPECT_TRUE(IsKindOf(EntityId::kLineSeg2d, EntityId::kCurve2d));
    EXPECT_TRUE(IsKindOf(EntityId::kPolyline2d, EntityId::kSplineEnt2d));
    EXPECT_FALSE(IsKindOf(EntityId::kLineSeg2d, EntityId::kPolyline2d));
    // The relation follows the kinds' hierarchy, not geometry: a circle is a special ellipse, yet
    // its kind isn't one of the elliptical arc.
    EXPECT_FALSE(IsKindOf(EntityId::kCircArc2d, EntityId::kEllipArc2d));
    // It also runs one way only, from the special kind to its base.
    EXPECT_FALSE(IsKindOf(EntityId::kCurve2d, EntityId::kLineSeg2d));
    EXPECT_TRUE(IsKindOf(EntityId::kPlane, EntityId::kEntity3d));
}
