// The topology helpers: the curve–rectangle test, line directions,
// and the conversions between curve classes.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"
#include "tests/core/geometry/TopoCases.h"

namespace {

using namespace core_test;

TEST(Topo, PolylinesMeetTheRectangleWhereOneOfTheirSegmentsDoes) {
    struct Case {
        const char* name;
        std::vector<Xy> points;
        bool meets;
    };
    const Case cases[] = {
        // Its box holds the rectangle's corner, but it turns round the corner outside.
        {"round the corner", {{-1, 3}, {-1, -1}, {3, -1}}, false},
        {"into the rectangle", {{-1, 3}, {-1, -1}, {3, 1}}, true},
        {"round the rectangle", {{-1, -1}, {11, -1}, {11, 6}, {-1, 6}, {-1, -1}}, false},
        {"wholly inside", {{1, 1}, {2, 3}, {4, 1}}, true},
        {"one vertex, inside", {{1, 1}}, true},
        {"no vertex", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Meets(MakePolyline(c.points).As<IUxGeCurve2d>().Get(), kRect), c.meets ? VARIANT_TRUE : VARIANT_FALSE)
            << c.name;
}

TEST(Topo, GetIsIntersectBoundChecksItsArguments) {
    const auto topo = MakeTopo();
    const auto segment = MakeSegment(0, 0, 1, 1).As<IUxGeCurve2d>();
    const auto bound = MakeBound(kRect);
    VARIANT_BOOL meets = 7;
    EXPECT_EQ(topo->GetIsIntersectBound(segment.Get(), bound.Get(), nullptr), E_POINTER);
    EXPECT_EQ(topo->GetIsIntersectBound(nullptr, bound.Get(), &meets), E_INVALIDARG);
    EXPECT_EQ(meets, VARIANT_FALSE);
    meets = 7;
    EXPECT_EQ(topo->GetIsIntersectBound(segment.Get(), nullptr, &meets), E_INVALIDARG);
    EXPECT_EQ(meets, VARIANT_FALSE);
}

TEST(Topo, LineAngleLiesInAFullTurnFromZero) {
    struct Case {
        Ends line;
        double angle;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, 0},
        {{0, 0, 1, 1}, kPi / 4},
        {{0, 0, -1, 0}, kPi},
        {{0, 0, 0, -1}, 3 * kPi / 2},
        {{0, 0, 1, -1}, 7 * kPi / 4},
        {{2, 3, 2, 3 + 1e-7}, 0},  // shorter than a millionth
        // Falling by less than the rounding of its length: 0, not 2π.
        {{0, 1e-9, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        double angle = NAN;
        ASSERT_EQ(MakeTopo()->LineAngle(c.line.x1, c.line.y1, c.line.x2, c.line.y2, &angle), S_OK);
        EXPECT_NEAR(angle, c.angle, 1e-12) << c.line.x2 << ", " << c.line.y2;
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * kPi);
    }
    EXPECT_EQ(MakeTopo()->LineAngle(0, 0, 1, 1, nullptr), E_POINTER);
}

TEST(Topo, ConvertsCirclesAndEllipsesToBezierChains) {
    const auto topo = MakeTopo();
    auto circle = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    ASSERT_EQ(circle->setCR(MakePoint(1, 2).Get(), 3), S_OK);
    com::ComPtr<IUxGeBezier> chain;
    ASSERT_EQ(topo->ConvertCircle2Bezier(circle.Get(), chain.Put()), S_OK);
    const auto points = ChainPoints(chain.Get());
    ASSERT_EQ(points.size(), 37u);  // twelve segments of 30 degrees
    for (size_t i = 0; i < points.size(); i += 3)
        EXPECT_NEAR(std::hypot(points[i].x - 1, points[i].y - 2), 3, 1e-12) << i;

    auto ellipse = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    ASSERT_EQ(ellipse->setAngles(0, kPi / 2), S_OK);
    ASSERT_EQ(topo->ConvertEllipse2Bezier(ellipse.Get(), chain.Put()), S_OK);
    EXPECT_EQ(ChainPoints(chain.Get()).size(), 10u);  // a quarter: three segments

    chain = nullptr;
    ASSERT_EQ(topo->ConvertCircle2Bezier(nullptr, chain.Put()), S_OK);
    EXPECT_FALSE(chain);
    EXPECT_EQ(topo->ConvertCircle2Bezier(circle.Get(), nullptr), E_POINTER);
    EXPECT_EQ(topo->ConvertEllipse2Bezier(ellipse.Get(), nullptr), E_POINTER);
}

TEST(Topo, ConvertsBezierChainsToCubicNurbsPieces) {
    // Two segments and a point behind them that belongs to no segment.
    const std::vector<Xy> points = {{0, 0}, {1, 3}, {4, 3}, {5, 0}, {6, -3}, {9, -3}, {10, 0}, {11, 1}};
    auto chain = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points) chain->Add(p.x, p.y);
    com::ComPtr<IUxGeCurve2d> result;
    ASSERT_EQ(MakeTopo()->ConvertBezier2Nurbs(chain.Get(), result.Put()), S_OK);
    ASSERT_EQ(TypeOf(result.Get()), UxCompositeCurve2dType);
    const auto composite = result.As<IUxGeCompositeCurve2d>();
    LONG count = 0;
    ASSERT_EQ(composite->GetCount(&count), S_OK);
    ASSERT_EQ(count, 2);
    const auto asChain = chain.As<IUxGeCurve2d>();
    for (LONG k = 0; k < count; ++k) {
        com::ComPtr<IUxGeCurve2d> piece;
        ASSERT_EQ(composite->GetCurve(k, piece.Put()), S_OK);
        ASSERT_EQ(TypeOf(piece.Get()), UxNurbCurve2dType);
        // The piece is the segment: its samples are the chain's points at the same parameters.
        com::ComPtr<IUxGePoint2dArray> samples;
        ASSERT_EQ(piece->getSamplePoints(5, samples.Put()), S_OK);
        const auto sampled = PointsOf(samples.Get());
        ASSERT_EQ(sampled.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            com::ComPtr<IUxGePoint2d> expected;
            ASSERT_EQ(asChain->GetPointByParam(k + i / 4.0, expected.Put()), S_OK);
            ExpectPoint(MakePoint(sampled[i].x, sampled[i].y).Get(), PointValue(expected.Get()),
                        "segment " + std::to_string(k) + " at " + std::to_string(i / 4.0), 1e-12);
        }
        // The chain's own end point would be its last point, which belongs to no segment.
        EXPECT_EQ(sampled.back(), points[3 * k + 3]) << "end of segment " << k;
    }
    // A chain without a segment gives an empty composite; no chain gives nothing.
    ASSERT_EQ(MakeTopo()->ConvertBezier2Nurbs(Make<IUxGeBezier>(CLSID_UxGeBezier).Get(), result.Put()), S_OK);
    ASSERT_EQ(result.As<IUxGeCompositeCurve2d>()->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(MakeTopo()->ConvertBezier2Nurbs(nullptr, result.Put()), S_OK);
    EXPECT_FALSE(result);
    EXPECT_EQ(MakeTopo()->ConvertBezier2Nurbs(chain.Get(), nullptr), E_POINTER);
}

TEST(Topo, ArcsAndChainsMeetTheRectangleAlongTheirCurve) {
    // A circle round the rectangle does not meet it; one through its corner does.
    auto around = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    around->setCR(MakePoint(5, 2.5).Get(), 20);
    EXPECT_EQ(Meets(around.As<IUxGeCurve2d>().Get(), kRect), VARIANT_FALSE);
    auto throughCorner = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    throughCorner->setCR(MakePoint(-1, -1).Get(), 1.5);
    EXPECT_EQ(Meets(throughCorner.As<IUxGeCurve2d>().Get(), kRect), VARIANT_TRUE);
    // A chain whose control box overlaps the rectangle but whose curve bends away from it.
    auto chain = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : std::vector<Xy>{{-4, 8}, {-4, 2}, {-4, 2}, {2, 8}}) chain->Add(p.x, p.y);
    EXPECT_EQ(Meets(chain.As<IUxGeCurve2d>().Get(), kRect), VARIANT_FALSE);
}

}  // namespace
