// The curve classes against independent answers: the curve–rectangle test against shapely's
// intersects, the NURBS curve and its Bezier chains against scipy's B-spline evaluation, the
// elliptical arc's length against quadrature.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/ArcTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"
#include "tests/core/geometry/SplineCases.h"
#include "tests/core/geometry/TopoCases.h"
#include "tests/support/Oracle.h"

namespace {

using namespace core_test;

// Joins the numbers with single spaces and puts none in front, since the separator is added only
// once the text has something in it.
std::string Fields(const std::vector<double>& numbers) {
    std::string text;
    for (const double v : numbers) text += (text.empty() ? "" : " ") + testing_support::Num(v);
    return text;
}

// Works in two passes, so that the oracle runs once for the whole batch: first every case is added
// under its name, then each answer is looked up by that name. Case names must therefore be
// distinct.
TEST(Topo, SegmentsMeetTheRectangleAsShapelySays) {
    const auto cases = SegmentCases();
    // Guards against a pass on an empty or shortened case list, where the loops would check little
    // or nothing.
    ASSERT_GE(cases.size(), 40u);
    testing_support::Oracle oracle;
    for (const auto& c : cases)
        oracle.Add("intersects", c.name,
                   Fields({kRect.xMin, kRect.xMax, kRect.yMin, kRect.yMax, c.segment.x1, c.segment.y1, c.segment.x2,
                           c.segment.y2}));
    const auto answers = oracle.Run();
    for (const auto& c : cases) {
        const auto& e = c.segment;
        const auto segment = MakeSegment(e.x1, e.y1, e.x2, e.y2).As<IUxGeCurve2d>();
        ASSERT_EQ(answers.at(c.name).size(), 1u) << c.name;
        // The oracle answers with a single number, in which anything but 0 counts as an
        // intersection.
        const bool expected = answers.at(c.name)[0] != 0;
        EXPECT_EQ(Meets(segment.Get(), kRect), expected ? VARIANT_TRUE : VARIANT_FALSE) << c.name;
    }
}

TEST(UxGeEllipArc2d, LengthsAgreeWithQuadrature) {
    struct Case {
        double major, minor, start, end;
        bool clockwise;
    };
    const Case cases[] = {
        {2, 1, 0, 2 * kPi, false}, {2, 1, 0.3, 1.9, false}, {2, 1, 1.9, 0.3, true},
        {500, 300, 1, 5, false},   {1, 4, -2, 2.5, true},   {0.001, 3, 0, kPi, false},
    };
    testing_support::Oracle oracle;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The sweep as the arc's own normalisation gives it.
        const double sweep =
            c.clockwise ? std::fmod(c.start - c.end + 4 * kPi, 2 * kPi) : std::fmod(c.end - c.start + 4 * kPi, 2 * kPi);
        // A remainder of 0 stands for the full ellipse: angles 0 to 2π give fmod(6π, 2π) = 0,
        // hence a span of 2π. The 4π added above keeps the argument positive for these cases,
        // because fmod takes the sign of its first operand. For the clockwise arc from -2 to 2.5
        // it gives -4.5 + 4π ≈ 8.066, which leaves a sweep of about 1.783.
        const double span = sweep == 0 ? 2 * kPi : sweep;
        // The integral is always taken upwards. A clockwise arc is therefore covered from its far
        // end, which leaves the length the same: start -2 with span 1.783 is integrated from about
        // -3.783 to -2.
        const double from = c.clockwise ? c.start - span : c.start;
        oracle.Add("ellipse_length", std::to_string(i), Fields({c.major, c.minor, from, from + span}));
    }
    const auto answers = oracle.Run();
    // The full ellipse with radii 2 and 1: eight times the complete elliptic integral E(3/4).
    ASSERT_EQ(answers.at("0").size(), 1u);
    // Checks the oracle itself against a known value before it judges the arcs. The perimeter is
    // 4aE(m), with a = 2 and m = 1 - 1/4 = 3/4.
    EXPECT_NEAR(answers.at("0")[0], 9.688448, 1e-5);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const double expected = answers.at(std::to_string(i)).at(0);
        auto curve = CurveOf(MakeEllipArc({3, 3}, 0.5, c.major, c.minor, c.start, c.end, c.clockwise));
        // The tolerance is relative for lengths above 1 and a flat 1e-8 below that, so the large
        // ellipse is not held to an absolute error it cannot meet.
        EXPECT_NEAR(LengthOf(curve.Get()), expected, 1e-8 * std::max(1.0, expected)) << i;
    }
}

