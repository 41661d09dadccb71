// The composite curve: shared pieces, copies, the clean-up of Normalize, the walks along the
// parameter and the length, splitting, areas, records, and the queries that go through
// platform/ge on the whole chain.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;
using Curve = com::ComPtr<IUxGeCurve2d>;

// Each call makes a new segment object, so two calls with the same numbers never share a curve.
// Tests that compare identity or move a curve rely on that.
Curve Line(double x1, double y1, double x2, double y2) { return MakeSegment(x1, y1, x2, y2).As<IUxGeCurve2d>(); }

// Angles are in radians and the arc runs counter-clockwise unless told otherwise. Centre (12, 7),
// radius 2, from -pi/2 to pi/2 starts at (12, 5), passes (14, 7) and ends at (12, 9).
Curve Arc(Xy centre, double radius, double start, double end, bool clockwise = false) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    EXPECT_EQ(arc->set(MakePoint(centre.x, centre.y).Get(), radius, start, end, nullptr,
                       clockwise ? VARIANT_TRUE : VARIANT_FALSE),
              S_OK);
    return arc.As<IUxGeCurve2d>();
}

// The points go in as control points in order, and neighbouring cubic segments share one. Seven
// points therefore make two segments: points 1 to 4 and points 4 to 7.
Curve Chain(const std::vector<Xy>& points) {
    auto chain = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points) chain->Add(p.x, p.y);
    return chain.As<IUxGeCurve2d>();
}

Curve AsCurve(const com::ComPtr<IUxGeCompositeCurve2d>& composite) { return composite.As<IUxGeCurve2d>(); }

// Returns the composite's own piece objects, not copies, so callers can check identity with
// SameObject and would change the composite by moving a piece. The count starts at 0, so a failed
// GetCount yields an empty list.
std::vector<Curve> PiecesOf(IUxGeCompositeCurve2d* composite) {
    std::vector<Curve> pieces;
    LONG count = 0;
    composite->GetCount(&count);
    for (LONG i = 0; i < count; ++i) {
        Curve piece;
        composite->GetCurve(i, piece.Put());
        pieces.push_back(piece);
    }
    return pieces;
}

// Pass only curves that have a start: the flag is not looked at before the point is read. The same
// goes for EndOf.
Xy StartOf(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    curve->hasStartPoint(point.Put(), &has);
    return PointValue(point.Get());
}

Xy EndOf(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    curve->hasEndPoint(point.Put(), &has);
    return PointValue(point.Get());
}

// The start and end of every piece, in order.
std::vector<Xy> RouteOf(IUxGeCompositeCurve2d* composite) {
    std::vector<Xy> route;
    // Each piece adds two entries, so a joint appears twice when the pieces meet. Keeping both
    // shows gaps and reversed pieces, which a list of single vertices would hide. Inner vertices
    // of a polyline piece do not show.
    for (const auto& piece : PiecesOf(composite)) {
        route.push_back(StartOf(piece.Get()));
        route.push_back(EndOf(piece.Get()));
    }
    return route;
}

// COM promises a stable pointer per object only for IUnknown obtained by a query. Other interface
// pointers of one object may differ, so both sides are queried for IUnknown before they are
// compared.
bool SameObject(IUnknown* a, IUnknown* b) {
    return com::ComPtr<IUnknown>(a).As<IUnknown>().Get() == com::ComPtr<IUnknown>(b).As<IUnknown>().Get();
}

// The length starts as NaN, which fails a near or equal check, so a call that leaves it unwritten
// cannot pass by accident.
double LengthOf(IUxGeCurve2d* curve) {
    double length = NAN;
    EXPECT_EQ(curve->get_length(&length), S_OK);
    return length;
}

TEST(UxGeCompositeCurve2d, HoldsTheCurvesItIsGiven) {
    const Curve first = Line(0, 0, 1, 0), second = Line(1, 0, 1, 1);
    const auto composite = MakeComposite({first, second});
    Curve stored;
    ASSERT_EQ(composite->GetCurve(1, stored.Put()), S_OK);
    EXPECT_TRUE(SameObject(stored.Get(), second.Get()));
    // A change through the composite is a change of the caller's curve.
    ASSERT_EQ(AsCurve(composite)->Move(2, 3), S_OK);
    // The composite was moved by (2, 3), and the line from (0, 0) to (1, 0) follows to (2, 3) and
    // (3, 3) although only the composite was told to move.
    ExpectEnds(first.As<IUxGeLineSeg2d>().Get(), {2, 3, 3, 3}, "the caller's first line");
    // Indexes outside the list give null.
    for (const LONG index : {-1, 2}) {
        Curve none = Line(0, 0, 1, 1);
        ASSERT_EQ(composite->GetCurve(index, none.Put()), S_OK);
        EXPECT_FALSE(none) << index;
    }
    EXPECT_EQ(composite->GetCurve(0, nullptr), E_POINTER);
}

