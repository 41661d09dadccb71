/*
 * Checks the conversion of curves between the core's COM objects and the geometry library's
 * classes, in both directions. Tables of cases cover arcs, ellipses, polylines, splines and
 * composites, and mostly compare the resulting kind together with the start and end points, so
 * that a change of representation cannot move the curve. Separate tests cover null and non-finite
 * input, size limits and who holds the reference. The last test sends seeded random curves to the
 * geometry library and back and measures samples of the result against the source.
 */
#include "commands/base/geometry/CurveConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/NurbCurve2d.h"
#include "tests/commands/base/CoreCurves.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using core_test::kPi;

XY Of(const ge::Point2d& p) { return {p.x, p.y}; }

// The arc's stored angles and direction, as the core hands them out.
struct ArcAngles {
    double start, end;
    bool clockwise;
};

ArcAngles AnglesOf(IUxGeCircArc2d* arc) {
    // NaN marks angles that were never written, so a failed getter cannot pass for an angle of
    // zero.
    ArcAngles a{NAN, NAN, false};
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    arc->startAng(&a.start);
    arc->endAng(&a.end);
    arc->get_isClockWise(&clockwise);
    // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE instead of with 1 or true.
    a.clockwise = clockwise != VARIANT_FALSE;
    return a;
}

template <class Function>
HRESULT ResultOf(Function&& function) {
    // Gives the result code that a failing conversion turns into at a guarded call, so that tests
    // can compare it with E_INVALIDARG. A function that returns normally gives S_OK.
    return com::GuardCall([&] {
        function();
        return S_OK;
    });
}

// The composite takes over the curves; the caller's list is moved from.
std::unique_ptr<ge::CompositeCurve2d> GeComposite(std::vector<ge::CurvePtr> curves) {
    return std::make_unique<ge::CompositeCurve2d>(std::move(curves));
}

template <class... Curves>
std::vector<ge::CurvePtr> GeList(Curves... curves) {
    // A braced list would copy its elements, so the curves are moved in one by one. The comma fold
    // keeps the argument order, and pointers to derived curves convert on the way in.
    std::vector<ge::CurvePtr> list;
    (list.push_back(std::move(curves)), ...);
    return list;
}

ge::CurvePtr GeLine(XY s, XY e) {
    return std::make_unique<ge::LineSeg2d>(ge::Point2d(s.x, s.y), ge::Point2d(e.x, e.y));
}

