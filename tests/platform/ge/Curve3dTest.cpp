// The 3-D classes of machine paths: vectors, planes, segments, polylines, arcs, composites.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ge/CircArc3d.h"
#include "platform/ge/CompositeCurve3d.h"
#include "platform/ge/LineSeg3d.h"
#include "platform/ge/Plane.h"
#include "platform/ge/Polyline3d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
// The plane through the origin with normal (0, 0, -1), and the projection along it, with which
// the G-code entity tests its polylines from above.
const Plane kFromAbove(Point3d::kOrigin, Vector3d(0, 0, -1));
const Vector3d kDown(0, 0, -1);
}  // namespace

TEST(Vector3dTest, CrossRotationPerpendicularAndAngle) {
    const Vector3d c = Vector3d::kXAxis.crossProduct(Vector3d::kYAxis);
    EXPECT_TRUE(c.isEqualTo(Vector3d::kZAxis));
    Vector3d v(1, 0, 0);
    v.rotateBy(kPi / 2, Vector3d::kZAxis);
    EXPECT_TRUE(v.isEqualTo({0, 1, 0}, Tol(1e-12, 1e-12)));
    const Vector3d w(1, 2, 3);
    // Infinitely many vectors are perpendicular to (1, 2, 3), so the test fixes only the right
    // angle and the unit length, not which vector comes back.
    EXPECT_NEAR(w.perpVector().dotProduct(w), 0.0, 1e-12);
    EXPECT_NEAR(w.perpVector().length(), 1.0, 1e-12);
    EXPECT_NEAR(Vector3d(1, 0, 0).angleTo({0, 0, -5}), kPi / 2, 1e-15);
    EXPECT_TRUE(Vector3d(0, 0, 2).isParallelTo({0, 0, -1}));
}

TEST(PlaneTest, ThreePointsDistanceAndProjection) {
    // The order of the points sets the side the normal takes: (1, 0, 0) × (0, 1, 0) = (0, 0, 1),
    // so a point at z = 4 lies at +3 from the plane z = 1.
    const Plane plane(Point3d(0, 0, 1), Point3d(1, 0, 1), Point3d(0, 1, 1));
    EXPECT_TRUE(plane.normal().isEqualTo(Vector3d::kZAxis));
    EXPECT_NEAR(plane.signedDistanceTo({5, 5, 4}), 3.0, 1e-15);
    ExpectPoint(plane.closestPointTo({5, 5, 4}), {5, 5, 1});
    Point3d projected;
    // From z = 3 the point needs two steps of (1, 0, -1) to reach z = 1, hence x = 2. The
    // direction (1, 1, 0) used below never leaves its height, so project reports false.
    EXPECT_TRUE(plane.project({0, 0, 3}, Vector3d(1, 0, -1), projected));
    ExpectPoint(projected, {2, 0, 1});
    EXPECT_FALSE(plane.project({0, 0, 3}, Vector3d(1, 1, 0), projected));
    EXPECT_TRUE(plane.isOn({9, -4, 1}));
    EXPECT_TRUE(plane.isKindOf(EntityId::kEntity3d));
    Plane unchanged;
    // Collinear points span no plane: set refuses and leaves the default XY plane as it was.
    EXPECT_FALSE(unchanged.set(Point3d(0, 0, 0), Point3d(1, 1, 1), Point3d(2, 2, 2)));
    EXPECT_TRUE(unchanged.isEqualTo(Plane::kXYPlane));
}

TEST(Polyline3dTest, FitPointsLengthAndProjectionFromAbove) {
    Polyline3d path({{0, 0, 5}, {10, 0, 5}, {10, 10, -2}});
    EXPECT_EQ(path.type(), EntityId::kPolyline3d);
    EXPECT_EQ(path.numFitPoints(), 3);
    EXPECT_NEAR(path.length(), 10 + std::sqrt(149.0), 1e-12);
    EXPECT_TRUE(path.setFitPointAt(0, {1, 0, 5}));
    EXPECT_FALSE(path.setFitPointAt(3, {1, 0, 5}));
    EXPECT_TRUE(std::isnan(path.fitPointAt(-1).x));
    // By now the first point is (1, 0, 5), so seen from above the path runs (1, 0), (10, 0), (10,
    // 10). The point (5, 1) lies 1 away from it, far outside the 0.01 tolerance.
    const Curve3dPtr flat = path.project(kFromAbove, kDown);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->isOn({5, 0, 0}, Tol(0.01, 0.01)));
    EXPECT_TRUE(flat->isOn({10, 4, 0}, Tol(0.01, 0.01)));
    EXPECT_FALSE(flat->isOn({5, 1, 0}, Tol(0.01, 0.01)));
    EXPECT_FALSE(path.project(kFromAbove, Vector3d(1, 0, 0)));
    EXPECT_TRUE(path.translateBy({1, 2, 0}));
    ExpectPoint(path.fitPointAt(2), {11, 12, -2});
    const BoundBlock3d box = path.orthoBoundBlock();
    ExpectPoint(box.minPoint(), {2, 2, -2});
    ExpectPoint(box.maxPoint(), {11, 12, 5});
}

TEST(LineSeg3dTest, EvaluationClosestPointAndProjection) {
    const LineSeg3d seg({0, 0, 0}, {4, 0, 3});
    EXPECT_DOUBLE_EQ(seg.length(), 5.0);
    ExpectPoint(seg.evalPoint(0.5), {2, 0, 1.5});
    // Along the segment the point falls before the start, (-3)·4 + (-1)·3 = -15, so the answer is
    // clamped to the start point.
    ExpectPoint(seg.closestPointTo({-3, 7, -1}), {0, 0, 0});
    const Curve3dPtr flat = seg.project(Plane::kXYPlane, Vector3d::kZAxis);
    ASSERT_TRUE(flat);
    ExpectPoint(flat->endPoint(), {4, 0, 0});
    EXPECT_TRUE(seg.isKindOf(EntityId::kLinearEnt3d));
}

