// What the command library's geometry processing relies on of the geometry library platform/ge:
// kinds, the curve classes and their data, ends and closure under the global tolerance, lengths,
// exact sample counts, nearest points and curve distances, reversal, bounds, transforms and the
// trimmed offset with its side and corner conventions. A failure here names the operation that
// the toolkit, the discretisation or the offset engine would get wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"

namespace {

using ge::CurvePtr;
using ge::Point2d;

// Passed explicitly to the point comparisons that use it, so these do not follow
// ge::Context::gTol, which one test below changes for a while.
const ge::Tol kTight(1e-9, 1e-9);

CurvePtr Line(Point2d a, Point2d b) { return std::make_unique<ge::LineSeg2d>(a, b); }

// The sides run counter-clockwise from the origin and each starts where the one before ends.
// Reordering them would break the path: the expected closure, the total length of 40 and the third
// member's start at (10, 10) all rest on this order.
CurvePtr SquareOfSides() {
    std::vector<CurvePtr> sides;
    sides.push_back(Line({0, 0}, {10, 0}));
    sides.push_back(Line({10, 0}, {10, 10}));
    sides.push_back(Line({10, 10}, {0, 10}));
    sides.push_back(Line({0, 10}, {0, 0}));
    return std::make_unique<ge::CompositeCurve2d>(std::move(sides));
}

// The same square with its middle sides inside a composite of their own.
CurvePtr NestedSquare() {
    // These two sides make one member of the outer composite, which then has three members for
    // four sides. The case expects the same length, ends and closure as the flat square, so
    // whatever walks a composite has to go down into members that are composites themselves.
    std::vector<CurvePtr> middle;
    middle.push_back(Line({10, 0}, {10, 10}));
    middle.push_back(Line({10, 10}, {0, 10}));
    std::vector<CurvePtr> sides;
    sides.push_back(Line({0, 0}, {10, 0}));
    sides.push_back(std::make_unique<ge::CompositeCurve2d>(std::move(middle)));
    sides.push_back(Line({0, 10}, {0, 0}));
    return std::make_unique<ge::CompositeCurve2d>(std::move(sides));
}

// Four control points of degree 3 need 4 + 3 + 1 = 8 knots. Repeating each end knot four times
// clamps the curve, so it starts exactly at the first control point (0, 0) and ends at the last,
// (4, 0).
CurvePtr CubicSpline() {
    return std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}),
                                             std::vector<Point2d>{{0, 0}, {1, 2}, {3, 2}, {4, 0}});
}

// Two square rooms, 10 wide and 22 high, joined by a corridor two units wide.
const ge::Polyline2d kRooms(std::vector<Point2d>{{0, 0},
                                                 {10, 0},
                                                 {10, 10},
                                                 {12, 10},
                                                 {12, 0},
                                                 {22, 0},
                                                 {22, 22},
                                                 {12, 22},
                                                 {12, 12},
                                                 {10, 12},
                                                 {10, 22},
                                                 {0, 22},
                                                 {0, 0}});

// The middle weight, the cosine of 45 degrees, makes this an exact arc of the unit circle rather
// than a parabola. At parameter 0.5 both coordinates are (0.25 + 0.35355) / (0.25 + 0.35355 +
// 0.25) = 0.7071. That is why the table can expect a length of exactly a quarter of 2 pi.
CurvePtr RationalQuarterCircle() {
    return std::make_unique<ge::NurbCurve2d>(2, ge::KnotVector({0, 0, 0, 1, 1, 1}),
                                             std::vector<Point2d>{{1, 0}, {1, 1}, {0, 1}},
                                             std::vector<double>{1, std::sqrt(0.5), 1});
}

// One curve of every kind the geometry processing meets, with what is known of it.
struct CurveCase {
    std::string name;
    // Each call builds a new curve, so a test that reverses its curve does not change what the
    // next test sees.
    std::function<CurvePtr()> make;
    ge::EntityId kind;
    // Known in closed form for each case but the cubic spline, whose length is given as a number
    // computed beforehand.
    double length;
    bool closed;
    Point2d start, end;
};