// A cubic on knots 0,0,0,0,1,1,1,1 (optionally weighted or flagged periodic) or a quadratic.
ge::CurvePtr GeNurbs(int degree, std::vector<double> weights = {}, bool periodic = false) {
    // The end knots are repeated degree + 1 times, which makes a single span that starts and ends
    // on its outer control points. For degree 2 the knots are 0,0,0,1,1,1 and only the first three
    // points remain.
    std::vector<double> knots(degree + 1, 0.0);
    knots.insert(knots.end(), degree + 1, 1.0);
    std::vector<ge::Point2d> points{{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    points.resize(degree + 1);
    return std::make_unique<ge::NurbCurve2d>(degree, ge::KnotVector(knots), points, weights, periodic);
}

// Geometry library to core --------------------------------------------------------------------------

struct CircArcCase {
    // The start and end angles are measured from the reference direction, while the expected ones
    // are the angles the core arc stores.
    const char* what;
    double referenceAngle, start, end;
    bool clockwise;
    ArcAngles expected;  // the core arc's angles
};

class GeCircArcsToCore : public testing::TestWithParam<CircArcCase> {};

// Counter-clockwise angles are added to the reference angle and clockwise ones subtracted from it.
// With a reference of pi/2 and angles 0 to pi/2, that gives pi/2 to pi one way and pi/2 to 0 the
// other.
TEST_P(GeCircArcsToCore, KeepTheirPointsAndTakeTheirAnglesFromTheReference) {
    const auto& c = GetParam();
    const ge::Vector2d reference{std::cos(c.referenceAngle), std::sin(c.referenceAngle)};
    const ge::CircArc2d arc({1, 2}, 3, c.start, c.end, reference, c.clockwise);
    const Curve core = AcGeCircArcToCore(arc);
    const ArcAngles angles = AnglesOf(core.As<IUxGeCircArc2d>().Get());
    EXPECT_NEAR(angles.start, c.expected.start, 1e-12);
    EXPECT_NEAR(angles.end, c.expected.end, 1e-12);
    EXPECT_EQ(angles.clockwise, c.expected.clockwise);
    // The angles alone could be consistent and still wrong, so the end points are compared with
    // those the library computes itself.
    ExpectNear(Start(core.Get()), Of(arc.startPoint()), "start");
    ExpectNear(End(core.Get()), Of(arc.endPoint()), "end");
}

INSTANTIATE_TEST_SUITE_P(
    CurveConversions, GeCircArcsToCore,
    testing::Values(CircArcCase{"CounterClockwiseAsItIs", 0, 0.5, 2, false, {0.5, 2, false}},
                    CircArcCase{"ClockwiseTakesReferenceMinusAngle", 0, 0, kPi / 2, true, {0, -kPi / 2, true}},
                    CircArcCase{"ClockwiseTurnedReference", kPi / 2, 0, kPi / 2, true, {kPi / 2, 0, true}},
                    // The reference vector counts in both directions, or the arc would move.
                    CircArcCase{"CounterClockwiseTurnedReference", kPi / 2, 0, kPi / 2, false, {kPi / 2, kPi, false}}),
    [](const auto& info) { return std::string(info.param.what); });

// A clockwise ellipse is turned by -pi and its angles become pi - a. Turning flips both axes,
// cos(pi - a) is -cos(a) and sin(pi - a) is sin(a). The major part is therefore unchanged and the
// minor part changes sign, as the reversed minor axis demands.
TEST(CurveConversions, ClockwiseGeEllipseTakesPiMinusItsAnglesAndItsAxisLessPi) {
    const double axis = 0.3;
    const ge::Vector2d major{std::cos(axis), std::sin(axis)};
    for (const bool clockwise : {false, true}) {
        // The direction follows from the axes: a minor axis on the other side of the major one
        // makes the ellipse clockwise. The assertion below confirms it before the angles are
        // judged.
        const ge::Vector2d minor = clockwise ? -major.perpVector() : major.perpVector();
        const ge::EllipArc2d arc({1, 2}, major, minor, 5, 2, 0.25, 2.0);
        ASSERT_EQ(arc.isClockWise(), clockwise);
        const Curve core = AcGeEllipArcToCore(arc);
        const auto ellipse = core.As<IUxGeEllipArc2d>();
        double rotation = 0, start = 0, end = 0;
        ellipse->get_RotateAngle(&rotation);
        ellipse->startAng(&start);
        ellipse->endAng(&end);
        EXPECT_NEAR(rotation, clockwise ? axis - kPi : axis, 1e-12);
        EXPECT_NEAR(start, clockwise ? kPi - 0.25 : 0.25, 1e-12);
        EXPECT_NEAR(end, clockwise ? kPi - 2.0 : 2.0, 1e-12);
        ExpectNear(Start(core.Get()), Of(arc.startPoint()), clockwise ? "clockwise start" : "start");
        ExpectNear(End(core.Get()), Of(arc.endPoint()), clockwise ? "clockwise end" : "end");
    }
}

// The two expectations differ for a single point: AcGePolylineToCore gives nothing, whereas
// AcGeCurveToCore gives a point entity.
struct PolylineCase {
    const char* what;
    Points fitPoints;
    bool made;               // AcGePolylineToCore gives a polyline
    UXGEOTYPE importedKind;  // what AcGeCurveToCore gives, UxEnvelopeType for null
};

class GePolylinesToCore : public testing::TestWithParam<PolylineCase> {};

TEST_P(GePolylinesToCore, GivePolylinesPointsOrNothing) {
    const auto& c = GetParam();
    std::vector<ge::Point2d> points;
    for (const XY& p : c.fitPoints) points.emplace_back(p.x, p.y);
    const ge::Polyline2d polyline(points);
    const Curve core = AcGePolylineToCore(polyline);
    // A wrong answer stops the test here; the null that is right for the short polylines is then
    // skipped by the condition below.
    ASSERT_EQ(bool(core), c.made);
    if (core) {
        EXPECT_EQ(PolylinePoints(core.Get()), c.fitPoints);
    }
    const auto imported = AcGeCurveToCore(&polyline, 1);
    // Null is mapped to UxEnvelopeType, which none of these conversions is expected to give, so
    // that one comparison covers both outcomes.
    EXPECT_EQ(imported ? Kind(imported.Get()) : UxEnvelopeType, c.importedKind);
    if (c.importedKind == UxPointEnt2dType) {
        EXPECT_EQ(Read(imported.As<IUxGePoint2d>().Get()), c.fitPoints.front());
    }
}

INSTANTIATE_TEST_SUITE_P(CurveConversions, GePolylinesToCore,
                         testing::Values(PolylineCase{"NoPoint", {}, false, UxEnvelopeType},
                                         PolylineCase{"OnePointIsAPoint", {{3, 4}}, false, UxPointEnt2dType},
                                         PolylineCase{"TwoPoints", {{3, 4}, {5, 6}}, true, UxPolyline2dType},
                                         PolylineCase{"ThreePoints", {{0, 0}, {1, 1}, {2, 0}}, true, UxPolyline2dType}),
                         [](const auto& info) { return std::string(info.param.what); });

// A composite of one line comes over as the line itself, without a composite around it.
TEST(CurveConversions, GeCompositesGiveTheirOnlyMemberAFlatCompositeOrNothing) {
    const auto one = GeComposite(GeList(GeLine({0, 0}, {1, 0})));
    EXPECT_EQ(Kind(AcGeCurvesToCoreEntity(*one).Get()), UxLine2dType);

    // A nested composite gives its members, not a member of its own.
    const auto nested = GeComposite(GeList(
        GeLine({0, 0}, {1, 0}), GeComposite(GeList(GeLine({1, 0}, {2, 0}), std::make_unique<ge::CircArc2d>(
                                                                               ge::Point2d{3, 0}, 1, kPi, 2 * kPi)))));
    const auto flat = AcGeCurvesToCoreEntity(*nested).As<IUxGeCompositeCurve2d>();
    ASSERT_TRUE(flat);
    // Two lines and an arc at the top level show that the nested members moved up in their
    // original order.
    EXPECT_EQ(Kinds(flat.Get()), (std::vector<UXGEOTYPE>{UxLine2dType, UxLine2dType, UxCircArc2dType}));

    // A polyline of one point becomes a point entity when converted alone, but as the only member
    // it leaves the composite without a curve, and the result is null. The same holds for an empty
    // composite.
    const auto onlyAPoint = GeComposite(GeList(std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{1, 1}})));
    EXPECT_FALSE(AcGeCurvesToCoreEntity(*onlyAPoint));
    EXPECT_FALSE(AcGeCurvesToCoreEntity(ge::CompositeCurve2d()));
}

