/*
 * Exercises the circular arc class through its COM interfaces: the ways to construct it, its
 * angles, the curve queries, splitting, offsetting, copying and its stored record. An arc keeps a
 * centre, a radius, two angles and a direction flag, and the angles may be whole turns apart from
 * the sweep they stand for. The tests therefore compare normalised angles, or points at parameters
 * running from 0 at the start to 1 at the end. Tests for refused or foreign input compare the
 * whole record before and after, which shows a change in any stored field.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/core/geometry/ArcTestSupport.h"

namespace {

using namespace core_test;

// Angles in radians, with no order between them: end may lie below start, above it, or several
// turns away. The direction flag decides which way the arc runs from one to the other.
struct Angles {
    double start, end;
};

Angles NormalizedOf(IUxGeCircArc2d* arc) {
    // NaN makes the later comparisons fail if the call does not write both values, even where it
    // reports success.
    Angles a{NAN, NAN};
    EXPECT_EQ(arc->NormalizeAngle(&a.start, &a.end), S_OK);
    return a;
}

Xy CenterOf(IUxGeCircArc2d* arc) {
    com::ComPtr<IUxGePoint2d> center;
    EXPECT_EQ(arc->get_center(center.Put()), S_OK);
    return PointValue(center.Get());
}

double RadiusOf(IUxGeCircArc2d* arc) {
    double r = NAN;
    EXPECT_EQ(arc->get_radius(&r), S_OK);
    return r;
}

// Only an exact VARIANT_TRUE counts as clockwise; another nonzero value reads as
// counter-clockwise.
bool IsClockwise(IUxGeCircArc2d* arc) {
    VARIANT_BOOL clockwise = 7;
    EXPECT_EQ(arc->get_isClockWise(&clockwise), S_OK);
    return clockwise == VARIANT_TRUE;
}

// The stepping that the angles' normalisation stands for, written out as loops: the reference
// for angles small enough to step through.
Angles SteppedNormalization(double a, double b, bool clockwise) {
    // k is the number of whole turns between the angles. The 1e-9 added before truncating lets a
    // gap just short of a turn count as that turn: for 2π - 5e-10, k is 1 and not 0, so the next
    // line sees a remainder of 5e-10 and calls the circle full. Equal angles give k = 0 and
    // remainder 0, which is a full circle too.
    const double d = std::fabs(a - b), k = std::trunc((d + 1e-9) / (2 * kPi));
    const bool full = std::fabs(d - 2 * kPi * k) < 1e-9;
    double e = b;
    // Counter-clockwise the end has to finish at or above the start and no more than a turn away.
    // From -7 to 3 the gap is 10, so one turn comes off and the end becomes 3 - 2π, about -3.28.
    if (!clockwise) {
        if (full) return {a, a + 2 * kPi};
        while (e < a) e += 2 * kPi;
        while (e - a - 2 * kPi > 1e-10) e -= 2 * kPi;
    } else {
        // The clockwise half mirrors the one above, with the end at or below the start. From 0 to
        // π/2 the end drops by one turn to -3π/2.
        if (full) return {a, a - 2 * kPi};
        while (e > a) e -= 2 * kPi;
        while (a - e - 2 * kPi > 1e-10) e += 2 * kPi;
    }
    return {a, e};
}

TEST(UxGeCircArc2d, ANewArcIsTheCounterClockwiseUnitCircle) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    auto curve = CurveOf(arc);
    EXPECT_DOUBLE_EQ(LengthOf(curve.Get()), 2 * kPi);
    VARIANT_BOOL closed = VARIANT_FALSE;
    ASSERT_EQ(curve->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
    // Both angles are measured from 0, so the start is exact and only the end needs room for
    // rounding.
    const Angles n = NormalizedOf(arc.Get());
    EXPECT_EQ(n.start, 0);
    EXPECT_DOUBLE_EQ(n.end, 2 * kPi);
    ExpectBoxOf(curve.Get(), {-1, 1, -1, 1}, "new arc");
    double total = 0;
    ASSERT_EQ(curve->GetTotalParam(&total), S_OK);
    // The whole arc spans a parameter range of 1, whatever its length; here the length is 2π.
    EXPECT_EQ(total, 1.0);
    // The casts compare the pointers without asking the object again, so a request for the entity
    // interface has to give the very pointer that serves as the curve.
    EXPECT_EQ(static_cast<IUnknown*>(arc.As<IUxGeEntity2d>().Get()), static_cast<IUnknown*>(curve.Get()));
    CLSID clsid{};
    ASSERT_EQ(arc.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxGeCircArc2d);
}

TEST(UxGeCircArc2d, NormalizeAngleMovesTheEndByWholeTurnsTowardsTheDirection) {
    struct Case {
        Angles stored;
        bool clockwise;
        Angles expected;
    };
    // The start stays put and the end moves. Counter-clockwise from π/2 to 0 the end lies below
    // the start, so a turn is added; clockwise it is already on the right side. Ends two turns
    // apart shrink to one turn, and a surplus of 5e-10 is absorbed into the full circle. Clockwise
    // from 10 to -20 the gap of 30 holds four whole turns, so the end rises by 8π to about 5.13.
    const Case cases[] = {
        {{kPi / 2, 0}, false, {kPi / 2, 2 * kPi}},
        {{kPi / 2, 0}, true, {kPi / 2, 0}},
        {{0, kPi / 2}, true, {0, -3 * kPi / 2}},
        {{0, 0}, false, {0, 2 * kPi}},  // equal angles: the full circle
        {{0, 0}, true, {0, -2 * kPi}},
        {{1, 1 + 4 * kPi}, false, {1, 1 + 2 * kPi}},  // whole turns apart
        {{1, 1 + 2 * kPi + 5e-10}, false, {1, 1 + 2 * kPi}},
        {{-7, 3}, false, {-7, 3 - 2 * kPi}},
        {{10, -20}, true, {10, -20 + 8 * kPi}},
    };
    for (const auto& c : cases) {
        auto arc = MakeCircArc({0, 0}, 1, c.stored.start, c.stored.end, c.clockwise);
        const Angles n = NormalizedOf(arc.Get());
        EXPECT_NEAR(n.start, c.expected.start, 1e-12) << c.stored.start << " " << c.stored.end;
        EXPECT_NEAR(n.end, c.expected.end, 1e-12) << c.stored.start << " " << c.stored.end;
    }
    // Against the stepping itself over angles of every kind, both directions.
    std::mt19937 random(7);
    // Two angles from this range are at most 80 apart, under thirteen turns, so the reference
    // loops stay short. The fixed seed makes a failure repeat.
    std::uniform_real_distribution<double> angle(-40, 40);
    for (int i = 0; i < 2000; ++i) {
        const double a = angle(random), b = angle(random);
        // Odd passes are clockwise, which gives each direction a thousand pairs.
        const bool clockwise = i % 2 == 1;
        auto arc = MakeCircArc({0, 0}, 1, a, b, clockwise);
        const Angles n = NormalizedOf(arc.Get()), expected = SteppedNormalization(a, b, clockwise);
        // The start has to come back bit for bit. The end gets 1e-12 because adding a turn several
        // times rounds differently from adding the turns at once.
        EXPECT_EQ(n.start, expected.start);
        EXPECT_NEAR(n.end, expected.end, 1e-12) << a << " " << b << " " << clockwise;
    }
    // Angles too large to step through still give an answer (and never hang).
    auto huge = MakeCircArc({0, 0}, 1, 0, 1e20, false);
    // Near 1e20 neighbouring doubles are 16384 apart, so subtracting 2π changes nothing and a
    // stepping loop would not end. No digit of the true remainder can be relied on, so only its
    // range is checked.
    const Angles n = NormalizedOf(huge.Get());
    EXPECT_GE(n.end, 0);
    EXPECT_LE(n.end, 2 * kPi);
    double out = 0;
    EXPECT_EQ(huge->NormalizeAngle(&out, nullptr), E_POINTER);
}

TEST(UxGeCircArc2d, IsClosedOnlyForAFullTurnAndEnclosesThePlainDisc) {
    // The stored angles and direction go in; closed also stands for the flag that area returns,
    // since both must agree in every row.
    struct Case {
        Angles stored;
        bool clockwise;
        double radius;
        bool closed;
        double area;  // positive for a clockwise circle, as the polyline's
    };
    // Two tolerances meet here. Near a gap of zero, 1e-9 applies: 5e-10 is the full circle and
    // 5e-7 a tiny open arc. Near a whole turn, 1e-6 applies: 5e-7 short is closed and 2e-6 short
    // is open. The almost full circle must enclose the plain disc, -π; a sector's area would
    // differ by 2.5e-7, far beyond the 1e-12 allowed.
    const Case cases[] = {
        {{0, 2 * kPi}, false, 2, true, -4 * kPi},
        {{0, 2 * kPi}, true, 2, true, 4 * kPi},
        {{1, 1 + 2 * kPi - 5e-7}, false, 1, true, -kPi},  // within 1e-6 of a turn
        {{0, 5e-10}, false, 1, true, -kPi},               // within 1e-9: the full circle
        {{0, 5e-7}, false, 1, false, 0},                  // a tiny arc is not closed
        {{0, 2e-6}, true, 1, false, 0},
        {{0, kPi}, false, 1, false, 0},
        {{0, 2 * kPi - 2e-6}, false, 1, false, 0},
    };
    for (const auto& c : cases) {
        // The centre lies away from the origin because the area must not depend on position.
        auto curve = CurveOf(MakeCircArc({3, 4}, c.radius, c.stored.start, c.stored.end, c.clockwise));
        // 7 is no valid VARIANT_BOOL and 42 matches no expected area, so the open arcs too must
        // have false and 0 written for them.
        VARIANT_BOOL closed = 7, encloses = 7;
        double area = 42;
        ASSERT_EQ(curve->isClosed(nullptr, &closed), S_OK);
        EXPECT_EQ(closed, c.closed ? VARIANT_TRUE : VARIANT_FALSE) << c.stored.end;
        ASSERT_EQ(curve->area(&area, &encloses), S_OK);
        EXPECT_EQ(encloses, c.closed ? VARIANT_TRUE : VARIANT_FALSE) << c.stored.end;
        EXPECT_NEAR(area, c.area, 1e-12) << c.stored.end;
    }
}

TEST(UxGeCircArc2d, Set3PointFindsTheArcThroughThreePoints) {
    struct Case {
        const char* name;
        Xy s, m, e;
        Xy center;
        double radius;
        bool clockwise;
        Angles stored;
    };
    // The turn at the middle point sets the direction: from (1, 0) over (0, 1) to (-1, 0) the path
    // bends left and is counter-clockwise, and the reverse order is clockwise. When start and end
    // coincide, the circle takes start to middle as its diameter and runs a full turn. With all
    // three together the radius is 0, yet the angles still describe a full turn.
    const Case cases[] = {
        {"upper half, counter-clockwise", {1, 0}, {0, 1}, {-1, 0}, {0, 0}, 1, false, {0, kPi}},
        {"upper half, clockwise", {-1, 0}, {0, 1}, {1, 0}, {0, 0}, 1, true, {kPi, 0}},
        {"start on the end: SM is a diameter", {1, 0}, {-1, 0}, {1, 0}, {0, 0}, 1, false, {0, 2 * kPi}},
        {"all three together: a point", {2, 2}, {2, 2}, {2, 2}, {2, 2}, 0, false, {0, 2 * kPi}},
        {"off-centre circle", {6, 2}, {3, 5}, {0, 2}, {3, 2}, 3, false, {0, kPi}},
    };
    for (const auto& c : cases) {
        auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
        ASSERT_EQ(
            arc->set3Point(MakePoint(c.s.x, c.s.y).Get(), MakePoint(c.m.x, c.m.y).Get(), MakePoint(c.e.x, c.e.y).Get()),
            S_OK)
            << c.name;
        EXPECT_NEAR(Distance(CenterOf(arc.Get()), c.center), 0, 1e-12) << c.name;
        EXPECT_NEAR(RadiusOf(arc.Get()), c.radius, 1e-12) << c.name;
        EXPECT_EQ(IsClockwise(arc.Get()), c.clockwise) << c.name;
        double start = NAN, end = NAN;
        // These read the angles as the arc gives them, without a call to NormalizeAngle, so the
        // table fixes the values that set3Point itself chooses.
        arc->startAng(&start);
        arc->endAng(&end);
        EXPECT_NEAR(start, c.stored.start, 1e-12) << c.name;
        EXPECT_NEAR(end, c.stored.end, 1e-12) << c.name;
    }
    // Collinear points: a near-straight arc of a million times the chord, on the turn's side.
    auto straight = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    // The chord is 2, so the radius becomes 2e6. The centre (1, 2e6) lies left of the direction of
    // travel, which makes the arc counter-clockwise.
    ASSERT_EQ(straight->set3Point(MakePoint(0, 0).Get(), MakePoint(1, 0).Get(), MakePoint(2, 0).Get()), S_OK);
    EXPECT_NEAR(RadiusOf(straight.Get()), 2e6, 1e-6);
    const Xy center = CenterOf(straight.Get());
    EXPECT_NEAR(center.x, 1, 1e-6);
    EXPECT_NEAR(center.y, 2e6, 1e-6);
    EXPECT_FALSE(IsClockwise(straight.Get()));
    const Angles n = NormalizedOf(straight.Get());
    // The sweep is close to chord over radius: 2 / 2e6 = 1e-6.
    EXPECT_NEAR(n.end - n.start, 1e-6, 1e-9);
    // The ends come from an angle multiplied by the huge radius, which magnifies rounding too, so
    // they are held to 1e-6 rather than the 1e-12 used above.
    EXPECT_NEAR(Distance(PointAtParam(CurveOf(straight).Get(), 0), {0, 0}), 0, 1e-6);
    EXPECT_NEAR(Distance(PointAtParam(CurveOf(straight).Get(), 1), {2, 0}), 0, 1e-6);
}

TEST(UxGeCircArc2d, Set3PointPassesThroughItsMiddlePoint) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    for (int i = 0; i < 200; ++i) {
        const Xy s{coordinate(random), coordinate(random)}, m{coordinate(random), coordinate(random)},
            e{coordinate(random), coordinate(random)};
        auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
        ASSERT_EQ(arc->set3Point(MakePoint(s.x, s.y).Get(), MakePoint(m.x, m.y).Get(), MakePoint(e.x, e.y).Get()),
                  S_OK);
        auto curve = CurveOf(arc);
        const double r = RadiusOf(arc.Get());
        // Three random points that are nearly in line give a very large circle whose points carry
        // rounding in proportion to the radius. The allowance grows with it and stays at 1e-9 for
        // radii below 1.
        const double scale = std::max(1.0, r) * 1e-9;
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), 0), s), 0, scale) << i;
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), 1), e), 0, scale) << i;
        // Both this starting value and the answer for a point off the arc are -1, and either fails
        // the check for a positive parameter.
        double param = -1;
        ASSERT_EQ(curve->GetParam(MakePoint(m.x, m.y).Get(), 1e-6 * std::max(1.0, r), &param), S_OK);
        // Strictly between the ends means that the arc runs through the middle point. The other
        // part of the same circle would have the same ends, centre and radius.
        EXPECT_GT(param, 0) << i;
        EXPECT_LT(param, 1) << i;
    }
}

TEST(UxGeCircArc2d, RefusesConstructionsThatDescribeNoArcAndKeepsItsGeometry) {
    // All the values differ from those of a new arc, so a call that resets the object before
    // refusing is noticed.
    auto arc = MakeCircArc({1, 2}, 3, 0.5, 2.5, true);
    const auto before = RecordOf(arc.Get());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT expected;
    };
    // A null point is answered in two ways: set3Point and setA1A2B give E_INVALIDARG, while setCR
    // and put_center give E_POINTER. Values that describe no circle give E_INVALIDARG, among them
    // NaN and a negative radius. Scaling by 2 and 3 is refused because the result would be an
    // ellipse, which an arc cannot hold.
    const Case cases[] = {
        {"set3Point without a point",
         [&] { return arc->set3Point(MakePoint(0, 0).Get(), nullptr, MakePoint(1, 1).Get()); }, E_INVALIDARG},
        {"set3Point through a point that is not a number",
         [&] { return arc->set3Point(MakePoint(0, 0).Get(), MakePoint(nan, 1).Get(), MakePoint(1, 1).Get()); },
         E_INVALIDARG},
        {"setA1A2B without an end", [&] { return arc->setA1A2B(MakePoint(0, 0).Get(), nullptr, 1, VARIANT_TRUE); },
         E_INVALIDARG},
        {"setA1A2B with a zero bulge",
         [&] { return arc->setA1A2B(MakePoint(0, 0).Get(), MakePoint(2, 0).Get(), 0, VARIANT_TRUE); }, E_INVALIDARG},
        {"setA1A2B with the ends together",
         [&] { return arc->setA1A2B(MakePoint(1, 1).Get(), MakePoint(1, 1).Get(), 1, VARIANT_TRUE); }, E_INVALIDARG},
        {"setCR with a negative radius", [&] { return arc->setCR(MakePoint(0, 0).Get(), -1); }, E_INVALIDARG},
        {"setCR with a radius that is not a number", [&] { return arc->setCR(MakePoint(0, 0).Get(), nan); },
         E_INVALIDARG},
        {"setCR without a centre", [&] { return arc->setCR(nullptr, 1); }, E_POINTER},
        {"set with a negative radius", [&] { return arc->set(MakePoint(0, 0).Get(), -2, 0, 1, nullptr, 0); },
         E_INVALIDARG},
        {"center put without a point", [&] { return arc->put_center(nullptr); }, E_POINTER},
        {"Scale by factors of different sizes", [&] { return CurveOf(arc)->Scale(MakePoint(0, 0).Get(), 2, 3); },
         E_INVALIDARG},
    };
    // One arc goes through all the calls, so the record is checked after each one to name the call
    // that changed it.
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.name;
        EXPECT_EQ(RecordOf(arc.Get()), before) << c.name;
    }
}

TEST(UxGeCircArc2d, SetA1A2BMakesTheArcOfTheBulgeFromStartToEnd) {
    // The height flag says how to read the bulge: as the arc's height over its chord if true, as
    // the tangent of a quarter of the sweep if false.
    struct Case {
        double bulge;
        VARIANT_BOOL height;
        Xy middle;
        bool clockwise;
    };
    // The chord runs from (0, 0) to (2, 0), so half of it is 1. A height of 1 gives a half circle,
    // and counter-clockwise from left to right it passes below the chord; a negative bulge passes
    // above. For tan(π/8) the sweep is π/2, the radius √2 and the height √2 - 1, which puts the
    // middle at y = 1 - √2.
    const Case cases[] = {
        {1, VARIANT_TRUE, {1, -1}, false},  // height 1 over the chord: a half circle, counter-clockwise
        {-1, VARIANT_TRUE, {1, 1}, true},
        {1, VARIANT_FALSE, {1, -1}, false},  // tan(θ/4) = 1: θ = π
        {std::tan(kPi / 8), VARIANT_FALSE, {1, 1 - std::sqrt(2.0)}, false},
    };
    for (const auto& c : cases) {
        auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
        ASSERT_EQ(arc->setA1A2B(MakePoint(0, 0).Get(), MakePoint(2, 0).Get(), c.bulge, c.height), S_OK);
        auto curve = CurveOf(arc);
        const std::string what = "bulge " + std::to_string(c.bulge);
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), 0), {0, 0}), 0, 1e-12) << what;
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), 1), {2, 0}), 0, 1e-12) << what;
        // The ends fit any bulge, so the middle is what proves the height and the side.
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), 0.5), c.middle), 0, 1e-12) << what;
        EXPECT_EQ(IsClockwise(arc.Get()), c.clockwise) << what;
    }
}

TEST(UxGeCircArc2d, BoundBlockTakesTheEndsAndTheQuadrantPointsInside) {
    struct Case {
        Angles stored;
        bool clockwise;
        BoxValues box;
    };
    const double h = std::sqrt(0.5);
    // The ends alone do not give the box. From π/4 to 3π/4 both ends have y = h, but the top of
    // the circle lies between them and raises yMax to 1. From 7π/4 to π/4 the end is first moved
    // up a turn to 9π/4, so the sweep passes 2π and xMax is 1. Clockwise from 0 to π/2 passes the
    // bottom and the left side before it reaches the top.
    const Case cases[] = {
        {{0, kPi / 2}, false, {0, 1, 0, 1}},
        {{kPi / 4, 3 * kPi / 4}, false, {-h, h, h, 1}},
        {{0, kPi / 2}, true, {-1, 1, -1, 1}},         // three quarters, the long way round
        {{-kPi / 4, kPi / 4}, false, {h, 1, -h, h}},  // across angle 0
        {{7 * kPi / 4, kPi / 4}, false, {h, 1, -h, h}},
        {{kPi, kPi}, true, {-1, 1, -1, 1}},
    };
    for (const auto& c : cases) {
        auto curve = CurveOf(MakeCircArc({0, 0}, 1, c.stored.start, c.stored.end, c.clockwise));
        ExpectBoxOf(curve.Get(), c.box, std::to_string(c.stored.start) + " " + std::to_string(c.stored.end));
    }
    // The cache follows every change.
    auto arc = MakeCircArc({0, 0}, 1, 0, kPi / 2, false);
    auto curve = CurveOf(arc);
    // Each query here fills the cache just before the next change, so a change that failed to drop
    // it would return the previous box.
    ExpectBoxOf(curve.Get(), {0, 1, 0, 1}, "before");
    curve->Move(1, 1);
    ExpectBoxOf(curve.Get(), {1, 2, 1, 2}, "moved");
    arc->put_radius(2);
    ExpectBoxOf(curve.Get(), {1, 3, 1, 3}, "radius put");
    // The complement covers the other three quarters. With centre (1, 1) and radius 2 it reaches
    // every side of the circle, hence -1 to 3 both ways.
    arc->setToComplement();
    ExpectBoxOf(curve.Get(), {-1, 3, -1, 3}, "complement");
    curve->reverseParam();
    ExpectBoxOf(curve.Get(), {-1, 3, -1, 3}, "reversed");
}

TEST(UxGeCircArc2d, PointsTangentsAndParametersFollowTheDirection) {
    auto ccw = CurveOf(MakeCircArc({0, 0}, 1, 0, kPi, false));
    auto cw = CurveOf(MakeCircArc({0, 0}, 1, 0, -kPi / 2, true));
    struct Case {
        const char* name;
        // Borrowed from the two arcs above, which have to outlive the table.
        IUxGeCurve2d* curve;
        double param;
        bool has;
        Xy point;
        double tangent;
    };
    // The tangent is the angle at the point plus π/2 counter-clockwise, or minus π/2 clockwise,
    // and is not brought back into one turn: the end at π gives 3π/2, and the clockwise middle at
    // -π/4 gives -3π/4. A parameter 5e-7 past the end snaps onto it. One further out, or NaN,
    // still returns S_OK, with no point and a tangent of 0.
    const Case cases[] = {
        {"ccw start", ccw.Get(), 0, true, {1, 0}, kPi / 2},
        {"ccw middle", ccw.Get(), 0.5, true, {0, 1}, kPi},
        {"ccw end snapped", ccw.Get(), 1 + 5e-7, true, {-1, 0}, 3 * kPi / 2},
        {"ccw beyond", ccw.Get(), 1.1, false, {}, 0},
        {"ccw not a number", ccw.Get(), NAN, false, {}, 0},
        {"cw start", cw.Get(), 0, true, {1, 0}, -kPi / 2},
        {"cw middle", cw.Get(), 0.5, true, {std::sqrt(0.5), -std::sqrt(0.5)}, -3 * kPi / 4},
        {"cw before", cw.Get(), -1e-5, false, {}, 0},
    };
    for (const auto& c : cases) {
        com::ComPtr<IUxGePoint2d> point;
        ASSERT_EQ(c.curve->GetPointByParam(c.param, point.Put()), S_OK) << c.name;
        if (c.has)
            ExpectPoint(point.Get(), c.point, c.name, 1e-12);
        else
            EXPECT_FALSE(point) << c.name;
        double tangent = 42;
        ASSERT_EQ(c.curve->GetTangentByParam(c.param, &tangent), S_OK) << c.name;
        EXPECT_NEAR(tangent, c.tangent, 1e-12) << c.name;
    }
}

TEST(UxGeCircArc2d, GetParamPlacesAPointOnTheArcOrGivesMinusOne) {
    auto upper = CurveOf(MakeCircArc({0, 0}, 1, 0, kPi, false));
    auto acrossZero = CurveOf(MakeCircArc({0, 0}, 1, 3 * kPi / 2, kPi / 2, false));
    auto clockwise = CurveOf(MakeCircArc({5, 5}, 2, kPi, 0, true));
    struct Case {
        const char* name;
        IUxGeCurve2d* curve;
        Xy point;
        double tol;
        double param;
    };
    // The parameter is the share of the sweep at which the point's angle lies. From 3π/2 to π/2
    // the end counts as 5π/2 and the angle 0 as 2π, which is half of the sweep of π. Clockwise
    // from π to 0, the point at 3π/4 is a quarter along. The tolerance applies to the distance
    // from the circle: 0.05 passes under 0.1, and 0.5 does not.
    const Case cases[] = {
        {"top of the upper half", upper.Get(), {0, 1}, 1e-6, 0.5},
        {"bottom is off the upper half", upper.Get(), {0, -1}, 1e-6, -1},
        {"start", upper.Get(), {1, 0}, 1e-6, 0},
        {"end", upper.Get(), {-1, 0}, 1e-6, 1},
        {"inside the circle", upper.Get(), {0, 0.5}, 0.1, -1},
        {"within tol of the radius", upper.Get(), {0, 1.05}, 0.1, 0.5},
        {"across angle 0", acrossZero.Get(), {1, 0}, 1e-6, 0.5},
        {"clockwise over the top", clockwise.Get(), {5, 7}, 1e-6, 0.5},
        {"clockwise, below", clockwise.Get(), {5, 3}, 1e-6, -1},
        {"clockwise a quarter on", clockwise.Get(), {5 - std::sqrt(2.0), 5 + std::sqrt(2.0)}, 1e-6, 0.25},
    };
    for (const auto& c : cases) {
        double param = 42;
        ASSERT_EQ(c.curve->GetParam(MakePoint(c.point.x, c.point.y).Get(), c.tol, &param), S_OK) << c.name;
        EXPECT_NEAR(param, c.param, 1e-12) << c.name;
    }
    double param = 42;
    // A null point is treated like a point off the arc and is no error.
    EXPECT_EQ(upper->GetParam(nullptr, 1, &param), S_OK);
    EXPECT_EQ(param, -1);
    EXPECT_EQ(upper->GetParam(MakePoint(0, 1).Get(), 1, nullptr), E_POINTER);
}

TEST(UxGeCircArc2d, GetParamByLengthIsProportionalToTheSweep) {
    auto curve = CurveOf(MakeCircArc({0, 0}, 2, 0, kPi, true));  // clockwise, half a turn
    const double length = LengthOf(curve.Get());
    // Clockwise from 0 to π the end counts as -π, so the sweep is π and the length 2 · π.
    ASSERT_NEAR(length, 2 * kPi, 1e-12);
    struct Case {
        double length;
        double param;
    };
    // Lengths within 1e-6 of either end snap to it. Without that, 5e-7 would give about 8e-8,
    // which the 1e-12 comparison rejects. At 2e-6 past the end the answer is -1.
    const Case cases[] = {{-1, -1}, {5e-7, 0}, {kPi, 0.5}, {length + 5e-7, 1}, {length + 2e-6, -1}, {length, 1}};
    for (const auto& c : cases) {
        double param = 42;
        ASSERT_EQ(curve->GetParamByLength(c.length, &param), S_OK);
        EXPECT_NEAR(param, c.param, 1e-12) << c.length;
    }
}

TEST(UxGeCircArc2d, SplitCurveByParamOfPointCutsTheExtent) {
    auto quarter = CurveOf(MakeCircArc({0, 0}, 1, 0, kPi / 2, false));
    struct Case {
        double param;
        std::vector<Angles> pieces;
    };
    // A cut within 1e-6 of an end gives the whole arc back as a single piece. A parameter outside
    // the range, or NaN, gives an empty set, and the call still succeeds.
    const Case cases[] = {
        {0.5, {{0, kPi / 4}, {kPi / 4, kPi / 2}}},
        {0, {{0, kPi / 2}}},
        {1 - 5e-7, {{0, kPi / 2}}},
        {1.5, {}},
        {-0.5, {}},
        {NAN, {}},
    };
    for (const auto& c : cases) {
        com::ComPtr<ISet> set;
        ASSERT_EQ(quarter->SplitCurveByParamOfPoint(c.param, set.Put()), S_OK);
        const auto pieces = CurvesOf(set.Get());
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // pieces by the actual count.
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.param;
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto arc = pieces[i].As<IUxGeCircArc2d>();
            ASSERT_TRUE(arc);
            const Angles n = NormalizedOf(arc.Get());
            EXPECT_NEAR(n.start, c.pieces[i].start, 1e-12) << c.param;
            EXPECT_NEAR(n.end, c.pieces[i].end, 1e-12) << c.param;
        }
    }
    EXPECT_EQ(quarter->SplitCurveByParamOfPoint(0.5, nullptr), E_POINTER);
}

TEST(UxGeCircArc2d, SplitCurveByLengthCutsAtTheDistanceFromTheStart) {
    struct Case {
        const char* name;
        Angles stored;
        bool clockwise;
        double at;
    };
    // The radius is 1, so lengths equal sweeps in radians. The clockwise arc from 1 to -2 is 3
    // long and is cut at 1.25; equal angles of 3 mean a full circle of 2π, cut at 5.
    const Case cases[] = {
        {"full circle", {0, 2 * kPi}, false, kPi / 2},
        {"clockwise arc", {1, -2}, true, 1.25},
        {"arc with large stored angles", {20, 22}, false, 0.5},
        {"clockwise full circle", {3, 3}, true, 5},
    };
    for (const auto& c : cases) {
        auto curve = CurveOf(MakeCircArc({1, -1}, 1, c.stored.start, c.stored.end, c.clockwise));
        const double length = LengthOf(curve.Get());
        com::ComPtr<IUxGeCurve2d> first, second;
        ASSERT_EQ(curve->SplitCurveByLength(c.at, first.Put(), second.Put()), S_OK) << c.name;
        ASSERT_TRUE(first && second) << c.name;
        EXPECT_EQ(TypeOf(first.Get()), UxCircArc2dType) << c.name;
        EXPECT_NEAR(LengthOf(first.Get()), c.at, 1e-9) << c.name;
        EXPECT_NEAR(LengthOf(second.Get()), length - c.at, 1e-9) << c.name;
        EXPECT_NEAR(Distance(PointAtParam(first.Get(), 0), PointAtParam(curve.Get(), 0)), 0, 1e-9) << c.name;
        // A point moves along the arc evenly with the parameter, so the cut at a distance lies at
        // that share of the total length.
        EXPECT_NEAR(Distance(PointAtParam(first.Get(), 1), PointAtParam(curve.Get(), c.at / length)), 0, 1e-9)
            << c.name;
        EXPECT_NEAR(Distance(PointAtParam(second.Get(), 1), PointAtParam(curve.Get(), 1)), 0, 1e-9) << c.name;
    }
    auto curve = CurveOf(MakeCircArc({0, 0}, 1, 0, 1, false));
    // The arc is 1 long, so 0 and 1 are its ends and the other two lie outside. None of them
    // leaves two pieces, so both outputs stay empty while the call reports S_OK.
    for (double at : {0.0, -1.0, 1.0, 2.0}) {
        com::ComPtr<IUxGeCurve2d> first, second;
        ASSERT_EQ(curve->SplitCurveByLength(at, first.Put(), second.Put()), S_OK);
        EXPECT_FALSE(first || second) << at;
    }
    com::ComPtr<IUxGeCurve2d> first;
    // A missing output is E_INVALIDARG here, but E_POINTER when splitting by parameter.
    EXPECT_EQ(curve->SplitCurveByLength(0.5, first.Put(), nullptr), E_INVALIDARG);
}

TEST(UxGeCircArc2d, ReverseParamRunsTheSamePointsTheOtherWay) {
    for (bool clockwise : {false, true}) {
        // The same angles sweep 2 radians counter-clockwise but 2π - 2 clockwise. Swapping the
        // ends without also flipping the direction would therefore give the other part of the
        // circle, and the points would not match.
        auto curve = CurveOf(MakeCircArc({1, 2}, 3, 0.5, 2.5, clockwise));
        const auto before = PointsAlong(curve.Get());
        ASSERT_EQ(curve->reverseParam(), S_OK);
        const auto after = PointsAlong(curve.Get());
        // The two lists are compared from opposite ends, first against last.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(Distance(after[i], before[before.size() - 1 - i]), 0, 1e-12) << i;
    }
}

TEST(UxGeCircArc2d, PointQueriesGoThroughTheGeometryLibrary) {
    auto arc = MakeCircArc({0, 0}, 2, 0, kPi / 2, false);
    auto curve = CurveOf(arc);
    struct Case {
        Xy point;
        bool on;
        double distance;
        Xy closest;
        bool inside;
    };
    // The arc is the quarter of radius 2 between (2, 0) and (0, 2). For (0, -3) the nearest point
    // of the circle, (0, -2), is not on the arc, so the end (2, 0) is closest at √(4 + 9) = √13. A
    // point on the curve, such as (0, 2), does not count as inside.
    const Case cases[] = {
        {{0, 2}, true, 0, {0, 2}, false},
        {{3, 3}, false, std::sqrt(18.0) - 2, {std::sqrt(2.0), std::sqrt(2.0)}, false},
        {{0, -3}, false, std::sqrt(13.0), {2, 0}, false},
        {{0.5, 0.5}, false, 2 - std::sqrt(0.5), {std::sqrt(2.0), std::sqrt(2.0)}, true},
    };
    for (const auto& c : cases) {
        auto point = MakePoint(c.point.x, c.point.y);
        VARIANT_BOOL on = 7, inside = 7;
        double distance = NAN;
        com::ComPtr<IUxGePoint2d> closest;
        ASSERT_EQ(curve->isOn(point.Get(), nullptr, &on), S_OK);
        EXPECT_EQ(on, c.on ? VARIANT_TRUE : VARIANT_FALSE);
        ASSERT_EQ(curve->distanceTo(point.Get(), nullptr, &distance), S_OK);
        EXPECT_NEAR(distance, c.distance, 1e-9);
        ASSERT_EQ(curve->closestPointTo(point.Get(), nullptr, closest.Put()), S_OK);
        ExpectPoint(closest.Get(), c.closest, "closest", 1e-9);
        ASSERT_EQ(arc->isInside(point.Get(), nullptr, &inside), S_OK);
        EXPECT_EQ(inside, c.inside ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Equal within the tolerance, whatever the angles' whole turns.
    VARIANT_BOOL same = 7;
    // One whole turn on from the first arc: the stored angles differ but the points are the same.
    auto turned = CurveOf(MakeCircArc({0, 0}, 2, 2 * kPi, 2.5 * kPi, false));
    ASSERT_EQ(curve->isEqualTo(turned.Get(), nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    // The radius is off by 0.001, far more than the default tolerance and well within the 0.01
    // passed next.
    auto other = CurveOf(MakeCircArc({0, 0}, 2.001, 0, kPi / 2, false));
    ASSERT_EQ(curve->isEqualTo(other.Get(), nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
    ASSERT_EQ(curve->isEqualTo(other.Get(), MakeTol(0.01, 0.01).Get(), &same), S_OK);
    EXPECT_EQ(same, VARIANT_TRUE);
    ASSERT_EQ(curve->isEqualTo(MakeSegment(0, 0, 1, 1).As<IUxGeEntity2d>().Get(), nullptr, &same), S_OK);
    EXPECT_EQ(same, VARIANT_FALSE);
}

TEST(UxGeCircArc2d, SamplesAndDensifiedPointsLieOnTheArc) {
    // Clockwise from the top (1, 3) to the right (3, 1), a quarter of a circle of radius 2, so its
    // length is π.
    auto curve = CurveOf(MakeCircArc({1, 1}, 2, kPi / 2, 0, true));
    com::ComPtr<IUxGePoint2dArray> samples;
    ASSERT_EQ(curve->getSamplePoints(5, samples.Put()), S_OK);
    const auto points = PointsOf(samples.Get());
    ASSERT_EQ(points.size(), 5u);
    EXPECT_NEAR(Distance(points.front(), {1, 3}), 0, 1e-12);
    EXPECT_NEAR(Distance(points.back(), {3, 1}), 0, 1e-12);
    for (const Xy& p : points) EXPECT_NEAR(Distance(p, {1, 1}), 2, 1e-12);
    com::ComPtr<IUxGePoint2dArray> none;
    // Asking for no points succeeds and hands out no array, rather than an empty one.
    ASSERT_EQ(curve->getSamplePoints(0, none.Put()), S_OK);
    EXPECT_FALSE(none);
    com::ComPtr<IUxGePoint2dArray> dense, coarse;
    ASSERT_EQ(curve->Densify(0.1, VARIANT_FALSE, dense.Put()), S_OK);
    EXPECT_EQ(PointsOf(dense.Get()).size(), 31u);  // π / 0.1 = 31.4
    // A step longer than the whole arc still leaves two points.
    ASSERT_EQ(curve->Densify(10, VARIANT_TRUE, coarse.Put()), S_OK);
    EXPECT_EQ(PointsOf(coarse.Get()).size(), 2u);
    com::ComPtr<IUxGePoint2dArray> refused;
    EXPECT_EQ(curve->Densify(0, VARIANT_FALSE, refused.Put()), E_INVALIDARG);
}

TEST(UxGeCircArc2d, BufferOffsetsToTheLeftOfTheDirectionOfTravel) {
    struct Case {
        bool clockwise;
        double distance;
        double radius;
    };
    // Left of a counter-clockwise path is the side of the centre, so 1 shrinks the radius from 5
    // to 4 and -1 grows it to 6. Clockwise the left side is outside: 1 gives 6 and -1.5 gives 3.5.
    const Case cases[] = {{false, 1, 4}, {false, -1, 6}, {true, 1, 6}, {true, -1.5, 3.5}};
    for (const auto& c : cases) {
        auto curve = CurveOf(MakeCircArc({1, 2}, 5, 0, kPi / 2, c.clockwise));
        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->Buffer(c.distance, BufferFillet, nullptr, set.Put()), S_OK);
        const auto offsets = CurvesOf(set.Get());
        ASSERT_EQ(offsets.size(), 1u);
        auto arc = offsets[0].As<IUxGeCircArc2d>();
        ASSERT_TRUE(arc);
        EXPECT_NEAR(RadiusOf(arc.Get()), c.radius, 1e-9);
        EXPECT_EQ(IsClockwise(arc.Get()), c.clockwise);
    }
    // A null output is accepted here, unlike in the splitting calls.
    EXPECT_EQ(CurveOf(MakeCircArc({0, 0}, 1, 0, 1, false))->Buffer(1, BufferFillet, nullptr, nullptr), S_OK);
}

TEST(UxGeCircArc2d, CopiesTakeEveryFieldAndOtherClassesNothing) {
    // Five different numbers and the flag that a new arc does not have make a swapped or forgotten
    // field show up in the record.
    auto source = MakeCircArc({1, 2}, 3, 4, 5, true);
    com::ComPtr<IClone> clone;
    ASSERT_EQ(source.As<IClone>()->Clone(clone.Put()), S_OK);
    EXPECT_EQ(RecordOf(clone.Get()), RecordOf(source.Get()));
    auto target = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    ASSERT_EQ(target.As<IClone>()->Clonefrom(source.As<IClone>().Get()), S_OK);
    EXPECT_EQ(RecordOf(target.Get()), RecordOf(source.Get()));
    auto viaValue = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    ASSERT_EQ(CurveOf(viaValue)->setValue(source.As<IUxGeEntity2d>().Get()), S_OK);
    EXPECT_EQ(RecordOf(viaValue.Get()), RecordOf(source.Get()));
    // Another class changes nothing.
    auto untouched = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    // Taken from the new arc itself, so the checks below do not depend on what the defaults are.
    const auto fresh = RecordOf(untouched.Get());
    auto segment = MakeSegment(0, 0, 1, 1);
    EXPECT_EQ(untouched.As<IClone>()->Clonefrom(segment.As<IClone>().Get()), S_OK);
    EXPECT_EQ(CurveOf(untouched)->setValue(segment.As<IUxGeEntity2d>().Get()), S_OK);
    EXPECT_EQ(CurveOf(untouched)->setValue(nullptr), S_OK);
    EXPECT_EQ(untouched.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(RecordOf(untouched.Get()), fresh);
    // The copy is independent.
    CurveOf(source)->Move(10, 10);
    // The clone was equal to the source before the move, so a difference now shows that the move
    // did not carry over to it.
    EXPECT_NE(RecordOf(clone.Get()), RecordOf(source.Get()));
}

TEST(UxGeCircArc2d, RecordsRoundTripAndTruncatedRecordsChangeNothing) {
    // The rows cover angles more than a turn apart, a very large coordinate, and a radius of 0
    // with equal angles. The record must keep such values as they are.
    const struct {
        Xy center;
        double radius;
        Angles stored;
        bool clockwise;
    } arcs[] = {
        {{1.5, -2.25}, 3, {0.1, 7.5}, true}, {{0, 0}, 1, {0, 2 * kPi}, false}, {{-1e300, 5}, 0, {-9, -9}, true}};
    for (const auto& a : arcs) {
        auto arc = MakeCircArc(a.center, a.radius, a.stored.start, a.stored.end, a.clockwise);
        ExpectRecordRoundTrip(CLSID_UxGeCircArc2d, arc.Get());
        const Bytes record = RecordOf(arc.Get());
        // R8 ×5, I4, UI1: 5·10 + 6 + 3 bytes.
        EXPECT_EQ(record.size(), 59u);
        // The target arc holds values unlike the record's, so even a partly applied record would
        // be visible.
        ExpectTruncatedRecordsFail(MakeCircArc({7, 7}, 7, 1, 2, false).Get(), record);
    }
    // The flag is read from the low 16 bits of the stored value, widened with their sign.
    Bytes record = RecordOf(MakeCircArc({0, 0}, 1, 0, 1, false).Get());
    // The low 16 bits are 0xFFFF, which is -1 as a 16-bit value and so VARIANT_TRUE; the 1 above
    // them must be ignored.
    const int32_t stored = 0x0001FFFF;
    // Five doubles of 10 bytes each fill the first 50 bytes and the flag's type tag the next two,
    // so its value begins at 52.
    std::memcpy(&record[52], &stored, sizeof stored);
    auto read = ReadBack(CLSID_UxGeCircArc2d, record).As<IUxGeCircArc2d>();
    EXPECT_TRUE(IsClockwise(read.Get()));
    EXPECT_EQ(RecordOf(read.Get())[52], 0xFF);
    // Written back, -1 fills all four bytes, so the byte that held 0x01 is now 0xFF.
    EXPECT_EQ(RecordOf(read.Get())[54], 0xFF);
}

TEST(UxGeCircArc2d, EndPointsAreNewObjects) {
    auto arc = MakeCircArc({0, 0}, 1, 0, 1, false);
    auto curve = CurveOf(arc);
    VARIANT_BOOL flag = 0;
    com::ComPtr<IUxGePoint2d> out;
    const auto before = RecordOf(arc.Get());
    ASSERT_EQ(curve->hasEndPoint(out.Put(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    // With radius 1 about the origin, the end at angle 1 is (cos 1, sin 1).
    ExpectPoint(out.Get(), {std::cos(1.0), std::sin(1.0)}, "end", 1e-15);
    // If the arc handed out a point that it still uses itself, moving it here would change the
    // record.
    out->set(9, 9);
    EXPECT_EQ(RecordOf(arc.Get()), before);
}

}  // namespace