// A new entry joins every test that loops over this table. It must therefore stay clear of the
// point (100, 100), and its offsets by 0.25 to either side must exist and be closed just when it
// is. The clockwise arc shows how the values follow: from angle 0 at (2, 0) a quarter turn
// clockwise ends at (0, -2), and its length is 2 * pi / 2 = pi.
std::vector<CurveCase> EveryKind() {
    return {
        {"line segment",
         [] {
             return Line({1, 1}, {4, 5});
         },
         ge::EntityId::kLineSeg2d,
         5,
         false,
         {1, 1},
         {4, 5}},
        {"circle",
         [] { return std::make_unique<ge::CircArc2d>(Point2d(2, 0), 3.0); },
         ge::EntityId::kCircArc2d,
         6 * M_PI,
         true,
         {5, 0},
         {5, 0}},
        {"clockwise arc",
         [] { return std::make_unique<ge::CircArc2d>(Point2d(0, 0), 2.0, 0.0, M_PI / 2, ge::Vector2d::kXAxis, true); },
         ge::EntityId::kCircArc2d,
         M_PI,
         false,
         {2, 0},
         {0, -2}},
        {"ellipse",
         [] { return std::make_unique<ge::EllipArc2d>(Point2d(0, 0), ge::Vector2d(0, 1), ge::Vector2d(-1, 0), 4, 4); },
         ge::EntityId::kEllipArc2d,
         8 * M_PI,
         true,
         {0, 4},
         {0, 4}},
        {"closed polyline",
         [] {
             return std::make_unique<ge::Polyline2d>(std::vector<Point2d>{{0, 0}, {3, 0}, {3, 4}, {0, 0}});
         },
         ge::EntityId::kPolyline2d,
         12,
         true,
         {0, 0},
         {0, 0}},
        {"rational spline", RationalQuarterCircle, ge::EntityId::kNurbCurve2d, M_PI / 2, false, {1, 0}, {0, 1}},
        {"cubic spline", CubicSpline, ge::EntityId::kNurbCurve2d, 5.268365543018, false, {0, 0}, {4, 0}},
        {"composite", SquareOfSides, ge::EntityId::kCompositeCrv2d, 40, true, {0, 0}, {0, 0}},
        {"nested composite", NestedSquare, ge::EntityId::kCompositeCrv2d, 40, true, {0, 0}, {0, 0}},
    };
}

TEST(GeometryLibraryContract, KindsCarryTheStoredCodes) {
    const struct {
        ge::EntityId kind;
        int code;
    } codes[] = {{ge::EntityId::kCircArc2d, 10},   {ge::EntityId::kEllipArc2d, 16},
                 {ge::EntityId::kLineSeg2d, 22},   {ge::EntityId::kPolyline2d, 34},
                 {ge::EntityId::kNurbCurve2d, 36}, {ge::EntityId::kCompositeCrv2d, 46}};
    // Compares the numbers themselves, so renumbering the enumeration fails here even though all
    // code using the names would still compile.
    for (const auto& c : codes) EXPECT_EQ(static_cast<int>(c.kind), c.code);
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        EXPECT_EQ(curve->type(), c.kind) << c.name;
        EXPECT_TRUE(curve->isKindOf(c.kind)) << c.name;
        EXPECT_TRUE(curve->isKindOf(ge::EntityId::kCurve2d)) << c.name;
        // The wrong kind asked for is the line segment, except for the line segment itself, which
        // is asked about the arc. An isKindOf that agreed to everything would pass the two checks
        // above and fail here.
        EXPECT_FALSE(
            curve->isKindOf(c.kind == ge::EntityId::kLineSeg2d ? ge::EntityId::kCircArc2d : ge::EntityId::kLineSeg2d))
            << c.name;
    }
}

TEST(GeometryLibraryContract, EndsClosureAndLength) {
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        Point2d start, end;
        // The points are output parameters, so the comparisons below run only once both calls have
        // reported success.
        ASSERT_TRUE(curve->hasStartPoint(start)) << c.name;
        ASSERT_TRUE(curve->hasEndPoint(end)) << c.name;
        EXPECT_TRUE(start.isEqualTo(c.start, kTight)) << c.name;
        EXPECT_TRUE(end.isEqualTo(c.end, kTight)) << c.name;
        EXPECT_EQ(curve->isClosed(), c.closed) << c.name;
        double lower, upper;
        curve->getInterval().getBounds(lower, upper);
        // Strictly less, since the swapped call below only tests something when the two bounds
        // differ.
        EXPECT_LT(lower, upper) << c.name;
        EXPECT_NEAR(curve->length(lower, upper, 1e-10), c.length, 1e-8) << c.name;
        // Swapped bounds must give the same positive length, not its negative.
        EXPECT_NEAR(curve->length(upper, lower, 1e-10), c.length, 1e-8) << c.name << " (parameters swapped)";
    }
}