struct ImportCase {
    const char* what;
    // The row holds a function that makes the curve, because test parameters are copied and an
    // owned curve cannot be shared between copies. It also gives each test a fresh curve.
    std::function<ge::CurvePtr()> curve;
    int32_t supportArc;
    UXGEOTYPE kind;
};

class ImportedCurves : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportedCurves, BecomeTheKindTheSettingAndTheirShapeCallFor) {
    const auto& c = GetParam();
    // The source has to outlive the conversion, as its end points are compared with the result
    // afterwards.
    const auto curve = c.curve();
    const auto core = AcGeCurveToCore(curve.get(), c.supportArc);
    ASSERT_TRUE(core);
    EXPECT_EQ(Kind(core.Get()), c.kind);
    // Whatever the kind, the converted curve starts and ends where the source does.
    ExpectNear(Start(core.As<IUxGeCurve2d>().Get()), Of(curve->startPoint()), "start");
    ExpectNear(End(core.As<IUxGeCurve2d>().Get()), Of(curve->endPoint()), "end");
}

ge::CurvePtr GeArc() { return std::make_unique<ge::CircArc2d>(ge::Point2d{1, 1}, 2, 0.5, 2.5); }
ge::CurvePtr GeEllipse() {
    return std::make_unique<ge::EllipArc2d>(ge::Point2d{1, 1}, ge::Vector2d{1, 0}, ge::Vector2d{0, 1}, 4, 2, 0.5, 4);
}