// Lays the spline out as one flat list in which a count precedes each array: degree, knots, points
// as x y pairs, then parameters. The four-point cubic with 5 parameters takes 1 + 1 + 8 + 1 + 8 +
// 1 + 5 = 25 numbers.
std::vector<double> BSplineCommand(const Spline& spline, const std::vector<double>& params) {
    std::vector<double> numbers = {static_cast<double>(spline.degree), static_cast<double>(spline.knots.size())};
    numbers.insert(numbers.end(), spline.knots.begin(), spline.knots.end());
    numbers.push_back(static_cast<double>(spline.points.size()));
    for (const Xy& p : spline.points) numbers.insert(numbers.end(), {p.x, p.y});
    numbers.push_back(static_cast<double>(params.size()));
    numbers.insert(numbers.end(), params.begin(), params.end());
    return numbers;
}

TEST(UxGeNurbCurve2d, SamplesAgreeWithScipysBSpline) {
    const int counts[] = {5, 9};
    testing_support::Oracle oracle;
    for (const Spline& spline : kSplines)
        for (const int count : counts)
            oracle.Add("bspline", spline.name + std::to_string(count),
                       Fields(BSplineCommand(spline, SampleParams(spline, count))));
    const auto answers = oracle.Run();
    for (const Spline& spline : kSplines) {
        const auto curve = MakeNurbs(spline);
        for (const int count : counts) {
            const std::string id = spline.name + std::to_string(count);
            const auto& expected = answers.at(id);
            // Each sample comes back as x then y, so 5 samples make 10 numbers; the unpacking
            // below relies on it.
            ASSERT_EQ(expected.size(), 2u * count) << id;
            std::vector<Xy> theirs;
            for (int i = 0; i < count; ++i) theirs.push_back({expected[2 * i], expected[2 * i + 1]});
            ExpectPoints(SamplesOf(curve.Get(), count), theirs, id, 1e-9);
        }
    }
}

TEST(UxGeNurbCurve2d, EachSpanOfACubicBecomesABezierSegmentOnTheSpline) {
    // One segment per span, each on the spline (checked against scipy).
    com::ComPtr<IUxGeBezier> chain;
    testing_support::Oracle oracle;
    std::vector<const Spline*> cubics;
    for (const Spline& spline : kSplines) {
        // Only cubics with at least two spans are kept. The four-point cubic has a single span and
        // is left out.
        if (spline.degree != 3 || spline.points.size() < 5) continue;
        cubics.push_back(&spline);
        std::vector<double> params;
        // A cubic with n points has n - 3 spans, span j running from knot 3 + j to knot 4 + j.
        // With the double knot at 0.5, span 1 has zero length: its three parameters are all 0.5,
        // yet it still counts as a segment of the chain.
        for (size_t j = 0; j + 3 < spline.points.size(); ++j)
            for (const double s : {0.0, 0.3, 0.75})
                params.push_back(spline.knots[3 + j] + s * (spline.knots[4 + j] - spline.knots[3 + j]));
        params.push_back(spline.knots[spline.points.size()]);
        oracle.Add("bspline", spline.name, Fields(BSplineCommand(spline, params)));
    }
    const auto answers = oracle.Run();
    for (const Spline* spline : cubics) {
        ASSERT_EQ(MakeNurbs(*spline)->Convert2Beziers(chain.Put()), S_OK) << spline->name;
        const auto curve = chain.As<IUxGeCurve2d>();
        const auto& expected = answers.at(spline->name);
        // Walks the answers in the order the parameters were pushed, so these loops must mirror
        // the ones above exactly.
        size_t at = 0;
        for (size_t j = 0; j + 3 < spline->points.size(); ++j) {
            for (const double s : {0.0, 0.3, 0.75}) {
                com::ComPtr<IUxGePoint2d> point;
                // The chain's parameter counts segments and not knots: 1.3 is the second segment
                // at 0.3, compared with the spline 0.3 of the way through its second span.
                ASSERT_EQ(curve->GetPointByParam(j + s, point.Put()), S_OK);
                ExpectPoint(point.Get(), {expected[at], expected[at + 1]},
                            std::string(spline->name) + " span " + std::to_string(j), 1e-9);
                at += 2;
            }
        }
        // After the loops the index stands on the last pair, the answer for knot n, where the
        // chain has to end.
        const Xy end = ChainPoints(chain.Get()).back();
        EXPECT_NEAR(end.x, expected[at], 1e-9) << spline->name;
        EXPECT_NEAR(end.y, expected[at + 1], 1e-9) << spline->name;
    }
}

}  // namespace
