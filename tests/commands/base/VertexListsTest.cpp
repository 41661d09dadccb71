/*
 * Exercises vertex lists in three directions: thinning out near duplicates, building a path from a
 * list, and turning core curves back into a list. Cases are written as small position-and-kind
 * records, converted on the way in and out, and compared as whole lists. Kind 0 marks a start or a
 * straight vertex, and kind 1 the vertices of cubic spans, which come in threes after the vertex
 * they start from.
 */
#include "commands/base/geometry/VertexLists.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "platform/com/ErrorInfo.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "tests/commands/base/CoreCurves.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// A vertex as a test writes it: position and kind.
struct V {
    double x, y;
    int16_t kind;
    // Compares the doubles exactly, so expected values must be ones the code reproduces without
    // rounding.
    friend bool operator==(const V&, const V&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of V; it
// makes a failed list comparison readable.
void PrintTo(const V& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << " kind " << v.kind << ")"; }

VertexArray ListOf(const std::vector<V>& vs) {
    VertexArray list;
    for (const V& v : vs) list.push_back({v.x, v.y, 0.0, v.kind});
    return list;
}

// V has no z, so a z that is not zero would be lost in the conversion; it is checked here instead.
std::vector<V> Written(const VertexArray& list) {
    std::vector<V> vs;
    for (const Vertex& v : list) {
        EXPECT_EQ(v.z, 0.0);
        vs.push_back({v.x, v.y, v.kind});
    }
    return vs;
}

// RemoveNearDuplicates -------------------------------------------------------------------------------

struct DuplicateCase {
    // Also serves as the test's name, so it must be unique in its suite and free of spaces and
    // punctuation.
    const char* what;
    std::vector<V> list;
    std::vector<V> kept;
};

class NearDuplicates : public testing::TestWithParam<DuplicateCase> {};

TEST_P(NearDuplicates, GoWhileTheLastVertexStays) {
    VertexArray list = ListOf(GetParam().list);
    RemoveNearDuplicates(list, 0.001);
    EXPECT_EQ(Written(list), GetParam().kept);
}

// The run case shows what is compared: 0.0012 lies further than the tolerance from the first
// vertex but only 0.0006 from its predecessor, and it still goes. Where the last vertex is near
// the one before, the earlier one gives way, even if it is the first of the list and has kind 0.
// The comparison is strict, so a distance of exactly 0.001 keeps both, and being near in x alone
// is not enough.
INSTANTIATE_TEST_SUITE_P(
    VertexLists, NearDuplicates,
    testing::Values(DuplicateCase{"TheLaterOfTwoGoes", {{0, 0, 0}, {0.0005, 0, 1}, {1, 0, 1}}, {{0, 0, 0}, {1, 0, 1}}},
                    DuplicateCase{"TheLastVertexStays",
                                  {{0, 0, 0}, {1, 0, 1}, {1.0005, 0.0005, 1}},
                                  {{0, 0, 0}, {1.0005, 0.0005, 1}}},
                    DuplicateCase{"ARunCollapsesOntoItsFirst",
                                  {{0, 0, 0}, {0.0006, 0, 1}, {0.0012, 0, 1}, {5, 0, 1}},
                                  {{0, 0, 0}, {5, 0, 1}}},
                    DuplicateCase{"NearInOneAxisOnly", {{0, 0, 0}, {0.0005, 3, 0}}, {{0, 0, 0}, {0.0005, 3, 0}}},
                    DuplicateCase{"AToleranceApartStays", {{0, 0, 0}, {0.001, 0, 0}}, {{0, 0, 0}, {0.001, 0, 0}}},
                    DuplicateCase{"OnlyTheLastOfTwoNear", {{0, 0, 0}, {0.0005, 0, 1}}, {{0.0005, 0, 1}}},
                    DuplicateCase{"Empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// BuildCompositeFromVertexList ----------------------------------------------------------------------

struct BuildCase {
    const char* what;
    std::vector<V> list;
    std::vector<ge::EntityId> elements;  // empty: null
};

class PathsFromVertexLists : public testing::TestWithParam<BuildCase> {};

TEST_P(PathsFromVertexLists, BecomeSegmentsAndCubicSpans) {
    const auto& c = GetParam();
    const auto path = BuildCompositeFromVertexList(ListOf(c.list));
    if (c.elements.empty()) {
        EXPECT_FALSE(path);
        return;
    }
    ASSERT_TRUE(path);
    std::vector<ge::EntityId> elements;
    // A path of one element comes back as that curve itself and not as a composite, so both shapes
    // are flattened into one list of types before the comparison.
    if (path->type() == ge::EntityId::kCompositeCrv2d) {
        for (const auto& element : static_cast<const ge::CompositeCurve2d&>(*path).curves())
            elements.push_back(element->type());
    } else {
        elements.push_back(path->type());
    }
    EXPECT_EQ(elements, c.elements);
    EXPECT_EQ(path->startPoint().x, c.list.front().x);
}

using ge::EntityId;
// A span takes its start vertex and three of kind 1. Of five vertices the first four make one span
// and the fifth is left over; three make none, so the result is null. In the mixed case (1,0) ends
// a segment and starts the span to (4,0), which in turn starts the next segment. Controls lying on
// the ends, here within 5e-7, turn the span into a plain segment.
INSTANTIATE_TEST_SUITE_P(
    VertexLists, PathsFromVertexLists,
    testing::Values(
        BuildCase{"TwoStraightVerticesAreOneSegment", {{0, 0, 0}, {1, 0, 0}}, {EntityId::kLineSeg2d}},
        BuildCase{"FiveCubicVerticesAreOneSpan",
                  {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}, {4, 4, 1}},
                  {EntityId::kNurbCurve2d}},
        BuildCase{
            "ControlsOnTheEndsMakeASegment", {{0, 0, 0}, {0, 5e-7, 1}, {3, 0, 1}, {3, 0, 1}}, {EntityId::kLineSeg2d}},
        BuildCase{"RunsShareTheirEndVertices",
                  {{0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {3, 1, 1}, {4, 0, 1}, {5, 0, 0}, {6, 0, 0}},
                  {EntityId::kLineSeg2d, EntityId::kNurbCurve2d, EntityId::kLineSeg2d, EntityId::kLineSeg2d}},
        BuildCase{"OneVertexIsNothing", {{0, 0, 0}}, {}},
        BuildCase{"OtherKindsGiveNothing", {{0, 0, 0}, {1, 0, 2}, {2, 0, 2}}, {}},
        BuildCase{"ACubicRunTooShortForASpan", {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}}, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(VertexLists, ASpanKeepsItsFourControlPoints) {
    const auto path = BuildCompositeFromVertexList(ListOf({{0, 0, 0}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}}));
    ASSERT_TRUE(path);
    ASSERT_EQ(path->type(), ge::EntityId::kNurbCurve2d);
    const auto& span = static_cast<const ge::NurbCurve2d&>(*path);
    EXPECT_EQ(span.degree(), 3);
    // Four control points of degree 3 need 4 + 3 + 1 = 8 knots. With all of them at the two ends
    // the curve is a single Bezier span.
    EXPECT_EQ(span.knots().values(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(span.controlPointAt(2).x, 3.0);
    EXPECT_FALSE(span.isRational());
}

// CurveToCubicVertexList ----------------------------------------------------------------------------

Curve CubicNurbs() {
    auto nurbs = Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    auto knots = Make<IArrayDouble>(CLSID_ArrayDouble);
    // Fourfold end knots make the curve start at (0,0) and end at (4,0), so its Bezier chain is
    // just its own four control points.
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots->Add(k);
    auto points = Make<IUxGePoint2dArray>(CLSID_UxGePoint2dArray);
    for (const XY& p : Points{{0, 0}, {1, 2}, {3, 2}, {4, 0}}) points->AddXY(p.x, p.y);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can only be used in functions
    // returning void.
    EXPECT_EQ(nurbs->set(3, knots.Get(), points.Get()), S_OK);
    return nurbs.As<IUxGeCurve2d>();
}

struct CubicCase {
    const char* what;
    // A function and not a finished curve, so the core object is created when the test body runs
    // and not while the cases are being listed.
    Curve (*curve)();
    std::vector<V> expected;
};

class CubicForms : public testing::TestWithParam<CubicCase> {};

TEST_P(CubicForms, ListEverySpanWithItsKinds) {
    // The temporary curve lives until the end of the full expression, which covers the conversion
    // that uses its raw pointer.
    EXPECT_EQ(Written(CurveToCubicVertexList(GetParam().curve().Get())), GetParam().expected);
}

// A list of n spans has 3n + 1 vertices, with kind 0 on the first alone. A line becomes a span
// whose controls sit on its ends, giving 4 vertices; two segments give 7. The joint (1,0) then
// appears three times, as last control, end point and next first control, but the end point itself
// is not doubled, also where two composite members meet. A null curve gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    VertexLists, CubicForms,
    testing::Values(CubicCase{"LineAsFourVertices",
                              [] {
                                  return Line({1, 2}, {3, 4});
                              },
                              {{1, 2, 0}, {1, 2, 1}, {3, 4, 1}, {3, 4, 1}}},
                    CubicCase{"PolylineOneStraightSpanPerSegment",
                              [] {
                                  return Polyline({{0, 0}, {1, 0}, {1, 1}});
                              },
                              {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 1}}},
                    CubicCase{"BezierChainAsItIs",
                              [] {
                                  return Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}});
                              },
                              {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}}},
                    CubicCase{"NurbsThroughItsChain", CubicNurbs, {{0, 0, 0}, {1, 2, 1}, {3, 2, 1}, {4, 0, 1}}},
                    CubicCase{
                        "CompositeJointsOnce",
                        [] {
                            return Composite({Line({0, 0}, {1, 0}), Polyline({{1, 0}, {2, 0}})}).As<IUxGeCurve2d>();
                        },
                        {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {2, 0, 1}, {2, 0, 1}}},
                    CubicCase{"Null", [] { return Curve(); }, {}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(VertexLists, ArcsComeThroughTheirBezierChains) {
    for (const Curve& arc : {Arc({0, 0}, 2, 0, std::numbers::pi), Ellipse({0, 0}, 4, 2, 0, std::numbers::pi)}) {
        const std::vector<V> list = Written(CurveToCubicVertexList(arc.Get()));
        ASSERT_GE(list.size(), 4u);
        // The number of spans is left open; only the form 3n + 1 is required, along with ends that
        // match the arc's.
        EXPECT_EQ((list.size() - 1) % 3, 0u);
        EXPECT_EQ(list.front().kind, 0);
        for (size_t i = 1; i < list.size(); ++i) EXPECT_EQ(list[i].kind, 1);
        EXPECT_NEAR(list.front().x, Start(arc.Get()).x, 1e-9);
        EXPECT_NEAR(list.back().x, End(arc.Get()).x, 1e-9);
    }
}

TEST(VertexLists, KindsWithoutACubicFormFailWithTheTextForTheHost) {
    // A point and a bound are geometry entities but not curves, so neither can be written as cubic
    // spans.
    for (const auto& entity :
         {core_test::MakePoint(1, 2).As<IUxGeEntity2d>(), Make<IUxGeEntity2d>(CLSID_UxGeBound2d)}) {
        // Filled beforehand to show that the failure comes as an exception: the assignment inside
        // the guarded call does not happen, and the vertex is still there afterwards.
        VertexArray list = ListOf({{7, 7, 0}});
        // GuardCall turns the exception into a result code and keeps its text for
        // TakeErrorDescription. The text is compared literally, so rewording the message breaks
        // this test.
        const HRESULT hr = com::GuardCall([&] {
            list = CurveToCubicVertexList(entity.Get());
            return S_OK;
        });
        EXPECT_EQ(hr, E_INVALIDARG);
        EXPECT_EQ(com::TakeErrorDescription(), "没有处理的类型!");
        EXPECT_EQ(Written(list), (std::vector<V>{{7, 7, 0}}));
    }
}

}  // namespace