// The setting changes the outcome only for arcs and ellipses, which become Beziers when it is 0.
// Splines go by their shape: the cubic one becomes a Bezier under either setting, while quadratic,
// truly rational and periodic ones become polylines.
INSTANTIATE_TEST_SUITE_P(
    CurveConversions, ImportedCurves,
    testing::Values(ImportCase{"ArcKept", GeArc, 1, UxCircArc2dType},
                    ImportCase{"ArcAsBeziers", GeArc, 0, UxBezierCurve2dType},
                    ImportCase{"EllipseKept", GeEllipse, 1, UxEllipArc2dType},
                    ImportCase{"EllipseAsBeziers", GeEllipse, 0, UxBezierCurve2dType},
                    ImportCase{"Line",
                               [] {
                                   return GeLine({1, 2}, {3, 4});
                               },
                               0, UxLine2dType},
                    ImportCase{"CubicNurbs", [] { return GeNurbs(3); }, 1, UxBezierCurve2dType},
                    ImportCase{"CubicNurbsWithoutArcs", [] { return GeNurbs(3); }, 0, UxBezierCurve2dType},
                    ImportCase{"EqualWeightsArePolynomial",
                               [] {
                                   // Equal weights cancel out of the rational formula, so this
                                   // spline is the same curve as the one without weights and can
                                   // be a Bezier.
                                   return GeNurbs(3, {2, 2, 2, 2});
                               },
                               1, UxBezierCurve2dType},
                    ImportCase{"QuadraticNurbsIsDiscretised", [] { return GeNurbs(2); }, 1, UxPolyline2dType},
                    ImportCase{"RationalNurbsIsDiscretised",
                               [] {
                                   // Unequal weights bend the curve in a way a polynomial Bezier
                                   // cannot follow, so it is approximated by a polyline.
                                   return GeNurbs(3, {1, 2, 2, 1});
                               },
                               1, UxPolyline2dType},
                    ImportCase{"PeriodicNurbsIsDiscretised", [] { return GeNurbs(3, {}, true); }, 1, UxPolyline2dType},
                    ImportCase{"CompositeOfOneLine",
                               [] {
                                   return GeComposite(GeList(GeLine({0, 0}, {1, 0})));
                               },
                               0, UxLine2dType}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CurveConversions, ARationalQuarterCircleComesOverOnItsCircle) {
    // The cubic quarter circle: the rational quadratic one raised by a degree.
    const double w = std::sqrt(0.5), q = (1 + 2 * w) / 3, t = 2 * w / (1 + 2 * w);
    // Here w is about 0.7071, q 0.8047 and t 0.5858. At the middle of the span the weighted x sum
    // is 0.6036 and the weight sum 0.8536, which gives 0.7071, the point of the unit circle at 45
    // degrees.
    const ge::NurbCurve2d quarter(3, ge::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}), {{1, 0}, {1, t}, {t, 1}, {0, 1}},
                                  {1, q, q, 1});
    const auto core = AcGeCurveToCore(&quarter, 1);
    ASSERT_TRUE(core);
    ASSERT_EQ(Kind(core.Get()), UxPolyline2dType);
    const Points vertices = PolylinePoints(core.As<IUxGeCurve2d>().Get());
    // The check below looks at vertices only, so a bare chord between the two ends would pass it;
    // the count rules that out.
    ASSERT_GE(vertices.size(), 6u);
    // Leaving out the weights would move the inner vertices off the unit circle and fail here.
    for (const XY& p : vertices) EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6) << p.x << ", " << p.y;
}

TEST(CurveConversions, ACompositeWithArcsBecomesOneBezierChainWithoutArcSupport) {
    // A line, a polyline, then a nested composite holding a line and a half circle.
    const auto composite = GeComposite(GeList(
        GeLine({0, 0}, {1, 0}), std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{1, 0}, {2, 0}, {2, 1}}),
        GeComposite(
            GeList(GeLine({2, 1}, {3, 1}), std::make_unique<ge::CircArc2d>(ge::Point2d{4, 1}, 1, kPi, 2 * kPi)))));
    const auto chain = AcGeCurveToCore(composite.get(), 0);
    ASSERT_TRUE(chain);
    ASSERT_EQ(Kind(chain.Get()), UxBezierCurve2dType);
    const Points points = BezierPoints(chain.As<IUxGeCurve2d>().Get());
    // A straight span repeats its ends as control points, so a line takes four points. Each
    // further span shares its first point with the last one and adds three: 4 for the line, 6 for
    // the two polyline segments and 3 for the nested line make 13.
    const Points straight{{0, 0}, {0, 0}, {1, 0}, {1, 0},                   // the line
                          {1, 0}, {2, 0}, {2, 0},                           // the polyline, one span per segment
                          {2, 0}, {2, 1}, {2, 1}, {2, 1}, {3, 1}, {3, 1}};  // the nested line
    ASSERT_GT(points.size(), straight.size());
    ExpectNear(Points(points.begin(), points.begin() + straight.size()), straight, "straight spans");
    // A chain of n cubic spans has 3n + 1 points, so a remainder would mean an incomplete span.
    EXPECT_EQ((points.size() - 1) % 3, 0u);
    // The half circle around (4,1) with radius 1 runs from (3,1), where the nested line ends, to
    // (5,1).
    ExpectNear(points.back(), {5, 1}, "the arc's end");

    // With arc support the composite keeps its arc.
    const auto kept = AcGeCurveToCore(composite.get(), 1).As<IUxGeCompositeCurve2d>();
    ASSERT_TRUE(kept);
    // The arc sits in the nested composite, so finding it as the last entry shows that the members
    // were lifted to the top level here too.
    EXPECT_EQ(Kinds(kept.Get()).back(), UxCircArc2dType);
}