TEST(GeometryLibraryContract, SamplePointsGiveExactlyTheCountFromStartToEnd) {
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        // One sample is the start alone and two are just the ends. The larger counts need points
        // in between, and the exact count must hold however many segments or members the curve
        // has.
        for (int count : {1, 2, 6, 314}) {
            std::vector<Point2d> samples;
            curve->getSamplePoints(count, samples);
            ASSERT_EQ(samples.size(), static_cast<size_t>(count)) << c.name;
            EXPECT_TRUE(samples.front().isEqualTo(c.start, kTight)) << c.name << " " << count;
            // With a single sample front and back are the same point, the start, which on an open
            // curve is not the end: the line segment would give (1, 1) where (4, 5) is expected.
            if (count > 1) {
                EXPECT_TRUE(samples.back().isEqualTo(c.end, kTight)) << c.name << " " << count;
            }
            // Points in between must lie on the curve itself; points on chords of an arc or spline
            // would fail at this tolerance.
            for (const Point2d& p : samples) EXPECT_TRUE(curve->isOn(p, kTight)) << c.name << " " << count;
        }
        // A count of zero is a valid request that gives an empty list.
        EXPECT_TRUE(curve->getSamplePoints(0).empty()) << c.name;
    }
}

TEST(GeometryLibraryContract, ReverseParamSwapsTheEnds) {
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        // Taken before the reversal, because swapped ends alone say little: on a closed curve
        // start and end are the same point either way. These nine points must still lie on the
        // curve afterwards, which shows that the reversal has not moved or mirrored it.
        const std::vector<Point2d> before = curve->getSamplePoints(9);
        curve->reverseParam();
        EXPECT_TRUE(curve->startPoint().isEqualTo(c.end, kTight)) << c.name;
        EXPECT_TRUE(curve->endPoint().isEqualTo(c.start, kTight)) << c.name;
        EXPECT_NEAR(curve->length(), c.length, 1e-8) << c.name;
        for (const Point2d& p : before) EXPECT_TRUE(curve->isOn(p, kTight)) << c.name;
    }
}

TEST(GeometryLibraryContract, ParamOfIsOnAndDistances) {
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        double lower, upper;
        curve->getInterval().getBounds(lower, upper);
        // Well inside the interval, because at the ends of a closed curve two parameters share one
        // point and paramOf could rightly give either.
        const double middle = lower + 0.37 * (upper - lower);
        const Point2d onCurve = curve->evalPoint(middle);
        // The allowance grows with the parameter range but does not drop below 1e-7: a range of 1
        // allows 1e-7, a range of 40 allows 4e-6.
        EXPECT_NEAR(curve->paramOf(onCurve), middle, 1e-7 * std::max(1.0, upper - lower)) << c.name;
        EXPECT_TRUE(curve->isOn(onCurve, kTight)) << c.name;
        EXPECT_FALSE(curve->isOn(Point2d(100, 100), kTight)) << c.name;
    }
    const ge::LineSeg2d diagonal({0, 0}, {10, 10});
    // The distances are worked out by hand. The parallel line is y = x + 1, at 1 / sqrt(2) =
    // sqrt(0.5) from the diagonal. The touching circle has its centre sqrt(50) from the diagonal,
    // exactly its radius, and meets it at (0, 0). For the last circle the nearest point of the
    // diagonal is its end (10, 10), at sqrt(200) from the centre (20, 0), less the radius 2.
    const struct {
        const char* name;
        CurvePtr other;
        double distance;
    } pairs[] = {
        {"crossing", Line({0, 10}, {10, 0}), 0},
        {"touching at an end", Line({10, 10}, {20, 0}), 0},
        {"parallel", Line({0, 1}, {10, 11}), std::sqrt(0.5)},
        {"circle touching", std::make_unique<ge::CircArc2d>(Point2d(5, -5), std::sqrt(50.0)), 0},
        {"circle beyond the end", std::make_unique<ge::CircArc2d>(Point2d(20, 0), 2.0), std::sqrt(200.0) - 2},
    };
    for (const auto& p : pairs) EXPECT_NEAR(diagonal.distanceTo(*p.other), p.distance, 1e-9) << p.name;
}

