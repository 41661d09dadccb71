// The queries every curve kind answers alike: exact sample counts in order, lengths and the
// parameter at a length as inverses, cutting into pieces that add up, reversal, the point
// queries and the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
// Holds a factory, not a curve, so each test builds its own instance and no test sees what another
// one did to it.
struct KindCase {
    const char* name;
    std::function<CurvePtr()> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The members meet end to end: the segment stops at (3, 0), the arc runs from there to (4, 1), the
// elliptical arc from (4, 1) to (6, 2), where the polyline starts.
CurvePtr Mixed() {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(3, 0)));
    members.push_back(std::make_unique<CircArc2d>(Point2d(3, 1), 1.0, -kPi / 2, 0.0));
    // With the minor axis (0, -1), angle π gives (6 - 2, 1) = (4, 1) and angle 1.5π gives (6, 1) +
    // (0, 1) = (6, 2).
    members.push_back(
        std::make_unique<EllipArc2d>(Point2d(6, 1), Vector2d(1, 0), Vector2d(0, -1), 2.0, 1.0, kPi, 1.5 * kPi));
    members.push_back(std::make_unique<Polyline2d>(std::vector<Point2d>{{6, 2}, {8, 3}, {9, 1}}));
    return std::make_unique<CompositeCurve2d>(std::move(members));
}

const KindCase kKinds[] = {
    {"segment", [] { return std::make_unique<LineSeg2d>(Point2d(1, 2), Point2d(7, -3)); }},
    {"arc", [] { return std::make_unique<CircArc2d>(Point2d(1, 1), 3.0, 0.5, 4.0); }},
    {"clockwise_arc", [] { return std::make_unique<CircArc2d>(Point2d(1, 1), 3.0, 0.5, 4.0, Vector2d(0, 1), true); }},
    {"ellipse",
     [] { return std::make_unique<EllipArc2d>(Point2d(0, 0), Vector2d(1, 1), Vector2d(-1, 1), 6.0, 2.0, 0.2, 5.0); }},
    {"polyline",
     [] {
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {4, 0}, {4, 1}, {9, 6}});
     }},
    {"nurbs",
     [] {
         // Nine knots for five control points of degree 3. The inner knot at 1 splits the range 0
         // to 3 unevenly and the weights differ, so the parameter is not proportional to the
         // length and the length queries cannot get by with plain scaling.
         return std::make_unique<NurbCurve2d>(3, KnotVector({0, 0, 0, 0, 1, 3, 3, 3, 3}),
                                              std::vector<Point2d>{{0, 0}, {2, 4}, {5, -2}, {8, 3}, {10, 0}},
                                              std::vector<double>{1, 2, 1, 0.5, 1});
     }},
    {"composite", Mixed},
};

class CurveQueriesTest : public ::testing::TestWithParam<KindCase> {};
}  // namespace

TEST_P(CurveQueriesTest, SamplePointsAreExactlyNFromStartToEndInOrder) {
    const CurvePtr curve = GetParam().make();
    for (int n : {2, 3, 17, 400}) {
        const std::vector<Point2d> samples = curve->getSamplePoints(n);
        // A wrong count stops the test here, since front() and back() need a non-empty vector.
        ASSERT_EQ(samples.size(), static_cast<size_t>(n));
        EXPECT_TRUE(samples.front().isEqualTo(curve->startPoint(), Tol(1e-12, 1e-12)));
        EXPECT_TRUE(samples.back().isEqualTo(curve->endPoint(), Tol(1e-12, 1e-12)));
        // In order: the parameter of each sample grows.
        double previous = -INFINITY;
        for (const Point2d& p : samples) {
            double param;
            ASSERT_TRUE(curve->isOn(p, param, Tol(1e-9, 1e-9)));
            // A parameter found back from a point carries rounding, so a sample may fall short of
            // its neighbour by 1e-9 and still count as in order.
            EXPECT_GE(param, previous - 1e-9);
            previous = param;
        }
    }
}