TEST(CurveConversions, NullsGiveNothing) {
    EXPECT_FALSE(AcGeCurveToCore(static_cast<const ge::Curve2d*>(nullptr), 0));
    EXPECT_FALSE(ArcsToBeziers(nullptr));
    EXPECT_EQ(CompositeContainsBezier(nullptr), 0);
    EXPECT_FALSE(CoreCurveToAcGe(nullptr));
    EXPECT_FALSE(CoreCompositeToAcGe(nullptr));
    EXPECT_FALSE(CoreBezierToAcGe(nullptr));
}

TEST(CurveConversions, TooManyPointsAreRefused) {
    // One point above the limit, which is the smallest list that must be refused. The points are
    // default-made, as the count alone decides.
    const ge::Polyline2d huge(std::vector<ge::Point2d>(static_cast<size_t>(kMaxSampleCount) + 1));
    EXPECT_EQ(ResultOf([&] { AcGePolylineToCore(huge); }), E_INVALIDARG);
}

// Core to core ---------------------------------------------------------------------------------------

TEST(CurveConversions, ArcsToBeziersChangesACompositeInPlace) {
    const auto composite = Composite({Line({0, 0}, {1, 0}), Arc({2, 0}, 1, kPi, 2 * kPi)});
    const Curve result = ArcsToBeziers(composite.As<IUxGeCurve2d>().Get());
    // The same object comes back, so references the caller already holds see the converted members
    // as well.
    EXPECT_TRUE(com::SameObject(result.Get(), composite.Get()));
    EXPECT_EQ(Kinds(composite.Get()), (std::vector<UXGEOTYPE>{UxLine2dType, UxBezierCurve2dType}));
    EXPECT_EQ(CompositeContainsBezier(composite.Get()), 1);

    // One member left: it is the answer, and the composite is emptied.
    const auto single = Composite({Arc({0, 0}, 1, 0, kPi)});
    // The arc became a Bezier and was handed out in place of the composite, so the caller must go
    // on with the result and not with the composite passed in.
    EXPECT_EQ(Kind(ArcsToBeziers(single.As<IUxGeCurve2d>().Get()).Get()), UxBezierCurve2dType);
    EXPECT_TRUE(Kinds(single.Get()).empty());

    // Kinds without arcs come back themselves.
    const Curve line = Line({0, 0}, {1, 1});
    EXPECT_EQ(ArcsToBeziers(line.Get()), line);
}

TEST(CurveConversions, CompositeContainsBezierAtAnyDepth) {
    // The Bezier is a member of the inner composite only, so a search of the direct members would
    // miss it.
    const auto deep =
        Composite({Line({0, 0}, {1, 0}), Composite({Bezier({{1, 0}, {2, 1}, {3, 1}, {4, 0}})}).As<IUxGeCurve2d>()});
    EXPECT_EQ(CompositeContainsBezier(deep.Get()), 1);
    EXPECT_EQ(CompositeContainsBezier(Composite({Line({0, 0}, {1, 0}), Arc({2, 0}, 1, kPi, 0)}).Get()), 0);
}

TEST(CurveConversions, SamePointPairsPairStartWithEitherControl) {
    // The arguments are start, first control, second control and end. The point near is 1e-7 off
    // in both coordinates and still counts as the same, while off is 2e-6 away and does not.
    const ge::Point2d a{0, 0}, b{3, 0}, near{1e-7, -1e-7}, off{2e-6, 0};
    EXPECT_TRUE(SamePointPairs(a, near, b, b));  // controls on their own ends
    EXPECT_TRUE(SamePointPairs(a, b, a, b));     // controls on the opposite ends
    EXPECT_FALSE(SamePointPairs(a, off, b, b));
    // Both controls lie at b while start and end lie at a, so neither pairing fits: the span runs
    // out to one side and back.
    EXPECT_FALSE(SamePointPairs(a, b, b, a));
}

// Core to geometry library --------------------------------------------------------------------------

TEST(CurveConversions, AClockwiseCoreArcBecomesTheReversedCounterClockwiseOne) {
    for (const bool clockwise : {true, false}) {
        // Both arcs cover the quarter between (2,0) and (0,-2), one from each end. Converted, each
        // must keep its own direction and its own start.
        const auto arc = clockwise ? CircArc({0, 0}, 2, 0, -kPi / 2, true) : CircArc({0, 0}, 2, -kPi / 2, 0, false);
        const auto converted = CoreCircArcToAcGe(arc);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->isClockWise(), clockwise);
        // The reference is the x axis, so the library's angles are counted from the same direction
        // as the core's.
        EXPECT_EQ(converted->refVec().x, 1.0);
        ExpectNear(Of(converted->startPoint()), clockwise ? XY{2, 0} : XY{0, -2}, "start");
        ExpectNear(Of(converted->endPoint()), clockwise ? XY{0, -2} : XY{2, 0}, "end");
    }
}

