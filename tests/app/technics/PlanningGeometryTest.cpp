#include "app/technics/planning/PlanningGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"

namespace {

using ge::Point2d;
using kestrix::PointArray;

TEST(PlanningGeometry, PointListHelpers) {
    EXPECT_EQ(technics::PointListLength({Point2d(1, 1)}), 0.0);
    EXPECT_EQ(technics::PointListLength({Point2d(0, 0), Point2d(3, 4), Point2d(3, 0)}), 9.0);
    PointArray points{Point2d(0, 0), Point2d(0, 0), Point2d(1, 0)};
    technics::RemoveRepeatedPoints(points);
    ASSERT_EQ(points.size(), 2U);
    EXPECT_EQ(points[1].x, 1.0);
    Point2d foot;
    EXPECT_DOUBLE_EQ(technics::PointToLineDistance(Point2d(1, 2), Point2d(0, 0), Point2d(4, 0), foot), 2.0);
    EXPECT_DOUBLE_EQ(foot.x, 1.0);
    EXPECT_DOUBLE_EQ(foot.y, 0.0);
    EXPECT_DOUBLE_EQ(technics::PointToLineDistance(Point2d(3, 4), Point2d(0, 0), Point2d(0, 0), foot), 5.0);
}

TEST(PlanningGeometry, RotatePointDegrees) {
    const Point2d quarter = technics::RotatePointDegrees(Point2d(0, 0), Point2d(1, 0), 90.0);
    EXPECT_NEAR(quarter.x, 0.0, 1e-12);
    EXPECT_NEAR(quarter.y, 1.0, 1e-12);
    const Point2d below = technics::RotatePointDegrees(Point2d(1, 1), Point2d(1, 0), 180.0);
    EXPECT_NEAR(below.x, 1.0, 1e-12);
    EXPECT_NEAR(below.y, 2.0, 1e-12);
    const Point2d centre = technics::RotatePointDegrees(Point2d(2, 3), Point2d(2, 3), 45.0);
    EXPECT_EQ(centre.x, 2.0);
    EXPECT_EQ(centre.y, 3.0);
}

TEST(PlanningGeometry, IntersectSegmentsCodes) {
    struct Case {
        Point2d p1, p2, p3, p4;
        int32_t code;
        Point2d out;  // the untouched marker (99, 99) where the code leaves it alone
    };
    const Point2d untouched(99, 99);
    const Case cases[] = {
        {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 1234, {1, 0}},  {{0, 0}, {2, 0}, {1, 0}, {1, 1}, 3, {1, 0}},
        {{0, 0}, {2, 0}, {1, 1}, {1, 0}, 4, {1, 0}},      {{1, 0}, {1, 1}, {0, 0}, {2, 0}, 1, {1, 0}},
        {{1, 1}, {1, 0}, {0, 0}, {2, 0}, 2, {1, 0}},      {{0, 0}, {2, 0}, {1, 0}, {3, 0}, -32, untouched},
        {{0, 0}, {2, 0}, {2, 0}, {0, 0}, -1234, {0, 0}},  {{0, 0}, {2, 0}, {0, 0}, {2, 0}, -1234, {0, 0}},
        {{0, 0}, {2, 0}, {0, 0}, {0, 5}, 13, {0, 0}},     {{0, 0}, {2, 0}, {5, 5}, {0, 0}, 14, {0, 0}},
        {{0, 0}, {2, 0}, {2, 0}, {5, 5}, 23, {2, 0}},     {{0, 0}, {2, 0}, {5, 5}, {2, 0}, 24, {2, 0}},
        {{0, 0}, {2, 0}, {3, 0}, {4, 0}, 0, untouched},    // collinear, apart
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, 0, untouched},    // parallel
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 0, untouched},   // the lines cross beyond the first
        {{0, 0}, {0, 4}, {0, 1}, {0, 2}, -34, untouched},  // along y, the second inside the first
    };
    for (const Case& c : cases) {
        Point2d out = untouched;
        EXPECT_EQ(technics::IntersectSegments(c.p1, c.p2, c.p3, c.p4, out), c.code)
            << c.p3.x << "," << c.p3.y << " " << c.p4.x << "," << c.p4.y;
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
    }
}