TEST(GeometryLibraryContract, ClosureFollowsTheGlobalTolerance) {
    // The tolerance is shared by the whole process, so it is kept here and put back before
    // anything is checked.
    const ge::Tol saved = ge::Context::gTol;
    // The last point misses the first by 1e-9, which lies between the two tolerances tried: within
    // 1e-8 the outline counts as closed, within 1e-10 it does not. The same object gives both
    // answers, so closure has to be worked out at the time of the call and not stored at
    // construction.
    const ge::Polyline2d nearlyClosed(std::vector<Point2d>{{0, 0}, {10, 0}, {10, 10}, {0, 1e-9}});
    ge::Context::gTol = ge::Tol(1e-8, 1e-8);
    const bool closedAt1e8 = nearlyClosed.isClosed();
    ge::Context::gTol = ge::Tol(1e-10, 1e-10);
    const bool closedAt1e10 = nearlyClosed.isClosed();
    // Nothing between the change and this line may leave the test early, or later tests in the
    // same run would work with 1e-10. For this reason the answers are held in variables and
    // checked only afterwards.
    ge::Context::gTol = saved;
    EXPECT_TRUE(closedAt1e8);
    EXPECT_FALSE(closedAt1e10);
    EXPECT_FALSE(ge::Polyline2d(std::vector<Point2d>{{1, 1}, {1, 1}}).isClosed()) << "a point is not a closed curve";
}