TEST(UxGeCompositeCurve2d, AddCurveRefusesWhatIsNoCurveOrWouldHoldItself) {
    const auto composite = MakeComposite({Line(0, 0, 1, 0)});
    // The outer composite shares the first one rather than copying it. Adding the outer one back
    // would close a ring, in which a walk over nested pieces would find no end and the reference
    // counts would never fall to zero.
    const auto outer = MakeComposite({AsCurve(composite)});
    const auto point = MakePoint(0, 0);
    struct Case {
        const char* name;
        IUxGeCurve2d* curve;
    };
    // The table keeps raw pointers taken from temporary smart pointers. The objects live on
    // through composite, outer and point, so those three must stay in scope until the loop is
    // done.
    const Case cases[] = {
        {"null", nullptr},
        {"itself", AsCurve(composite).Get()},
        {"a composite that holds it", AsCurve(outer).Get()},
        // A point handed over as a curve does not answer the curve interface.
        {"a point", reinterpret_cast<IUxGeCurve2d*>(point.Get())},
    };
    for (const Case& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below passes only if
        // the call really wrote its answer. A refusal is an answer in the flag with S_OK, not an
        // error code.
        VARIANT_BOOL added = 7;
        ASSERT_EQ(composite->AddCurve(c.curve, &added), S_OK) << c.name;
        EXPECT_EQ(added, VARIANT_FALSE) << c.name;
    }
    LONG count = 0;
    ASSERT_EQ(composite->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(composite->AddCurve(Line(0, 0, 1, 1).Get(), nullptr), E_POINTER);
}

TEST(UxGeCompositeCurve2d, SetAppendsCopiesAndSetValueReplaces) {
    const auto source = MakeComposite({Line(5, 5, 6, 5), Line(6, 5, 6, 6)});
    const auto target = MakeComposite({Line(0, 0, 1, 0)});
    ASSERT_EQ(target->set(source.Get()), S_OK);
    // The jump from (1, 0) to (5, 5) stays as it is: appending neither asks for touching ends nor
    // closes the gap.
    EXPECT_EQ(RouteOf(target.Get()), (std::vector<Xy>{{0, 0}, {1, 0}, {5, 5}, {6, 5}, {6, 5}, {6, 6}}));
    // Copies: the source's pieces are not shared.
    ASSERT_EQ(AsCurve(source)->Move(10, 0), S_OK);
    // Piece 1 is the first one appended. The source's line now starts at (15, 5), while the copy
    // still starts at (5, 5).
    EXPECT_EQ(StartOf(PiecesOf(target.Get())[1].Get()), (Xy{5, 5}));
    ASSERT_EQ(target->set(nullptr), S_OK);
    EXPECT_EQ(PiecesOf(target.Get()).size(), 3u);

    ASSERT_EQ(AsCurve(target)->setValue(AsCurve(source).Get()), S_OK);
    // The source stands 10 further right after its move, hence 15 and 16. The three pieces the
    // target held before are gone, unlike with set, which keeps them.
    EXPECT_EQ(RouteOf(target.Get()), (std::vector<Xy>{{15, 5}, {16, 5}, {16, 5}, {16, 6}}));
    EXPECT_FALSE(SameObject(PiecesOf(target.Get())[0].Get(), PiecesOf(source.Get())[0].Get()));
    // Another class, null, or the composite itself change nothing.
    const Curve line = Line(0, 0, 1, 1), itself = AsCurve(target);
    // The casts give the list one common element type. The composite itself is the delicate case:
    // emptying the list before copying from it would lose both pieces. Four route points mean that
    // two pieces are still there.
    for (IUxGeEntity2d* other : {static_cast<IUxGeEntity2d*>(line.Get()), static_cast<IUxGeEntity2d*>(nullptr),
                                 static_cast<IUxGeEntity2d*>(itself.Get())}) {
        ASSERT_EQ(AsCurve(target)->setValue(other), S_OK);
        EXPECT_EQ(RouteOf(target.Get()).size(), 4u);
    }

    // Two pieces are left here, so the first two calls empty the list and the third meets an empty
    // one, which must still give S_OK.
    ASSERT_EQ(target->DeleteBeginCurve(), S_OK);
    ASSERT_EQ(target->DeleteEndCurve(), S_OK);
    ASSERT_EQ(target->DeleteEndCurve(), S_OK);  // empty already
    EXPECT_TRUE(PiecesOf(target.Get()).empty());
}

// Each case lists lines as they are added and the route expected after Normalize. Pieces keep
// their order in the list and only their direction may change, the first piece's included.
TEST(UxGeCompositeCurve2d, NormalizeTurnsPiecesToRunOnFromEachOther) {
    struct Case {
        const char* name;
        std::vector<Ends> lines;
        std::vector<Xy> route;
    };
    const Xy A{0, 0}, B{4, 0}, C{4, 3}, D{8, 3};
    // In the loop case the third line starts at B, so the second must end there and run from A to
    // B. The first must then end at A and is turned to run from B to A. The side-by-side case
    // reaches the same route by turning only its first line. In the last case the ends are matched
    // but not moved together, so the route keeps both (4, 0) and (4, 0.00005).
    const Case cases[] = {
        {"the second reversed", {{0, 0, 4, 0}, {4, 3, 4, 0}, {4, 3, 8, 3}}, {A, B, B, C, C, D}},
        {"the first reversed", {{4, 0, 0, 0}, {4, 0, 4, 3}}, {A, B, B, C}},
        {"both reversed", {{4, 0, 0, 0}, {4, 3, 4, 0}}, {A, B, B, C}},
        {"already in order", {{0, 0, 4, 0}, {4, 0, 4, 3}, {4, 3, 8, 3}}, {A, B, B, C, C, D}},
        {"a later piece reversed", {{0, 0, 4, 0}, {4, 0, 4, 3}, {8, 3, 4, 3}}, {A, B, B, C, C, D}},
        // Two pieces that meet at both ends: the third piece settles which way they run.
        {"a loop, then on from the second's start",
         {{0, 0, 4, 0}, {4, 0, 0, 0}, {4, 0, 8, 0}},
         {B, A, A, B, B, {8, 0}}},
        {"side by side, then on from their ends", {{0, 0, 4, 0}, {0, 0, 4, 0}, {4, 0, 8, 0}}, {B, A, A, B, B, {8, 0}}},
        // Nearly touching ends count as touching.
        {"ends 5e-5 apart", {{0, 0, 4, 0}, {4, 3, 4, 0.00005}}, {A, B, {4, 0.00005}, C}},
    };
    for (const Case& c : cases) {
        std::vector<Curve> pieces;
        for (const Ends& e : c.lines) pieces.push_back(Line(e.x1, e.y1, e.x2, e.y2));
        const auto composite = MakeComposite(pieces);
        VARIANT_BOOL done = VARIANT_FALSE;
        ASSERT_EQ(composite->Normalize(&done), S_OK) << c.name;
        EXPECT_EQ(done, VARIANT_TRUE) << c.name;
        ExpectPoints(RouteOf(composite.Get()), c.route, c.name);
    }
    EXPECT_EQ(MakeComposite({})->Normalize(nullptr), E_POINTER);
}

TEST(UxGeCompositeCurve2d, NormalizeDropsShortPiecesAndSplicesNestedComposites) {
    // The middle line is 5e-7 long, as is the second one of the outer composite, so a short piece
    // has to be dropped on both levels. The two long lines are stored backwards and must also be
    // turned after splicing.
    const auto nested = MakeComposite({Line(4, 3, 4, 0), Line(4, 0, 4, 0.0000005), Line(8, 3, 4, 3)});
    const auto composite = MakeComposite({Line(0, 0, 4, 0), Line(4, 0, 4 + 5e-7, 0), AsCurve(nested)});
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(composite->Normalize(&done), S_OK);
    const auto pieces = PiecesOf(composite.Get());
    // One long line of the outer composite and two of the nested one remain. The type check below
    // makes sure that the nested composite itself is gone and its lines stand in its place.
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& piece : pieces) EXPECT_EQ(TypeOf(piece.Get()), UxLine2dType);
    ExpectPoints(RouteOf(composite.Get()), {{0, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3}, {8, 3}}, "spliced");
}