// Crossings rounded to 1e-9, where the computed crossing of an edge may differ in the last bits
// with the direction of the edge.
std::vector<double> Crossings(const PointArray& outline, double y) {
    std::vector<double> xs;
    technics::IntersectScanLineWithPolyline(outline, -100.0, 100.0, y, xs);
    for (double& x : xs) x = std::round(x * 1e9) / 1e9;
    return xs;
}

// A line through a vertex or along an edge meets the outline as a line just above it would (each
// edge holds its lower end, not its upper): the top edge gives nothing, and a line along the
// bottom of a step gives the stretches the outline has above it.
TEST(PlanningGeometry, ScanLineCrossingRules) {
    const PointArray square{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(Crossings(square, 5.0), (std::vector<double>{0, 10}));
    EXPECT_EQ(Crossings(square, 0.0), (std::vector<double>{0, 10}));
    EXPECT_TRUE(Crossings(square, 10.0).empty());
    const PointArray diamond{{0, 0}, {5, -5}, {10, 0}, {5, 5}, {0, 0}};
    EXPECT_TRUE(Crossings(diamond, 5.0).empty());
    EXPECT_EQ(Crossings(diamond, 0.0), (std::vector<double>{0, 10}));
    EXPECT_TRUE(Crossings({{0, 0}, {5, 5}, {0, 0}}, 1.0).empty());
    const PointArray dent{{0, 0}, {4, 1}, {8, 0}, {8, 4}, {0, 4}, {0, 0}};
    EXPECT_EQ(Crossings(dent, 1.0), (std::vector<double>{0, 8}));
    const PointArray step{{0, 0}, {10, 0}, {10, 2}, {7, 2}, {6, 4}, {5, 2}, {2, 2}, {0, 3}, {0, 0}};
    EXPECT_EQ(Crossings(step, 2.0), (std::vector<double>{0, 2, 5, 7}));
    const PointArray below{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, above{{0, 5}, {10, 5}, {10, 9}, {0, 9}, {0, 5}};
    EXPECT_TRUE(Crossings(below, 5.0).empty());
    EXPECT_EQ(Crossings(above, 5.0), (std::vector<double>{0, 10}));
}

// The outline turned to start at vertex `start`, in its own or the reverse direction.
PointArray Turned(const PointArray& closed, size_t start, bool reverse) {
    PointArray open(closed.begin(), closed.end() - 1);
    if (reverse) std::reverse(open.begin(), open.end());
    std::rotate(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(start), open.end());
    open.push_back(open.front());
    return open;
}

// Every vertex rule (turn-back, pass-through, runs ending on the same or on opposite sides)
// must not depend on which edge a vertex starts or ends in the point list.
TEST(PlanningGeometry, VertexRulesDoNotDependOnTheStartVertex) {
    const PointArray outlines[] = {
        {{0, 0}, {10, 0}, {10, 2}, {7, 2}, {6, 4}, {5, 2}, {2, 2}, {0, 3}, {0, 0}},
        {{0, 0}, {4, 1}, {8, 0}, {8, 4}, {4, 3}, {0, 4}, {0, 0}},
        {{2, 0}, {4, 0}, {6, 2}, {4, 4}, {2, 4}, {0, 2}, {2, 0}},
        {{0, 0}, {3, 0}, {3, 1}, {6, 1}, {6, 0}, {9, 0}, {9, 3}, {0, 3}, {0, 0}},
    };
    for (const PointArray& outline : outlines) {
        for (const Point2d& vertex : outline) {
            const std::vector<double> expected = Crossings(outline, vertex.y);
            EXPECT_EQ(expected.size() % 2, 0U) << "y " << vertex.y;
            for (size_t start = 0; start + 1 < outline.size(); ++start) {
                for (const bool reverse : {false, true}) {
                    EXPECT_EQ(Crossings(Turned(outline, start, reverse), vertex.y), expected)
                        << "y " << vertex.y << " start " << start << " reverse " << reverse;
                }
            }
        }
    }
}

}  // namespace

namespace {

TEST(PlanningGeometry, SampleArcPoints) {
    const ge::CircArc2d half(ge::Point2d(0, 0), 1.0, 0.0, M_PI);
    kestrix::PointArray points;
    EXPECT_EQ(technics::SampleArcPoints(nullptr, 0.1, 6, points), 0);
    ASSERT_EQ(technics::SampleArcPoints(&half, 0.1, 6, points), 1);
    EXPECT_EQ(points.size(), 31U);
    ASSERT_EQ(technics::SampleArcPoints(&half, 0.1, 50, points), 1);
    EXPECT_EQ(points.size(), 50U);
    EXPECT_NEAR(points.back().x, -1.0, 1e-12);
}

// A line, an arc stored against the walk and a line back: one run without jumps, or with the
// arc kept as an arc, the two lines and a copy of the arc.
TEST(PlanningGeometry, ChainCompositeToPolylines) {
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(0, 0), ge::Point2d(10, 0)));
    members.push_back(std::make_unique<ge::CircArc2d>(ge::Point2d(10, 10), ge::Point2d(15, 5), ge::Point2d(10, 0)));
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(10, 10), ge::Point2d(0, 10)));
    const ge::CompositeCurve2d composite(std::move(members));
    kestrix::CurveList curves;
    EXPECT_EQ(technics::ChainCompositeToPolylines(nullptr, {}, curves), 0);
    ASSERT_EQ(technics::ChainCompositeToPolylines(&composite, {}, curves), 1);
    ASSERT_EQ(curves.size(), 1U);
    const auto& points = static_cast<const ge::Polyline2d&>(*curves.front()).points();
    EXPECT_TRUE(points.front().isEqualTo({0, 0}));
    EXPECT_TRUE(points.back().isEqualTo({0, 10}));
    for (size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i].distanceTo(points[i - 1]), 10.0 + 1e-9);
    kestrix::DiscretizeOptions keepArcs;
    keepArcs.discretizeArcs = 0;
    curves.clear();
    ASSERT_EQ(technics::ChainCompositeToPolylines(&composite, keepArcs, curves), 1);
    ASSERT_EQ(curves.size(), 3U);
    EXPECT_EQ(curves[1]->type(), ge::EntityId::kCircArc2d);
}

