// The cheap bounds that spare arc-length integrations, and the closedness of composites that
// uses them: it must answer exactly as the integrating answer does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/CurveLengthBounds.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"

using namespace ge;

namespace {

// Eight knots for four control points of degree 3, with the end knots repeated four times, make
// one Bézier piece: the curve starts at p0 and ends at p3, which lets the cases below join cubics
// end to end.
const KnotVector kCubicKnots({0, 0, 0, 0, 1, 1, 1, 1});

CurvePtr Cubic(Point2d p0, Point2d p1, Point2d p2, Point2d p3) {
    return std::make_unique<NurbCurve2d>(3, kCubicKnots, std::vector<Point2d>{p0, p1, p2, p3});
}

CurvePtr Line(Point2d a, Point2d b) { return std::make_unique<LineSeg2d>(a, b); }

}  // namespace

TEST(CurveLengthBounds, BoundTheLengthAndTheDistanceFromDefiningPoints) {
    struct Case {
        std::string name;
        CurvePtr curve;
        Point2d from;
        double distance;  // expected lower bound of the distance from `from`
    };
    // The distances are measured to the hull of the defining points, not to the curve. The bulging
    // cubic's hull is the square from (0, 0) to (2, 2), 1 above (1, -1), though the nearest curve
    // points are its ends, √2 away. The point (1, 1) lies inside the hull, so the bound drops to
    // 0.
    Case cases[] = {
        {"line", Line({0, 0}, {3, 4}), {6, 8}, 5.0},
        {"polyline", std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {1, 0}, {1, 1}}), {3, 0.5}, 2.0},
        {"bulging cubic", Cubic({0, 0}, {0, 2}, {2, 2}, {2, 0}), {1, -1}, 1.0},
        {"cubic round a point", Cubic({0, 0}, {0, 2}, {2, 2}, {2, 0}), {1, 1}, 0.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> longest = LengthUpperBound(*c.curve);
        ASSERT_TRUE(longest) << c.name;
        // For a line the bound equals the length, so the relative slack keeps rounding from
        // failing the case.
        EXPECT_GE(*longest, c.curve->length() * (1 - 1e-12)) << c.name;
        const std::optional<double> nearest = DistanceLowerBound(*c.curve, c.from);
        ASSERT_TRUE(nearest) << c.name;
        EXPECT_NEAR(*nearest, c.distance, 1e-12) << c.name;
        // Steps of 1/8 are exact in binary, so f reaches 1.0 and the end point is sampled too,
        // nine points in all.
        for (double f = 0.0; f <= 1.0; f += 0.125) {
            const Interval range = c.curve->getInterval();
            const Point2d p = c.curve->evalPoint(range.lowerBound() + f * range.length());
            EXPECT_GE(p.distanceTo(c.from), *nearest - 1e-12) << c.name << " at " << f;
        }
    }
}

TEST(CurveLengthBounds, NoBoundWhereTheDefiningPointsGiveNone) {
    const CircArc2d arc(Point2d(0, 0), 1.0, 0.0, std::numbers::pi);
    EXPECT_FALSE(LengthUpperBound(arc));
    EXPECT_FALSE(DistanceLowerBound(arc, {5, 5}));
    // Weights pull a rational curve off its control polygon's length, not out of its hull.
    const NurbCurve2d weighted(2, KnotVector({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1});
    EXPECT_FALSE(LengthUpperBound(weighted));
    EXPECT_TRUE(DistanceLowerBound(weighted, {5, 5}));
    const double nan = std::nan("");
    // One NaN coordinate, in the curve or in the point asked about, yields an empty optional
    // instead of a NaN bound, with which every ordering comparison would be false.
    EXPECT_FALSE(LengthUpperBound(*Line({0, 0}, {nan, 1})));
    EXPECT_FALSE(DistanceLowerBound(*Line({0, 0}, {1, 1}), {nan, 0}));
}

TEST(CompositeCurve2dTest, ClosednessAgreesWithTheAnswerOfItsQuarterPoints) {
    struct Case {
        std::string name;
        // A function and not a ready list: the composite takes the members over, while the table
        // is const.
        std::function<std::vector<CurvePtr>()> members;
        bool closed;
    };
    const Case cases[] = {
        {"glyph bowl of cubics",
         [] {
             std::vector<CurvePtr> m;
             m.push_back(Cubic({1, 0}, {1.55, 0}, {2, 0.45}, {2, 1}));
             m.push_back(Cubic({2, 1}, {2, 1.55}, {1.55, 2}, {1, 2}));
             m.push_back(Cubic({1, 2}, {0.45, 2}, {0, 1.55}, {0, 1}));
             m.push_back(Cubic({0, 1}, {0, 0.45}, {0.45, 0}, {1, 0}));
             return m;
         },
         true},
        {"triangle of lines",
         [] {
             std::vector<CurvePtr> m;
             m.push_back(Line({0, 0}, {4, 0}));
             m.push_back(Line({4, 0}, {0, 3}));
             m.push_back(Line({0, 3}, {0, 0}));
             return m;
         },
         true},
        {"there and back",
         [] {
             std::vector<CurvePtr> m;
             m.push_back(Line({0, 0}, {1, 0}));
             m.push_back(Line({1, 0}, {0, 0}));
             return m;
         },
         true},
        {"open hook",
         [] {
             std::vector<CurvePtr> m;
             m.push_back(Line({0, 0}, {1, 0}));
             m.push_back(Cubic({1, 0}, {2, 0}, {2, 1}, {1, 1}));
             return m;
         },
         false},
        {"a point",
         [] {
             std::vector<CurvePtr> m;
             // The ends coincide, yet nothing is travelled between them: zero length does not
             // count as closed.
             m.push_back(Line({2, 2}, {2, 2}));
             m.push_back(Cubic({2, 2}, {2, 2}, {2, 2}, {2, 2}));
             return m;
         },
         false},
        {"a tiny loop",
         [] {
             std::vector<CurvePtr> m;
             // Short, but with a length of 2e-3, so unlike the point above it counts as closed.
             m.push_back(Line({0, 0}, {1e-3, 0}));
             m.push_back(Line({1e-3, 0}, {0, 0}));
             return m;
         },
         true},
        {"slot with an arc",
         [] {
             std::vector<CurvePtr> m;
             m.push_back(Line({0, 0}, {4, 0}));
             // The half turn from (4, 0) to (4, 2) joins the two long sides. An arc gives no
             // length bound, as the test above shows, so the answer has to hold with such a member
             // as well.
             m.push_back(std::make_unique<CircArc2d>(Point2d(4, 1), 1.0, -std::numbers::pi / 2, std::numbers::pi / 2));
             m.push_back(Line({4, 2}, {0, 2}));
             m.push_back(Line({0, 2}, {0, 0}));
             return m;
         },
         true},
    };
    for (const Case& c : cases) {
        const CompositeCurve2d composite(c.members());
        EXPECT_EQ(composite.isClosed(), c.closed) << c.name;
        // The qualified call skips the override and runs the base class's own answer, so the two
        // computations are compared on the same curve.
        EXPECT_EQ(composite.isClosed(), composite.Curve2d::isClosed()) << c.name;
    }
}