// Two lines, each with total parameter 1.
com::ComPtr<IUxGeCompositeCurve2d> TwoLines() { return MakeComposite({Line(0, 0, 4, 0), Line(4, 0, 4, 2)}); }

TEST(UxGeCompositeCurve2d, WalksTheParameterOverThePieces) {
    const auto curve = AsCurve(TwoLines());
    double total = 0;
    ASSERT_EQ(curve->GetTotalParam(&total), S_OK);
    EXPECT_EQ(total, 2);
    // Point to parameter: the first piece that has the point.
    const std::pair<Xy, double> params[] = {{{2, 0}, 0.5}, {{4, 0}, 1}, {{4, 1.5}, 1.75}, {{9, 9}, -1}};
    for (const auto& [xy, expected] : params) {
        double param = 42;
        ASSERT_EQ(curve->GetParam(MakePoint(xy.x, xy.y).Get(), 1e-6, &param), S_OK);
        EXPECT_NEAR(param, expected, 1e-12) << xy.x << ", " << xy.y;
    }
}

TEST(UxGeCompositeCurve2d, GetParamByLengthWalksThePieces) {
    const auto curve = AsCurve(TwoLines());
    // Length 5 uses up the 4 of the first line and leaves 1 of the second line's 2, so the
    // parameter is 1 + 0.5. Lengths within 5e-7 of either end give exactly that end's parameter.
    // NaN needs care because each ordered comparison with it is false, so a test for "too small or
    // too large" lets it through.
    const std::pair<double, double> cases[] = {
        {0, 0}, {5e-7, 0}, {2, 0.5}, {4, 1}, {5, 1.5}, {6, 2}, {6 + 5e-7, 2}, {6.1, -1}, {-1, -1}, {NAN, -1},
    };
    for (const auto& [length, expected] : cases) {
        double param = 42;
        ASSERT_EQ(curve->GetParamByLength(length, &param), S_OK);
        EXPECT_NEAR(param, expected, 1e-12) << length;
    }
    double param = 42;
    // With no pieces there is nowhere to place a length, so the answer is -1 as for a length out
    // of range.
    ASSERT_EQ(AsCurve(MakeComposite({}))->GetParamByLength(1, &param), S_OK);
    EXPECT_EQ(param, -1);
}