// A member that is itself a composite is discretised on its own and joins the outer run in place.
TEST(PlanningGeometry, ChainCompositeWithACompositeMember) {
    std::vector<ge::CurvePtr> inner;
    inner.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(10, 0), ge::Point2d(10, 5)));
    inner.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(10, 5), ge::Point2d(10, 10)));
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(0, 0), ge::Point2d(10, 0)));
    members.push_back(std::make_unique<ge::CompositeCurve2d>(std::move(inner)));
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(10, 10), ge::Point2d(0, 10)));
    const ge::CompositeCurve2d composite(std::move(members));
    kestrix::CurveList curves;
    ASSERT_EQ(technics::ChainCompositeToPolylines(&composite, {}, curves), 1);
    ASSERT_EQ(curves.size(), 1U);
    const auto& points = static_cast<const ge::Polyline2d&>(*curves.front()).points();
    const auto at = [&points](const Point2d& p) {
        return std::find_if(points.begin(), points.end(), [&p](const Point2d& q) { return q.isEqualTo(p); });
    };
    EXPECT_TRUE(points.front().isEqualTo({0, 0}));
    EXPECT_TRUE(points.back().isEqualTo({0, 10}));
    ASSERT_NE(at({10, 5}), points.end());
    EXPECT_LT(at({10, 0}), at({10, 5}));
    EXPECT_LT(at({10, 5}), at({10, 10}));
}

}  // namespace
