/*
 * Checks the cubic Bezier chain class through its COM interfaces, with small chains whose answers
 * are known beforehand or worked out on the spot. A chain is a flat list of control points in
 * which neighbouring segments share an end point, so n segments take 3n + 1 points and a parameter
 * is the segment index plus the position inside it. The tests build a chain, ask it through its
 * curve, clone or persistence interface, and compare either with plain numbers or with another
 * route to the same result. Several tests deliberately repeat questions in different orders,
 * because boxes and areas are cached and earlier calls must not change later answers.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "core/interfaces/PointListInterfaces.h"
#include "tests/core/geometry/ArcTestSupport.h"

namespace {

using namespace core_test;

// The cubic at t, written out in Bernstein form.
Xy Cubic(Xy a, Xy b, Xy c, Xy d, double t) {
    // The weights add up to 1, and at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. Computing the point
    // here keeps the expected values independent of the code under test.
    const double u = 1 - t;
    return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

// Seven points make two segments, so the parameter runs from 0 to 2. A parameter outside that
// range is not an error: the call succeeds and hands out no point.
TEST(UxGeBezier, TheParameterCountsSegments) {
    auto bezier = MakeBezier({kChain.begin(), kChain.begin() + 7});
    auto curve = CurveOf(bezier);
    EXPECT_EQ(Read([&](double* v) { return curve->GetTotalParam(v); }), 2);
    struct Case {
        double param;
        bool has;
        Xy point;
    };
    // A whole number names a joint or an end. 2 + 5e-7 is near enough to the end to give the last
    // point, while 2.5, -0.1 and NaN give none. 1.25 splits into segment 1, which starts at
    // control point 3, and t = 0.25 inside it.
    const Case cases[] = {
        {0, true, {0, 0}},
        {1, true, {4, 0}},
        {2, true, {8, 1}},
        {2 + 5e-7, true, {8, 1}},
        {2.5, false, {}},
        {-0.1, false, {}},
        {NAN, false, {}},
        {0.5, true, Cubic(kChain[0], kChain[1], kChain[2], kChain[3], 0.5)},
        {1.25, true, Cubic(kChain[3], kChain[4], kChain[5], kChain[6], 0.25)},
    };
    for (const auto& c : cases) {
        com::ComPtr<IUxGePoint2d> point;
        ASSERT_EQ(curve->GetPointByParam(c.param, point.Put()), S_OK) << c.param;
        if (c.has)
            ExpectPoint(point.Get(), c.point, std::to_string(c.param), 1e-12);
        else
            EXPECT_FALSE(point) << c.param;
    }
    EXPECT_EQ(TypeOf(curve.Get()), UxBezierCurve2dType);
    // The casts compare addresses without asking the object for its identity, so the entity and
    // the curve interface must be the very same pointer, not merely belong to one object.
    EXPECT_EQ(static_cast<IUnknown*>(bezier.As<IUxGeEntity2d>().Get()), static_cast<IUnknown*>(curve.Get()));
}

// Nine points hold two segments, which use seven of them, and two points are left over. Three
// points hold no segment, so nothing is dropped and the result is false.
TEST(UxGeBezier, NormalizeDropsThePointsBehindTheLastSegment) {
    auto nine = MakeBezier({kChain.begin(), kChain.begin() + 9});
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that leaves its result
    // unwritten cannot pass. The same start value serves this purpose in the other tests.
    VARIANT_BOOL done = 7;
    ASSERT_EQ(nine->Normalize(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    EXPECT_EQ(ControlPoints(nine.Get()).size(), 7u);
    auto three = MakeBezier({{0, 0}, {1, 1}, {2, 0}});
    ASSERT_EQ(three->Normalize(&done), S_OK);
    EXPECT_EQ(done, VARIANT_FALSE);
    EXPECT_EQ(ControlPoints(three.Get()).size(), 3u);
    EXPECT_EQ(three->Normalize(nullptr), E_POINTER);
}

// Both an empty list and three points, one short of a cubic, count as a chain without segments.
// The questions still succeed: lengths, areas and tangents come back as 0, objects as null, and
// parameter searches as -1, since 0 would be a valid parameter.
TEST(UxGeBezier, AChainWithoutSegmentsHasNoShape) {
    for (const std::vector<Xy>& points : {std::vector<Xy>{}, std::vector<Xy>{{1, 1}, {2, 2}, {3, 1}}}) {
        auto curve = CurveOf(MakeBezier(points));
        EXPECT_EQ(Read([&](double* v) { return curve->GetTotalParam(v); }), 0);
        EXPECT_EQ(LengthOf(curve.Get()), 0);
        com::ComPtr<IUxGePoint2d> start;
        VARIANT_BOOL has = 7;
        ASSERT_EQ(curve->hasStartPoint(start.Put(), &has), S_OK);
        EXPECT_EQ(has, VARIANT_FALSE);
        EXPECT_FALSE(start);
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(curve->boundBlock(bound.Put()), S_OK);
        EXPECT_FALSE(bound);
        // Starting from 42 shows that the area is really set to 0 and not just left alone when
        // there is nothing to enclose.
        double area = 42;
        ASSERT_EQ(curve->area(&area, &has), S_OK);
        EXPECT_EQ(has, VARIANT_FALSE);
        EXPECT_EQ(area, 0);
        com::ComPtr<IUxGePoint2dArray> samples;
        ASSERT_EQ(curve->getSamplePoints(10, samples.Put()), S_OK);
        EXPECT_FALSE(samples);
        EXPECT_EQ(Read([&](double* v) { return curve->GetTangentByParam(0, v); }), 0);
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(1, v); }), -1);
        EXPECT_EQ(Read([&](double* v) { return curve->GetParam(MakePoint(1, 1).Get(), 0.1, v); }), -1);
    }
    // The empty list has no first or last point to compare, so it must answer not closed, and even
    // parameter 0 has no point.
    auto empty = CurveOf(MakeBezier({}));
    VARIANT_BOOL closed = 7;
    ASSERT_EQ(empty->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    com::ComPtr<IUxGePoint2d> point;
    ASSERT_EQ(empty->GetPointByParam(0, point.Put()), S_OK);
    EXPECT_FALSE(point);
}

// A cut inside a segment replaces that segment by two, one on each side, while a cut on a joint
// only shares out the existing points. A cut at either end of the chain leaves one whole piece.
TEST(UxGeBezier, SplitCurveByParamOfPointCutsBetweenAndInsideSegments) {
    auto curve = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 7}));
    struct Case {
        double param;
        std::vector<size_t> sizes;
    };
    // At 1.5 the first piece keeps segment 0 and gains the front half of segment 1, giving 7
    // points, and the back half has 4. At 1 each piece is one untouched segment. Parameters beyond
    // the end or not a number give no pieces, yet the call succeeds.
    const Case cases[] = {{1.5, {7, 4}}, {1, {4, 4}}, {0, {7}}, {2, {7}}, {0.5, {4, 7}}, {2.5, {}}, {NAN, {}}};
    for (const auto& c : cases) {
        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(c.param, set.Put()), S_OK) << c.param;
        const auto pieces = CurvesOf(set.Get());
        ASSERT_EQ(pieces.size(), c.sizes.size()) << c.param;
        for (size_t i = 0; i < pieces.size(); ++i)
            EXPECT_EQ(ControlPoints(pieces[i].As<IUxGeBezier>().Get()).size(), c.sizes[i]) << c.param;
        // Only a real cut has a meeting point to check; one whole piece or none ends here.
        if (pieces.size() != 2) continue;
        // The pieces meet at the point of the parameter and follow the chain on either side.
        const Xy cut = PointAtParam(curve.Get(), c.param);
        // The length of the first piece in parameters depends on the cut: 2 when cutting at 1.5, 1
        // when cutting at 0.5.
        const double firstEnd = Read([&](double* v) { return pieces[0]->GetTotalParam(v); });
        EXPECT_NEAR(Distance(PointAtParam(pieces[0].Get(), firstEnd), cut), 0, 1e-12) << c.param;
        EXPECT_NEAR(Distance(PointAtParam(pieces[1].Get(), 0), cut), 0, 1e-12) << c.param;
        const double inside = c.param - std::floor(c.param);
        // A cut on a joint divides no segment, so there are no halves to compare.
        if (inside == 0) continue;
        // De Casteljau's halves run along the segment they were cut from.
        for (double s = 0.1; s < 1; s += 0.2) {
            // The last segment of the first piece covers only the part before the cut, so its own
            // parameter is stretched. For a cut at 1.5 and s = 0.1, 1.1 on the piece must be the
            // chain's point at 1.05.
            EXPECT_NEAR(Distance(PointAtParam(pieces[0].Get(), firstEnd - 1 + s),
                                 PointAtParam(curve.Get(), std::floor(c.param) + s * inside)),
                        0, 1e-12);
            // The first segment of the second piece covers the rest of the cut segment: for a cut
            // at 1.5 and s = 0.1, its point at 0.1 is the chain's at 1.55.
            EXPECT_NEAR(
                Distance(PointAtParam(pieces[1].Get(), s), PointAtParam(curve.Get(), c.param + s * (1 - inside))), 0,
                1e-12);
        }
    }
}

TEST(UxGeBezier, StraightSegmentsAreTheirChord) {
    // The first chain has both handles on their end points, so its derivative is zero at 0 and 1.
    // The second has them swapped, so its derivative is zero at 0.5. The direction must be that of
    // the chord from (0, 0) to (4, 3) all the same, and the length its 5.
    for (const std::vector<Xy>& straight :
         {std::vector<Xy>{{0, 0}, {0, 0}, {4, 3}, {4, 3}}, std::vector<Xy>{{0, 0}, {4, 3}, {0, 0}, {4, 3}}}) {
        auto curve = CurveOf(MakeBezier(straight));
        for (double t : {0.0, 0.3, 1.0})
            EXPECT_NEAR(Read([&](double* v) { return curve->GetTangentByParam(t, v); }), std::atan2(3.0, 4.0), 1e-15);
        EXPECT_NEAR(LengthOf(curve.Get()), 5, 1e-12);
        EXPECT_NEAR(Read([&](double* v) { return curve->GetParamByLength(2.5, v); }), 0.5, 1e-15);
    }
    // A handle lying on its end point: the tangent there still points along the curve.
    auto hooked = CurveOf(MakeBezier({{0, 0}, {0, 0}, {1, 1}, {2, 0}}));
    // The first derivative is zero here because the first two points coincide, so the direction
    // comes from the third point, (1, 1), which gives 45 degrees.
    EXPECT_NEAR(Read([&](double* v) { return hooked->GetTangentByParam(0, v); }), kPi / 4, 1e-15);
    // Inside the segment the ordinary derivative applies: half of (1, 1) plus a quarter of (1, -1)
    // is (0.75, 0.25), a slope of 1 to 3.
    EXPECT_NEAR(Read([&](double* v) { return hooked->GetTangentByParam(0.5, v); }), std::atan2(1.0, 3.0), 1e-15);
}

TEST(UxGeBezier, IsClosedComparesTheFirstAndLastPoints) {
    struct Case {
        double gap;
        IUxGeTol* tol;
        bool closed;
    };
    // The table stores plain pointers, so this owner has to outlive it.
    auto loose = MakeTol(1e-3, 1e-10);
    // Without a tolerance object the limit lies between 5e-7 and 2e-6. The same gap of 2e-6 counts
    // as closed once the tolerance is 1e-3, and 0.01 is too wide even for that.
    const Case cases[] = {
        {5e-7, nullptr, true}, {2e-6, nullptr, false}, {2e-6, loose.Get(), true}, {0.01, loose.Get(), false}};
    for (const auto& c : cases) {
        auto curve = CurveOf(MakeBezier({{0, 0}, {1, 1}, {2, 1}, {c.gap, 0}}));
        VARIANT_BOOL closed = 7;
        ASSERT_EQ(curve->isClosed(c.tol, &closed), S_OK);
        EXPECT_EQ(closed, c.closed ? VARIANT_TRUE : VARIANT_FALSE) << c.gap;
    }
}

TEST(UxGeBezier, LengthBoundAndAreaOfAClosedChain) {
    // A square with rounded corners: four straight sides and four quarter circles of radius 1
    // drawn as cubics with the usual handle length 0.5523, clockwise.
    const double k = 0.5522847498;
    const std::vector<Xy> rounded = {
        {0, 1},     {0, 1},     {0, 3}, {0, 3},  // left side, up
        {0, 3 + k}, {1 - k, 4}, {1, 4},          // top left corner
        {1, 4},     {3, 4},     {3, 4},          // top side
        {3 + k, 4}, {4, 3 + k}, {4, 3},          // top right
        {4, 3},     {4, 1},     {4, 1},          // right side, down
        {4, 1 - k}, {3 + k, 0}, {3, 0},          // bottom right
        {3, 0},     {1, 0},     {1, 0},          // bottom
        {1 - k, 0}, {0, 1 - k}, {0, 1},          // bottom left
    };
    auto bezier = MakeBezier(rounded);
    auto curve = CurveOf(bezier);
    // This is 12 + π, about 15.1416. The cubics only approximate quarter circles, hence the margin
    // of 1e-3 below.
    const double exact = 16 - (4 - kPi);  // 4×4 square without the corners outside the quarter circles
    double area = 0;
    VARIANT_BOOL encloses = VARIANT_FALSE;
    ASSERT_EQ(curve->area(&area, &encloses), S_OK);
    EXPECT_EQ(encloses, VARIANT_TRUE);
    EXPECT_NEAR(area, exact, 1e-3);  // positive: clockwise
    // The sample polyline holds the flat pieces' control polygons: a little longer than the curve.
    const double length = LengthOf(curve.Get());
    // Four sides of length 2 and four quarter circles of radius 1 add up to 8 + 2π, about 14.283.
    EXPECT_GT(length, 8 + 2 * kPi);
    EXPECT_LT(length, 8 + 2 * kPi + 0.02);
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(curve->boundBlock(bound.Put()), S_OK);
    BoxValues box{};
    bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    EXPECT_NEAR(box.xMin, 0, 1e-9);
    EXPECT_NEAR(box.xMax, 4, 1e-9);
    EXPECT_NEAR(box.yMin, 0, 1e-9);
    EXPECT_NEAR(box.yMax, 4, 1e-9);
    double cached = 0;
    ASSERT_EQ(curve->area(&cached, &encloses), S_OK);
    // The repeated question must give exactly the same number, so no rounding margin is allowed.
    EXPECT_EQ(cached, area);
    // Reversed: the same area with the other sign, also from the refreshed caches.
    ASSERT_EQ(curve->reverseParam(), S_OK);
    ASSERT_EQ(curve->area(&cached, &encloses), S_OK);
    EXPECT_NEAR(cached, -area, 1e-12);
    // Asking for the box between two area questions checks that working out one does not bring
    // back a stale value of the other.
    ASSERT_EQ(curve->boundBlock(bound.Put()), S_OK);
    ASSERT_EQ(curve->area(&cached, &encloses), S_OK);
    EXPECT_NEAR(cached, -area, 1e-12);
    // Opened: no area.
    com::ComPtr<IUxGePoint2d> moved = MakePoint(0.5, 1);
    // The last point stays at (0, 1), so the ends are now 0.5 apart. The edit must also discard
    // the area kept from before.
    ASSERT_EQ(bezier->SetPoint(0, moved.Get()), S_OK);
    ASSERT_EQ(curve->area(&cached, &encloses), S_OK);
    EXPECT_EQ(encloses, VARIANT_FALSE);
    EXPECT_EQ(cached, 0);
}

TEST(UxGeBezier, GetParamFindsPointsNearTheChain) {
    auto curve = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 10}));
    // Steps of 0.125 are exact in binary, so the loop hits the joints and the end at 3 exactly as
    // well as places inside the segments.
    for (double p = 0; p <= 3; p += 0.125) {
        const Xy point = PointAtParam(curve.Get(), p);
        const double found =
            Read([&](double* v) { return curve->GetParam(MakePoint(point.x, point.y).Get(), 1e-3, v); });
        ASSERT_GE(found, 0) << p;
        // The places are compared rather than the parameters, because with a tolerance of 1e-3 a
        // slightly different parameter is an equally good answer.
        EXPECT_NEAR(Distance(PointAtParam(curve.Get(), found), point), 0, 1e-3) << p;
    }
    struct Case {
        Xy point;
        double tol;
        double param;
    };
    // A point within the tolerance of a joint gives the whole number itself: (4, 0.005) is 0.005
    // from the joint at (4, 0) and yields exactly 1. A point farther from the chain than the
    // tolerance yields -1.
    const Case cases[] = {
        {{0, 0}, 0.01, 0}, {{4, 0.005}, 0.01, 1}, {{8, 1}, 0.01, 2},  // ends first
        {{2, 3}, 0.1, -1}, {{100, 100}, 1, -1},   {{9, 3}, 0, 3},     // a tolerance below 0.001 counts as 0.001
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read([&](double* v) { return curve->GetParam(MakePoint(c.point.x, c.point.y).Get(), c.tol, v); }),
                  c.param)
            << c.point.x << " " << c.point.y;
}

TEST(UxGeBezier, GetParamByLengthWalksTheSegmentsToTheEnd) {
    auto curve = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 10}));
    const double total = LengthOf(curve.Get());
    double previous = 0;
    for (double f = 0.05; f < 1; f += 0.05) {
        const double p = Read([&](double* v) { return curve->GetParamByLength(f * total, v); });
        // Longer lengths must give strictly larger parameters, including across the joints.
        ASSERT_GT(p, previous) << f;
        previous = p;
    }
    // Lengths just short of the end are not dropped.
    for (const double shortBy : {1e-3, 1e-4, 2e-6})
        EXPECT_NEAR(Read([&](double* v) { return curve->GetParamByLength(total - shortBy, v); }), 3, 0.01) << shortBy;
    // The ends have a little slack: the full length gives exactly 3 and 5e-7 gives exactly 0, but
    // 2e-6 past the end is already outside and gives -1, as a negative length does.
    EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(total, v); }), 3);
    EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(total + 2e-6, v); }), -1);
    EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(-1, v); }), -1);
    EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(5e-7, v); }), 0);
    // The first segment's own length lands on the joint.
    auto first = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 4}));
    // The length of segment 0 is measured on a separate chain of its four points, so both chains
    // must measure that segment alike for the result to be 1.
    EXPECT_NEAR(Read([&](double* v) { return curve->GetParamByLength(LengthOf(first.Get()), v); }), 1, 1e-9);
    // A tiny curved segment still has a parameter for its lengths.
    auto tiny = CurveOf(MakeBezier({{0, 0}, {0.001, 0.002}, {0.003, 0.002}, {0.004, 0}}));
    // Both 0 and -1 would mean that the short segment had been skipped.
    EXPECT_GT(Read([&](double* v) { return tiny->GetParamByLength(LengthOf(tiny.Get()) / 2, v); }), 0);
}

TEST(UxGeBezier, ReverseParamTurnsTheControlPointsRound) {
    auto bezier = MakeBezier(kChain);
    ASSERT_EQ(CurveOf(bezier)->reverseParam(), S_OK);
    ExpectPoints(ControlPoints(bezier.Get()), {kChain.rbegin(), kChain.rend()}, "reversed");
}

TEST(UxGeBezier, EditsChangeThePointListAndGetPointHandsOutACopy) {
    auto bezier = MakeBezier({{0, 0}, {1, 1}});
    ASSERT_EQ(bezier->AddPoint(MakePoint(2, 2).Get()), S_OK);
    EXPECT_EQ(bezier->AddPoint(nullptr), E_POINTER);
    ASSERT_EQ(bezier->SetPoint(0, MakePoint(-1, -1).Get()), S_OK);
    // The list holds three points at this time, so index 3 is the first one outside. Bad indexes
    // and a null point are ignored with success, whereas adding null is an error.
    ASSERT_EQ(bezier->SetPoint(3, MakePoint(9, 9).Get()), S_OK);  // beyond the end: nothing
    ASSERT_EQ(bezier->SetPoint(-1, MakePoint(9, 9).Get()), S_OK);
    ASSERT_EQ(bezier->SetPoint(1, nullptr), S_OK);
    ExpectPoints(ControlPoints(bezier.Get()), {{-1, -1}, {1, 1}, {2, 2}}, "edited");
    ASSERT_EQ(bezier->RemoveAt(1), S_OK);
    ASSERT_EQ(bezier->RemoveAt(5), S_OK);
    ExpectPoints(ControlPoints(bezier.Get()), {{-1, -1}, {2, 2}}, "removed");
    com::ComPtr<IUxGePoint2d> point;
    ASSERT_EQ(bezier->GetPoint(0, point.Put()), S_OK);
    // Changing the point that was handed out must leave the chain as it was.
    point->set(100, 100);
    ExpectPoints(ControlPoints(bezier.Get()), {{-1, -1}, {2, 2}}, "a copy");
    com::ComPtr<IUxGePoint2d> none;
    ASSERT_EQ(bezier->GetPoint(2, none.Put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(bezier->GetPoint(0, nullptr), E_POINTER);
    ASSERT_EQ(bezier->Clear(), S_OK);
    EXPECT_TRUE(ControlPoints(bezier.Get()).empty());
}

// The requested count sets how finely the curve is flattened and is not checked as an exact number
// of points. Whatever the fineness, the first and last samples are exactly the ends of the chain.
TEST(UxGeBezier, SamplesComeFromTheFlatteningTolerance) {
    auto curve = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 7}));
    com::ComPtr<IUxGePoint2dArray> coarse, fine;
    ASSERT_EQ(curve->getSamplePoints(4, coarse.Put()), S_OK);
    ASSERT_EQ(curve->getSamplePoints(400, fine.Put()), S_OK);
    const auto few = PointsOf(coarse.Get()), many = PointsOf(fine.Get());
    EXPECT_LT(few.size(), many.size());
    for (const auto* points : {&few, &many}) {
        EXPECT_EQ(points->front(), (Xy{0, 0}));
        EXPECT_EQ(points->back(), (Xy{8, 1}));
    }
    com::ComPtr<IUxGePoint2dArray> refused;
    // A count of zero or less is refused, and the result stays null.
    EXPECT_EQ(curve->getSamplePoints(0, refused.Put()), E_INVALIDARG);
    EXPECT_EQ(curve->getSamplePoints(-5, refused.Put()), E_INVALIDARG);
    EXPECT_FALSE(refused);
    com::ComPtr<IUxGePoint2dArray> dense;
    ASSERT_EQ(curve->Densify(0.05, VARIANT_FALSE, dense.Put()), S_OK);
    EXPECT_GT(PointsOf(dense.Get()).size(), few.size());
    // A straight chain samples to exactly its segment ends.
    auto straight = CurveOf(MakeBezier({{0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 4}, {3, 4}}));
    com::ComPtr<IUxGePoint2dArray> corners;
    // Handles that lie on the end points add no samples and the shared joint appears once, so two
    // segments give three points, compared without any margin.
    ASSERT_EQ(straight->Densify(0.001, VARIANT_TRUE, corners.Put()), S_OK);
    ExpectPoints(PointsOf(corners.Get()), {{0, 0}, {3, 0}, {3, 4}}, "straight chain", 0);
}

TEST(UxGeBezier, PointsThatAreNotNumbersAreRefusedNotLoopedOver) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf}) {
        // Only one coordinate of one handle is bad, and the end points are ordinary numbers, so
        // checking the ends alone would not notice it.
        auto curve = CurveOf(MakeBezier({{0, 0}, {1, bad}, {2, 1}, {3, 0}}));
        double length = 42;
        EXPECT_EQ(curve->get_length(&length), E_INVALIDARG);
        com::ComPtr<IUxGeBound2d> bound;
        EXPECT_EQ(curve->boundBlock(bound.Put()), E_INVALIDARG);
        com::ComPtr<IUxGePoint2dArray> samples;
        EXPECT_EQ(curve->Densify(0.1, VARIANT_FALSE, samples.Put()), E_INVALIDARG);
        // The search by length reports the same bad input as not found instead of through an error
        // code.
        EXPECT_EQ(Read([&](double* v) { return curve->GetParamByLength(1, v); }), -1);
    }
    // A huge segment flattened at the finest tolerance ends after the halving limit.
    auto huge = CurveOf(MakeBezier({{0, 0}, {1e12, 1e12}, {-1e12, 1e12}, {1, 0}}));
    com::ComPtr<IUxGePoint2dArray> samples;
    // With a tolerance of 0 flatness alone might not stop the halving at this size, so the depth
    // limit has to, and the call still succeeds.
    ASSERT_EQ(huge->Densify(0, VARIANT_FALSE, samples.Put()), S_OK);
    // Each flat piece adds at most its two handles and its end, and the start point comes once: 3
    // × 65536 + 1 = 196609 points.
    EXPECT_LE(PointsOf(samples.Get()).size(), 3u * 65536 + 1);
}

TEST(UxGeBezier, PointTestsGoThroughTheGeometryLibrary) {
    auto curve = CurveOf(MakeBezier({kChain.begin(), kChain.begin() + 10}));
    const Xy on = PointAtParam(curve.Get(), 1.3), straight = PointAtParam(curve.Get(), 2.5);
    struct Case {
        Xy point;
        bool on;
    };
    // Without a tolerance object, a point raised by 0.01 is already off the curve.
    const Case cases[] = {{on, true}, {straight, true}, {{on.x, on.y + 0.01}, false}, {{50, 50}, false}};
    for (const auto& c : cases) {
        VARIANT_BOOL result = 7;
        ASSERT_EQ(curve->isOn(MakePoint(c.point.x, c.point.y).Get(), nullptr, &result), S_OK);
        EXPECT_EQ(result, c.on ? VARIANT_TRUE : VARIANT_FALSE) << c.point.x << " " << c.point.y;
    }
    VARIANT_BOOL near = 7;
    // The raised point is at most 0.01 from the curve, since the point below it lies on it, so a
    // tolerance of 0.02 must accept it.
    ASSERT_EQ(curve->isOn(MakePoint(on.x, on.y + 0.01).Get(), MakeTol(0.02, 1e-10).Get(), &near), S_OK);
    EXPECT_EQ(near, VARIANT_TRUE);
}

// The area is worked out at its first question, whether the box was taken before it, the chain
// copied or moved in between: every order gives the same number, and the bulk read of the points
// gives what GetPoint gives.
TEST(UxGeBezier, AreaAndPointsDoNotDependOnWhatWasAskedBefore) {
    const std::vector<Xy> closed{{0, 0}, {0, 2}, {3, 2}, {3, 0}, {3, -1}, {1, -1}, {0, 0}};
    const auto areaOf = [](const com::ComPtr<IUxGeBezier>& chain) {
        double area = 0;
        VARIANT_BOOL encloses = VARIANT_FALSE;
        EXPECT_EQ(CurveOf(chain)->area(&area, &encloses), S_OK);
        EXPECT_EQ(encloses, VARIANT_TRUE);
        return area;
    };
    const auto boxOf = [](const com::ComPtr<IUxGeBezier>& chain) {
        com::ComPtr<IUxGeBound2d> bound;
        EXPECT_EQ(CurveOf(chain)->boundBlock(bound.Put()), S_OK);
    };
    // The reference comes from a new chain whose box was not asked for first.
    const double first = areaOf(MakeBezier(closed));
    EXPECT_NE(first, 0.0);
    // Each entry returns a chain with the same points but a different past: box only, box and area
    // in turn, a clone of a boxed chain, and a boxed chain moved by nothing.
    const std::function<com::ComPtr<IUxGeBezier>()> orders[] = {
        [&] {
            auto c = MakeBezier(closed);
            boxOf(c);
            return c;
        },
        [&] {
            auto c = MakeBezier(closed);
            boxOf(c);
            areaOf(c);
            boxOf(c);
            return c;
        },
        [&] {
            auto c = MakeBezier(closed);
            boxOf(c);
            com::ComPtr<IClone> copy;
            EXPECT_EQ(c.As<IClone>()->Clone(copy.Put()), S_OK);
            return copy.As<IUxGeBezier>();
        },
        [&] {
            auto c = MakeBezier(closed);
            boxOf(c);
            // A move by zero keeps every coordinate but still goes through the code that changes a
            // chain, so values kept from before may be adjusted or dropped.
            EXPECT_EQ(CurveOf(c)->Move(0.0, 0.0), S_OK);
            return c;
        },
    };
    for (size_t k = 0; k < std::size(orders); ++k) {
        const auto chain = orders[k]();
        // The comparison is exact, so every history has to lead to the same arithmetic, not just
        // to a close result.
        EXPECT_EQ(areaOf(chain), first) << k;
        std::vector<ge::Point2d> points;
        ASSERT_EQ(chain.As<IUxGePointList>()->CopyPoints(points), S_OK);
        ASSERT_EQ(points.size(), closed.size());
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_TRUE(points[i].x == closed[i].x && points[i].y == closed[i].y);
    }
}

// A chain's box is the same, bit for bit, as a thread that never boxed a chain works it out,
// however many chains with the same points, or with points a unit in the last place or a sign of
// zero apart, were boxed before it, and after so many others that those before are forgotten.
TEST(UxGeBezier, BoxesDoNotDependOnTheChainsBoxedBefore) {
    const std::vector<Xy> glyph{{0.0, 0.0}, {0.0, 2.5}, {1.75, 3.1}, {2.0, 3.0}, {2.6, 2.2}, {2.9, -0.4}, {0.0, 0.0}};
    const auto boxOf = [](const std::vector<Xy>& points, double dx = 0.0, double dy = 0.0) {
        const auto curve = CurveOf(MakeBezier(points));
        // An unmoved chain does not go through Move at all, so the two ways of arriving at a box
        // stay separate.
        if (dx != 0.0 || dy != 0.0) {
            EXPECT_EQ(curve->Move(dx, dy), S_OK);
        }
        com::ComPtr<IUxGeBound2d> bound;
        EXPECT_EQ(curve->boundBlock(bound.Put()), S_OK);
        BoxValues box{};
        bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
        return box;
    };
    const auto firstBoxOfThread = [&](const std::vector<Xy>& points, double dx = 0.0, double dy = 0.0) {
        BoxValues box{};
        // Joining at once means the thread has finished writing the box before it is read, and
        // each call gets a new thread with no boxes behind it.
        std::thread([&] { box = boxOf(points, dx, dy); }).join();
        return box;
    };
    const auto same = [](const BoxValues& a, const BoxValues& b) {
        return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
    };
    std::vector<Xy> ulp = glyph, signOfZero = glyph;
    // This moves 2.6 up to the very next double, the smallest change a comparison of points could
    // overlook.
    ulp[4].x = std::nextafter(ulp[4].x, 3.0);
    // -0.0 and 0.0 are equal under == but differ in their bits, so this chain may or may not be
    // taken for the first one, and its box must be right either way.
    signOfZero[1].x = -0.0;
    // The repeated first chain asks for a box that was just worked out, the near twins follow it,
    // and the last entry returns to the first chain after them.
    const std::vector<Xy>* const chains[] = {&glyph, &glyph, &ulp, &signOfZero, &glyph};
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto* chain : chains) EXPECT_TRUE(same(boxOf(*chain), firstBoxOfThread(*chain))) << pass;
        EXPECT_TRUE(same(boxOf(glyph, 0.3, -7.1), firstBoxOfThread(glyph, 0.3, -7.1))) << pass;
        // Enough other chains that the ones above are forgotten before the second pass.
        for (int k = 0; pass == 0 && k < 5000; ++k) boxOf({{0, 0}, {k * 0.001, 1}, {1, 1}, {1, 0}});
    }
}

TEST(UxGeBezier, CopiesAndRecords) {
    auto bezier = MakeBezier(kChain);
    com::ComPtr<IUxGeBound2d> bound;
    // Taking the box first means the chain is copied while it already holds worked-out values.
    ASSERT_EQ(CurveOf(bezier)->boundBlock(bound.Put()), S_OK);
    com::ComPtr<IClone> clone;
    ASSERT_EQ(bezier.As<IClone>()->Clone(clone.Put()), S_OK);
    ExpectPoints(ControlPoints(clone.As<IUxGeBezier>().Get()), kChain, "clone");
    auto target = MakeBezier({{1, 1}});
    ASSERT_EQ(target.As<IClone>()->Clonefrom(bezier.As<IClone>().Get()), S_OK);
    ExpectPoints(ControlPoints(target.Get()), kChain, "Clonefrom");
    EXPECT_NEAR(LengthOf(CurveOf(target).Get()), LengthOf(CurveOf(bezier).Get()), 0);
    // Copying from itself must not empty the list before it is read.
    ASSERT_EQ(target.As<IClone>()->Clonefrom(target.As<IClone>().Get()), S_OK);
    ExpectPoints(ControlPoints(target.Get()), kChain, "Clonefrom itself");
    // A source of another class is accepted with success but changes nothing.
    ASSERT_EQ(target.As<IClone>()->Clonefrom(MakeSegment(0, 0, 1, 1).As<IClone>().Get()), S_OK);
    ExpectPoints(ControlPoints(target.Get()), kChain, "Clonefrom a segment");
    // setValue takes nothing over; the distance needs a place for its result.
    ASSERT_EQ(CurveOf(target)->setValue(CurveOf(MakeBezier({{0, 0}})).Get()), S_OK);
    ExpectPoints(ControlPoints(target.Get()), kChain, "setValue");
    EXPECT_EQ(CurveOf(target)->distanceTo(MakePoint(0, 0).Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(CurveOf(target)->Buffer(1, BufferFillet, nullptr, nullptr), E_POINTER);

    ExpectRecordRoundTrip(CLSID_UxGeBezier, bezier.Get());
    const Bytes record = RecordOf(bezier.Get());
    // The record grows by 20 bytes a point around a fixed 9, so a chain of one point takes 29
    // bytes.
    EXPECT_EQ(record.size(), 6 + 20 * kChain.size() + 3);
    ExpectTruncatedRecordsFail(MakeBezier({{5, 5}, {6, 6}}).Get(), record);
    ExpectRecordRoundTrip(CLSID_UxGeBezier, MakeBezier({}).Get());
    // A count that the stream cannot hold fails before anything is made.
    Bytes lying = RecordOf(MakeBezier({{1, 2}}).Get());
    // Bytes 2 to 5 hold the count with the lowest byte first, so the record now claims 2147483647
    // points although it carries one.
    lying[2] = 0xFF;
    lying[3] = 0xFF;
    lying[4] = 0xFF;
    lying[5] = 0x7F;
    auto reader = MakeBezier({{3, 3}});
    auto stream = com::CreateMemoryStream(lying);
    EXPECT_TRUE(FAILED(reader.As<IPersistObject>()->Read(stream.Get(), 1000)));
    // A failed read must leave the reader's earlier point in place.
    ExpectPoints(ControlPoints(reader.Get()), {{3, 3}}, "after a bad count");
}

}  // namespace