TEST(UxGeCompositeCurve2d, SplitsAtJointsAndInsidePieces) {
    const auto curve = AsCurve(TwoLines());
    // At the joint: two composites of one line each, as they stand.
    com::ComPtr<ISet> set;
    // The first line's total parameter is 1, so this value falls exactly between the pieces and no
    // line has to be cut.
    ASSERT_EQ(curve->SplitCurveByParamOfPoint(1, set.Put()), S_OK);
    auto parts = CurvesOf(set.Get());
    ASSERT_EQ(parts.size(), 2u);
    for (const auto& part : parts) {
        ASSERT_EQ(TypeOf(part.Get()), UxCompositeCurve2dType);
        EXPECT_EQ(PiecesOf(part.As<IUxGeCompositeCurve2d>().Get()).size(), 1u);
    }
    // Inside the second line: line 1 and half of line 2, then the other half alone.
    ASSERT_EQ(curve->SplitCurveByParamOfPoint(1.5, set.Put()), S_OK);
    parts = CurvesOf(set.Get());
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(TypeOf(parts[0].Get()), UxCompositeCurve2dType);
    ExpectPoints(RouteOf(parts[0].As<IUxGeCompositeCurve2d>().Get()), {{0, 0}, {4, 0}, {4, 0}, {4, 1}}, "first part");
    // Parameter 1.5 cuts the second line at (4, 1). What remains after the cut is a single piece,
    // and it comes back as a plain line, whereas a split at the joint wraps even a single line in
    // a composite.
    ASSERT_EQ(TypeOf(parts[1].Get()), UxLine2dType);
    ExpectEnds(parts[1].As<IUxGeLineSeg2d>().Get(), {4, 1, 4, 2}, "second part");
    // The parts are copies.
    EXPECT_FALSE(
        SameObject(PiecesOf(parts[0].As<IUxGeCompositeCurve2d>().Get())[0].Get(), PiecesOf(TwoLines().Get())[0].Get()));
    // At either end one copy; outside nothing.
    for (const double p : {0.0, 2.0, 2 + 5e-7}) {
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(p, set.Put()), S_OK);
        parts = CurvesOf(set.Get());
        ASSERT_EQ(parts.size(), 1u) << p;
        EXPECT_FALSE(SameObject(parts[0].Get(), curve.Get())) << p;
        EXPECT_EQ(PiecesOf(parts[0].As<IUxGeCompositeCurve2d>().Get()).size(), 2u) << p;
    }
    // Outside the range the call succeeds with an empty set, so callers must look at the set and
    // not at the return code. NaN belongs to this group too.
    for (const double p : {-0.5, 2.5, double(NAN)}) {
        ASSERT_EQ(curve->SplitCurveByParamOfPoint(p, set.Put()), S_OK);
        EXPECT_TRUE(CurvesOf(set.Get()).empty()) << p;
    }
    EXPECT_EQ(curve->SplitCurveByParamOfPoint(1, nullptr), E_POINTER);
}

