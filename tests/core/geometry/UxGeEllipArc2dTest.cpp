/*
 * Checks the elliptical arc object through its COM interfaces: its geometry, searches, splits,
 * transforms and stored records. A test builds an arc with a helper such as MakeEllipArc, views it
 * as a general curve through CurveOf, and compares what a method returns with a hand-worked value
 * or with another method of the same arc. Parameters run from 0 at the start to 1 at the end, and
 * -1 stands for no parameter. Several tests walk the kEllipses table and add Describe(e) to their
 * messages so that a failing row can be identified. Each test makes its own arcs, so none depends
 * on another having run.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/core/geometry/ArcTestSupport.h"

namespace {

using namespace core_test;

TEST(UxGeEllipArc2d, ANewArcIsTheCounterClockwiseUnitCircle) {
    auto arc = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    auto curve = CurveOf(arc);
    VARIANT_BOOL closed = VARIANT_FALSE, encloses = VARIANT_FALSE;
    ASSERT_EQ(curve->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
    EXPECT_NEAR(LengthOf(curve.Get()), 2 * kPi, 1e-9);
    // The sample polygon's area: 125 points round the unit circle, counter-clockwise, inside it.
    double area = 0;
    ASSERT_EQ(curve->area(&area, &encloses), S_OK);
    EXPECT_EQ(encloses, VARIANT_TRUE);
    // The sign carries the direction: counter-clockwise gives a negative area. A polygon of n
    // sides in the unit circle covers n/2 * sin(2*pi/n), which for about 125 sides is some 1.3e-3
    // short of pi. The 2e-3 band admits that shortfall and the next check demands it, so an area
    // taken from the exact ellipse formula would fail here.
    EXPECT_NEAR(area, -kPi, 2e-3);
    EXPECT_GT(area, -kPi);
    // The box of the same polygon, and the same area after it.
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(curve->boundBlock(bound.Put()), S_OK);
    BoxValues box{};
    bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    // Neighbouring samples lie about 0.05 radians apart, so an extreme of the circle is at most
    // half a step from a sample. That costs 1 - cos(0.025), about 3e-4, which fits in the 1e-3
    // allowed.
    EXPECT_NEAR(box.xMin, -1, 1e-3);
    EXPECT_NEAR(box.xMax, 1, 1e-3);
    EXPECT_NEAR(box.yMin, -1, 1e-3);
    EXPECT_NEAR(box.yMax, 1, 1e-3);
    double again = 0;
    ASSERT_EQ(curve->area(&again, &encloses), S_OK);
    // Compared exactly, without a tolerance: asking for the box in between must not alter the area
    // by even a rounding error.
    EXPECT_EQ(again, area);
    // Parameter 0 is the point (1, 0), where counter-clockwise travel heads straight up. The
    // clockwise arc at the end of this test gives -pi/2, so the angle keeps its sign instead of
    // being brought into the range 0 to 2*pi.
    EXPECT_EQ(Read([&](double* v) { return curve->GetTangentByParam(0, v); }), kPi / 2);
    EXPECT_EQ(TypeOf(curve.Get()), UxEllipArc2dType);
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that returned S_OK without writing
    // its answer would be noticed. Equal radii do not make the object a circular arc: the question
    // concerns its type, not its shape.
    VARIANT_BOOL kind = 7;
    ASSERT_EQ(curve->isKindOf(UxCircArc2dType, &kind), S_OK);
    EXPECT_EQ(kind, VARIANT_FALSE);
    // Clockwise: the same polygon the other way round, and the tangent along the travel.
    ASSERT_EQ(arc->setCenterAndAxis(MakePoint(0, 0).Get(), 0, 1, 1, VARIANT_TRUE), S_OK);
    ASSERT_EQ(curve->area(&again, &encloses), S_OK);
    EXPECT_NEAR(again, -area, 1e-12);
    EXPECT_EQ(Read([&](double* v) { return curve->GetTangentByParam(0, v); }), -kPi / 2);
}

TEST(UxGeEllipArc2d, PointsFollowTheParametricAngleAndTheRotation) {
    struct Case {
        double rotate;
        double param;
        Xy point;
    };
    // The ellipse has radii 2 and 1 about the origin. A quarter turn takes its start (2, 0) to (0,
    // 2). In the last row, parameter 0.125 is the angle pi/4 put into (2 cos, 1 sin), giving about
    // (1.41, 0.71). A true polar angle of 45 degrees would give x = y = 0.89 instead. The 5e-9 row
    // would show y = 1e-8 if the rotation were applied, far outside the 1e-15 allowed.
    const Case cases[] = {
        {kPi / 2, 0, {0, 2}},
        {kPi / 2, 0.25, {-1, 0}},
        {kPi / 2, 0.5, {0, -2}},
        {5e-9, 0, {2, 0}},  // a rotation of 1e-8 or less is not applied
        {0, 0.125, {2 * std::sqrt(0.5), std::sqrt(0.5)}},
    };
    for (const auto& c : cases) {
        auto curve = CurveOf(MakeEllipArc({0, 0}, c.rotate, 2, 1, 0, 2 * kPi, false));
        const Xy p = PointAtParam(curve.Get(), c.param);
        EXPECT_NEAR(p.x, c.point.x, 1e-15) << c.rotate << " " << c.param;
        EXPECT_NEAR(p.y, c.point.y, 1e-15) << c.rotate << " " << c.param;
    }
    auto curve = CurveOf(MakeEllipArc({0, 0}, 0, 2, 1, 0, kPi, false));
    com::ComPtr<IUxGePoint2d> none;
    // A parameter beyond 1 is not an error: the call succeeds and hands back no point, so callers
    // have to test the pointer as well as the result code.
    ASSERT_EQ(curve->GetPointByParam(1.5, none.Put()), S_OK);
    EXPECT_FALSE(none);
}

TEST(UxGeEllipArc2d, TangentsPointAlongTheDirectionOfTravel) {
    for (const Ellipse& e : kEllipses) {
        auto curve = CurveOf(MakeEllipse(e));
        // Ten parameters from 0.05 to 0.95. They stay clear of both ends because the points 1e-7
        // before and after must exist too.
        for (double t = 0.05; t < 1; t += 0.1) {
            const Xy before = PointAtParam(curve.Get(), t - 1e-7), after = PointAtParam(curve.Get(), t + 1e-7);
            const double travel = std::atan2(after.y - before.y, after.x - before.x);
            const double tangent = Read([&](double* v) { return curve->GetTangentByParam(t, v); });
            // The direction of travel is measured from two neighbouring points, independently of
            // the tangent formula. std::remainder folds the difference into -pi to pi, so two
            // angles a whole turn apart count as equal.
            EXPECT_NEAR(std::remainder(tangent - travel, 2 * kPi), 0, 1e-6) << Describe(e) << " at " << t;
        }
    }
}

TEST(UxGeEllipArc2d, GetParamFindsThePointsOfTheArcDirectly) {
    for (const Ellipse& e : kEllipses) {
        auto curve = CurveOf(MakeEllipse(e));
        // 1/64 is exact in binary, so the sum reaches exactly 1 and the end point is tested too.
        for (double t = 0; t <= 1; t += 1.0 / 64) {
            const Xy p = PointAtParam(curve.Get(), t);
            const double found = Read([&](double* v) { return curve->GetParam(MakePoint(p.x, p.y).Get(), 1e-9, v); });
            // On a whole ellipse the end point is also the start point, and the search is expected
            // to answer 0 for it, not 1. On a shorter arc the end keeps its own parameter 1.
            EXPECT_NEAR(found, t == 1 && e.end - e.start == 2 * kPi ? 0 : t, 1e-9) << Describe(e) << " at " << t;
        }
    }
    // The unit circle with tol 0.1: the point itself, not the last sample near it.
    auto circle = CurveOf(Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d));
    struct Case {
        Xy point;
        double tol;
        double param;
    };
    // (0, 1.05) is 0.05 off the circle and within tol, so it maps to a quarter turn. (1, 0.5) is
    // sqrt(1.25) - 1 = 0.118 off and just misses. (0, 0.5) and (0, 1.3) miss from the inside and
    // the outside.
    const Case cases[] = {
        {{-1, 0}, 0.1, 0.5}, {{1, 0}, 0.1, 0},       {{0, 1.05}, 0.1, 0.25}, {{0, 0.5}, 0.1, -1},
        {{0, 1.3}, 0.1, -1}, {{0, -1}, 1e-12, 0.75}, {{1, 0.5}, 0.1, -1},
    };
    for (const auto& c : cases) {
        const double found =
            Read([&](double* v) { return circle->GetParam(MakePoint(c.point.x, c.point.y).Get(), c.tol, v); });
        EXPECT_NEAR(found, c.param, 1e-12) << c.point.x << " " << c.point.y;
    }
    // Off the arc's extent, and near an ellipse seen nearly edge-on.
    auto half = CurveOf(MakeEllipArc({0, 0}, 0, 2, 1, 0, kPi, false));
    // (0, -1) lies on the full ellipse at angle 3*pi/2, but this arc stops at pi. Satisfying the
    // ellipse equation is not enough: the angle has to fall within the sweep as well.
    EXPECT_EQ(Read([&](double* v) { return half->GetParam(MakePoint(0, -1).Get(), 1e-6, v); }), -1);
    // With a minor radius of 0 the ellipse collapses to a line. The sweep from 0 to pi runs along
    // it just once, from +5 to -5, so each point still has a single parameter. At 0.3 the point
    // lies 5 * cos(0.3 * pi), about 2.94, along the tilted axis.
    auto flat = CurveOf(MakeEllipArc({0, 0}, kPi / 6, 5, 0, 0, kPi, false));
    const Xy onFlat = PointAtParam(flat.Get(), 0.3);
    EXPECT_NEAR(Read([&](double* v) { return flat->GetParam(MakePoint(onFlat.x, onFlat.y).Get(), 1e-9, v); }), 0.3,
                1e-9);
}

TEST(UxGeEllipArc2d, GetParamByLengthReachesEveryLengthUpToTheEnd) {
    for (const Ellipse& e : kEllipses) {
        auto arc = MakeEllipse(e);
        auto curve = CurveOf(arc);
        const double total = LengthOf(curve.Get());
        double start = 0, end = 0;
        ASSERT_EQ(arc->NormalizeAngle(&start, &end), S_OK);
        // 0.999999 lies close to the end, where a search by length could stop early or snap to 1
        // too soon.
        for (const double fraction : {0.1, 0.37, 0.5, 0.9, 0.999999}) {
            const double length = fraction * total;
            const double t = Read([&](double* v) { return curve->GetParamByLength(length, v); });
            // This rules out both -1 for not found and a snap to the start. The test stops here,
            // since a piece built from such a parameter would mean nothing.
            ASSERT_GT(t, 0) << Describe(e) << " " << fraction;
            // The arc from the start to that parameter is that long.
            auto piece = CurveOf(
                MakeEllipArc(e.center, e.rotate, e.major, e.minor, start, start + t * (end - start), e.clockwise));
            EXPECT_NEAR(LengthOf(piece.Get()), length, 1e-7 * std::max(1.0, total)) << Describe(e) << " " << fraction;
        }
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(total - 1e-5, v); }) > 0.99, true);
        // Lengths are forgiven a little at the ends: 5e-7 past the end still counts as the end,
        // while 2e-6 past it gives -1. At the start, 5e-7 snaps to 0, but a negative length such
        // as -1 is refused.
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(total + 5e-7, v); }), 1);
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(total + 2e-6, v); }), -1);
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(5e-7, v); }), 0);
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(-1, v); }), -1);
    }
}

TEST(UxGeEllipArc2d, ScaleAlongItsOwnAxesKeepsTheNamesOfItsRadii) {
    auto arc = MakeEllipArc({1, 1}, 0, 1, 1, 0, 2 * kPi, false);
    // Scaling about the origin moves the centre from (1, 1) to (2, 3) and stretches the radii
    // separately. The minor radius ends up the longer one and stays so: the radii are not swapped
    // to put the longer first, and no quarter turn is added to make up for a swap.
    ASSERT_EQ(CurveOf(arc)->Scale(MakePoint(0, 0).Get(), 2, 3), S_OK);
    com::ComPtr<IUxGePoint2d> center;
    ASSERT_EQ(arc->get_center(center.Put()), S_OK);
    ExpectPoint(center.Get(), {2, 3}, "centre");
    EXPECT_EQ(Read([&](double* v) { return arc->get_majorRadius(v); }), 2);
    EXPECT_EQ(Read([&](double* v) { return arc->get_minorRadius(v); }), 3);
    EXPECT_EQ(Read([&](double* v) { return arc->get_RotateAngle(v); }), 0);
    // A negative factor leaves positive radii.
    ASSERT_EQ(CurveOf(arc)->Scale(MakePoint(0, 0).Get(), -1, 1), S_OK);
    EXPECT_EQ(Read([&](double* v) { return arc->get_majorRadius(v); }), 2);
    EXPECT_EQ(Read([&](double* v) { return arc->get_minorRadius(v); }), 3);
    // Null points change nothing.
    const auto before = RecordOf(arc.Get());
    auto curve = CurveOf(arc);
    EXPECT_EQ(curve->Scale(nullptr, 2, 2), S_OK);
    EXPECT_EQ(curve->Rotate(1, nullptr), S_OK);
    EXPECT_EQ(curve->mirror(nullptr), S_OK);
    EXPECT_EQ(curve->Curvescale(2, nullptr), S_OK);
    EXPECT_EQ(arc->put_center(nullptr), S_OK);
    // The stored record is compared byte for byte, which covers the stored fields without reading
    // them one by one.
    EXPECT_EQ(RecordOf(arc.Get()), before);
}

TEST(UxGeEllipArc2d, TakesOverCircularAndEllipticalArcs) {
    auto arc = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    auto circle = MakeCircArc({1, 2}, 2, 0, kPi / 2, true);
    ASSERT_EQ(CurveOf(arc)->setValue(circle.As<IUxGeEntity2d>().Get()), S_OK);
    EXPECT_EQ(Read([&](double* v) { return arc->get_majorRadius(v); }), 2);
    EXPECT_EQ(Read([&](double* v) { return arc->get_minorRadius(v); }), 2);
    EXPECT_EQ(Read([&](double* v) { return arc->get_RotateAngle(v); }), 0);
    EXPECT_EQ(Read([&](double* v) { return arc->startAng(v); }), 0);
    EXPECT_EQ(Read([&](double* v) { return arc->endAng(v); }), kPi / 2);
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    ASSERT_EQ(arc->get_isClockWise(&clockwise), S_OK);
    EXPECT_EQ(clockwise, VARIANT_TRUE);
    const auto mine = PointsAlong(CurveOf(arc).Get()), theirs = PointsAlong(CurveOf(circle).Get());
    // Equal fields alone would not show that both classes travel in the same direction, so the
    // points along the two curves are compared as well.
    for (size_t i = 0; i < mine.size(); ++i) EXPECT_NEAR(Distance(mine[i], theirs[i]), 0, 1e-15) << i;
    // A whole elliptical arc, its caches with it: the area that goes with the box it took over.
    auto source = MakeEllipArc({0, 0}, 0.3, 3, 2, 0, 2 * kPi, true);
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(CurveOf(source)->boundBlock(bound.Put()), S_OK);
    auto target = MakeEllipArc({0, 0}, 0, 1, 1, 0, 2 * kPi, false);
    double area = 0, taken = 0;
    VARIANT_BOOL encloses = VARIANT_FALSE;
    ASSERT_EQ(CurveOf(target)->area(&area, &encloses), S_OK);  // fills the target's own area cache
    // Before this call the target holds about -pi for its own counter-clockwise unit circle. If
    // that survived, the exact comparison below would fail.
    ASSERT_EQ(target->setEllipArc2d(source.Get()), S_OK);
    ASSERT_EQ(CurveOf(target)->area(&taken, &encloses), S_OK);
    ASSERT_EQ(CurveOf(source)->area(&area, &encloses), S_OK);
    EXPECT_EQ(taken, area);
    // Radii 3 and 2 give 6*pi, positive because this arc is clockwise. The sample polygon loses
    // about 0.008 of it, hence the 0.01.
    EXPECT_NEAR(area, 6 * kPi, 0.01);
    EXPECT_EQ(RecordOf(target.Get()), RecordOf(source.Get()));
    // Another class changes nothing.
    const auto before = RecordOf(target.Get());
    // The segment is the wrong class and the other arguments are null, yet each call returns S_OK.
    // A caller cannot tell from the result code that nothing was copied.
    EXPECT_EQ(CurveOf(target)->setValue(MakeSegment(0, 0, 1, 1).As<IUxGeEntity2d>().Get()), S_OK);
    EXPECT_EQ(target.As<IClone>()->Clonefrom(MakeSegment(0, 0, 1, 1).As<IClone>().Get()), S_OK);
    EXPECT_EQ(target->setCircle(nullptr), S_OK);
    EXPECT_EQ(target->setEllipArc2d(nullptr), S_OK);
    EXPECT_EQ(target.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(RecordOf(target.Get()), before);
}

TEST(UxGeEllipArc2d, SplitsKeepTheStartAndTheEnd) {
    for (const Ellipse& e : kEllipses) {
        auto curve = CurveOf(MakeEllipse(e));
        const double total = LengthOf(curve.Get());
        const Xy start = PointAtParam(curve.Get(), 0), end = PointAtParam(curve.Get(), 1);
        com::ComPtr<IUxGeCurve2d> first, second;
        ASSERT_EQ(curve->SplitCurveByLength(total / 3, first.Put(), second.Put()), S_OK);
        ASSERT_TRUE(first && second) << Describe(e);
        EXPECT_EQ(TypeOf(first.Get()), UxEllipArc2dType);
        const double tol = 1e-8 * std::max(1.0, total);
        EXPECT_NEAR(LengthOf(first.Get()), total / 3, tol) << Describe(e);
        EXPECT_NEAR(LengthOf(second.Get()), 2 * total / 3, tol) << Describe(e);
        EXPECT_NEAR(Distance(PointAtParam(first.Get(), 0), start), 0, tol) << Describe(e);
        EXPECT_NEAR(Distance(PointAtParam(second.Get(), 1), end), 0, tol) << Describe(e);
        // The first piece has to end where the second begins, so the cut leaves no gap. The
        // tolerance grows with the length of the arc, since the cut point comes from a search by
        // length.
        EXPECT_NEAR(Distance(PointAtParam(first.Get(), 1), PointAtParam(second.Get(), 0)), 0, tol) << Describe(e);

        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(0.25, set.Put()), S_OK);
        const auto pieces = CurvesOf(set.Get());
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_NEAR(Distance(PointAtParam(pieces[0].Get(), 0), start), 0, 1e-12);
        EXPECT_NEAR(Distance(PointAtParam(pieces[0].Get(), 1), PointAtParam(curve.Get(), 0.25)), 0, 1e-12);
        EXPECT_NEAR(Distance(PointAtParam(pieces[1].Get(), 1), end), 0, 1e-12);
    }
    auto curve = CurveOf(Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d));
    for (const double param : {0.0, 1.0, 1.5, -0.1}) {
        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(param, set.Put()), S_OK);
        // Cutting at exactly 0 or 1 leaves one piece, and a parameter outside that range leaves
        // none. The call returns S_OK in all four cases.
        EXPECT_EQ(CurvesOf(set.Get()).size(), param == 0 || param == 1 ? 1u : 0u) << param;
    }
}

TEST(UxGeEllipArc2d, ReverseParamRunsTheSamePointsTheOtherWay) {
    for (const Ellipse& e : kEllipses) {
        auto curve = CurveOf(MakeEllipse(e));
        const auto before = PointsAlong(curve.Get());
        ASSERT_EQ(curve->reverseParam(), S_OK);
        const auto after = PointsAlong(curve.Get());
        // Index i is paired with the one as far from the other end, so reversing the direction
        // must keep the same points in the opposite order.
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(Distance(after[i], before[before.size() - 1 - i]), 0, 1e-9) << Describe(e) << " " << i;
    }
}

TEST(UxGeEllipArc2d, PointQueriesGoThroughTheGeometryLibrary) {
    auto arc = MakeEllipArc({1, 1}, kPi / 2, 2, 1, 0, kPi, false);  // the left half, from (1, 3) to (1, -1)
    auto curve = CurveOf(arc);
    // Relative to the centre, (1.5, 1.5) is (0.5, 0.5), and 0.25/1 + 0.25/4 = 0.31 is below 1. It
    // lies right of the centre while the arc covers the left half, so isInside judges the whole
    // ellipse, not the area between arc and chord.
    auto on = MakePoint(0, 1), off = MakePoint(3, 1), inside = MakePoint(1.5, 1.5);
    VARIANT_BOOL flag = 7;
    ASSERT_EQ(curve->isOn(on.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_EQ(curve->isOn(off.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    ASSERT_EQ(arc->isInside(inside.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ASSERT_EQ(arc->isInside(off.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_NEAR(Read([&](double* v) { return curve->distanceTo(MakePoint(-1, 1).Get(), nullptr, v); }), 1, 1e-9);
    com::ComPtr<IUxGePoint2d> closest;
    ASSERT_EQ(curve->closestPointTo(MakePoint(-1, 1).Get(), nullptr, closest.Put()), S_OK);
    ExpectPoint(closest.Get(), {0, 1}, "closest", 1e-7);
    ASSERT_EQ(arc->isCircular(nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    // The radii 2 and 1 differ by 1, which a tolerance of 1.5 swallows.
    ASSERT_EQ(arc->isCircular(MakeTol(1.5, 1e-10).Get(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    com::ComPtr<IUxGePoint2d> start, end;
    ASSERT_EQ(arc->startPoint(start.Put()), S_OK);
    ASSERT_EQ(arc->endPoint(end.Put()), S_OK);
    ExpectPoint(start.Get(), {1, 3}, "start", 1e-15);
    ExpectPoint(end.Get(), {1, -1}, "end", 1e-15);
    // The same arc written the other way round is equal.
    auto same = CurveOf(MakeEllipArc({1, 1}, -kPi / 2, 2, 1, kPi, 2 * kPi, false));
    ASSERT_EQ(curve->isEqualTo(same.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    auto smaller = CurveOf(MakeEllipArc({1, 1}, kPi / 2, 2, 0.9, 0, kPi, false));
    ASSERT_EQ(curve->isEqualTo(smaller.Get(), nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST(UxGeEllipArc2d, SamplesAndOffsetsLieWhereTheyShould) {
    auto curve = CurveOf(MakeEllipArc({0, 0}, 0.4, 4, 2, 0.5, 2.5, true));
    com::ComPtr<IUxGePoint2dArray> samples;
    ASSERT_EQ(curve->getSamplePoints(7, samples.Put()), S_OK);
    const auto points = PointsOf(samples.Get());
    ASSERT_EQ(points.size(), 7u);
    EXPECT_NEAR(Distance(points.front(), PointAtParam(curve.Get(), 0)), 0, 1e-12);
    EXPECT_NEAR(Distance(points.back(), PointAtParam(curve.Get(), 1)), 0, 1e-12);
    com::ComPtr<IUxGePoint2dArray> dense;
    ASSERT_EQ(curve->Densify(0.5, VARIANT_TRUE, dense.Put()), S_OK);
    // The length divided by the step is cut down to a whole number, and that number is the count
    // of points, not of gaps.
    EXPECT_EQ(PointsOf(dense.Get()).size(), static_cast<size_t>(LengthOf(curve.Get()) / 0.5));
    // An offset of an ellipse is made of circular arcs, which come back as one composite curve.
    com::ComPtr<ISet> set;
    ASSERT_EQ(curve->Buffer(0.25, BufferFillet, nullptr, set.Put()), S_OK);
    const auto offsets = CurvesOf(set.Get());
    // Without this check an empty set would skip the loop below and the test would pass having
    // measured nothing.
    ASSERT_FALSE(offsets.empty()) << "no offset of the ellipse";
    for (const auto& offset : offsets) {
        com::ComPtr<IUxGePoint2dArray> along;
        ASSERT_EQ(offset->getSamplePoints(50, along.Put()), S_OK);
        for (const Xy& p : PointsOf(along.Get()))
            EXPECT_NEAR(Read([&](double* v) { return curve->distanceTo(MakePoint(p.x, p.y).Get(), nullptr, v); }), 0.25,
                        1e-6);
    }
}

TEST(UxGeEllipArc2d, RecordsRoundTripAndTruncatedRecordsChangeNothing) {
    for (const Ellipse& e : kEllipses) {
        auto arc = MakeEllipse(e);
        ExpectRecordRoundTrip(CLSID_UxGeEllipArc2d, arc.Get());
        const Bytes record = RecordOf(arc.Get());
        EXPECT_EQ(record.size(), 7 * 10 + 6 + 3u);
        // The receiving arc differs from the record in its values, so a field written before the
        // failure would show.
        ExpectTruncatedRecordsFail(MakeEllipArc({7, 7}, 1, 7, 3, 1, 2, false).Get(), record);
        // A clone writes the same record.
        com::ComPtr<IClone> clone;
        ASSERT_EQ(arc.As<IClone>()->Clone(clone.Put()), S_OK);
        EXPECT_EQ(RecordOf(clone.Get()), record);
    }
}

TEST(UxGeEllipArc2d, FieldsThatAreNotNumbersAreRefused) {
    auto arc = MakeEllipArc({0, 0}, 0, 2, 1, 0, 1, false);
    auto curve = CurveOf(arc);
    auto point = MakePoint(1, 0);
    double value = 0;
    // Fields that are not numbers describe no arc: the library's work is refused, not guessed.
    arc->put_majorRadius(std::numeric_limits<double>::quiet_NaN());
    // A stored NaN is not caught by the setter's caller here; it surfaces when a query runs. The
    // box call must fail too and leave its output null.
    EXPECT_EQ(curve->distanceTo(point.Get(), nullptr, &value), E_INVALIDARG);
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(curve->boundBlock(bound.Put()), E_INVALIDARG);
    EXPECT_FALSE(bound);
}

}  // namespace
