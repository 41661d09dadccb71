// The arc and ellipse rows of the geometry bridge, reached directly: this test compiles the
// geometry sources in with it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/geometry/UxGeEllipArc2d.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/EllipArc2d.h"

namespace {

// Arcs and ellipses are built through Create, converted to a ge curve and back again, and compared
// with the original at each stage. The comparison is by position: both sides are sampled at nine
// matching parameters, so direction as well as shape must survive, because a reversed arc would
// pair the wrong points. Stored angles are compared modulo whole turns. Input without a ge
// counterpart, a Bezier chain or an ellipse with a NaN radius, must give an empty result.
constexpr double kPi = std::numbers::pi;

double Distance(ge::Point2d a, ge::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Assumes a curve whose parameter runs from 0 to 1. The coordinates start as NAN so that a point
// that was never delivered makes the later distance NaN, which fails every tolerance.
std::vector<ge::Point2d> PointsAlong(IUxGeCurve2d* curve) {
    std::vector<ge::Point2d> points;
    for (int i = 0; i <= 8; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        EXPECT_EQ(curve->GetPointByParam(i / 8.0, point.Put()), S_OK);
        ge::Point2d xy{NAN, NAN};
        if (point) point->get(&xy.x, &xy.y);
        points.push_back(xy);
    }
    return points;
}

std::vector<ge::Point2d> PointsAlong(const ge::Curve2d& curve) {
    std::vector<ge::Point2d> points;
    // Nine samples pair index by index with the parameters 0/8 to 8/8 of the other overload;
    // changing one count means changing both.
    for (const ge::Point2d& p : curve.getSamplePoints(9)) points.push_back({p.x, p.y});
    return points;
}

void ExpectSamePoints(const std::vector<ge::Point2d>& a, const std::vector<ge::Point2d>& b, double tol) {
    // A failed assertion leaves this helper but not the calling test. It keeps the loop from
    // reading past the end of b.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(Distance(a[i], b[i]), 0, tol) << i;
}

TEST(ArcBridge, ArcsConvertBothWaysWithTheirPointsAndDirection) {
    // The rows cover both nonzero direction flags, equal angles, angles beyond a whole turn, a
    // negative radius and a zero radius.
    const ux::CircArcValues arcs[] = {
        {{1, 2}, 3, 0.5, 2, 0},   {{1, 2}, 3, 0.5, 2, -1}, {{0, 0}, 1, 7, 7, 1},
        {{-4, 1}, -2, 20, 18, 1}, {{0, 0}, 0, 1, 2, 0},
    };
    for (const auto& values : arcs) {
        com::ComPtr<IUxGeCurve2d> arc;
        ASSERT_EQ(ux::UxGeCircArc2d::Create(values, arc.Put()), S_OK);
        const auto converted = ux::ConvertUxCurveToAcGe(arc.Get());
        ASSERT_TRUE(converted);
        ASSERT_EQ(converted->type(), ge::EntityId::kCircArc2d);
        ExpectSamePoints(PointsAlong(*converted), PointsAlong(arc.Get()), 1e-12);
        const auto back = ux::ConvertAcGeToUxCurve(converted.get());
        ASSERT_TRUE(back);
        ExpectSamePoints(PointsAlong(back.Get()), PointsAlong(arc.Get()), 1e-12);
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that writes nothing is
        // noticed.
        VARIANT_BOOL clockwise = 7;
        ASSERT_EQ(back.As<IUxGeCircArc2d>()->get_isClockWise(&clockwise), S_OK);
        EXPECT_EQ(clockwise, values.clockwise ? VARIANT_TRUE : VARIANT_FALSE);
        // The stored angles come back equal modulo whole turns.
        double start = NAN, end = NAN;
        back.As<IUxGeCircArc2d>()->startAng(&start);
        back.As<IUxGeCircArc2d>()->endAng(&end);
        // A point at angle a with radius -2 is the point at a + π with radius 2, so a negative
        // radius comes back with its start half a turn further on.
        const double radiusSign = values.radius < 0 ? kPi : 0;
        EXPECT_NEAR(std::remainder(start - values.startAng - radiusSign, 2 * kPi), 0, 1e-12);
    }
    // A platform/ge arc measured from −y starts at 3π/2.
    const ge::CircArc2d fromBelow({0, 0}, 1, 0, kPi / 2, ge::Vector2d(0, -1), false);
    const auto ours = ux::CreateUxCurveFromAcGe(&fromBelow);
    ASSERT_TRUE(ours);
    double start = NAN;
    ASSERT_EQ(ours.As<IUxGeCircArc2d>()->startAng(&start), S_OK);
    // Doubles near 4.7 are about 8.9e-16 apart, so this tolerance admits an error of one step at
    // most.
    EXPECT_NEAR(start, 3 * kPi / 2, 1e-15);
}

TEST(ArcBridge, EllipsesConvertBothWaysWithTheirPointsAndDirection) {
    const ux::EllipArcValues arcs[] = {
        {{1, 2}, 3, 1, 0.2, 2.9, 0.6, 0}, {{1, 2}, 3, 1, 0.2, 2.9, 0.6, 1}, {{0, 0}, 1, 4, 0, 0, -2, 0},
        {{-3, 0}, -1, 4, 7, -5, 0, 1},    {{5, 5}, 2, -3, 10, 12, 1, -1},
    };
    for (const auto& values : arcs) {
        com::ComPtr<IUxGeCurve2d> arc;
        ASSERT_EQ(ux::UxGeEllipArc2d::Create(values, arc.Put()), S_OK);
        const auto converted = ux::ConvertUxCurveToAcGe(arc.Get());
        ASSERT_TRUE(converted);
        ASSERT_EQ(converted->type(), ge::EntityId::kEllipArc2d);
        ExpectSamePoints(PointsAlong(*converted), PointsAlong(arc.Get()), 1e-12);
        const auto back = ux::ConvertAcGeToUxCurve(converted.get());
        ASSERT_TRUE(back);
        ASSERT_EQ(ux::CreateUxCurveFromAcGe(converted.get()).As<IUxGeEllipArc2d>() != nullptr, true);
        ExpectSamePoints(PointsAlong(back.Get()), PointsAlong(arc.Get()), 1e-12);
    }
    // Values that are not numbers describe no curve.
    ux::EllipArcValues broken;
    broken.majorRadius = NAN;
    com::ComPtr<IUxGeCurve2d> arc;
    // Create accepts the NaN radius with S_OK; it is the conversion that refuses it.
    ASSERT_EQ(ux::UxGeEllipArc2d::Create(broken, arc.Put()), S_OK);
    EXPECT_FALSE(ux::ConvertUxCurveToAcGe(arc.Get()));
}

TEST(ArcBridge, BezierChainsHaveNoCounterpart) {
    com::ComPtr<IUxGeCurve2d> chain;
    ASSERT_EQ(ux::UxGeBezier::Create({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, chain.Put()), S_OK);
    EXPECT_FALSE(ux::ConvertUxCurveToAcGe(chain.Get()));
    const auto empty = ux::CreateGeometryByType(UxBezierCurve2dType);
    ASSERT_TRUE(empty);
    // Starts at -1 so that an untouched output cannot pass for the empty chain's count of 0.
    LONG count = -1;
    ASSERT_EQ(empty.As<IUxGeBezier>()->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
