/*
 * Checks the line segment object through its COM interfaces: end points, transforms, searches by
 * point and by length, splits, sampling, copying and the stored record. Most tests are tables of
 * cases run in a loop: a segment is built by MakeSegment, one call is made, and the ends, box or
 * parameter are compared with worked values. Parameters run from 0 at the start to 1 at the end,
 * with -1 for no match. Outputs are often preset to odd values such as 42, 7 or a fake pointer, so
 * a method that returns without writing its result is found out.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;

TEST(UxGeLineSeg2d, ANewSegmentRunsFromTheOriginToOneOne) {
    auto segment = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    ExpectEnds(segment.Get(), {0, 0, 1, 1}, "new");
    auto curve = segment.As<IUxGeCurve2d>();
    double length = 0, total = 0, tangent = 0;
    ASSERT_EQ(curve->get_length(&length), S_OK);
    EXPECT_DOUBLE_EQ(length, std::sqrt(2.0));
    ASSERT_EQ(curve->GetTotalParam(&total), S_OK);
    EXPECT_EQ(total, 1.0);
    ASSERT_EQ(curve->GetTangentByParam(0.5, &tangent), S_OK);
    EXPECT_DOUBLE_EQ(tangent, kPi / 4);
    // Box values are listed as the x range and then the y range, unlike ends, which are listed as
    // x1, y1, x2, y2.
    ExpectBoxOf(curve.Get(), {0, 1, 0, 1}, "new");
    // One pointer serves the linear, curve and entity interfaces.
    auto linear = segment.As<IUxGeLinearEnt2d>();
    // static_cast makes no QueryInterface call, so this compares the raw pointers. It is stricter
    // than COM identity, which asks for equality only after querying for IUnknown.
    EXPECT_EQ(static_cast<IUnknown*>(linear.Get()), static_cast<IUnknown*>(curve.Get()));
    EXPECT_EQ(static_cast<IUnknown*>(segment.As<IUxGeEntity2d>().Get()), static_cast<IUnknown*>(curve.Get()));
}

TEST(UxGeLineSeg2d, HandsOutNewPointsAtItsEndsMiddleAndBlend) {
    auto segment = MakeSegment(2, 4, 6, -4);
    struct Case {
        const char* name;
        std::function<HRESULT(IUxGePoint2d**)> call;
        Xy expected;
    };
    auto linear = segment.As<IUxGeLinearEnt2d>();
    // baryComb blends start + t * (end - start). For 0.25 that is (2 + 0.25 * 4, 4 - 0.25 * 8) =
    // (3, 2). For -1 it is (2 - 4, 4 + 8) = (-2, 12), so the factor is not clamped to the range 0
    // to 1.
    const Case cases[] = {
        {"startPoint", [&](IUxGePoint2d** p) { return segment->startPoint(p); }, {2, 4}},
        {"endPoint", [&](IUxGePoint2d** p) { return segment->endPoint(p); }, {6, -4}},
        {"midPoint", [&](IUxGePoint2d** p) { return segment->midPoint(p); }, {4, 0}},
        {"pointOnLine", [&](IUxGePoint2d** p) { return linear->pointOnLine(p); }, {4, 0}},
        {"baryComb 0.25", [&](IUxGePoint2d** p) { return segment->baryComb(0.25, p); }, {3, 2}},
        {"baryComb -1 lies beyond the start", [&](IUxGePoint2d** p) { return segment->baryComb(-1, p); }, {-2, 12}},
    };
    for (const auto& c : cases) {
        com::ComPtr<IUxGePoint2d> point;
        ASSERT_EQ(c.call(point.Put()), S_OK) << c.name;
        ExpectPoint(point.Get(), c.expected, c.name);
        // A new object: changing it leaves the segment alone.
        point->set(100, 100);
        ExpectEnds(segment.Get(), {2, 4, 6, -4}, c.name);
        // A null output pointer is refused with E_POINTER, in contrast to null input points, which
        // several other methods accept quietly.
        EXPECT_EQ(c.call(nullptr), E_POINTER) << c.name;
    }
}

TEST(UxGeLineSeg2d, TransformsMoveBothEnds) {
    struct Case {
        const char* name;
        Ends start;
        std::function<HRESULT(IUxGeCurve2d*)> apply;
        Ends expected;
    };
    const double r = std::sqrt(0.5);
    // Scaling works on offsets from the given point: (0, 0) about (1, 1) by 2 and 3 becomes (1 -
    // 2, 1 - 3) = (-1, -2). Positive angles turn counter-clockwise, so -pi/4 takes the offset (1,
    // 0) to (r, -r). An end lying on the centre of rotation has a zero offset and must stay
    // exactly where it is.
    const Case cases[] = {
        {"Move", {0, 0, 1, 2}, [](IUxGeCurve2d* c) { return c->Move(3, -1); }, {3, -1, 4, 1}},
        {"Scale about a point",
         {0, 0, 2, 1},
         [](IUxGeCurve2d* c) { return c->Scale(MakePoint(1, 1).Get(), 2, 3); },
         {-1, -2, 3, 1}},
        {"Scale without a point does nothing",
         {0, 0, 2, 1},
         [](IUxGeCurve2d* c) { return c->Scale(nullptr, 2, 3); },
         {0, 0, 2, 1}},
        {"Rotate a quarter turn about the origin",
         {1, 0, 2, 0},
         [](IUxGeCurve2d* c) { return c->Rotate(kPi / 2, MakePoint(0, 0).Get()); },
         {0, 1, 0, 2}},
        {"Rotate clockwise about a point",
         {2, 1, 3, 1},
         [](IUxGeCurve2d* c) { return c->Rotate(-kPi / 4, MakePoint(1, 1).Get()); },
         {1 + r, 1 - r, 1 + 2 * r, 1 - 2 * r}},
        {"Rotate an end lying on the centre",
         {1, 1, 2, 1},
         [](IUxGeCurve2d* c) { return c->Rotate(kPi, MakePoint(1, 1).Get()); },
         {1, 1, 0, 1}},
        {"mirror in the diagonal",
         {2, 0, 3, 1},
         [](IUxGeCurve2d* c) { return c->mirror(MakeLine(0, 0, 4, 4).Get()); },
         {0, 2, 1, 3}},
        {"mirror in a horizontal line",
         {0, 0, 1, 3},
         [](IUxGeCurve2d* c) { return c->mirror(MakeLine(5, 1, -5, 1).Get()); },
         {0, 2, 1, -1}},
        {"Curvescale about a point",
         {1, 1, 3, 2},
         [](IUxGeCurve2d* c) { return c->Curvescale(2, MakePoint(1, 0).Get()); },
         {1, 2, 5, 4}},
        {"reverseParam", {1, 2, 3, 4}, [](IUxGeCurve2d* c) { return c->reverseParam(); }, {3, 4, 1, 2}},
    };
    for (const auto& c : cases) {
        auto segment = MakeSegment(c.start.x1, c.start.y1, c.start.x2, c.start.y2);
        auto curve = segment.As<IUxGeCurve2d>();
        // A box taken before the change must not survive it.
        ExpectBoxOf(curve.Get(), BoxOfEnds(c.start), c.name);
        // The row that scales without a point also expects S_OK, so here success does not mean
        // that anything moved.
        EXPECT_EQ(c.apply(curve.Get()), S_OK) << c.name;
        ExpectEnds(segment.Get(), c.expected, c.name);
        ExpectBoxOf(curve.Get(), BoxOfEnds(c.expected), c.name);
    }
}

TEST(UxGeLineSeg2d, GetParamOfAMissingPointIsMinusOne) {
    auto curve = MakeSegment(0, 0, 4, 0).As<IUxGeCurve2d>();
    auto point = MakePoint(1, 1);
    double value = 42;
    EXPECT_EQ(curve->GetParam(nullptr, 1, &value), S_OK);
    // The call overwrites the preset 42 with -1, so a missing point reads the same as a point that
    // was not found.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(curve->GetParam(point.Get(), 1, nullptr), E_POINTER);
}

TEST(UxGeLineSeg2d, TangentIsTheDirectionFromZeroUpToTwoPi) {
    struct AngleCase {
        Ends ends;
        double angle;
    };
    // Angles start at 0 along the x axis and grow counter-clockwise, so straight down is 3*pi/2
    // and not -pi/2. The last row points 1e-12 radians below the axis and has to wrap to just
    // under a full turn.
    const AngleCase angles[] = {
        {{0, 0, 1, 0}, 0},
        {{0, 0, -1, 0}, kPi},
        {{0, 0, 0, -1}, 3 * kPi / 2},
        {{1, 1, 0, 0}, 5 * kPi / 4},
        {{0, 0, 1e-7, 1e-7}, 0},  // shorter than a millionth: 0
        {{0, 0, 1000, -1e-9}, 2 * kPi - 1e-12},
    };
    for (const auto& c : angles) {
        double angle = 42;
        auto segment = MakeSegment(c.ends.x1, c.ends.y1, c.ends.x2, c.ends.y2).As<IUxGeCurve2d>();
        ASSERT_EQ(segment->GetTangentByParam(0.5, &angle), S_OK);
        EXPECT_NEAR(angle, c.angle, 4e-15) << c.ends.x2 << " " << c.ends.y2;
        // 2*pi itself is outside the range. The tolerance above would let it through after
        // rounding, so the limit is checked separately.
        EXPECT_LT(angle, 2 * kPi);
    }
}

TEST(UxGeLineSeg2d, GetParamFindsPointsWithinTheTolerance) {
    struct Case {
        const char* name;
        Ends segment;
        Xy point;
        double tol;
        double expected;
    };
    // Points slightly past an end are pulled back onto it: 8.05 on a segment of length 8 gives 1,
    // not 1.00625. At (-0.05, 0.05) the distance to the start is 0.071, within 0.1, so the answer
    // is 0. On the segment of length 0.1 both ends are in reach of the middle point, and 0 is
    // returned instead of 1 or 0.5.
    const Case cases[] = {
        {"a quarter along", {0, 0, 8, 0}, {2, 0}, 1e-3, 0.25},
        {"off the line within tol", {0, 0, 8, 0}, {6, 0.05}, 0.1, 0.75},
        {"off the line beyond tol", {0, 0, 8, 0}, {6, 0.2}, 0.1, -1},
        {"slanted, on the line", {1, 1, 5, 4}, {3, 2.5}, 1e-9, 0.5},
        {"beyond the end by more than tol", {0, 0, 8, 0}, {8.5, 0}, 0.1, -1},
        {"beyond the end within tol", {0, 0, 8, 0}, {8.05, 0}, 0.1, 1},
        {"before the start within tol", {0, 0, 8, 0}, {-0.05, 0.05}, 0.1, 0},
        {"within tol of both ends: the start wins", {0, 0, 0.1, 0}, {0.05, 0}, 0.1, 0},
        {"a degenerate segment away from its point", {3, 3, 3, 3}, {3.5, 3}, 0.1, -1},
        {"a degenerate segment at its point", {3, 3, 3, 3}, {3.05, 3}, 0.1, 0},
        {"a long, nearly flat segment: on it", {0, 0, 1000, 1e-5}, {500, 5e-6}, 1e-6, 0.5},
        // The two directions differ by 1e-8 radians, and the point lies 5e-6 off the line.
        {"a long, nearly flat segment: just off it", {0, 0, 1000, 1e-5}, {500, 0}, 1e-6, -1},
    };
    for (const auto& c : cases) {
        auto curve = MakeSegment(c.segment.x1, c.segment.y1, c.segment.x2, c.segment.y2).As<IUxGeCurve2d>();
        double param = 42;
        ASSERT_EQ(curve->GetParam(MakePoint(c.point.x, c.point.y).Get(), c.tol, &param), S_OK) << c.name;
        // The preset 42 is outside the valid range and is not -1 either, so an unwritten parameter
        // fails in each row.
        EXPECT_NEAR(param, c.expected, 1e-12) << c.name;
    }
}

TEST(UxGeLineSeg2d, GetParamByLengthSnapsAtTheEnds) {
    struct Case {
        Ends segment;
        double length;
        double expected;
    };
    // The 3-4-5 segment has length 5, so 2.5 is halfway. An overshoot of 5e-7 snaps to the end and
    // 2e-6 does not. NaN compares false with everything, so a plain range test could let it slip
    // past, yet -1 is expected. A segment of zero length accepts the length 0 but already refuses
    // 1e-6.
    const Case cases[] = {
        {{0, 0, 3, 4}, 2.5, 0.5},    {{0, 0, 3, 4}, 5 + 5e-7, 1}, {{0, 0, 3, 4}, 5 + 2e-6, -1},
        {{0, 0, 3, 4}, 5 - 5e-7, 1}, {{0, 0, 3, 4}, 5e-7, 0},     {{0, 0, 3, 4}, -1, -1},
        {{0, 0, 3, 4}, NAN, -1},     {{1, 1, 1, 1}, 1e-6, -1},    {{1, 1, 1, 1}, 0, 0},
    };
    for (const auto& c : cases) {
        auto curve = MakeSegment(c.segment.x1, c.segment.y1, c.segment.x2, c.segment.y2).As<IUxGeCurve2d>();
        double param = 42;
        ASSERT_EQ(curve->GetParamByLength(c.length, &param), S_OK);
        EXPECT_DOUBLE_EQ(param, c.expected) << c.length;
    }
    EXPECT_EQ(MakeSegment(0, 0, 1, 0).As<IUxGeCurve2d>()->GetParamByLength(1, nullptr), E_POINTER);
}

TEST(UxGeLineSeg2d, SplitsIntoTwoNewSegmentsOnlyStrictlyInside) {
    auto segment = MakeSegment(0, 0, 6, 8);
    auto curve = segment.As<IUxGeCurve2d>();
    com::ComPtr<IUxGeCurve2d> first, second;
    // The length is 10, so 2.5 is a quarter of the way: (1.5, 2).
    ASSERT_EQ(curve->SplitCurveByLength(2.5, first.Put(), second.Put()), S_OK);
    ASSERT_TRUE(first && second);
    ExpectEnds(first.As<IUxGeLineSeg2d>().Get(), {0, 0, 1.5, 2}, "by length, first");
    ExpectEnds(second.As<IUxGeLineSeg2d>().Get(), {1.5, 2, 6, 8}, "by length, second");
    // Cutting exactly at an end gives no pieces here, whereas a cut by a parameter at an end hands
    // back the whole segment, as the table below shows.
    for (const double length : {0.0, -1.0, 10.0, 11.0}) {
        auto* sentinel = reinterpret_cast<IUxGeCurve2d*>(0x1);
        // Raw pointers are used because a ComPtr would try to release the fake address 0x1. The
        // sentinel shows that both outputs are actively set to null, even when there is nothing to
        // return.
        IUxGeCurve2d *a = sentinel, *b = sentinel;
        ASSERT_EQ(curve->SplitCurveByLength(length, &a, &b), S_OK) << length;
        EXPECT_EQ(a, nullptr) << length;
        EXPECT_EQ(b, nullptr) << length;
    }
    struct Case {
        double param;
        std::vector<Ends> pieces;
    };
    // 1e-7 from either end is too close to cut, so the set holds one segment equal to the
    // original. Parameters outside 0 to 1 give an empty set.
    const Case cases[] = {
        {0.25, {{0, 0, 1.5, 2}, {1.5, 2, 6, 8}}},
        {1e-7, {{0, 0, 6, 8}}},
        {1 - 1e-7, {{0, 0, 6, 8}}},
        {1.5, {}},
        {-0.5, {}},
    };
    for (const auto& c : cases) {
        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(c.param, set.Put()), S_OK) << c.param;
        const auto pieces = CurvesOf(set.Get());
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.param;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The type is asserted before the piece is used as a segment. The check after it shows
            // that even an uncut segment comes back as a new object and not as the curve itself.
            ASSERT_EQ(TypeOf(pieces[i].Get()), UxLine2dType);
            EXPECT_NE(static_cast<IUnknown*>(pieces[i].Get()), static_cast<IUnknown*>(curve.Get()));
            ExpectEnds(pieces[i].As<IUxGeLineSeg2d>().Get(), c.pieces[i], "by param " + std::to_string(c.param));
        }
    }
    EXPECT_EQ(curve->SplitCurveByParamOfPoint(0.5, nullptr), E_POINTER);
    // A degenerate segment has no length to cut.
    IUxGeCurve2d *a = nullptr, *b = nullptr;
    // Any positive length is more than this segment has, so neither output is filled.
    ASSERT_EQ(MakeSegment(1, 1, 1, 1).As<IUxGeCurve2d>()->SplitCurveByLength(1e-9, &a, &b), S_OK);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(UxGeLineSeg2d, DensifyAndSamplesSpreadPointsEvenly) {
    auto curve = MakeSegment(0, 0, 4, 0).As<IUxGeCurve2d>();
    struct Case {
        const char* name;
        double step;
        VARIANT_BOOL onlyNonlinear;
        std::vector<Xy> expected;
    };
    // The count of points is the length over the step, cut to a whole number but never below 2.
    // Length 4 and step 1 give four points, which makes three gaps of 4/3, not four of 1. Step 10
    // gives 0 and is raised to 2. With onlyNonlinear set, a straight segment returns just its ends
    // and the step is not looked at, so -1 passes.
    const Case cases[] = {
        {"the two ends", 0.1, VARIANT_TRUE, {{0, 0}, {4, 0}}},
        {"the ends whatever the step", -1, VARIANT_TRUE, {{0, 0}, {4, 0}}},
        {"a step longer than the segment", 10, VARIANT_FALSE, {{0, 0}, {4, 0}}},
        {"four steps", 1, VARIANT_FALSE, {{0, 0}, {4.0 / 3, 0}, {8.0 / 3, 0}, {4, 0}}},
        {"2.5 steps truncate to two points", 1.6, VARIANT_FALSE, {{0, 0}, {4, 0}}},
    };
    for (const auto& c : cases) {
        com::ComPtr<IUxGePoint2dArray> points;
        ASSERT_EQ(curve->Densify(c.step, c.onlyNonlinear, points.Put()), S_OK) << c.name;
        ExpectPoints(PointsOf(points.Get()), c.expected, c.name);
    }
    // A step that is not above zero would divide by zero; one too small for any array is refused too.
    for (const double step : {0.0, -1.0, double(NAN), 1e-300}) {
        auto* sentinel = reinterpret_cast<IUxGePoint2dArray*>(0x1);
        IUxGePoint2dArray* points = sentinel;
        EXPECT_EQ(curve->Densify(step, VARIANT_FALSE, &points), E_INVALIDARG) << step;
        EXPECT_EQ(points, nullptr) << step;
    }
    EXPECT_EQ(curve->Densify(1, VARIANT_FALSE, nullptr), E_POINTER);

    com::ComPtr<IUxGePoint2dArray> samples;
    ASSERT_EQ(curve->getSamplePoints(3, samples.Put()), S_OK);
    ExpectPoints(PointsOf(samples.Get()), {{0, 0}, {2, 0}, {4, 0}}, "three samples");
    // Unlike a bad step in Densify, a count of zero or less is not an error: the call returns S_OK
    // and the array pointer is null.
    for (const LONG count : {0, -3}) {
        auto* sentinel = reinterpret_cast<IUxGePoint2dArray*>(0x1);
        IUxGePoint2dArray* none = sentinel;
        EXPECT_EQ(curve->getSamplePoints(count, &none), S_OK);
        EXPECT_EQ(none, nullptr);
    }
}

TEST(UxGeLineSeg2d, ADegenerateSegmentIsNotClosedAndNoSegmentEnclosesAnything) {
    auto curve = MakeSegment(0, 0, 10, 0).As<IUxGeCurve2d>();
    VARIANT_BOOL closed = 7, enclosed = 7;
    double area = 42;
    // The start and end coincide, which could be taken for a closed curve, but a segment without
    // length is expected to answer no.
    ASSERT_EQ(MakeSegment(0, 0, 0, 0).As<IUxGeCurve2d>()->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    ASSERT_EQ(curve->area(&area, &enclosed), S_OK);
    // Zero area and a false flag come with S_OK, so callers need no special case for straight
    // curves.
    EXPECT_EQ(area, 0);
    EXPECT_EQ(enclosed, VARIANT_FALSE);
}

TEST(UxGeLineSeg2d, IsParallelToComparesDirectionsOnly) {
    auto linear = MakeSegment(0, 0, 10, 0).As<IUxGeLinearEnt2d>();
    struct Case {
        Ends other;
        VARIANT_BOOL expected;
    };
    // The offset between the lines and the sense of direction do not matter. A segment of zero
    // length has no direction to compare and counts as not parallel.
    const Case cases[] = {
        {{0, 5, 3, 5}, VARIANT_TRUE},
        {{3, 5, 0, 5}, VARIANT_TRUE},  // either sense
        {{0, 0, 3, 3}, VARIANT_FALSE},
        {{1, 1, 1, 1}, VARIANT_FALSE},  // no direction
    };
    for (const auto& c : cases) {
        VARIANT_BOOL parallel = 7;
        auto other = MakeSegment(c.other.x1, c.other.y1, c.other.x2, c.other.y2).As<IUxGeLinearEnt2d>();
        ASSERT_EQ(linear->isParallelTo(other.Get(), nullptr, &parallel), S_OK);
        EXPECT_EQ(parallel, c.expected) << c.other.x1 << " " << c.other.y1 << " " << c.other.x2 << " " << c.other.y2;
    }
}

TEST(UxGeLineSeg2d, StartAndEndPointsAreNewPoints) {
    auto curve = MakeSegment(1, 2, 3, 4).As<IUxGeCurve2d>();
    com::ComPtr<IUxGePoint2d> start, end;
    VARIANT_BOOL hasStart = 0, hasEnd = 0;
    ASSERT_EQ(curve->hasStartPoint(start.Put(), &hasStart), S_OK);
    ASSERT_EQ(curve->hasEndPoint(end.Put(), &hasEnd), S_OK);
    EXPECT_EQ(hasStart, VARIANT_TRUE);
    EXPECT_EQ(hasEnd, VARIANT_TRUE);
    ExpectPoint(start.Get(), {1, 2}, "start");
    ExpectPoint(end.Get(), {3, 4}, "end");
    // The point returned is a copy: moving it to (9, 9) must not reach back into the segment.
    start->set(9, 9);
    ExpectEnds(curve.As<IUxGeLineSeg2d>().Get(), {1, 2, 3, 4}, "after changing the start point");
}

TEST(UxGeLineSeg2d, SetValueAndCloneCopyFromSegmentsOnly) {
    auto segment = MakeSegment(1, 2, 3, 4);
    auto entity = segment.As<IUxGeEntity2d>();
    ASSERT_EQ(entity->setValue(MakeSegment(5, 6, 7, 8).As<IUxGeEntity2d>().Get()), S_OK);
    ExpectEnds(segment.Get(), {5, 6, 7, 8}, "setValue from a segment");
    // A polyline is another class, so the call succeeds without copying, and null is treated the
    // same way. The ends checked afterwards are those from the earlier copy.
    ASSERT_EQ(entity->setValue(MakePolyline({{0, 0}, {1, 0}}).As<IUxGeEntity2d>().Get()), S_OK);
    ASSERT_EQ(entity->setValue(nullptr), S_OK);
    ExpectEnds(segment.Get(), {5, 6, 7, 8}, "setValue from a polyline and from null");
    auto clone = segment.As<IClone>();
    ASSERT_EQ(clone->Clonefrom(MakeSegment(-1, -2, -3, -4).As<IClone>().Get()), S_OK);
    ExpectEnds(segment.Get(), {-1, -2, -3, -4}, "Clonefrom a segment");
    ASSERT_EQ(clone->Clonefrom(MakePolyline({{0, 0}, {1, 0}}).As<IClone>().Get()), S_OK);
    ExpectEnds(segment.Get(), {-1, -2, -3, -4}, "Clonefrom a polyline");
    com::ComPtr<IClone> copy;
    ASSERT_EQ(clone->Clone(copy.Put()), S_OK);
    // The clone is changed and the original examined, which shows that the two do not share their
    // end points.
    copy.As<IUxGeLineSeg2d>()->set(0, 0, 0, 0);
    ExpectEnds(segment.Get(), {-1, -2, -3, -4}, "after changing the clone");
    EXPECT_EQ(clone->Clone(nullptr), E_POINTER);
}

TEST(UxGeLineSeg2d, RecordIsFourDoublesAndTheEndMarker) {
    auto segment = MakeSegment(1.5, -2, 1e300, 0.1);
    const Bytes record = RecordOf(segment.Get());
    // Each double takes ten bytes: a two-byte type word, 5 for VT_R8, and eight bytes of value.
    // The end marker is a type word, 17 for VT_UI1, and one byte, so the record has 43 bytes.
    ASSERT_EQ(record.size(), 4u * 10 + 3);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(record[i * 10], 5) << "R8 type word " << i;
    EXPECT_EQ(record[40], 17);  // UI1
    EXPECT_EQ(record[42], 1);   // the end marker
    auto copy = ReadBack(CLSID_UxGeLineSeg2d, record).As<IUxGeLineSeg2d>();
    // 1e300 and 0.1 would suffer in a float or a text form, so they show that the doubles are
    // stored in full.
    ExpectEnds(copy.Get(), {1.5, -2, 1e300, 0.1}, "read back");
    // Reading moves the ends, so the box follows them.
    auto target = MakeSegment(0, 0, 1, 1);
    // Asking for the box first matters: if the object keeps a computed box, Read has to discard
    // it, or the later check would still see the old one.
    ExpectBoxOf(target.As<IUxGeEntity2d>().Get(), {0, 1, 0, 1}, "before");
    auto stream = com::CreateMemoryStream(RecordOf(MakeSegment(-4, 2, 5, 3).Get()));
    ASSERT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    ExpectBoxOf(target.As<IUxGeEntity2d>().Get(), {-4, 5, 2, 3}, "after Read");
    // The receiving segment has different ends from those in the record, so one coordinate taken
    // over from a cut-off record would be visible.
    ExpectTruncatedRecordsFail(MakeSegment(7, 8, 9, 10).Get(), record);
}

}  // namespace