TEST(CurveConversions, AClockwiseCoreEllipseIsReversedOnlyAsACompositeMember) {
    // Clockwise from pi/2 to 0 with half axes 4 and 2, so the core curve runs from (0,2) to (4,0).
    const Curve ellipse = Ellipse({0, 0}, 4, 2, kPi / 2, 0, 0.0, true);
    const auto alone = CoreEllipArcToAcGe(ellipse.As<IUxGeEllipArc2d>());
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->isClockWise());
    // Converted alone, the ellipse is made counter-clockwise and its ends change places: it starts
    // at (4,0). Callers that need the source's direction cannot rely on the start point here.
    ExpectNear(Of(alone->startPoint()), {4, 0}, "alone: from the core arc's end");

    // The line ends at (0,2), where the ellipse starts. As a member the ellipse has to keep that
    // start, or the chain would break between the two.
    const auto composite = Composite({Line({-1, 2}, {0, 2}), ellipse});
    const auto converted = CoreCompositeToAcGe(composite);
    ASSERT_TRUE(converted);
    const auto& members = static_cast<const ge::CompositeCurve2d&>(*converted).curves();
    ASSERT_EQ(members.size(), 2u);
    ExpectNear(Of(members[1]->startPoint()), {0, 2}, "member: from the core arc's start");
    ExpectNear(Of(members[1]->endPoint()), {4, 0}, "member end");
}

// Equal start and end angles mean the whole ellipse. The plain difference would be 0, so the
// conversion has to give a sweep of 2 pi, here from a start of 1.0 and in both directions.
TEST(CurveConversions, FullEllipsesStayFullWhereverTheyStart) {
    for (const bool clockwise : {false, true}) {
        const Curve ellipse = Ellipse({0, 0}, 4, 2, 1.0, 1.0, 0.2, clockwise);
        const auto converted = CoreEllipArcToAcGe(ellipse.As<IUxGeEllipArc2d>());
        ASSERT_TRUE(converted);
        EXPECT_NEAR(converted->endAng() - converted->startAng(), 2 * kPi, 1e-12) << clockwise;
    }
}

// The member count is read only when a composite is expected; the other rows leave it at 0.
struct BezierCase {
    const char* what;
    Points points;
    ge::EntityId kind;
    int members;  // for a composite
};

class CoreBeziersToAcGe : public testing::TestWithParam<BezierCase> {};

TEST_P(CoreBeziersToAcGe, BecomeSegmentsAndCubicSpans) {
    const auto& c = GetParam();
    const auto converted = CoreBezierToAcGe(Bezier(c.points).As<IUxGeBezier>());
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->type(), c.kind);
    if (c.kind == ge::EntityId::kCompositeCrv2d) {
        EXPECT_EQ(static_cast<const ge::CompositeCurve2d&>(*converted).numCurves(), c.members);
    }
    // Fewer than four points make no span, so the result is an empty composite without ends to
    // compare.
    if (c.points.size() >= 4) {
        ExpectNear(Of(converted->startPoint()), c.points.front(), "start");
        // The last used point follows from the number of whole spans. Five points give 3 * (4 / 3)
        // = 3 in integer arithmetic, so the fifth is ignored; seven give 6, the last one.
        ExpectNear(Of(converted->endPoint()), c.points[3 * ((c.points.size() - 1) / 3)], "end");
    }
}