TEST_P(CurveQueriesTest, LengthAndParamAtLengthAreInverses) {
    const CurvePtr curve = GetParam().make();
    const Interval interval = curve->getInterval();
    const double total = curve->length();
    EXPECT_NEAR(curve->length(interval.lowerBound(), interval.upperBound()), total, 1e-9);
    for (double fraction : {0.1, 0.5, 0.93}) {
        const double param = curve->paramAtLength(interval.lowerBound(), fraction * total);
        EXPECT_NEAR(curve->length(interval.lowerBound(), param), fraction * total, 1e-8) << fraction;
        // The false measures backwards from the upper end: for 0.1 the remaining 0.9 of the length
        // must lead to the same parameter.
        const double back = curve->paramAtLength(interval.upperBound(), (1 - fraction) * total, false);
        EXPECT_NEAR(back, param, 1e-7 * std::max(1.0, interval.length())) << fraction;
    }
    // A length past the end is clamped to the end parameter itself, hence the exact comparison.
    EXPECT_EQ(curve->paramAtLength(interval.lowerBound(), 10 * total), interval.upperBound());
}

TEST_P(CurveQueriesTest, SplitPiecesAddUpAndMeet) {
    const CurvePtr curve = GetParam().make();
    const Interval interval = curve->getInterval();
    // For the NURBS this is 1.11, just past its inner knot at 1, so the first piece spans that
    // knot.
    const double at = interval.lowerBound() + 0.37 * interval.length();
    CurvePtr first, second;
    curve->getSplitCurves(at, first, second);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->length() + second->length(), curve->length(), 1e-8);
    EXPECT_TRUE(first->endPoint().isEqualTo(curve->evalPoint(at), Tol(1e-9, 1e-9)));
    EXPECT_TRUE(second->startPoint().isEqualTo(curve->evalPoint(at), Tol(1e-9, 1e-9)));
    for (const Point2d& p : first->getSamplePoints(7)) EXPECT_TRUE(curve->isOn(p, Tol(1e-9, 1e-9)));
    for (const Point2d& p : second->getSamplePoints(7)) EXPECT_TRUE(curve->isOn(p, Tol(1e-9, 1e-9)));
}

TEST_P(CurveQueriesTest, ReverseKeepsThePointSetAndSwapsTheEnds) {
    const CurvePtr curve = GetParam().make();
    const CurvePtr reversed = curve->copyCurve();
    reversed->reverseParam();
    EXPECT_TRUE(reversed->startPoint().isEqualTo(curve->endPoint(), Tol(1e-12, 1e-12)));
    EXPECT_TRUE(reversed->endPoint().isEqualTo(curve->startPoint(), Tol(1e-12, 1e-12)));
    EXPECT_NEAR(reversed->length(), curve->length(), 1e-9);
    for (const Point2d& p : curve->getSamplePoints(11)) EXPECT_TRUE(reversed->isOn(p, Tol(1e-9, 1e-9)));
}

TEST_P(CurveQueriesTest, ClosestPointsAndBounds) {
    const CurvePtr curve = GetParam().make();
    const BoundBlock2d box = curve->orthoBoundBlock();
    for (const Point2d& p : curve->getSamplePoints(50)) EXPECT_TRUE(box.contains(p, 1e-9));
    // A point pushed off the curve along its normal comes back to where it started.
    const Interval interval = curve->getInterval();
    const double t = interval.lowerBound() + 0.41 * interval.length();
    const Point2d on = curve->evalPoint(t);
    // The push is 0.05 long only if tangentAt has unit length. It also has to stay small against
    // the curve's bends, or another point of the curve would be nearer than the one it started
    // from.
    const Point2d off = on + curve->tangentAt(t).perpVector() * 0.05;
    EXPECT_TRUE(curve->closestPointTo(off).isEqualTo(on, Tol(1e-7, 1e-7)));
    EXPECT_NEAR(curve->distanceTo(off), 0.05, 1e-9);
    EXPECT_FALSE(curve->isOn(off));
    EXPECT_TRUE(curve->isOn(off, Tol(0.06, 0.06)));
}

// Test names may hold only letters, digits and underscores, and the lambda passes the name through
// unchanged, so the names in kKinds must keep to that and be unique.
INSTANTIATE_TEST_SUITE_P(Kinds, CurveQueriesTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });
