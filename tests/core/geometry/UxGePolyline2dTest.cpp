/*
 * Checks the polyline as a measurable curve, an editable vertex list, a chain that can be split
 * and a stored record. Tests build it from a list of vertices, ask the same object for its other
 * interfaces, and compare the answers with values worked out by hand. A parameter counts segments:
 * its whole part picks the segment and its fraction the place along it, so n points reach up to n
 * - 1. Box and area rest on cached values, so tests ask for them, change the points and ask again.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;

// Clockwise with y up: left, up, right, down.
const std::vector<Xy> kClockwiseSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};

// The curve interface belongs to the polyline object itself, so a test can ask it for
// IUxGePolyline2d again to read the vertices.
com::ComPtr<IUxGeCurve2d> MakeCurve(const std::vector<Xy>& points) { return MakePolyline(points).As<IUxGeCurve2d>(); }

TEST(UxGePolyline2d, MeasuresLengthAndParametersAlongTheCorner) {
    auto curve = MakeCurve(kCorner);
    double length = 0, total = 0, param = 0, tangent = 0;
    ASSERT_EQ(curve->get_length(&length), S_OK);
    EXPECT_EQ(length, 15);
    ASSERT_EQ(curve->GetTotalParam(&total), S_OK);
    EXPECT_EQ(total, 2);
    ASSERT_EQ(curve->GetParamByLength(12.5, &param), S_OK);
    EXPECT_EQ(param, 1.5);
    com::ComPtr<IUxGePoint2d> point;
    ASSERT_EQ(curve->GetPointByParam(1.5, point.Put()), S_OK);
    ExpectPoint(point.Get(), {10, 2.5}, "point at 1.5");
    ASSERT_EQ(curve->GetTangentByParam(1.2, &tangent), S_OK);
    EXPECT_DOUBLE_EQ(tangent, kPi / 2);
}

TEST(UxGePolyline2d, TangentsFollowEachSegmentAndFewPointsHaveNone) {
    // Going back down and left: 3π/2, then π; a repeated vertex has direction 0.
    auto back = MakeCurve({{10, 5}, {10, 0}, {0, 0}, {0, 0}});
    // The three parameters are the middles of the three segments. Straight down is reported as
    // 3π/2, not as -π/2, so code that compares directions must expect that form.
    const std::pair<double, double> backCases[] = {{0.5, 3 * kPi / 2}, {1.5, kPi}, {2.5, 0}};
    for (const auto& [param, expected] : backCases) {
        double tangent = 42;
        ASSERT_EQ(back->GetTangentByParam(param, &tangent), S_OK);
        EXPECT_DOUBLE_EQ(tangent, expected) << param;
    }
    // Without a segment: no point beyond the single vertex, no direction, nothing read outside.
    for (const auto& points : {std::vector<Xy>{}, std::vector<Xy>{{3, 4}}}) {
        auto few = MakeCurve(points);
        com::ComPtr<IUxGePoint2d> point;
        ASSERT_EQ(few->GetPointByParam(0, point.Put()), S_OK);
        // A single vertex still answers parameter 0 with a point, while an empty list answers
        // null; both calls return S_OK.
        EXPECT_EQ(static_cast<bool>(point), !points.empty());
        double tangent = 42;
        ASSERT_EQ(few->GetTangentByParam(0, &tangent), S_OK);
        EXPECT_EQ(tangent, 0);
        double total = 42;
        ASSERT_EQ(few->GetTotalParam(&total), S_OK);
        // The total is the count less one without a lower limit, so an empty polyline reports -1.
        // The size becomes a double before the subtraction, because an unsigned zero less one
        // would wrap to a huge number.
        EXPECT_EQ(total, static_cast<double>(points.size()) - 1);
    }
}

TEST(UxGePolyline2d, GetParamByLengthWalksTheSegments) {
    struct Case {
        const char* name;
        std::vector<Xy> points;
        double length;
        double expected;
    };
    // An answer of -1 together with S_OK means that the length is nowhere on the chain, so callers
    // must look at the parameter and not only at the result code. Near a vertex the answer is the
    // vertex exactly: 10 + 5e-7 gives 1, where plain division would give 1.0000001 and fail the
    // check below.
    const Case cases[] = {
        {"inside the first segment", kCorner, 4, 0.4},
        {"at a vertex", kCorner, 10, 1},
        {"at a vertex within a millionth", kCorner, 10 + 5e-7, 1},
        {"at the end within a millionth", kCorner, 15 + 5e-7, 2},
        {"beyond the end", kCorner, 15 + 2e-6, -1},
        {"at the start within a millionth", kCorner, 5e-7, 0},
        {"negative", kCorner, -1, -1},
        {"NaN", kCorner, NAN, -1},
        {"past a repeated vertex", {{0, 0}, {4, 0}, {4, 0}, {4, 3}}, 5.5, 2.5},
        {"a single point", {{1, 1}}, 0, -1},
        {"no length at all", {{1, 1}, {1, 1}}, 1, -1},
    };
    // The row with the repeated vertex has segments of 4, 0 and 3. A length of 5.5 leaves 1.5 for
    // the third, so the answer is 2 + 1.5 / 3 = 2.5, and the segment of no length must not cause a
    // division by zero.
    for (const auto& c : cases) {
        double param = 42;
        ASSERT_EQ(MakeCurve(c.points)->GetParamByLength(c.length, &param), S_OK) << c.name;
        EXPECT_NEAR(param, c.expected, 1e-12) << c.name;
    }
}

TEST(UxGePolyline2d, GetParamFindsTheFirstSegmentWithinTheTolerance) {
    struct Case {
        const char* name;
        Xy point;
        double tol;
        double expected;
    };
    // The tolerance is a distance, not a parameter. The point (10.05, 0.05) is within 0.1 of both
    // segments; the first one wins and gives its end, 1, where the second would give 1 + 0.05 / 5
    // = 1.01. For (7.5, -0.05) the nearest place on the first segment is 7.5 / 10 = 0.75.
    const Case cases[] = {
        {"a quarter along the second segment", {10, 1.25}, 1e-6, 1.25},
        {"one unit off the chain", {5, 1}, 0.1, -1},
        {"outside the box", {20, 20}, 0.1, -1},
        {"near a vertex", {10.05, 0.05}, 0.1, 1},
        {"near the start", {-0.05, 0}, 0.1, 0},
        {"near the end", {10, 5.05}, 0.1, 2},
        {"off the first segment within tol", {7.5, -0.05}, 0.1, 0.75},
    };
    auto curve = MakeCurve(kCorner);
    for (const auto& c : cases) {
        double param = 42;
        ASSERT_EQ(curve->GetParam(MakePoint(c.point.x, c.point.y).Get(), c.tol, &param), S_OK) << c.name;
        EXPECT_NEAR(param, c.expected, 1e-12) << c.name;
    }
    // 42 is not a parameter of this chain, so resetting to it before a call shows that the output
    // really was written. A null point is answered like a point off the chain, with -1, whereas a
    // null result pointer is an error.
    double param = 42;
    ASSERT_EQ(curve->GetParam(nullptr, 1, &param), S_OK);
    EXPECT_EQ(param, -1);
    param = 42;
    ASSERT_EQ(MakeCurve({})->GetParam(MakePoint(0, 0).Get(), 1, &param), S_OK);
    EXPECT_EQ(param, -1);
    // A closed chain: its start is found before its end.
    param = 42;
    ASSERT_EQ(MakeCurve(kClockwiseSquare)->GetParam(MakePoint(0, 0).Get(), 1e-9, &param), S_OK);
    EXPECT_EQ(param, 0);
    EXPECT_EQ(curve->GetParam(MakePoint(0, 0).Get(), 1, nullptr), E_POINTER);
}

// The sign is the opposite of the usual shoelace formula with y up: the unit square that starts by
// going up its left side gives 1, and reversing it gives -1. Code that uses the sign to tell the
// direction of a ring depends on this.
TEST(UxGePolyline2d, SignedAreaIsPositiveForClockwiseChains) {
    auto square = MakeCurve(kClockwiseSquare);
    double area = 0;
    VARIANT_BOOL enclosed = 0;
    ASSERT_EQ(square->area(&area, &enclosed), S_OK);
    EXPECT_EQ(area, 1);
    EXPECT_EQ(enclosed, VARIANT_TRUE);
    // Reversed after the cache was refreshed by boundBlock, and again without a refresh.
    ExpectBoxOf(square.Get(), {0, 1, 0, 1}, "square");
    ASSERT_EQ(square->area(&area, &enclosed), S_OK);
    EXPECT_EQ(area, 1);
    ASSERT_EQ(square->reverseParam(), S_OK);
    ASSERT_EQ(square->area(&area, &enclosed), S_OK);
    // A cached area must change its sign or be worked out again here, although reversing leaves
    // the box as it was.
    EXPECT_EQ(area, -1);
    ASSERT_EQ(square->reverseParam(), S_OK);
    ASSERT_EQ(square->area(&area, &enclosed), S_OK);
    EXPECT_EQ(area, 1);
    // A changed point is seen by the area even without a box in between.
    ASSERT_EQ(square->Scale(MakePoint(0, 0).Get(), 2, 3), S_OK);
    ASSERT_EQ(square->area(&area, &enclosed), S_OK);
    // The unit square became 2 wide and 3 high, so a stale area would still read 1.
    EXPECT_EQ(area, 6);
    ExpectBoxOf(square.Get(), {0, 2, 0, 3}, "scaled square");

    struct Case {
        const char* name;
        std::vector<Xy> points;
    };
    // A chain that does not close is not an error: the area is 0 and the flag is false. Two equal
    // points do meet at their ends but are too few to enclose anything.
    const Case open[] = {
        {"without its closing point", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {"closing point off by 2e-6", {{0, 0}, {0, 1}, {1, 1}, {2e-6, 0}}},
        {"two points", {{0, 0}, {0, 0}}},
        {"empty", {}},
    };
    for (const auto& c : open) {
        area = 42;
        enclosed = 7;
        ASSERT_EQ(MakeCurve(c.points)->area(&area, &enclosed), S_OK) << c.name;
        EXPECT_EQ(area, 0) << c.name;
        EXPECT_EQ(enclosed, VARIANT_FALSE) << c.name;
    }
    // A gap of 5e-7 still closes the chain, while 2e-6 in the table above does not. Only the flag
    // is checked, as this chain is a triangle with an area of about a half.
    ASSERT_EQ(MakeCurve({{0, 0}, {0, 1}, {1, 1}, {5e-7, 0}})->area(&area, &enclosed), S_OK);
    EXPECT_EQ(enclosed, VARIANT_TRUE);
    EXPECT_EQ(square->area(nullptr, &enclosed), E_POINTER);
    EXPECT_EQ(square->area(&area, nullptr), E_POINTER);
}

TEST(UxGePolyline2d, IsClosedNeedsThreePointsAndMeetingEnds) {
    struct Case {
        const char* name;
        std::vector<Xy> points;
        double tol;  // < 0: none
        VARIANT_BOOL expected;
    };
    // A given tolerance replaces the built-in limit both ways: 1e-5 accepts the gap of 2e-6 that
    // is refused without it, and 1e-10 refuses the gap of 5e-7 that is otherwise accepted.
    const Case cases[] = {
        {"last point 5e-7 from the first", {{0, 0}, {5, 0}, {5e-7, 0}}, -1, VARIANT_TRUE},
        {"last point 2e-6 from the first", {{0, 0}, {5, 0}, {2e-6, 0}}, -1, VARIANT_FALSE},
        {"2e-6 within the tolerance 1e-5", {{0, 0}, {5, 0}, {2e-6, 0}}, 1e-5, VARIANT_TRUE},
        {"5e-7 beyond the tolerance 1e-10", {{0, 0}, {5, 0}, {5e-7, 0}}, 1e-10, VARIANT_FALSE},
        {"two coinciding points", {{0, 0}, {0, 0}}, -1, VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        const auto tol = c.tol < 0 ? nullptr : MakeTol(c.tol, 0);
        VARIANT_BOOL closed = 7;
        ASSERT_EQ(MakeCurve(c.points)->isClosed(tol.Get(), &closed), S_OK) << c.name;
        EXPECT_EQ(closed, c.expected) << c.name;
    }
}

// Packed as x, y pairs, here (2, 3) and (4, -1). The count passed beside it is in vertices, so
// these four numbers go with a count of 2.
const double kTwoVertices[] = {2, 3, 4, -1};

TEST(UxGePolyline2d, BoundBlockFollowsEveryChangeOfThePoints) {
    auto polyline = MakePolyline(kCorner);
    auto curve = polyline.As<IUxGeCurve2d>();
    ExpectBoxOf(curve.Get(), {0, 10, 0, 5}, "corner");
    struct Case {
        const char* name;
        std::function<HRESULT()> change;
        BoxValues expected;
    };
    // The point (1, 0) turned by an eighth lands on (r, r), so all four limits of its box are the
    // same.
    const double r = std::sqrt(0.5);
    // The rows build on one another, so their order matters. Move leaves (1, -1), (11, -1), (11,
    // 4); scaling that about (1, -1) by 2 and -1 gives (1, -1), (21, -1), (21, -6), which is the
    // box 1 to 21 by -6 to -1. A negative factor flips the points, yet the box must still list the
    // lower limit first.
    const Case cases[] = {
        {"Move", [&] { return curve->Move(1, -1); }, {1, 11, -1, 4}},
        {"Scale", [&] { return curve->Scale(MakePoint(1, -1).Get(), 2, -1); }, {1, 21, -6, -1}},
        {"Curvescale", [&] { return curve->Curvescale(0.5, MakePoint(1, -1).Get()); }, {1, 11, -3.5, -1}},
        {"Rotate a quarter turn", [&] { return curve->Rotate(kPi / 2, MakePoint(1, -1).Get()); }, {1, 3.5, -1, 9}},
        {"mirror in the line x = 0", [&] { return curve->mirror(MakeLine(0, 0, 0, 1).Get()); }, {-3.5, -1, -1, 9}},
        {"setFitPointAt", [&] { return polyline->setFitPointAt(0, MakePoint(-5, 20).Get()); }, {-5, -1, 9, 20}},
        {"insertFitPoint", [&] { return polyline->insertFitPoint(1, MakePoint(0, -4).Get()); }, {-5, 0, -4, 20}},
        {"deleteFitPoint", [&] { return polyline->deleteFitPoint(0); }, {-3.5, 0, -4, 9}},
        {"addFitPoint", [&] { return polyline->addFitPoint(MakePoint(7, 7).Get()); }, {-3.5, 7, -4, 9}},
        {"Add", [&] { return polyline->Add(-8, 0); }, {-8, 7, -4, 9}},
        {"SetPoints", [&] { return polyline.As<IUxGePolylinePoints>()->SetPoints(kTwoVertices, 2); }, {2, 4, -1, 3}},
        {"Rotate an eighth turn about the origin",
         [&] { return polyline->Clear(), polyline->Add(1, 0), curve->Rotate(kPi / 4, MakePoint(0, 0).Get()); },
         {r, r, r, r}},  // a single point: its own box
    };
    // Asking for the box after every change leaves a filled cache for the next row. Neighbouring
    // rows expect different boxes, so a change that did not mark the cache as stale would be
    // caught with the box of the row before.
    for (const auto& c : cases) {
        ASSERT_EQ(c.change(), S_OK) << c.name;
        ExpectBoxOf(curve.Get(), c.expected, c.name);
    }
    // Without points there is no box at all: the call succeeds and the result is null, so callers
    // must test the pointer.
    com::ComPtr<IUxGeBound2d> none;
    ASSERT_EQ(polyline->Clear(), S_OK);
    ASSERT_EQ(curve->boundBlock(none.Put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(curve->boundBlock(nullptr), E_POINTER);
    // A polyline needs a centre for Rotate and Curvescale, where a point falls back on the origin.
    // Scale is the exception and accepts a missing centre with S_OK.
    EXPECT_EQ(curve->Rotate(1, nullptr), E_POINTER);
    EXPECT_EQ(curve->mirror(nullptr), E_POINTER);
    EXPECT_EQ(curve->Curvescale(2, nullptr), E_POINTER);
    EXPECT_EQ(curve->Scale(nullptr, 2, 2), S_OK);
}

TEST(UxGePolyline2d, HandsItsPointsOverWholeAndTakesThemWhole) {
    auto polyline = MakePolyline(kCorner);
    const auto whole = polyline.As<IUxGePolylinePoints>();
    ASSERT_TRUE(whole);
    LONG count = 0;
    double xy[4] = {};
    // The count reports all three vertices although the buffer has room for two, so a caller can
    // learn the size it needs from a short read. Room is given in vertices, which is why two of
    // them fill four doubles.
    ASSERT_EQ(whole->GetPoints(xy, 2, &count), S_OK);
    EXPECT_EQ(count, static_cast<LONG>(kCorner.size()));
    EXPECT_EQ(std::vector<double>(xy, xy + 4), (std::vector<double>{0, 0, 10, 0}));
    ASSERT_EQ(whole->SetPoints(kTwoVertices, 2), S_OK);
    LONG n = 0;
    polyline->numFitPoints(&n);
    ASSERT_EQ(n, 2);
    com::ComPtr<IUxGePoint2d> last;
    polyline->fitPointAt(1, last.Put());
    ExpectPoint(last.Get(), {4, -1}, "second vertex");
    // Null is refused when the count says there is something to read; with a count of 0 it is
    // allowed and empties the polyline.
    EXPECT_EQ(whole->SetPoints(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(whole->SetPoints(kTwoVertices, -1), E_INVALIDARG);
    EXPECT_EQ(whole->GetPoints(xy, 2, nullptr), E_POINTER);
    ASSERT_EQ(whole->SetPoints(nullptr, 0), S_OK);
    ASSERT_EQ(whole->GetPoints(nullptr, 0, &count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST(UxGePolyline2d, EditsThePointListAndIgnoresBadIndexes) {
    auto polyline = MakePolyline({{0, 0}, {1, 0}});
    struct Case {
        const char* name;
        std::function<HRESULT()> edit;
        std::vector<Xy> expected;
    };
    // These rows also run in order on one polyline, and each expected list is the starting point
    // of the next. Ignored edits return S_OK like successful ones, so a row that should do nothing
    // repeats the list of the row before.
    const Case cases[] = {
        {"insert before the first",
         [&] { return polyline->insertFitPoint(0, MakePoint(-1, 0).Get()); },
         {{-1, 0}, {0, 0}, {1, 0}}},
        {"insert far beyond the end appends",
         [&] { return polyline->insertFitPoint(99, MakePoint(2, 0).Get()); },
         {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"insert at -1 does nothing",
         [&] { return polyline->insertFitPoint(-1, MakePoint(9, 9).Get()); },
         {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"insert without a point",
         [&] { return polyline->insertFitPoint(0, nullptr); },
         {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {"set the last",
         [&] { return polyline->setFitPointAt(3, MakePoint(3, 3).Get()); },
         {{-1, 0}, {0, 0}, {1, 0}, {3, 3}}},
        {"set at the count does nothing",
         [&] { return polyline->setFitPointAt(4, MakePoint(9, 9).Get()); },
         {{-1, 0}, {0, 0}, {1, 0}, {3, 3}}},
        {"delete the second", [&] { return polyline->deleteFitPoint(1); }, {{-1, 0}, {1, 0}, {3, 3}}},
        {"delete at -1 does nothing", [&] { return polyline->deleteFitPoint(-1); }, {{-1, 0}, {1, 0}, {3, 3}}},
        {"add without a point", [&] { return polyline->addFitPoint(nullptr); }, {{-1, 0}, {1, 0}, {3, 3}}},
        {"set from a point array",
         [&] {
             auto array = Make<IUxGePoint2dArray>(CLSID_UxGePoint2dArray);
             array->AddXY(5, 5);
             array->AddXY(6, 7);
             return polyline->setWithPointArray(array.Get());
         },
         {{5, 5}, {6, 7}}},
        {"set from no array", [&] { return polyline->setWithPointArray(nullptr); }, {{5, 5}, {6, 7}}},
        {"setWithCurve leaves the points",
         [&] { return polyline->setWithCurve(MakeCurve(kCorner).Get(), 0.1); },
         {{5, 5}, {6, 7}}},
        {"set from another polyline", [&] { return polyline->set(MakePolyline(kCorner).Get()); }, kCorner},
        {"set from no polyline", [&] { return polyline->set(nullptr); }, kCorner},
        {"Clear", [&] { return polyline->Clear(); }, {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.edit(), S_OK) << c.name;
        ExpectPoints(VerticesOf(polyline.Get()), c.expected, c.name);
    }
    // The list is empty after Clear, so index 0 is as far out of range as -1. The sentinel is not
    // dereferenced; it only shows that the output was set to null.
    auto* sentinel = reinterpret_cast<IUxGePoint2d*>(0x1);
    for (const LONG index : {-1, 0}) {
        IUxGePoint2d* point = sentinel;
        EXPECT_EQ(polyline->fitPointAt(index, &point), S_OK);
        EXPECT_EQ(point, nullptr);
    }
    EXPECT_EQ(polyline->fitPointAt(0, nullptr), E_POINTER);
    EXPECT_EQ(polyline->numFitPoints(nullptr), E_POINTER);
}

TEST(UxGePolyline2d, SplitsAtAParameterIntoNewPolylines) {
    const std::vector<Xy> abc = {{0, 0}, {4, 0}, {4, 2}};
    struct Case {
        double param;
        std::vector<std::vector<Xy>> pieces;
    };
    // Parameter 1.5 is halfway up the second segment, so (4, 1) ends the first piece and starts
    // the second. At 1 + 5e-7 the cut goes to the vertex itself, which avoids a piece with a tiny
    // extra segment. A cut at either end gives one piece with the whole chain, and a parameter off
    // the chain, or NaN, gives an empty set.
    const Case cases[] = {
        {1.5, {{{0, 0}, {4, 0}, {4, 1}}, {{4, 1}, {4, 2}}}},
        {1.0, {{{0, 0}, {4, 0}}, {{4, 0}, {4, 2}}}},
        {1.0 + 5e-7, {{{0, 0}, {4, 0}}, {{4, 0}, {4, 2}}}},
        {0.25, {{{0, 0}, {1, 0}}, {{1, 0}, {4, 0}, {4, 2}}}},
        {0, {abc}},
        {5e-7, {abc}},
        {2, {abc}},
        {3, {}},
        {-1, {}},
        {NAN, {}},
    };
    auto curve = MakeCurve(abc);
    for (const auto& c : cases) {
        const std::string what = "param " + std::to_string(c.param);
        com::ComPtr<ISet> set;
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(c.param, set.Put()), S_OK) << what;
        const auto pieces = CurvesOf(set.Get());
        ASSERT_EQ(pieces.size(), c.pieces.size()) << what;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Even when the piece is the whole chain it must be a new object, so that changing it
            // leaves the source alone.
            EXPECT_NE(static_cast<IUnknown*>(pieces[i].Get()), static_cast<IUnknown*>(curve.Get())) << what;
            ExpectPoints(VerticesOf(pieces[i].As<IUxGePolyline2d>().Get()), c.pieces[i], what);
        }
    }
    EXPECT_EQ(curve->SplitCurveByParamOfPoint(1, nullptr), E_POINTER);
}

TEST(UxGePolyline2d, SplitsByLengthThroughTheGeometryLibrary) {
    auto curve = MakeCurve(kCorner);
    com::ComPtr<IUxGeCurve2d> first, second;
    ASSERT_EQ(curve->SplitCurveByLength(12.5, first.Put(), second.Put()), S_OK);
    ASSERT_TRUE(first && second);
    ExpectPoints(VerticesOf(first.As<IUxGePolyline2d>().Get()), {{0, 0}, {10, 0}, {10, 2.5}}, "first");
    ExpectPoints(VerticesOf(second.As<IUxGePolyline2d>().Get()), {{10, 2.5}, {10, 5}}, "second");
    // Cutting by length at either end, 0 or 15, gives no pieces, while cutting by parameter there
    // gives the whole chain. Both outputs must be set to null, or a caller would go on to use
    // whatever they held before.
    for (const double length : {0.0, 15.0, 20.0, -1.0, double(NAN)}) {
        auto* sentinel = reinterpret_cast<IUxGeCurve2d*>(0x1);
        IUxGeCurve2d *a = sentinel, *b = sentinel;
        ASSERT_EQ(curve->SplitCurveByLength(length, &a, &b), S_OK) << length;
        EXPECT_EQ(a, nullptr) << length;
        EXPECT_EQ(b, nullptr) << length;
    }
    IUxGeCurve2d* a = nullptr;
    // A missing output is E_INVALIDARG here, but E_POINTER when splitting by parameter.
    EXPECT_EQ(curve->SplitCurveByLength(1, &a, nullptr), E_INVALIDARG);
}

TEST(UxGePolyline2d, DensifyAndSamples) {
    auto curve = MakeCurve(kCorner);
    com::ComPtr<IUxGePoint2dArray> points;
    // The step of 100 is longer than the chain's 15, so only the two ends remain and the corner at
    // (10, 0) is lost.
    ASSERT_EQ(curve->Densify(100, VARIANT_FALSE, points.Put()), S_OK);
    ExpectPoints(PointsOf(points.Get()), {{0, 0}, {10, 5}}, "a step longer than the chain");
    // With the flag set the step plays no part: 0.1 would otherwise give far more than three
    // points.
    ASSERT_EQ(curve->Densify(0.1, VARIANT_TRUE, points.Put()), S_OK);
    ExpectPoints(PointsOf(points.Get()), kCorner, "only the vertices");
    ASSERT_EQ(curve->Densify(3, VARIANT_FALSE, points.Put()), S_OK);
    EXPECT_EQ(PointsOf(points.Get()).size(), 5u);
    // Samples are spaced evenly by parameter, not by length. Five samples over 0 to 2 are 0.5
    // apart, which is 5 units on the first segment but 2.5 on the second.
    ASSERT_EQ(curve->getSamplePoints(5, points.Put()), S_OK);
    ExpectPoints(PointsOf(points.Get()), {{0, 0}, {5, 0}, {10, 0}, {10, 2.5}, {10, 5}}, "five samples");
    // A step of 1e-300 is positive, but a chain of 15 would need about 1.5e301 points, so it is
    // refused like zero, negative and NaN steps. The output is set to null on failure too.
    for (const double step : {0.0, -2.0, double(NAN), 1e-300}) {
        auto* sentinel = reinterpret_cast<IUxGePoint2dArray*>(0x1);
        IUxGePoint2dArray* refused = sentinel;
        EXPECT_EQ(curve->Densify(step, VARIANT_FALSE, &refused), E_INVALIDARG) << step;
        EXPECT_EQ(refused, nullptr) << step;
    }
    // Fewer than two points: no samples.
    auto* sentinel = reinterpret_cast<IUxGePoint2dArray*>(0x1);
    IUxGePoint2dArray* none = sentinel;
    ASSERT_EQ(MakeCurve({{1, 1}})->getSamplePoints(5, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(curve->getSamplePoints(5, nullptr), E_POINTER);
    EXPECT_EQ(curve->Densify(1, VARIANT_TRUE, nullptr), E_POINTER);
}

TEST(UxGePolyline2d, StartAndEndNeedTwoPoints) {
    struct Case {
        std::vector<Xy> points;
        VARIANT_BOOL expected;
    };
    // A single vertex is not enough: both flags are false although that point exists.
    const Case cases[] = {{kCorner, VARIANT_TRUE}, {{{1, 1}}, VARIANT_FALSE}, {{}, VARIANT_FALSE}};
    for (const auto& c : cases) {
        auto curve = MakeCurve(c.points);
        com::ComPtr<IUxGePoint2d> start, end;
        VARIANT_BOOL hasStart = 7, hasEnd = 7;
        ASSERT_EQ(curve->hasStartPoint(start.Put(), &hasStart), S_OK);
        ASSERT_EQ(curve->hasEndPoint(end.Put(), &hasEnd), S_OK);
        EXPECT_EQ(hasStart, c.expected);
        EXPECT_EQ(hasEnd, c.expected);
        EXPECT_EQ(static_cast<bool>(start), c.expected == VARIANT_TRUE);
        // Rows with fewer than two points hand out nothing, and front() or back() on the empty
        // list would be undefined.
        if (start) {
            ExpectPoint(start.Get(), c.points.front(), "start");
            ExpectPoint(end.Get(), c.points.back(), "end");
            // The start point is a copy, so moving it must leave the first vertex where it was.
            start->set(99, 99);
            ExpectPoints(VerticesOf(curve.As<IUxGePolyline2d>().Get()), c.points, "after changing the start point");
        }
        VARIANT_BOOL flag = 0;
        EXPECT_EQ(curve->hasStartPoint(nullptr, &flag), E_POINTER);
        EXPECT_EQ(curve->hasEndPoint(end.Put(), nullptr), E_POINTER);
    }
}

TEST(UxGePolyline2d, AnEmptyPolylineIsNearNothingAndNullPointersAreRefused) {
    auto curve = MakeCurve(kCorner);
    // No points: nothing lies on it, nothing is near it.
    auto empty = MakeCurve({});
    VARIANT_BOOL on = 7;
    ASSERT_EQ(empty->isOn(MakePoint(0, 0).Get(), nullptr, &on), S_OK);
    EXPECT_EQ(on, VARIANT_FALSE);
    double distance = 0;
    ASSERT_EQ(empty->distanceTo(MakePoint(0, 0).Get(), nullptr, &distance), S_OK);
    // Infinity makes an empty polyline lose against any finite distance when a caller looks for
    // the nearest curve, with no special case needed.
    EXPECT_EQ(distance, std::numeric_limits<double>::infinity());
    com::ComPtr<IUxGePoint2d> closest;
    ASSERT_EQ(empty->closestPointTo(MakePoint(0, 0).Get(), nullptr, closest.Put()), S_OK);
    EXPECT_FALSE(closest);

    VARIANT_BOOL flag = 0;
    EXPECT_EQ(curve->isEqualTo(nullptr, nullptr, &flag), E_POINTER);
    EXPECT_EQ(curve->isEqualTo(curve.Get(), nullptr, nullptr), E_POINTER);
    // The codes differ by method: isOn and distanceTo answer a missing point with E_INVALIDARG,
    // closestPointTo with E_POINTER. A missing result pointer gives E_POINTER.
    EXPECT_EQ(curve->isOn(nullptr, nullptr, &flag), E_INVALIDARG);
    EXPECT_EQ(curve->isOn(MakePoint(0, 0).Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(curve->distanceTo(nullptr, nullptr, &distance), E_INVALIDARG);
    EXPECT_EQ(curve->distanceTo(MakePoint(0, 0).Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(curve->closestPointTo(nullptr, nullptr, closest.Put()), E_POINTER);
    EXPECT_EQ(curve->closestPointToCurve(curve.Get(), nullptr, nullptr, nullptr), E_POINTER);
    auto* sentinel = reinterpret_cast<IUxGePoint2d*>(0x1);
    IUxGePoint2d* none = sentinel;
    // S_OK does not promise a point here, not even for a curve measured against itself: the result
    // is null and has to be tested.
    EXPECT_EQ(curve->closestPointToCurve(curve.Get(), nullptr, nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST(UxGePolyline2d, SetValueCopiesPolylinesOnly) {
    auto polyline = MakePolyline(kCorner);
    auto entity = polyline.As<IUxGeEntity2d>();
    ASSERT_EQ(entity->setValue(MakePolyline({{1, 1}, {2, 2}}).As<IUxGeEntity2d>().Get()), S_OK);
    ExpectPoints(VerticesOf(polyline.Get()), {{1, 1}, {2, 2}}, "from a polyline");
    // Neither a segment nor null is copied, yet both calls return S_OK, so the vertices are the
    // only sign that nothing was taken over.
    ASSERT_EQ(entity->setValue(MakeSegment(5, 5, 6, 6).As<IUxGeEntity2d>().Get()), S_OK);
    ASSERT_EQ(entity->setValue(nullptr), S_OK);
    ExpectPoints(VerticesOf(polyline.Get()), {{1, 1}, {2, 2}}, "from a segment and from null");
    // The copied cache goes with the copied points.
    auto source = MakePolyline(kClockwiseSquare);
    ExpectBoxOf(source.As<IUxGeEntity2d>().Get(), {0, 1, 0, 1}, "source");
    ASSERT_EQ(entity->setValue(source.As<IUxGeEntity2d>().Get()), S_OK);
    ExpectBoxOf(entity.Get(), {0, 1, 0, 1}, "copy");
    double area = 0;
    VARIANT_BOOL enclosed = 0;
    ASSERT_EQ(polyline.As<IUxGeCurve2d>()->area(&area, &enclosed), S_OK);
    EXPECT_EQ(area, 1);
}

// A polyline of another library: hands out its points only through the interface.
class ForeignPolyline : public com::Object<com::NoModule, IUxGePolyline2d> {
public:
    explicit ForeignPolyline(std::vector<Xy> points) : points_(std::move(points)) {}
    HRESULT numFitPoints(LONG* nCount) override {
        *nCount = static_cast<LONG>(points_.size());
        return S_OK;
    }
    // The index is not checked, so callers must stay between 0 and the count less one. CopyTo
    // hands the caller a reference of its own before the temporary pointer goes away.
    HRESULT fitPointAt(LONG nIndex, IUxGePoint2d** pRes) override {
        return MakePoint(points_[nIndex].x, points_[nIndex].y).CopyTo(pRes);
    }
    // From here on the interface only answers E_NOTIMPL, so a set that relied on anything but
    // numFitPoints and fitPointAt would get no points.
    HRESULT set(IUxGePolyline2d*) override { return E_NOTIMPL; }
    HRESULT setWithPointArray(IUxGePoint2dArray*) override { return E_NOTIMPL; }
    HRESULT setWithCurve(IUxGeCurve2d*, double) override { return E_NOTIMPL; }
    HRESULT setFitPointAt(LONG, IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT insertFitPoint(LONG, IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT deleteFitPoint(LONG) override { return E_NOTIMPL; }
    HRESULT addFitPoint(IUxGePoint2d*) override { return E_NOTIMPL; }
    HRESULT Clear() override { return E_NOTIMPL; }
    HRESULT Add(double, double) override { return E_NOTIMPL; }

private:
    std::vector<Xy> points_;
};

TEST(UxGePolyline2d, SetReadsAnotherLibrarysPolylineThroughItsInterface) {
    auto polyline = MakePolyline(kClockwiseSquare);
    // Asking for the box first fills the cache with the square's values, so the last check can
    // tell whether they outlived the new points.
    ExpectBoxOf(polyline.As<IUxGeEntity2d>().Get(), {0, 1, 0, 1}, "before");
    ASSERT_EQ(polyline->set(com::MakeObject<ForeignPolyline>(kCorner).Get()), S_OK);
    ExpectPoints(VerticesOf(polyline.Get()), kCorner, "after set");
    // Its cache cannot be taken over: the box is worked out afresh.
    ExpectBoxOf(polyline.As<IUxGeEntity2d>().Get(), {0, 10, 0, 5}, "after set");
}

TEST(UxGePolyline2d, RecordIsTheCountAndThePairs) {
    const std::vector<Xy> points = {{1, 2}, {-3.5, 4}, {1e300, -1e-300}, {0, 0}};
    // The very large, very small and negative values would not survive being stored with less than
    // full double precision.
    auto polyline = MakePolyline(points);
    const Bytes record = RecordOf(polyline.Get());
    // The count takes 6 bytes, a two-byte tag and a four-byte value. Four points are 8 doubles of
    // 10 bytes each with their tags, and the end marker takes 3, which makes 89.
    ASSERT_EQ(record.size(), 6u + 8 * 10 + 3);
    EXPECT_EQ(record[0], 3);  // I4
    EXPECT_EQ(record[2], 4);  // the count
    auto copy = ReadBack(CLSID_UxGePolyline2d, record).As<IUxGePolyline2d>();
    ExpectPoints(VerticesOf(copy.Get()), points, "read back");
    // Reading replaces the points and marks the cache.
    auto target = MakePolyline(kClockwiseSquare);
    ExpectBoxOf(target.As<IUxGeEntity2d>().Get(), {0, 1, 0, 1}, "before");
    // The record comes from a different shape than the target, so points or a box left over from
    // the square would be noticed.
    auto stream = com::CreateMemoryStream(RecordOf(MakePolyline(kCorner).Get()));
    ASSERT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    ExpectBoxOf(target.As<IUxGeEntity2d>().Get(), {0, 10, 0, 5}, "after Read");
    ExpectTruncatedRecordsFail(MakePolyline(kCorner).Get(), record);
    // A count larger than the stream can hold fails without allocating for it.
    Bytes huge = record;
    // The count fills bytes 2 to 5 with the lowest first, so this changes its highest byte: 4
    // becomes 0x7f000004, more than two thousand million. It stays positive as a LONG, so a check
    // for negative counts alone would not stop it.
    huge[5] = 0x7f;
    auto stream2 = com::CreateMemoryStream(huge);
    EXPECT_TRUE(FAILED(target.As<IPersistObject>()->Read(stream2.Get(), 1000)));
    // The corner from the successful Read above must still be there: a failed read may not leave
    // an emptied or half-filled list behind.
    ExpectPoints(VerticesOf(target.As<IUxGePolyline2d>().Get()), kCorner, "after a failed read");
}

}  // namespace
