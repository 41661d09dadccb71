// The composite curve's rows of the geometry bridge, reached directly: composites into
// platform/ge composites and back, with the Bezier and NURBS members that the bridge's other rows
// leave out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/geometry/CompositeBridge.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeCompositeCurve2d.h"
#include "core/geometry/UxGeLineSeg2d.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"

namespace {

using Curve = com::ComPtr<IUxGeCurve2d>;

// The helpers below use EXPECT rather than ASSERT because an ASSERT needs a void function; after a
// failed Create the curve is still returned and the test goes on.
Curve Segment(ge::Point2d a, ge::Point2d b) {
    Curve curve;
    EXPECT_EQ(ux::UxGeLineSeg2d::Create(a, b, curve.Put()), S_OK);
    return curve;
}

// The points are control points of joined cubics: each segment after the first reuses the last
// point before it, so n segments take 3n + 1 points.
Curve Chain(std::vector<ge::Point2d> points) {
    Curve curve;
    EXPECT_EQ(ux::UxGeBezier::Create(std::move(points), curve.Put()), S_OK);
    return curve;
}

// A clamped curve needs points + degree + 1 knots: three points of degree 2 take the six knots
// used below.
Curve Nurbs(int degree, std::vector<double> knots, std::vector<ge::Point2d> points) {
    Curve curve;
    EXPECT_EQ(ux::UxGeNurbCurve2d::Create(degree, std::move(knots), std::move(points), curve.Put()), S_OK);
    return curve;
}

Curve Composite(ux::CurveList pieces) {
    Curve curve;
    EXPECT_EQ(ux::UxGeCompositeCurve2d::Create(std::move(pieces), curve.Put()), S_OK);
    return curve;
}

// Seven points make two cubics that share (9, 0). The ends (4, 0) and (14, 0) meet the
// neighbouring pieces of the composite in the first test.
const std::vector<ge::Point2d> kTwoSegments = {{4, 0}, {5, 3}, {8, 3}, {9, 0}, {10, -3}, {13, -3}, {14, 0}};

// Points of the chain at its parameters, for checking that a converted curve passes through them.
std::vector<ge::Point2d> ChainPointsAt(IUxGeCurve2d* chain, const std::vector<double>& params) {
    std::vector<ge::Point2d> points;
    for (const double p : params) {
        com::ComPtr<IUxGePoint2d> point;
        EXPECT_EQ(chain->GetPointByParam(p, point.Put()), S_OK);
        // A point that was not handed out stays NaN, and a NaN coordinate fails every EXPECT_NEAR
        // it is compared in.
        double x = NAN, y = NAN;
        if (point) point->get(&x, &y);
        points.push_back({x, y});
    }
    return points;
}

TEST(CompositeBridge, ConvertsEveryMemberIncludingBezierChainsAndNurbsCurves) {
    const Curve chain = Chain(kTwoSegments);
    // Five pieces go in and three come out: the NURBS curve without data and the last chain, whose
    // two points are too few for a cubic, are dropped without failing the conversion.
    const Curve composite =
        Composite({Segment({0, 0}, {4, 0}), chain, Nurbs(2, {0, 0, 0, 1, 1, 1}, {{14, 0}, {15, 2}, {16, 0}}),
                   // Nothing to follow: left out rather than handed over as null.
                   com::MakeObject<ux::UxGeNurbCurve2d>().As<IUxGeCurve2d>(), Chain({{16, 0}, {17, 0}})});
    const auto converted = ux::ConvertUxCurveToAcGe(composite.Get());
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->type(), ge::EntityId::kCompositeCrv2d);
    // The type check above has to come first, since static_cast does not check the class itself.
    const auto& members = static_cast<const ge::CompositeCurve2d&>(*converted).curves();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->type(), ge::EntityId::kLineSeg2d);
    EXPECT_EQ(members[1]->type(), ge::EntityId::kCompositeCrv2d);  // the chain's two segments
    EXPECT_EQ(members[2]->type(), ge::EntityId::kNurbCurve2d);
    // The chain's parameter runs one unit per segment, so 0.3 lies in the first cubic, 1 is the
    // join at (9, 0) and 1.7 lies in the second.
    for (const ge::Point2d& p : ChainPointsAt(chain.Get(), {0, 0.3, 1, 1.7, 2}))
        EXPECT_NEAR(converted->distanceTo(p), 0, 1e-9) << p.x << ", " << p.y;
    // At u = 0.5 the weights are 1/4, 1/2, 1/4, so y = 2/2 = 1 and x = 15.
    EXPECT_NEAR(converted->distanceTo({15, 1}), 0, 1e-9);  // the parabola's top
    EXPECT_NEAR(converted->distanceTo({16, 0}), 0, 1e-9);
}