// Area is signed by direction: clockwise is positive, the opposite of the usual shoelace sign. The
// 2 by 2 square gives +4.
TEST(UxGeCompositeCurve2d, MeasuresItsPieces) {
    // A clockwise square (y up) of four lines: positive area.
    const auto square =
        AsCurve(MakeComposite({Line(0, 0, 0, 2), Line(0, 2, 2, 2), Line(2, 2, 2, 0), Line(2, 0, 0, 0)}));
    double value = 0;
    VARIANT_BOOL has = VARIANT_FALSE;
    ASSERT_EQ(square->area(&value, &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    EXPECT_NEAR(value, 4, 1e-12);
    EXPECT_NEAR(LengthOf(square.Get()), 8, 1e-12);
    ExpectBoxOf(square.Get(), {0, 2, 0, 2}, "square");
    VARIANT_BOOL closed = VARIANT_FALSE;
    ASSERT_EQ(square->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);

    const auto open = AsCurve(TwoLines());
    // The value still holds the square's 4 at this point, so the 0 shows that the call resets it
    // when there is no area.
    ASSERT_EQ(open->area(&value, &has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    EXPECT_EQ(value, 0);
    // The gap from (4, 2) back to (0, 0) is the square root of 20, about 4.47. It lies between the
    // tolerances 5 and 4, so the two calls must disagree.
    ASSERT_EQ(open->isClosed(MakeTol(5, 5).Get(), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);  // start and end 4.47 apart
    ASSERT_EQ(open->isClosed(MakeTol(4, 4).Get(), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);

    // The joints of the densified outline appear once.
    com::ComPtr<IUxGePoint2dArray> points;
    // The two lines have four ends between them, but (4, 0) is listed once, which leaves three
    // points. Straight pieces need no points in between at any deviation.
    ASSERT_EQ(open->Densify(0.1, VARIANT_TRUE, points.Put()), S_OK);
    ExpectPoints(PointsOf(points.Get()), {{0, 0}, {4, 0}, {4, 2}}, "densified");
    EXPECT_EQ(open->Densify(0, VARIANT_FALSE, points.Put()), E_INVALIDARG);
}

// Nothing here is an error: each query returns S_OK and says "nothing" through its result, be it a
// null pointer, a false flag, a zero length or an empty set.
TEST(UxGeCompositeCurve2d, AnEmptyCompositeHasNothing) {
    const auto curve = AsCurve(MakeComposite({}));
    com::ComPtr<IUxGeBound2d> bound;
    ASSERT_EQ(curve->boundBlock(bound.Put()), S_OK);
    EXPECT_FALSE(bound);
    VARIANT_BOOL flag = 7;
    ASSERT_EQ(curve->isClosed(nullptr, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    double value = 7;
    ASSERT_EQ(curve->area(&value, &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    com::ComPtr<IUxGePoint2d> point;
    ASSERT_EQ(curve->hasStartPoint(point.Put(), &flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_FALSE(point);
    ASSERT_EQ(curve->get_length(&value), S_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(curve->distanceTo(MakePoint(0, 0).Get(), nullptr, &value), S_OK);
    // The nearest distance is a minimum over the pieces, and over no pieces that is infinity. A 0
    // would wrongly mean that the point lies on the curve.
    EXPECT_EQ(value, INFINITY);
    com::ComPtr<ISet> offsets;
    ASSERT_EQ(curve->Buffer(1, BufferFillet, nullptr, offsets.Put()), S_OK);
    EXPECT_TRUE(CurvesOf(offsets.Get()).empty());
}

TEST(UxGeCompositeCurve2d, ReversesThePiecesAndTheirOrder) {
    const auto composite = MakeComposite({Line(0, 0, 4, 0), Line(4, 0, 4, 3), Line(4, 3, 8, 3)});
    ASSERT_EQ(AsCurve(composite)->reverseParam(), S_OK);
    // Both steps are needed for the chain to run on. Turning only the lines, or only their order,
    // would leave ends that no longer meet.
    ExpectPoints(RouteOf(composite.Get()), {{8, 3}, {4, 3}, {4, 3}, {4, 0}, {4, 0}, {0, 0}}, "reversed");
    // The error for a missing argument differs by method: Rotate and Curvescale give E_INVALIDARG,
    // mirror gives E_POINTER. In isOn the result pointer is checked before the point, so with both
    // missing the answer is E_POINTER.
    EXPECT_EQ(AsCurve(composite)->Rotate(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(AsCurve(composite)->mirror(nullptr), E_POINTER);
    EXPECT_EQ(AsCurve(composite)->Curvescale(2, nullptr), E_INVALIDARG);
    EXPECT_EQ(AsCurve(composite)->isOn(nullptr, nullptr, nullptr), E_POINTER);
    VARIANT_BOOL on = VARIANT_FALSE;
    EXPECT_EQ(AsCurve(composite)->isOn(nullptr, nullptr, &on), E_INVALIDARG);
    ASSERT_EQ(AsCurve(composite)->isOn(MakePoint(4, 1).Get(), nullptr, &on), S_OK);
    EXPECT_EQ(on, VARIANT_TRUE);
}

TEST(UxGeCompositeCurve2d, ClonesCopyEveryPiece) {
    const auto composite = MakeComposite({Line(0, 0, 4, 0), MakePolyline({{4, 0}, {4, 3}, {8, 3}}).As<IUxGeCurve2d>()});
    com::ComPtr<IClone> copy;
    ASSERT_EQ(composite.As<IClone>()->Clone(copy.Put()), S_OK);
    const auto copied = copy.As<IUxGeCompositeCurve2d>();
    EXPECT_EQ(RouteOf(copied.Get()), RouteOf(composite.Get()));
    EXPECT_FALSE(SameObject(PiecesOf(copied.Get())[0].Get(), PiecesOf(composite.Get())[0].Get()));
    const auto target = MakeComposite({Line(9, 9, 10, 10)});
    // Clonefrom replaces what the target held, so its line from (9, 9) must be gone. A source of
    // another class, as in the next call, succeeds and leaves the pieces alone.
    ASSERT_EQ(target.As<IClone>()->Clonefrom(composite.As<IClone>().Get()), S_OK);
    EXPECT_EQ(RouteOf(target.Get()), RouteOf(composite.Get()));
    ASSERT_EQ(target.As<IClone>()->Clonefrom(MakeSegment(0, 0, 1, 1).As<IClone>().Get()), S_OK);
    EXPECT_EQ(RouteOf(target.Get()), RouteOf(composite.Get()));
}

// A line, a polyline, a counter-clockwise arc, a two-segment Bezier chain and a nested composite.
com::ComPtr<IUxGeCompositeCurve2d> MixedOutline() {
    // The pieces join at (10, 0), (12, 5), (12, 9) and (0, 9), and the nested composite returns to
    // (0, 0). The outline is therefore closed, which is why the first and last samples of a later
    // test are both the origin.
    return MakeComposite({Line(0, 0, 10, 0), MakePolyline({{10, 0}, {10, 5}, {12, 5}}).As<IUxGeCurve2d>(),
                          Arc({12, 7}, 2, -kPi / 2, kPi / 2),
                          Chain({{12, 9}, {10, 11}, {8, 11}, {6, 9}, {4, 7}, {2, 9}, {0, 9}}),
                          AsCurve(MakeComposite({Line(0, 9, 0, 4), Line(0, 4, 0, 0)}))});
}

TEST(UxGeCompositeCurve2d, RecordsRestoreEveryPieceWithItsClass) {
    const auto composite = MixedOutline();
    ExpectRecordRoundTrip(CLSID_UxGeCompositeCurve2d, composite.Get());
    const auto back = ReadBack(CLSID_UxGeCompositeCurve2d, RecordOf(composite.Get())).As<IUxGeCompositeCurve2d>();
    // The route alone could not tell a polyline from a line with the same ends, so the class of
    // each piece is checked as well, in stored order.
    const UXGEOTYPE types[] = {UxLine2dType, UxPolyline2dType, UxCircArc2dType, UxBezierCurve2dType,
                               UxCompositeCurve2dType};
    const auto pieces = PiecesOf(back.Get());
    ASSERT_EQ(pieces.size(), std::size(types));
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(TypeOf(pieces[i].Get()), types[i]) << i;
    ExpectPoints(RouteOf(back.Get()), RouteOf(composite.Get()), "read back", 1e-12);
    // A NURBS piece keeps no spline in its record; it reads back as the empty curve it stored.
    const auto withNurbs = MakeComposite({Line(0, 0, 1, 0), Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d)});
    ExpectRecordRoundTrip(CLSID_UxGeCompositeCurve2d, withNurbs.Get());
}

TEST(UxGeCompositeCurve2d, DamagedRecordsFailAndChangeNothing) {
    const auto target = MakeComposite({Line(7, 7, 8, 8)});
    // The mixed outline's record contains five classes of piece and a record within a record, so
    // it covers more of the reading code than a record of lines would.
    ExpectTruncatedRecordsFail(target.Get(), RecordOf(MixedOutline().Get()));
    // I4 values: the type word 3 and four bytes.
    const auto i4 = [](int32_t v) {
        return Bytes{3,
                     0,
                     static_cast<uint8_t>(v),
                     static_cast<uint8_t>(v >> 8),
                     static_cast<uint8_t>(v >> 16),
                     static_cast<uint8_t>(v >> 24)};
    };
    // These bytes close every composite record. Before them come the number of pieces and then,
    // for each piece, its type code and its own record.
    const Bytes end = {17, 0, 1};
    const auto join = [](std::vector<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // The record taken beforehand stands for the whole state of the target. A read that fails half
    // way must leave it byte for byte the same.
    const Bytes before = RecordOf(target.Get());
    const auto persist = target.As<IPersistObject>();
    // A piece type that a composite cannot hold: the rest of the record cannot be read in step.
    for (const int32_t code : std::initializer_list<int32_t>{UxPointEnt2dType, UxEnvelopeType, 9, -1}) {
        auto stream = com::CreateMemoryStream(join({i4(1), i4(code), RecordOf(MakePoint(1, 2).Get()), end}));
        EXPECT_EQ(persist->Read(stream.Get(), 1000), STG_E_DOCFILECORRUPT) << code;
        EXPECT_EQ(RecordOf(target.Get()), before) << code;
    }
    // Nesting: ten composites deep read; a hundred are taken for a damaged stream.
    const auto nested = [&](int depth) {
        std::vector<Bytes> parts;
        for (int i = 0; i < depth; ++i) parts.insert(parts.end(), {i4(1), i4(UxCompositeCurve2dType)});
        parts.push_back(i4(0));
        for (int i = 0; i <= depth; ++i) parts.push_back(end);
        return join(parts);
    };
    auto ten = com::CreateMemoryStream(nested(10));
    // The valid record goes into a new object. Reading it into the target would replace its line
    // and spoil the comparison with the earlier record below.
    EXPECT_EQ(Make<IPersistObject>(CLSID_UxGeCompositeCurve2d)->Read(ten.Get(), 1000), S_OK);
    auto hundred = com::CreateMemoryStream(nested(100));
    EXPECT_EQ(persist->Read(hundred.Get(), 1000), STG_E_DOCFILECORRUPT);
    EXPECT_EQ(RecordOf(target.Get()), before);
}

TEST(UxGeCompositeCurve2d, QueriesTheWholeChainThroughTheGeometryLibrary) {
    const auto curve = AsCurve(MixedOutline());
    struct Case {
        Xy point;
        double distance;
        Xy closest;
    };
    // The arc's rightmost point is (12 + 2, 7), 3 away from (17, 7). The chain's second segment
    // has control points (6, 9), (4, 7), (2, 9) and (0, 9); half way along, x = (6 + 12 + 6 + 0) /
    // 8 = 3 and y = (9 + 21 + 27 + 9) / 8 = 8.25.
    const Case cases[] = {
        {{5, -3}, 3, {5, 0}},       // below the line
        {{17, 7}, 3, {14, 7}},      // beside the arc
        {{-2, 6}, 2, {0, 6}},       // left of the nested composite
        {{3, 8.25}, 0, {3, 8.25}},  // on the chain's second segment, half way along it
    };
    for (const Case& c : cases) {
        const auto point = MakePoint(c.point.x, c.point.y);
        double distance = NAN;
        ASSERT_EQ(curve->distanceTo(point.Get(), nullptr, &distance), S_OK);
        EXPECT_NEAR(distance, c.distance, 1e-6) << c.point.x << ", " << c.point.y;
        com::ComPtr<IUxGePoint2d> closest;
        ASSERT_EQ(curve->closestPointTo(point.Get(), nullptr, closest.Put()), S_OK);
        ExpectPoint(closest.Get(), c.closest, "closest", 1e-6);
    }
    // Samples run along every piece, the Bezier chain's included, from start to end.
    com::ComPtr<IUxGePoint2dArray> samples;
    // The count includes both ends, so exactly 200 points come back and the first and last are the
    // curve's own ends.
    ASSERT_EQ(curve->getSamplePoints(200, samples.Put()), S_OK);
    const auto points = PointsOf(samples.Get());
    ASSERT_EQ(points.size(), 200u);
    ExpectPoint(MakePoint(points.front().x, points.front().y).Get(), {0, 0}, "first sample", 1e-9);
    ExpectPoint(MakePoint(points.back().x, points.back().y).Get(), {0, 0}, "last sample", 1e-9);
    // Each sample must lie on the curve within 1e-6. Points taken from straight chords across the
    // arc or the Bezier segments would miss it by more.
    for (const Xy& p : points) {
        VARIANT_BOOL on = VARIANT_FALSE;
        ASSERT_EQ(curve->isOn(MakePoint(p.x, p.y).Get(), MakeTol(1e-6, 1e-6).Get(), &on), S_OK);
        EXPECT_EQ(on, VARIANT_TRUE) << p.x << ", " << p.y;
    }
}

TEST(UxGeCompositeCurve2d, AreaFollowsTheDensifiedOutline) {
    // A half disc of radius 10 traced counter-clockwise: the arc over the top, then the diameter.
    const auto halfDisc = AsCurve(MakeComposite({Arc({0, 0}, 10, 0, kPi), Line(-10, 0, 10, 0)}));
    double value = 0;
    VARIANT_BOOL has = VARIANT_FALSE;
    ASSERT_EQ(halfDisc->area(&value, &has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    // Half of pi times 10 squared is 50 pi, about 157.08, and it is negative because the outline
    // runs counter-clockwise. The wide tolerance is needed because the area is that of a polygon
    // with its corners on the arc, slightly smaller than the true one.
    EXPECT_NEAR(value, -50 * kPi, 0.01);
    // Reversal makes the same outline clockwise, so only the sign of the area changes.
    ASSERT_EQ(halfDisc->reverseParam(), S_OK);
    ASSERT_EQ(halfDisc->area(&value, &has), S_OK);
    EXPECT_NEAR(value, 50 * kPi, 0.01);
}

TEST(UxGeCompositeCurve2d, OffsetsTheWholeChain) {
    // A closed clockwise outline of a line and an arc, grown by 1: the arc's radius grows to 6.
    const auto outline = AsCurve(MakeComposite({Line(5, 0, -5, 0), Arc({0, 0}, 5, kPi, 0, true)}));
    com::ComPtr<ISet> offsets;
    ASSERT_EQ(outline->Buffer(1, BufferFillet, nullptr, offsets.Put()), S_OK);
    const auto curves = CurvesOf(offsets.Get());
    ASSERT_EQ(curves.size(), 1u);
    com::ComPtr<IUxGePoint2dArray> samples;
    ASSERT_EQ(curves[0]->getSamplePoints(101, samples.Put()), S_OK);
    // The rounded joins keep every offset point exactly 1 from the outline, even around the
    // corners at (5, 0) and (-5, 0). A sharp corner at (6, -1) would be about 1.41 away and fail.
    for (const Xy& p : PointsOf(samples.Get())) {
        double distance = NAN;
        ASSERT_EQ(outline->distanceTo(MakePoint(p.x, p.y).Get(), nullptr, &distance), S_OK);
        EXPECT_NEAR(distance, 1, 1e-6) << p.x << ", " << p.y;
    }
}

}  // namespace