// A span counts as straight when its controls coincide with its ends, in either pairing, and then
// becomes a line segment. With seven points the first span is curved and the second straight,
// which makes a composite of two.
INSTANTIATE_TEST_SUITE_P(
    CurveConversions, CoreBeziersToAcGe,
    testing::Values(
        BezierCase{"ControlsOnTheirOwnEnds", {{0, 0}, {5e-9, 0}, {3, 0}, {3, 0}}, ge::EntityId::kLineSeg2d, 0},
        BezierCase{"ControlsOnTheOppositeEnds", {{0, 0}, {3, 0}, {0, 0}, {3, 0}}, ge::EntityId::kLineSeg2d, 0},
        BezierCase{"CurvedSpan", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, ge::EntityId::kNurbCurve2d, 0},
        BezierCase{"SevenPointsTwoSpans",
                   {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, 0}, {6, 0}, {6, 0}},
                   ge::EntityId::kCompositeCrv2d,
                   2},
        BezierCase{"LeftoverPointsIgnored", {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 4}}, ge::EntityId::kNurbCurve2d, 0},
        BezierCase{"BelowFourPointsEmpty", {{0, 0}, {1, 1}, {2, 1}}, ge::EntityId::kCompositeCrv2d, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CurveConversions, CoreCompositesTakeTheirOnlyMemberOrBecomeSegments) {
    const Points square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // As the only member, the polyline stays whole with its four points.
    const auto one = CoreCompositeToAcGe(Composite({Polyline(square)}));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->type(), ge::EntityId::kPolyline2d);
    EXPECT_EQ(static_cast<const ge::Polyline2d&>(*one).numFitPoints(), 4);

    // A nested composite gives its elements instead of being dropped.
    const auto composite = Composite({Line({-1, 0}, {0, 0}), Polyline(square),
                                      Composite({Line({0, 1}, {0, 2}), Line({0, 2}, {0, 3})}).As<IUxGeCurve2d>()});
    const auto converted = CoreCurveToAcGe(composite.As<IUxGeEntity2d>());
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->type(), ge::EntityId::kCompositeCrv2d);
    const auto& elements = static_cast<const ge::CompositeCurve2d&>(*converted).curves();
    // Next to other members the polyline is split: one line, three segments of the open square and
    // the two nested lines make six.
    ASSERT_EQ(elements.size(), 6u);
    for (const auto& element : elements) EXPECT_EQ(element->type(), ge::EntityId::kLineSeg2d);
    ExpectNear(Of(converted->endPoint()), {0, 3}, "end");
}

// A point, a core spline and a bounding box give null, not an error, so callers have to test the
// result.
TEST(CurveConversions, KindsWithoutConversionGiveNull) {
    EXPECT_FALSE(CoreCurveToAcGe(core_test::MakePoint(1, 2).As<IUxGeEntity2d>()));
    EXPECT_FALSE(CoreCurveToAcGe(Make<IUxGeEntity2d>(CLSID_UxGeNurbCurve2d)));
    EXPECT_FALSE(CoreCurveToAcGe(Make<IUxGeEntity2d>(CLSID_UxGeBound2d)));
}

TEST(CurveConversions, TheGivenCoreReferenceIsTakenOver) {
    auto line = Line({0, 0}, {1, 1}).As<IUxGeLineSeg2d>();
    // The raw pointer gets a reference of its own, so the object is still there to be asked after
    // the conversion has used up the other one.
    IUxGeLineSeg2d* raw = line.Get();
    raw->AddRef();
    EXPECT_TRUE(CoreLineSegToAcGe(std::move(line)));
    // Release returns the remaining count. Zero means that the conversion gave up the reference
    // moved into it; a leaked one would leave 1.
    EXPECT_EQ(raw->Release(), 0u);
}

TEST(CurveConversions, NonFiniteCoreGeometryIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value sits at a line's end, at an inner vertex, in a control point and inside a
    // composite member, so checking only the outer ends of a curve would not be enough.
    const Curve curves[] = {Line({0, 0}, {nan, 1}), Polyline({{0, 0}, {inf, 0}, {1, 1}}),
                            Bezier({{0, 0}, {1, nan}, {2, 1}, {3, 0}}),
                            Composite({Line({0, 0}, {1, 0}), Line({1, 0}, {1, inf})}).As<IUxGeCurve2d>()};
    for (const Curve& curve : curves) {
        std::unique_ptr<ge::Curve2d> converted;
        // The assignment happens only if the conversion returns, so the pointer is still empty
        // after the refusal.
        EXPECT_EQ(ResultOf([&] { converted = CoreCurveToAcGe(curve); }), E_INVALIDARG) << Kind(curve.Get());
        EXPECT_FALSE(converted);
    }
}

TEST(CurveConversions, StraightCubicSpansAreTestedOnCorePoints) {
    // The points are temporaries that live until the whole expression is finished, which keeps the
    // raw pointers valid during the call.
    const auto p = [](double x, double y) { return core_test::MakePoint(x, y); };
    // A control 5e-9 away from its end still makes a straight span, while 2e-8 does not. That is
    // tighter than SamePointPairs, which accepts 1e-7.
    EXPECT_EQ(IsStraightCubicSpan(p(0, 0).Get(), p(0, 5e-9).Get(), p(4, 0).Get(), p(4, 0).Get()), 1);
    EXPECT_EQ(IsStraightCubicSpan(p(0, 0).Get(), p(4, 0).Get(), p(0, 0).Get(), p(4, 0).Get()), 1);
    EXPECT_EQ(IsStraightCubicSpan(p(0, 0).Get(), p(0, 2e-8).Get(), p(4, 0).Get(), p(4, 0).Get()), 0);
}