TEST(GeometryLibraryContract, CurveClassesKeepTheirData) {
    // The angles of a clockwise arc must come back as they were given, neither negated nor
    // swapped. The exact comparisons of radius and angles also rule out any conversion that would
    // round them.
    const ge::CircArc2d arc({1, 2}, 3, 0.5, 2.0, ge::Vector2d::kXAxis, true);
    EXPECT_TRUE(arc.center().isEqualTo({1, 2}));
    EXPECT_EQ(arc.radius(), 3);
    EXPECT_EQ(arc.startAng(), 0.5);
    EXPECT_EQ(arc.endAng(), 2.0);
    EXPECT_TRUE(arc.isClockWise());
    EXPECT_TRUE(arc.refVec().isEqualTo(ge::Vector2d::kXAxis));

    // The arc runs from the first point through the second to the third, here the upper half of a
    // circle of radius 2 about the origin. Setting the angles to 0 and pi / 2 then cuts it to a
    // quarter, with length 2 * pi / 2.
    ge::CircArc2d three({2, 0}, {0, 2}, {-2, 0});
    EXPECT_TRUE(three.center().isEqualTo({0, 0}, kTight));
    EXPECT_NEAR(three.radius(), 2, 1e-12);
    EXPECT_TRUE(three.isOn({0, 2}, kTight));
    ASSERT_TRUE(three.setAngles(0, M_PI / 2));
    EXPECT_NEAR(three.length(), three.radius() * M_PI / 2, 1e-12);

    // Bulge as tan(angle / 4): 1 is a half circle, positive runs counter-clockwise.
    ge::CircArc2d bulge;
    // The angle is 4 * atan(1) = pi, so the chord from (0, 0) to (2, 0) is a diameter and the
    // centre is (1, 0). Going counter-clockwise from the left end leads through the lowest point
    // (1, -1); the negative bulge below goes over the top through (1, 1).
    ASSERT_TRUE(bulge.set({0, 0}, {2, 0}, 1.0, false));
    EXPECT_TRUE(bulge.center().isEqualTo({1, 0}, kTight));
    EXPECT_TRUE(bulge.isOn({1, -1}, kTight));
    ASSERT_TRUE(bulge.set({0, 0}, {2, 0}, -1.0, false));
    EXPECT_TRUE(bulge.isOn({1, 1}, kTight));
    // A bulge of zero is a straight line, which has no finite radius, so set must refuse it by
    // returning false.
    EXPECT_FALSE(bulge.set({0, 0}, {2, 0}, 0.0, false));

    // The major axis is given with length 2 and comes back with length 1. The axis carries only a
    // direction; the size comes from the radii.
    const ge::EllipArc2d ellipse({0, 0}, {0, 2}, {-1, 0}, 5, 3);
    EXPECT_TRUE(ellipse.majorAxis().isEqualTo({0, 1}, kTight));
    EXPECT_EQ(ellipse.majorRadius(), 5);
    EXPECT_EQ(ellipse.minorRadius(), 3);

    ge::Polyline2d polyline(std::vector<Point2d>{{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(polyline.numFitPoints(), 3);
    EXPECT_TRUE(polyline.setFitPointAt(1, {2, 0}));
    EXPECT_TRUE(polyline.fitPointAt(1).isEqualTo({2, 0}));
    // Index 3 is one past the last of the three points. The setter reports this through its result
    // and does not append a point.
    EXPECT_FALSE(polyline.setFitPointAt(3, {0, 0}));

    // In this form the single number is the tolerance, not a first knot, so the vector starts
    // empty and the six appended values are all it holds. That is the count the spline below
    // needs: three control points + degree 2 + 1.
    ge::KnotVector knots(1e-9);
    knots.append(0).append(0).append(0).append(1).append(1).append(1);
    EXPECT_EQ(knots.length(), 6);
    EXPECT_EQ(knots.tolerance(), 1e-9);
    // The middle weight differs from the others, so the curve must report itself as rational and
    // return the weights unchanged.
    const ge::NurbCurve2d spline(2, knots, {{0, 0}, {1, 1}, {2, 0}}, {1, 2, 1}, false);
    // These three have no value until getDefinitionData fills them, so they must not be read
    // before that call.
    int degree;
    bool rational, periodic;
    ge::KnotVector readKnots;
    std::vector<Point2d> controlPoints;
    std::vector<double> weights;
    spline.getDefinitionData(degree, rational, periodic, readKnots, controlPoints, weights);
    EXPECT_EQ(degree, 2);
    EXPECT_TRUE(rational);
    EXPECT_FALSE(periodic);
    EXPECT_EQ(readKnots.values(), knots.values());
    ASSERT_EQ(controlPoints.size(), 3u);
    EXPECT_TRUE(controlPoints[1].isEqualTo({1, 1}));
    EXPECT_EQ(weights, (std::vector<double>{1, 2, 1}));

    // A composite without members can be built and counts zero curves.
    const ge::CompositeCurve2d composite(std::vector<CurvePtr>{});
    EXPECT_EQ(composite.numCurves(), 0);
    const CurvePtr square = SquareOfSides();
    // The list receives plain pointers, which this test does not delete; square is kept alive
    // until the last of them has been used.
    std::vector<const ge::Curve2d*> members;
    static_cast<const ge::CompositeCurve2d&>(*square).getCurveList(members);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_TRUE(members[2]->startPoint().isEqualTo({10, 10}));
}

TEST(GeometryLibraryContract, BoundsAndTransforms) {
    const ge::EllipArc2d tilted({0, 0}, {1, 1}, {-1, 1}, 5, 3);
    Point2d low, high;
    tilted.orthoBoundBlock().getMinMaxPoints(low, high);
    // For radii 5 and 3 the half extent is sqrt(25 * 0.5 + 9 * 0.5) = sqrt(17), about 4.12. A box
    // built from the axis end points alone would reach only 5 / sqrt(2), about 3.54.
    const double half = std::sqrt((25.0 + 9.0) / 2);  // extent of a 45-degree ellipse along x and y
    EXPECT_NEAR(low.x, -half, 1e-9);
    EXPECT_NEAR(high.y, half, 1e-9);

    // Only the two translation entries are set, so this works only if a new matrix starts as the
    // identity. The point (1, 0) then goes to (4, -1).
    ge::Matrix2d move;  // row-major, column vectors: the last column translates
    move.entry[0][2] = 3;
    move.entry[1][2] = -1;
    ge::Polyline2d polyline(std::vector<Point2d>{{0, 0}, {1, 0}});
    ASSERT_TRUE(polyline.transformBy(move));
    EXPECT_TRUE(polyline.fitPointAt(1).isEqualTo({4, -1}));
    // Applied to the polyline already moved. Seen from the centre (3, -1) the point (4, -1) lies
    // at (1, 0); a quarter turn counter-clockwise takes that to (0, 1), which is the point (3, 0).
    ASSERT_TRUE(polyline.transformBy(ge::Matrix2d::rotation(M_PI / 2, {3, -1})));
    EXPECT_TRUE(polyline.fitPointAt(1).isEqualTo({3, 0}, kTight));

    ge::CircArc2d circle({1, 1}, 2);
    // Scaling about the origin moves the centre as well, from (1, 1) to (3, 3), and takes the
    // radius from 2 to 6.
    ASSERT_TRUE(circle.scaleBy(3, {0, 0}));
    EXPECT_TRUE(circle.center().isEqualTo({3, 3}));
    EXPECT_EQ(circle.radius(), 6);
    // A vector's angle is expected here as 1.5 pi, not as -pi / 2, so straight down counts on from
    // zero instead of turning negative.
    EXPECT_NEAR(ge::Vector2d(0, -1).angle(), 1.5 * M_PI, 1e-15);
    EXPECT_EQ(ge::Vector2d::kXAxis.angle(), 0);
}

// The offset of every kind, on both sides, with round corners: every point of every result lies
// at the distance from the source.
TEST(GeometryLibraryContract, TrimmedOffsetOfEveryKindKeepsTheDistance) {
    for (const CurveCase& c : EveryKind()) {
        const CurvePtr curve = c.make();
        for (double distance : {0.25, -0.25}) {
            std::vector<CurvePtr> offsets;
            // Round corners are what make the distance check below hold. Outside a square corner
            // an extended offset would reach 0.25 * sqrt(2), about 0.354, from the source.
            curve->getTrimmedOffset(distance, offsets, ge::OffsetCrvExtType::kFillet);
            ASSERT_FALSE(offsets.empty()) << c.name << " " << distance;
            for (const CurvePtr& offset : offsets) {
                ASSERT_TRUE(offset) << c.name;
                EXPECT_EQ(offset->isClosed(), c.closed) << c.name << " " << distance;
                // The distance has no sign, so the same 0.25 serves both sides. This shows that no
                // point of the result is misplaced, not that the result is complete; the lengths
                // in the next test cover that.
                for (const Point2d& p : offset->getSamplePoints(101))
                    EXPECT_NEAR(curve->distanceTo(p), 0.25, 1e-6) << c.name << " " << distance;
            }
        }
    }
}

TEST(GeometryLibraryContract, TrimmedOffsetSidesAndCorners) {
    // Positive to the left of travel: a counter-clockwise circle shrinks, a clockwise one grows.
    const ge::CircArc2d ccw({0, 0}, 5);
    ge::CircArc2d cw({0, 0}, 5);
    // Reversal makes this circle run clockwise, so the same distance of +1 has to grow it to
    // radius 6 while the other shrinks to 4.
    cw.reverseParam();
    const ge::LineSeg2d east({0, 0}, {10, 0});
    const ge::Polyline2d square(std::vector<Point2d>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // The square shows the corner types in its length. Outwards by 1 with extended corners it is a
    // 12 by 12 square, 48 long, and passes through (-1, -1). With round corners the four sides
    // keep their 40 and four quarter circles of radius 1 add 2 * pi. Inwards it is 8 by 8, 32
    // long.
    const struct {
        const char* name;
        const ge::Curve2d* curve;
        double distance;
        ge::OffsetCrvExtType corner;
        Point2d on;     // a point the offset passes through
        double length;  // of the offset
    } cases[] = {
        {"counter-clockwise circle", &ccw, 1, ge::OffsetCrvExtType::kFillet, {4, 0}, 8 * M_PI},
        {"clockwise circle", &cw, 1, ge::OffsetCrvExtType::kFillet, {6, 0}, 12 * M_PI},
        {"line to the left", &east, 1, ge::OffsetCrvExtType::kFillet, {5, 1}, 10},
        {"line to the right", &east, -1, ge::OffsetCrvExtType::kFillet, {5, -1}, 10},
        {"square outwards, extended", &square, -1, ge::OffsetCrvExtType::kExtend, {-1, -1}, 48},
        {"square outwards, round", &square, -1, ge::OffsetCrvExtType::kFillet, {-1, 5}, 40 + 2 * M_PI},
        {"square inwards", &square, 1, ge::OffsetCrvExtType::kFillet, {1, 1}, 32},
    };
    for (const auto& c : cases) {
        std::vector<CurvePtr> offsets;
        c.curve->getTrimmedOffset(c.distance, offsets, c.corner);
        // Stops the test unless there is exactly one piece, since offsets[0] is read next.
        ASSERT_EQ(offsets.size(), 1u) << c.name;
        EXPECT_TRUE(offsets[0]->isOn(c.on, kTight)) << c.name;
        EXPECT_NEAR(offsets[0]->length(), c.length, 1e-9) << c.name;
    }
}

TEST(GeometryLibraryContract, TrimmedOffsetLeavesOutWhatCollapses) {
    // One unit high, so moving both long sides inwards by 1 carries them past each other. Nothing
    // may remain, not even an outline turned inside out.
    const ge::Polyline2d thin(std::vector<Point2d>{{0, 0}, {10, 0}, {10, 1}, {0, 1}, {0, 0}});
    const ge::CircArc2d circle({0, 0}, 3);
    // In the rooms the corridor is 2 wide and an inward offset of 1.5 takes 3, so the corridor
    // vanishes and each room leaves a piece. Outwards, 1.5 from both sides closes the 2 wide gaps
    // between the rooms and one outline remains. A circle of radius 3 offset by 4 must give
    // nothing rather than a circle of radius 1.
    const struct {
        const char* name;
        const ge::Curve2d* curve;
        double distance;
        ge::OffsetCrvExtType corner;
        size_t pieces;
    } cases[] = {
        {"thin strip inwards", &thin, 1, ge::OffsetCrvExtType::kExtend, 0},
        {"thin strip inwards, round", &thin, 1, ge::OffsetCrvExtType::kFillet, 0},
        {"rooms split at the corridor, round", &kRooms, 1.5, ge::OffsetCrvExtType::kFillet, 2},
        {"corridor closed over, round", &kRooms, -1.5, ge::OffsetCrvExtType::kFillet, 1},
        {"circle shrunk to nothing", &circle, 3, ge::OffsetCrvExtType::kFillet, 0},
        {"circle shrunk past its centre", &circle, 4, ge::OffsetCrvExtType::kFillet, 0},
    };
    for (const auto& c : cases) {
        std::vector<CurvePtr> offsets;
        c.curve->getTrimmedOffset(c.distance, offsets, c.corner);
        EXPECT_EQ(offsets.size(), c.pieces) << c.name;
        for (const CurvePtr& piece : offsets) EXPECT_TRUE(piece->isClosed()) << c.name;
    }
}

// With extended corners, where part of a closed outline collapses, what remains must still come
// back as closed loops, without stray connectors or overlapping ends. The offset engine's default
// corner type is the extended one, so the buffer command and kerf offsets depend on this.
TEST(GeometryLibraryContract, TrimmedOffsetWithExtendedCornersClosesWhatRemains) {
    const struct {
        const char* name;
        double distance;
        // Each box is given by its low and high corners. The left room, 10 by 22, shrinks by 1.5
        // on each side to run from (1.5, 1.5) to (8.5, 20.5). Outwards the whole 22 by 22 outline
        // becomes 25 by 25.
        std::vector<std::pair<Point2d, Point2d>> boxes;  // the closed rectangles expected
    } cases[] = {
        {"rooms split at the corridor", 1.5, {{{1.5, 1.5}, {8.5, 20.5}}, {{13.5, 1.5}, {20.5, 20.5}}}},
        {"corridor closed over", -1.5, {{{-1.5, -1.5}, {23.5, 23.5}}}},
    };
    for (const auto& c : cases) {
        std::vector<CurvePtr> offsets;
        kRooms.getTrimmedOffset(c.distance, offsets, ge::OffsetCrvExtType::kExtend);
        ASSERT_EQ(offsets.size(), c.boxes.size()) << c.name;
        for (const CurvePtr& piece : offsets) {
            EXPECT_TRUE(piece->isClosed()) << c.name;
            Point2d low, high;
            piece->orthoBoundBlock().getMinMaxPoints(low, high);
            bool matched = false;
            // The pieces may come in any order, so each is matched to a box by its bounds and not
            // by its index.
            for (const auto& [boxLow, boxHigh] : c.boxes) {
                if (!low.isEqualTo(boxLow, kTight) || !high.isEqualTo(boxHigh, kTight)) continue;
                matched = true;
                // A rectangle: its length is the box's perimeter, nothing doubled back.
                EXPECT_NEAR(piece->length(), 2 * (boxHigh.x - boxLow.x + boxHigh.y - boxLow.y), 1e-9) << c.name;
            }
            EXPECT_TRUE(matched) << c.name << ": piece from (" << low.x << ", " << low.y << ") to (" << high.x << ", "
                                 << high.y << ")";
        }
    }
}

}  // namespace