TEST(CompositeBridge, AOnePieceCompositeIsThatPiece) {
    // The temporary composite is gone after this statement, so the checks below use a result that
    // has to stand without it.
    const auto line = ux::ConvertUxCurveToAcGe(Composite({Segment({1, 2}, {3, 4})}).Get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->type(), ge::EntityId::kLineSeg2d);
    // Four points are one cubic, which comes back as a single NURBS curve; the two cubics of the
    // test above came back as a composite.
    const auto chain = ux::ConvertUxCurveToAcGe(Composite({Chain({{0, 0}, {1, 1}, {2, 1}, {3, 0}})}).Get());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->type(), ge::EntityId::kNurbCurve2d);
    // Nothing convertible, or nothing at all: no curve.
    EXPECT_FALSE(ux::ConvertUxCurveToAcGe(Composite({Chain({{0, 0}})}).Get()));
    // An empty composite can be created, and only its conversion yields nothing.
    EXPECT_FALSE(ux::ConvertUxCurveToAcGe(Composite({}).Get()));
}

TEST(CompositeBridge, ReadsPlatformComposites) {
    std::vector<ge::CurvePtr> inner;
    // This composite of one line stays a composite when read; only the other direction unwraps a
    // single piece.
    inner.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d{9, 0}, ge::Point2d{9, 5}));
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d{0, 0}, ge::Point2d{2, 0}));
    members.push_back(
        std::make_unique<ge::CircArc2d>(ge::Point2d{3, 0}, 1.0, 0.0, 3.14159, ge::Vector2d::kXAxis, true));
    const std::vector<ge::Point2d> controls = {{4, 0}, {5, 2}, {7, 2}, {8, 0}, {9, 0}};
    // Five controls of degree 3 take nine knots. The one inner knot, 0.5, splits the curve into
    // two spans.
    members.push_back(std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 0, 0, 0, 0.5, 1, 1, 1, 1}), controls));
    // A rational curve has no class here: left out.
    members.push_back(std::make_unique<ge::NurbCurve2d>(2, ge::KnotVector({0, 0, 0, 1, 1, 1}),
                                                        std::vector<ge::Point2d>{{9, 0}, {9, 1}, {9, 2}},
                                                        std::vector<double>{1, 2, 1}));
    members.push_back(std::make_unique<ge::CompositeCurve2d>(std::move(inner)));
    const ge::CompositeCurve2d composite(std::move(members));
    const auto ours = ux::CreateUxCurveFromAcGe(&composite);
    ASSERT_TRUE(ours);
    const auto* converted = dynamic_cast<ux::UxGeCompositeCurve2d*>(ours.Get());
    ASSERT_NE(converted, nullptr);
    const UXGEOTYPE types[] = {UxLine2dType, UxCircArc2dType, UxBezierCurve2dType, UxCompositeCurve2dType};
    // Five members went in; the rational curve is the one missing, and the others keep their
    // order.
    ASSERT_EQ(converted->Pieces().size(), std::size(types));
    for (size_t i = 0; i < std::size(types); ++i) {
        UXGEOTYPE type{};
        ASSERT_EQ(converted->Pieces()[i]->get_type(&type), S_OK);
        EXPECT_EQ(type, types[i]) << i;
    }
    // The cubic spline's chain follows it: one segment per knot span.
    const Curve& chain = converted->Pieces()[2];
    double total = 0;
    ASSERT_EQ(chain->GetTotalParam(&total), S_OK);
    EXPECT_EQ(total, 2);
    // Index 2 is the same spline on both sides because the member left out comes after it.
    const auto& spline = static_cast<const ge::NurbCurve2d&>(*composite.curves()[2]);
    for (const double u : {0.0, 0.2, 0.5, 0.8, 1.0}) {
        const ge::Point2d expected = spline.evalPoint(u);
        // Each span is 0.5 wide in u and 1 wide in the chain, hence the factor 2: u = 0.8 is chain
        // parameter 1.6, in the second cubic.
        const ge::Point2d actual = ChainPointsAt(chain.Get(), {u * 2}).front();
        EXPECT_NEAR(actual.x, expected.x, 1e-9) << u;
        EXPECT_NEAR(actual.y, expected.y, 1e-9) << u;
    }
}

}  // namespace