// Both ways ------------------------------------------------------------------------------------------

// Connected elements from a seeded generator: lines, circular arcs of both directions,
// counter-clockwise elliptical arcs and polylines, each starting where the last one ended.
class RandomCurves {
public:
    explicit RandomCurves(unsigned seed) : random_(seed) {}

    // The position is both input and output: the curve starts there, and on return it holds the
    // curve's end. Passing the same variable again therefore continues the chain.
    Curve Next(XY& at) {
        switch (std::uniform_int_distribution<int>(0, 3)(random_)) {
        case 0: {
            const XY end{at.x + Value(-5, 5), at.y + Value(-5, 5)};
            return Advance(Line(at, end), at);
        }
        case 1: {
            const double r = Value(0.5, 4), a = Value(0, 2 * kPi), sweep = Value(0.3, 5);
            const bool clockwise = Value(0, 1) < 0.5;
            // The centre is placed so that the point at angle a falls on the current position.
            // From (0,0) with radius 2 and a = 0 it is (-2,0). The sweep stays below 2 pi, so no
            // full circle arises.
            const XY c{at.x - r * std::cos(a), at.y - r * std::sin(a)};
            return Advance(Arc(c, r, a, clockwise ? a - sweep : a + sweep, clockwise), at);
        }
        case 2: {
            // The minor axis is at most 1 and the major at least 1, so the two never change roles.
            const double major = Value(1, 5), minor = Value(0.3, 1), t = Value(0, 2 * kPi);
            const XY c{at.x - major * std::cos(t), at.y - minor * std::sin(t)};
            // Clockwise ellipses are left out because, converted alone, they come back with their
            // ends exchanged, which the comparison of start points would reject.
            return Advance(Ellipse(c, major, minor, t, t + Value(0.3, 5)), at);
        }
        default: {
            Points points{at};
            for (int i = 0; i < 4; ++i)
                points.push_back({points.back().x + Value(-3, 3), points.back().y + Value(-3, 3)});
            return Advance(Polyline(points), at);
        }
        }
    }

    Curve Composite(XY& at) {
        auto composite = Make<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
        for (int i = 0; i < 4; ++i) {
            VARIANT_BOOL added = VARIANT_FALSE;
            // The position moves on with each member, so the four curves join end to end. The
            // temporary curve is held until AddCurve has returned.
            composite->AddCurve(Next(at).Get(), &added);
        }
        return composite.As<IUxGeCurve2d>();
    }

private:
    double Value(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    static Curve Advance(Curve curve, XY& at) {
        // The end is read from the core object instead of being computed again, so the next curve
        // starts at the value the core itself reports.
        at = End(curve.Get());
        return curve;
    }

    std::mt19937 random_;
};

TEST(CurveConversions, CoreCurvesComeBackThroughTheGeometryLibraryUnchanged) {
    RandomCurves random(20240611);
    for (int i = 0; i < 50; ++i) {
        XY at{0, 0};
        // Every fifth curve is a chain of four, which makes 10 composites among the 50; the others
        // are single curves.
        const Curve source = i % 5 == 4 ? random.Composite(at) : random.Next(at);
        const std::string what = "curve " + std::to_string(i) + " of kind " + std::to_string(Kind(source.Get()));
        const auto converted = CoreCurveToAcGe(source);
        ASSERT_TRUE(converted) << what;
        // Arc support is on, so arcs and ellipses come back as such and the tight tolerance below
        // is within reach.
        const auto back = AcGeCurveToCore(converted.get(), 1).As<IUxGeCurve2d>();
        ASSERT_TRUE(back) << what;
        ExpectNear(Start(back.Get()), Start(source.Get()), what + " start");
        ExpectNear(End(back.Get()), End(source.Get()), what + " end");
        // The ends show that the direction survived, and the samples that the shape between them
        // did. Each sample of the returned curve is measured against the source.
        com::ComPtr<IUxGePoint2dArray> samples;
        ASSERT_EQ(back->getSamplePoints(64, samples.Put()), S_OK);
        for (const XY& p : PointsOf(samples.Get())) {
            // If distanceTo writes nothing, the NaN stays and the comparison below fails, because
            // NaN is not less than or equal to any number.
            double distance = NAN;
            source->distanceTo(Point(p).Get(), nullptr, &distance);
            EXPECT_LE(distance, 1e-9) << what << " at " << p.x << ", " << p.y;
        }
    }
}

}  // namespace
