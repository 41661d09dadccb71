/*
 * Checks the contour queries against small tables of hand-worked cases: whether a point lies in a
 * polygon, the nearest point on a segment or polyline, and restarting a closed point list at a
 * given point. The tests share no state beyond the constant polygons at the top. They mostly loop
 * over a local table and pass the case name into each expectation, so a failure names its row.
 * Output arguments are filled with marker values before most calls, which shows whether the
 * function wrote them.
 */
#include "commands/base/geometry/ContourQueries.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "tests/commands/base/RandomPolygons.h"

namespace kestrix {
namespace {

struct InsideCase {
    const char* name;
    PointArray polygon;
    double px, py;
    int32_t expected;
};

// Its ends are not repeated, so the closing edge from (0,1) to (0,0) is implied; the first test
// also tries a copy with the repeated vertex.
const PointArray kUnitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const PointArray kDiamond{{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// The corners of kDiamond in the opposite order. An answer that depended on the direction of the
// edges would differ between the two.
const PointArray kDiamondClockwise{{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
// A horizontal edge from (2,0) to (3,0) lies on the ray of points with y = 0.
const PointArray kStepped{{0, -1}, {2, -1}, {2, 0}, {3, 0}, {3, 1}, {0, 1}};

TEST(PointInPolygonTest, AnswersInsideOutsideAndOnTheEdge) {
    // The tolerance rows bracket the limit without fixing it: 5e-7 above the top edge still counts
    // as on the boundary, 1e-5 above it is outside. The vertex and horizontal-edge rows guard
    // against counting a shared vertex twice or not at all, which would flip the inside answer.
    const InsideCase cases[] = {
        {"square centre", kUnitSquare, 0.5, 0.5, kPointInside},
        {"square outside", kUnitSquare, 2, 0.5, kPointOutside},
        {"square corner", kUnitSquare, 1, 1, kPointOnBoundary},
        {"right edge, crossing at px", kUnitSquare, 1, 0.5, kPointOnBoundary},
        {"bottom edge", kUnitSquare, 0.5, 0, kPointOnBoundary},
        {"left of the square", kUnitSquare, -0.5, 0.5, kPointOutside},
        {"within the edge tolerance", kUnitSquare, 0.5, 1 + 5e-7, kPointOnBoundary},
        {"just beyond the tolerance", kUnitSquare, 0.5, 1 + 1e-5, kPointOutside},
        {"ray through a vertex", kDiamond, 0, 0, kPointInside},
        {"ray through a vertex, clockwise", kDiamondClockwise, 0, 0, kPointInside},
        {"ray through two vertices from outside", kDiamond, -2, 0, kPointOutside},
        {"ray through a vertex from outside, clockwise", kDiamondClockwise, -2, 0, kPointOutside},
        {"ray along a horizontal edge", kStepped, 1, 0, kPointInside},
        {"ray along a horizontal edge from outside", kStepped, -1, 0, kPointOutside},
        {"on the horizontal edge", kStepped, 2.5, 0, kPointOnBoundary},
        {"ray touching a vertex only", PointArray{{0, 0}, {4, 0}, {2, 2}}, 1, 2, kPointOutside},
    };
    for (const InsideCase& c : cases) {
        EXPECT_EQ(PointInPolygonTest(ge::Polyline2d(c.polygon), c.px, c.py), c.expected) << c.name;
        // The same contour with its first vertex repeated at the end answers alike.
        PointArray closed = c.polygon;
        closed.push_back(closed.front());
        EXPECT_EQ(PointInPolygonTest(ge::Polyline2d(closed), c.px, c.py), c.expected) << c.name << " (closed)";
    }
}

TEST(PointInPolygonTest, ContoursWithoutAreaAnswerZero) {
    // The contours have zero, one, two and three points, the last one running out and back. The
    // query point (0.5, 0) lies on the two longer ones, but the empty and the one-point contour
    // must give the same boundary answer although the point is not on them.
    const PointArray cases[] = {{}, {{1, 1}}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {0, 0}}};
    for (const PointArray& polygon : cases)
        EXPECT_EQ(PointInPolygonTest(ge::Polyline2d(polygon), 0.5, 0.0), kPointOnBoundary) << polygon.size();
}

// The expected value carries a sign: it is negative when the nearest point is an end that the
// query lies beyond, and not negative when the foot falls within the segment or on an end.
struct SegmentCase {
    const char* name;
    double px, py;
    double expected;
    Vertex nearest;
};

TEST(NearestPointOnSegment, FootOrNearerEndWithSign) {
    // The ends carry their own z and kind, while a foot between them is expected with zeros in
    // both. That tells a copied end vertex from a newly made point.
    const Vertex a{0, 0, 7, 1}, b{10, 0, 5, 1};
    // From (-3,4) the nearer end is A at distance 5, so the answer is -5. From (3,4) the foot is
    // (3,0) and the answer is 4. The point (9,-1) below the line gives +1, so the sign does not
    // tell the side.
    const SegmentCase cases[] = {
        {"beyond B on the line", 12, 0, -2, b},
        {"beyond A, off the line", -3, 4, -5, a},
        {"above the middle", 3, 4, 4, {3, 0, 0, 0}},
        {"below, near B", 9, -1, 1, {9, 0, 0, 0}},
        {"at A", 0, 0, 0, a},
        {"at B", 10, 0, 0, b},
    };
    for (const SegmentCase& c : cases) {
        // The markers of -1 match no expected vertex, so an output left unwritten fails the
        // comparisons below.
        Vertex nearest{-1, -1, -1, -1};
        EXPECT_NEAR(NearestPointOnSegment(c.px, c.py, a, b, nearest), c.expected, 1e-12) << c.name;
        EXPECT_NEAR(nearest.x, c.nearest.x, 1e-12) << c.name;
        EXPECT_NEAR(nearest.y, c.nearest.y, 1e-12) << c.name;
        EXPECT_EQ(nearest.z, c.nearest.z) << c.name;
        EXPECT_EQ(nearest.kind, c.nearest.kind) << c.name;
    }
    Vertex nearest;
    // With both ends equal there is no direction to project on. The result is the plain distance,
    // 5 for (3,4), without the negative sign, and the nearest vertex is the end with its z of 7.
    EXPECT_DOUBLE_EQ(NearestPointOnSegment(3, 4, a, a, nearest), 5.0);
    EXPECT_EQ(nearest.z, 7);
}

// In vertex mode index is the position of the vertex. In segment mode it is -10 minus the position
// of the segment, so -10 is the first and -11 the second; a list of one vertex gives 0 even then.
struct PolylineCase {
    const char* name;
    VertexArray vertices;
    double px, py;
    int32_t mode;
    double distance;
    int32_t index;
    double nx, ny;
};

TEST(NearestPointOnPolyline, VertexAndSegmentModes) {
    const VertexArray corner{{0, 0}, {10, 0}, {10, 10}};
    // The point (11,-1) is nearest to the corner (10,0) on both segments, at the square root of 2,
    // and the first segment wins with -10. With no vertex the distance is kNoNearestDistance.
    const PolylineCase cases[] = {
        {"nearest vertex", corner, 9, 1, kNearestVertex, std::sqrt(2.0), 1, 10, 0},
        {"vertex tie goes to the earlier", {{0, 0}, {10, 0}}, 5, 0, kNearestVertex, 5, 0, 0, 0},
        {"nearest segment", corner, 12, 5, kNearestOnSegments, 2, -11, 10, 5},
        {"on the first segment", corner, 4, 0, kNearestOnSegments, 0, -10, 4, 0},
        {"segment tie goes to the earlier", corner, 11, -1, kNearestOnSegments, std::sqrt(2.0), -10, 10, 0},
        {"one vertex", {{3, 4}}, 0, 0, kNearestOnSegments, 5, 0, 3, 4},
        {"no vertex", {}, 0, 0, kNearestOnSegments, kNoNearestDistance, 0, -1, -1},
        {"no vertex, vertex mode", {}, 0, 0, kNearestVertex, kNoNearestDistance, 0, -1, -1},
    };
    for (const PolylineCase& c : cases) {
        Vertex nearest{-1, -1, 0, 0};
        // No row expects 77, so the index must be written even for an empty list, where it becomes
        // 0. The nearest vertex is the opposite: there it must keep its markers of -1.
        int32_t index = 77;
        EXPECT_NEAR(NearestPointOnPolyline(c.px, c.py, c.vertices, nearest, c.mode, index), c.distance, 1e-12)
            << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        EXPECT_NEAR(nearest.x, c.nx, 1e-12) << c.name;
        EXPECT_NEAR(nearest.y, c.ny, 1e-12) << c.name;
    }
}

// Writes the points in a row for the failure messages, since a wrong restart is easiest to
// recognise from the whole list.
std::string Describe(const PointArray& points) {
    std::ostringstream text;
    for (const ge::Point2d& p : points) text << "(" << p.x << "," << p.y << ")";
    return text.str();
}

struct RestartCase {
    const char* name;
    PointArray contour;
    ge::Point2d point;
    PointArray expected;
};

TEST(RestartClosedPointListAt, StartsAndEndsAtTheNearestPoint) {
    const PointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // For (12,5) the nearest point (10,5) splits an edge and stands at both ends, so five points
    // become six. For (11,11) it is the existing corner (10,10), so the list is only turned round
    // and stays at five.
    const RestartCase cases[] = {
        {"on an edge", square, {12, 5}, {{10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}}},
        {"near a vertex keeps one copy", square, {11, 11}, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}},
        {"on the first edge", square, {5, -1}, {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
        {"contour without its closing vertex",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         {5, -1},
         {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
        {"at the start already", square, {0, 0}, square},
    };
    for (const RestartCase& c : cases) {
        PointArray contour = c.contour;
        // The point is passed by reference and comes back moved onto the contour, which the last
        // expectation of the loop checks. Copies keep the table rows unchanged.
        ge::Point2d point = c.point;
        RestartClosedPointListAt(contour, point);
        // Stops the test on a size mismatch, because the loop below indexes the expected list by
        // the size of the actual one.
        ASSERT_EQ(contour.size(), c.expected.size()) << c.name << ": " << Describe(contour);
        for (size_t i = 0; i < contour.size(); ++i)
            EXPECT_TRUE(contour[i].isEqualTo(c.expected[i], ge::Tol(1e-12, 1e-12)))
                << c.name << ": " << Describe(contour);
        EXPECT_TRUE(point.isEqualTo(c.expected.front(), ge::Tol(1e-12, 1e-12))) << c.name;
    }
}

TEST(RestartClosedPointListAt, ShortListsAndBadPointsChangeNothing) {
    for (PointArray contour : {PointArray{}, PointArray{{1, 2}}}) {
        const PointArray before = contour;
        ge::Point2d point(5, 5);
        RestartClosedPointArrayAt(contour, point);
        EXPECT_EQ(contour.size(), before.size());
        EXPECT_EQ(point.x, 5);
    }
    PointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    // No distance to a NaN coordinate can be compared, so there is no nearest point to restart at.
    // The size and the second point together show that nothing was inserted or turned round.
    ge::Point2d nowhere(std::nan(""), 0);
    RestartClosedPointListAt(square, nowhere);
    EXPECT_EQ(square.size(), 4u);
    EXPECT_EQ(square[1].x, 10);
}

}  // namespace
}  // namespace kestrix