TEST(CircArc3dTest, ThroughThreePointsThenNewAnglesRadiusAndCentre) {
    CircArc3d arc(Point3d(1, 0, 2), Point3d(0, 1, 2), Point3d(-1, 0, 2));
    ExpectPoint(arc.center(), {0, 0, 2});
    EXPECT_NEAR(arc.radius(), 1.0, 1e-15);
    EXPECT_TRUE(arc.normal().isEqualTo(Vector3d::kZAxis, Tol(1e-12, 1e-12)));
    EXPECT_NEAR(arc.endAng() - arc.startAng(), kPi, 1e-12);
    EXPECT_TRUE(arc.isOn({0, 1, 2}));
    EXPECT_FALSE(arc.isOn({0, -1, 2}));
    // The reader's sequence: angles, radius and centre set after the three-point construction.
    EXPECT_TRUE(arc.setAngles(kPi / 2, 0.0));
    // The end angle 0 lies below the start angle π/2, so the end is taken one turn further on: 2π
    // - π/2 = 1.5π.
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 1.5 * kPi, 1e-12);
    EXPECT_TRUE(arc.setRadius(3.0));
    EXPECT_TRUE(arc.setCenter({1, 1, 0}));
    // Angle π/2 still points along +y from the three-point construction: (1, 1, 0) + 3·(0, 1, 0) =
    // (1, 4, 0). The length is then 3·1.5π.
    ExpectPoint(arc.startPoint(), {1, 4, 0});
    EXPECT_NEAR(arc.length(), 4.5 * kPi, 1e-12);
    CircArc3d refused;
    EXPECT_FALSE(refused.set(Point3d(0, 0, 0), Point3d(1, 1, 1), Point3d(2, 2, 2)));
    EXPECT_NEAR(refused.radius(), 1.0, 0.0);
}

TEST(CircArc3dTest, BoundsClosestPointReverseAndProjection) {
    // A half circle standing upright in the XZ plane.
    const CircArc3d arc({0, 0, 0}, Vector3d(0, -1, 0), Vector3d(1, 0, 0), 2.0, 0.0, kPi);
    // Angles turn from the reference vector towards normal × reference, here (0, -1, 0) × (1, 0,
    // 0) = (0, 0, 1), so π/2 is the top of the arch.
    ExpectPoint(arc.evalPoint(kPi / 2), {0, 0, 2});
    const BoundBlock3d box = arc.orthoBoundBlock();
    ExpectPoint(box.minPoint(), {-2, 0, 0});
    ExpectPoint(box.maxPoint(), {2, 0, 2});
    ExpectPoint(arc.closestPointTo({0, 5, 9}), {0, 0, 2});
    // The nearest point of the full circle would lie on the lower half, which the arc lacks, so
    // the nearer end wins: √10 to (2, 0, 0) against √18 to (-2, 0, 0).
    ExpectPoint(arc.closestPointTo({1, 0, -3}), {2, 0, 0});
    CircArc3d reversed = arc;
    reversed.reverseParam();
    ExpectPoint(reversed.startPoint(), {-2, 0, 0});
    ExpectPoint(reversed.evalPoint(0.5 * (reversed.startAng() + reversed.endAng())), {0, 0, 2});
    EXPECT_FALSE(arc.project(Plane::kXYPlane, Vector3d::kZAxis));  // would be a flattened ellipse
    const CircArc3d flatArc({1, 1, 5}, Vector3d::kZAxis, 1.0);
    const Curve3dPtr onFloor = flatArc.project(Plane::kXYPlane, Vector3d::kZAxis);
    ASSERT_TRUE(onFloor);
    ExpectPoint(static_cast<const CircArc3d&>(*onFloor).center(), {1, 1, 0});
}

TEST(CompositeCurve3dTest, OwnsMembersInOrder) {
    std::vector<Curve3dPtr> members;
    members.push_back(std::make_unique<Polyline3d>(std::vector<Point3d>{{0, 0, 0}, {1, 0, 0}}));
    // The arc starts at (1, 1, 0) + (0, -1, 0) = (1, 0, 0), where the polyline ends, and a quarter
    // turn takes it to (2, 1, 0).
    members.push_back(
        std::make_unique<CircArc3d>(Point3d(1, 1, 0), Vector3d::kZAxis, Vector3d(0, -1, 0), 1.0, 0.0, kPi / 2));
    // A null member is left out instead of being kept as an empty slot, hence the count of 2
    // below.
    members.push_back(nullptr);
    CompositeCurve3d path(std::move(members));
    ASSERT_EQ(path.numCurves(), 2);
    std::vector<const Curve3d*> list;
    path.getCurveList(list);
    EXPECT_EQ(list[0]->type(), EntityId::kPolyline3d);
    EXPECT_EQ(list[1]->type(), EntityId::kCircArc3d);
    EXPECT_NEAR(path.length(), 1 + kPi / 2, 1e-12);
    ExpectPoint(path.endPoint(), {2, 1, 0});
    // The copy holds its own members: moving the path afterwards must not move the copy.
    const CompositeCurve3d copy = path;
    EXPECT_TRUE(path.translateBy({0, 0, 1}));
    ExpectPoint(path.startPoint(), {0, 0, 1});
    ExpectPoint(copy.startPoint(), {0, 0, 0});
    const Curve3dPtr flat = path.project(kFromAbove, kDown);
    ASSERT_TRUE(flat);
    EXPECT_TRUE(flat->isOn({2, 1, 0}));
    EXPECT_FALSE(path.translateBy({std::nan(""), 0, 0}));
}
