/*
 * Exercises the items an import works with: curves, vertex lists, images and drawing objects.
 * Analyse works out an item's box and signed area from its geometry, ToPolylines appends curves to
 * a list the caller holds, and Translate moves geometry and box together. Parameter rows are
 * stored on the item and follow it into its copies, and FreeGeoEntityList closes and empties a
 * whole list. The small shape helpers give curves whose ends, areas and boxes can be worked out by
 * hand, and the parameterised suites build a new curve for each case.
 */
#include "commands/formats/model/ImportItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "commands/base/geometry/BezierFlattening.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/KnotVector.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/commands/base/ProbeEntity.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using namespace kestrix;
using ge::EntityId;

using core_test::kPi;

// The upper half of a circle of radius 2, running from (2, 0) to (-2, 0). Composite relies on that
// start point.
ge::CurvePtr Arc() { return std::make_unique<ge::CircArc2d>(ge::Point2d{0, 0}, 2, 0, kPi); }

struct ItemCase {
    // Becomes the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    // A function instead of a finished curve, because the item built from it takes the curve over
    // and each test needs one of its own.
    std::function<ge::CurvePtr()> curve;
    bool flagsSet;  // all four discretisation flags set, or all clear
    EntityId appended;
};

class CurveItems : public testing::TestWithParam<ItemCase> {};

TEST_P(CurveItems, AppendOneCurveByKindAndFlag) {
    const auto& c = GetParam();
    GeoCurveEntity item(c.curve());
    DiscretizeOptions options;
    // The options start with all four flags set, so the other cases use them as constructed.
    if (!c.flagsSet)
        options.discretizeArcs = options.discretizeEllipses = options.discretizeSplines = options.discretizeComposites =
            0;
    CurveList curves;
    item.ToPolylines(options, curves);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves.front()->type(), c.appended);
    // The ends are compared with the item's own curve: a discretised curve must keep its direction
    // and both end points, or neighbouring curves would no longer join.
    EXPECT_TRUE(curves.front()->startPoint().isEqualTo(item.geoCurve->startPoint()));
    EXPECT_TRUE(curves.front()->endPoint().isEqualTo(item.geoCurve->endPoint()));
}

ge::CurvePtr Ellipse() {
    return std::make_unique<ge::EllipArc2d>(ge::Point2d{0, 0}, ge::Vector2d{1, 0}, ge::Vector2d{0, 1}, 4, 2, 0, kPi);
}
// One cubic span. Four control points of degree 3 need 4 + 3 + 1 = 8 knots, and the fourfold end
// knots make the curve start at (0, 0) and end at (4, 0).
ge::CurvePtr Spline() {
    return std::make_unique<ge::NurbCurve2d>(3, ge::KnotVector({0, 0, 0, 0, 1, 1, 1, 1}),
                                             std::vector<ge::Point2d>{{0, 0}, {1, 2}, {3, 2}, {4, 0}});
}
// The members must follow each other end to start: the line ends at (2, 0), where the arc begins.
ge::CurvePtr Composite() {
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d{-2, -1}, ge::Point2d{2, 0}));
    members.push_back(Arc());
    return std::make_unique<ge::CompositeCurve2d>(std::move(members));
}

// Each kind with a flag of its own appears twice: set gives a polyline, clear gives a curve of the
// same type as the source. A line has no such flag and becomes a polyline even with all flags
// clear.
INSTANTIATE_TEST_SUITE_P(
    ImportItems, CurveItems,
    testing::Values(ItemCase{"LineIsATwoPointPolyline",
                             [] {
                                 return std::make_unique<ge::LineSeg2d>(ge::Point2d{1, 2}, ge::Point2d{3, 4});
                             },
                             false, EntityId::kPolyline2d},
                    ItemCase{"ArcDiscretised", Arc, true, EntityId::kPolyline2d},
                    ItemCase{"ArcCopied", Arc, false, EntityId::kCircArc2d},
                    ItemCase{"EllipseDiscretised", Ellipse, true, EntityId::kPolyline2d},
                    ItemCase{"EllipseCopied", Ellipse, false, EntityId::kEllipArc2d},
                    ItemCase{"SplineDiscretised", Spline, true, EntityId::kPolyline2d},
                    ItemCase{"SplineCopied", Spline, false, EntityId::kNurbCurve2d},
                    ItemCase{"CompositeDiscretised", Composite, true, EntityId::kPolyline2d},
                    ItemCase{"CompositeCopied", Composite, false, EntityId::kCompositeCrv2d},
                    ItemCase{
                        "PolylineCopied",
                        [] {
                            return std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{{0, 0}, {1, 1}, {2, 0}});
                        },
                        true, EntityId::kPolyline2d}),
    [](const auto& info) { return std::string(info.param.what); });

// An item without a curve, or with an empty vertex list, leaves the output as it was. A caller
// therefore can't assume one curve for each item.
TEST(ImportItems, ItemsWithoutGeometryAppendNothing) {
    CurveList curves;
    GeoCurveEntity().ToPolylines(DiscretizeOptions{}, curves);
    GeoVertexListEntity().ToPolylines(DiscretizeOptions{}, curves);
    EXPECT_TRUE(curves.empty());
    // A single vertex still stands for one (empty) path.
    GeoVertexListEntity({{1, 1, 0, 0}}).ToPolylines(DiscretizeOptions{}, curves);
    ASSERT_EQ(curves.size(), 1u);
    // The path is there but has no points; the lone vertex isn't carried over.
    EXPECT_EQ(static_cast<const ge::Polyline2d&>(*curves.front()).numFitPoints(), 0);
    EXPECT_EQ(GeoCurveEntity().itemKind, kGeoCurveItem);
    EXPECT_EQ(GeoVertexListEntity().itemKind, kGeoVertexListItem);
}

// The fourth value of a vertex tells how the path reaches it: 0 by a straight segment, 1 as part
// of a cubic span. Here the span starts at (4, 0), has its controls at (5, 2) and (7, 2) and ends
// at (8, 0).
TEST(ImportItems, AVertexListBecomesOnePolylineThroughItsPath) {
    // A straight segment, then a cubic span back down.
    GeoVertexListEntity item({{0, 0, 0, 0}, {4, 0, 0, 0}, {5, 2, 0, 1}, {7, 2, 0, 1}, {8, 0, 0, 1}});
    CurveList curves;
    item.ToPolylines(DiscretizeOptions{}, curves);
    ASSERT_EQ(curves.size(), 1u);
    ASSERT_EQ(curves.front()->type(), EntityId::kPolyline2d);
    const auto& points = static_cast<const ge::Polyline2d&>(*curves.front()).points();
    EXPECT_GT(points.size(), 3u);  // the cubic span flattened to within 0.2, more than its ends
    EXPECT_TRUE(points.front().isEqualTo({0, 0}));
    EXPECT_TRUE(points[1].isEqualTo({4, 0}));
    EXPECT_TRUE(points.back().isEqualTo({8, 0}));
}

// Evaluates the span in Bernstein form for t from 0 to 1; the span must hold four vertices. At t =
// 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so the points (4, 0), (5, 6), (9, -3), (12, 2) give
// (7.25, 1.375).
ge::Point2d CubicAt(const VertexArray& span, double t) {
    const double s = 1.0 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    return {a * span[0].x + b * span[1].x + c * span[2].x + d * span[3].x,
            a * span[0].y + b * span[1].y + c * span[2].y + d * span[3].y};
}

// Projects p onto each segment and keeps the smallest distance. Consecutive points must differ, as
// the squared segment length is a divisor. With fewer than two points the result stays 1e300,
// which fails any tolerance check.
double DistanceToPolyline(const ge::Point2d& p, const std::vector<ge::Point2d>& points) {
    double best = 1e300;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const ge::Vector2d d = points[i + 1] - points[i];
        // The clamp keeps the foot of the perpendicular on the segment. For the segment (0, 0) to
        // (4, 0) and p = (5, 1), t is 20 / 16 = 1.25 and becomes 1, so the distance is taken to
        // the end (4, 0).
        const double t = std::clamp((p - points[i]).dotProduct(d) / d.dotProduct(d), 0.0, 1.0);
        best = std::min(best, p.distanceTo(points[i] + d * t));
    }
    return best;
}

// Two cubic spans after a straight piece: every point of the curves lies within the flatness
// tolerance of the polyline, whose vertices lie on the curves.
TEST(ImportItems, CubicRunsAreFlattenedWithinTheTolerance) {
    const VertexArray first{{4, 0, 0, 0}, {5, 6, 0, 1}, {9, -3, 0, 1}, {12, 2, 0, 1}};
    const VertexArray second{{12, 2, 0, 1}, {14, 8, 0, 1}, {20, 8, 0, 1}, {22, 0, 0, 1}};
    VertexArray path{{0, 0, 0, 0}};
    path.insert(path.end(), first.begin(), first.end());
    // Skips the first vertex of the second span, because it is also the last of the first one.
    // Repeated, it would be taken for a control point and shift every vertex after it. The path
    // has 1 + 4 + 3 = 8 vertices.
    path.insert(path.end(), second.begin() + 1, second.end());
    for (const double tolerance : {0.5, 0.01}) {
        DiscretizeOptions options;
        options.tolerance = tolerance;
        CurveList curves;
        GeoVertexListEntity(path).ToPolylines(options, curves);
        ASSERT_EQ(curves.size(), 1u);
        const auto& points = static_cast<const ge::Polyline2d&>(*curves.front()).points();
        EXPECT_TRUE(points.front().isEqualTo({0, 0}));
        EXPECT_TRUE(points[1].isEqualTo({4, 0}));
        EXPECT_TRUE(points.back().isEqualTo({22, 0}));
        for (const VertexArray* span : {&first, &second}) {
            // Takes 201 points on each exact curve, both ends included, and measures from the
            // curve to the polyline, so a skipped bulge shows up.
            for (int i = 0; i <= 200; ++i)
                EXPECT_LE(DistanceToPolyline(CubicAt(*span, i / 200.0), points), tolerance) << tolerance;
        }
    }
    // Controls on the chord: the span is flat at once and gives its ends only.
    VertexArray flat;
    const Vertex straight[4] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 0, 1}, {3, 3, 0, 1}};
    FlattenBezierSpan(straight, flat, 1e-12);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat.back().x, 3.0);
    // A zero tolerance still ends.
    flat.clear();
    FlattenBezierSpan(first.data(), flat, 0.0);
    // Each level of halving at most doubles the number of pieces, so the depth limit bounds the
    // output at 2 to that power pieces, plus one for the starting point.
    EXPECT_LE(flat.size(), (1u << kMaxFlatteningDepth) + 1);
    // A list whose last anchor has no control after it holds fewer whole spans than a third of
    // its vertices: the last one is not read past the list's end (exactly sized, so that the
    // address sanitizer sees a read beyond it).
    for (const size_t n : {4u, 7u, 10u}) {
        VertexArray cut(n);
        for (size_t i = 0; i < n; ++i) cut[i] = {static_cast<double>(i), 0, 0, 1};
        ASSERT_EQ(cut.capacity(), n);
        VertexArray out;
        FlattenBezierPath(cut, false, out, 0.01);
        // The first span here runs over vertices 1 to 4. Four vertices end at index 3, so nothing
        // comes out. With 7 the output ends at x = 4, as the next span would need vertex 7, one
        // past the last.
        if (n == 4)
            EXPECT_TRUE(out.empty());
        else
            EXPECT_EQ(out.back().x, static_cast<double>(n - 3)) << n;
    }
}

// Both a null item and an item without a curve convert to a null result, so callers have to test
// it before use. The second argument chooses the form: for an arc, 0 gives a Bezier curve and 1
// keeps it a circular arc.
TEST(ImportItems, AnItemsCurveConvertsToCoreGeometry) {
    EXPECT_FALSE(AcGeCurveToCore(static_cast<const GeoCurveEntity*>(nullptr), 1));
    const GeoCurveEntity empty;
    EXPECT_FALSE(AcGeCurveToCore(&empty, 1));
    const GeoCurveEntity arc(Arc());
    // Starts as a type that neither check expects, so a get_type that wrote nothing would be
    // noticed.
    UXGEOTYPE kind = UxPointEnt2dType;
    ASSERT_EQ(AcGeCurveToCore(&arc, 0)->get_type(&kind), S_OK);
    EXPECT_EQ(kind, UxBezierCurve2dType);
    ASSERT_EQ(AcGeCurveToCore(&arc, 1)->get_type(&kind), S_OK);
    EXPECT_EQ(kind, UxCircArc2dType);
}

ge::CurvePtr PolylineOf(std::vector<ge::Point2d> points) { return std::make_unique<ge::Polyline2d>(std::move(points)); }

// Centre (1, 1) and radius 2 give an area of 4 pi and a box from -1 to 3 on both axes, the numbers
// the tests below expect. Reversing the parameter changes the direction and leaves the shape
// alone.
ge::CurvePtr Circle(bool clockwise) {
    auto circle = std::make_unique<ge::CircArc2d>(ge::Point2d{1, 1}, 2, 0, 2 * kPi);
    if (clockwise) circle->reverseParam();
    return circle;
}

struct AreaCase {
    const char* what;
    std::function<ge::CurvePtr()> curve;
    double area;
};

class CurveAreas : public testing::TestWithParam<AreaCase> {};

// The sign depends on the kind of curve: a circle counts as positive in both directions, while a
// polyline is positive clockwise and negative counter-clockwise. The box is set for open curves
// too, although their area stays 0.
TEST_P(CurveAreas, AnalyseGivesTheSignedEnclosedArea) {
    const auto& c = GetParam();
    GeoCurveEntity item(c.curve());
    item.Analyse(0.1);
    EXPECT_NEAR(item.enclosedArea, c.area, 1e-9);
    EXPECT_FALSE(item.BoundsUnset());
}

INSTANTIATE_TEST_SUITE_P(ImportItems, CurveAreas,
                         testing::Values(AreaCase{"CircleCounterClockwise", [] { return Circle(false); }, 4 * kPi},
                                         AreaCase{"CircleClockwise", [] { return Circle(true); }, 4 * kPi},
                                         AreaCase{"SquareCounterClockwise",
                                                  [] {
                                                      return PolylineOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
                                                  },
                                                  -4},
                                         AreaCase{"SquareClockwise",
                                                  [] {
                                                      // Adding (x2 - x1) * (y1 + y2) / 2 over the edges
                                                      // gives 0 + 2 * 2 + 0 + 0 = 4. The other direction
                                                      // walks the top edge from x = 2 to 0 and gives -4.
                                                      return PolylineOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
                                                  },
                                                  4},
                                         // Ends 0.15 apart still count as closed; the gap's trapezoid is left out.
                                         AreaCase{"NearlyClosed",
                                                  [] {
                                                      return PolylineOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0.15, 0}});
                                                  },
                                                  4},
                                         AreaCase{"Open",
                                                  [] {
                                                      // A gap of 0.25 counts as open at the tolerance of
                                                      // 0.1 used here, so the limit lies between this and
                                                      // the 0.15 of the case above.
                                                      return PolylineOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0.25, 0}});
                                                  },
                                                  0}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ImportItems, ACircleTakesItsBoundsFromTheCoreArc) {
    GeoCurveEntity item(Circle(false));
    item.Analyse(0.1);
    EXPECT_NEAR(item.xMin, -1, 1e-9);
    EXPECT_NEAR(item.xMax, 3, 1e-9);
    EXPECT_NEAR(item.yMin, -1, 1e-9);
    EXPECT_NEAR(item.yMax, 3, 1e-9);
    // An area summed over a polygon at tolerance 0.1 would be visibly smaller than 4 pi, so this
    // near-exact comparison shows that it comes from the radius.
    EXPECT_DOUBLE_EQ(item.enclosedArea, 12.566370614359172);
}

// A half circle of radius 1e8 after a short line: too long to discretise at 0.5, yet it has a box.
TEST(ImportItems, ACurveTooLongToDiscretiseStillGetsItsBox) {
    std::vector<ge::CurvePtr> members;
    // Adds one unit to the left of the arc, so that xMin is right only if the boxes of both
    // members are united.
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d{-1e8 - 1, 0}, ge::Point2d{-1e8, 0}));
    // From pi to 2 pi the arc runs through the bottom point (0, -1e8), hence a box that reaches
    // down to -1e8 and up to 0.
    members.push_back(std::make_unique<ge::CircArc2d>(ge::Point2d{0, 0}, 1e8, kPi, 2 * kPi));
    GeoCurveEntity item(std::make_unique<ge::CompositeCurve2d>(std::move(members)));
    item.Analyse(0.5);
    ASSERT_FALSE(item.BoundsUnset());
    EXPECT_NEAR(item.xMin, -1e8 - 1, 1e-6);
    EXPECT_NEAR(item.xMax, 1e8, 1e-6);
    EXPECT_NEAR(item.yMin, -1e8, 1e-6);
    EXPECT_NEAR(item.yMax, 0, 1e-6);
}

// A box that is already set wins over the one from the geometry, which would be 0 to 2 here, but
// the area is still worked out.
TEST(ImportItems, AnalyseLeavesBoundsItsReaderSet) {
    GeoCurveEntity item(PolylineOf({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}));
    item.SetBounds(10, 20, 30, 40);
    item.Analyse(0.1);
    EXPECT_EQ(item.xMin, 10);
    EXPECT_EQ(item.yMax, 40);
    EXPECT_EQ(item.enclosedArea, 4);
}

// Copying doesn't measure: the circle encloses 4 pi, yet the item's area stays 0 because Analyse
// was not called.
TEST(ImportItems, ACopiedArcAddsNoArea) {
    GeoCurveEntity item(Circle(false));
    DiscretizeOptions options;
    options.discretizeArcs = 0;
    CurveList curves;
    item.ToPolylines(options, curves);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves.front()->type(), EntityId::kCircArc2d);
    EXPECT_EQ(item.enclosedArea, 0.0);
}

struct VertexCase {
    const char* what;
    VertexArray vertices;
    bool hasArea;
};

class VertexListAreas : public testing::TestWithParam<VertexCase> {};

// A vertex list has its own limit for counting as closed: a gap of 0.3 passes and one of 0.35 does
// not, both at tolerance 0.1. The box is set in either case.
TEST_P(VertexListAreas, AreaOnlyForAClosedList) {
    GeoVertexListEntity item(GetParam().vertices);
    item.Analyse(0.1);
    EXPECT_EQ(item.enclosedArea != 0.0, GetParam().hasArea);
    EXPECT_FALSE(item.BoundsUnset());
}

INSTANTIATE_TEST_SUITE_P(ImportItems, VertexListAreas,
                         testing::Values(VertexCase{"GapOf0_3", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0.3, 0}}, true},
                                         VertexCase{"GapOf0_35", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0.35, 0}}, false},
                                         VertexCase{"ThreeVertices", {{0, 0}, {0, 5}, {0, 0}}, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// An image moves by its box alone. A curve also moves its geometry and its import point.
TEST(ImportItems, TranslateMovesGeometryBoundsAndStartPoint) {
    GeoImageEntity image("a.bmp");
    image.SetBounds(0, 10, 0, 5);
    image.Translate(1, 2);
    EXPECT_EQ(image.xMin, 1);
    EXPECT_EQ(image.yMax, 7);

    GeoCurveEntity curve(PolylineOf({{0, 0}, {1, 0}}));
    // Analyse comes first so that there is a box to move; xMax then goes from 1 to 2.
    curve.Analyse(0.1);
    curve.Translate(1, 2);
    EXPECT_TRUE(curve.geoCurve->startPoint().isEqualTo({1, 2}));
    EXPECT_EQ(curve.xMax, 2);
    EXPECT_EQ(curve.importPointY, 2);

    GeoVertexListEntity list({{0, 0, 0, 0}, {1, 0, 0, 0}});
    // This list was never analysed, which shows that the vertices move whether or not a box is
    // set.
    list.Translate(-1, 0);
    EXPECT_EQ(list.vertices[1].x, 0);
}

// A read of a missing row gives the default and stores nothing: it used to store it, and the
// output's look at every copy's split block doubled each copy's rows.
TEST(ImportItems, ParamsAreStoredUpperCasedAndAReadStoresNothing) {
    GeoCurveEntity item;
    item.SetParam("tech_oid", "oid", "abc");
    // Names are compared without regard to case, so this replaces the row above and the count
    // stays at 1.
    item.SetParam("TECH_OID", "OID", "def");
    EXPECT_EQ(item.GetParamCount(), 1);
    EXPECT_EQ(item.GetParam("Tech_Oid", "Oid", "x"), "DEF");
    // The default comes back as passed, not upper-cased. The next read passes another default and
    // gets that one, which proves that the first was not kept.
    EXPECT_EQ(item.GetParam("lead", "in", "yes"), "yes");
    EXPECT_EQ(item.GetParam("lead", "in", "no"), "no");
    EXPECT_EQ(item.GetParamCount(), 1);
    std::string group, key, value;
    ASSERT_EQ(item.GetParamAt(0, group, key, value), 1);
    EXPECT_EQ(group + key + value, "TECH_OIDOIDDEF");
    EXPECT_EQ(item.GetParamAt(1, group, key, value), 0);
}

// An array's copies carry the rows of the item they were made from, each as its own once it sets
// one.
TEST(ImportItems, CopiesKeepTheirRowsApart) {
    GeoCurveEntity source(PolylineOf({{0, 0}, {10, 0}}));
    source.SetParam("machine_data", "geo_oid", "7");
    source.SetParam("layer", "kind", "line");
    const std::unique_ptr<GeoEntity> copy = CopyOfItem(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetParamCount(), 2);
    EXPECT_EQ(copy->GetParam("MACHINE_DATA", "GEO_OID", "-"), "7");
    // From here on the two differ: the new row must not appear in the source, and the source's
    // later change of layer/kind must not reach the copy, which keeps LINE.
    copy->SetParam("SPLITBLOCK", "BLOCKNUMBER", "3");
    source.SetParam("layer", "kind", "arc");
    EXPECT_EQ(copy->GetParamCount(), 3);
    EXPECT_EQ(copy->GetParam("splitblock", "blocknumber", "-"), "3");
    EXPECT_EQ(copy->GetParam("layer", "kind", "-"), "LINE");
    EXPECT_EQ(source.GetParamCount(), 2);
    EXPECT_EQ(source.GetParam("splitblock", "blocknumber", "-"), "-");
    EXPECT_EQ(source.GetParam("layer", "kind", "-"), "ARC");
    std::string group, key, value;
    // Rows are numbered in the order they were first set, so the copy's own row follows the two it
    // took over. The same index is past the end for the source.
    ASSERT_EQ(copy->GetParamAt(2, group, key, value), 1);
    EXPECT_EQ(group + "/" + key + "/" + value, "SPLITBLOCK/BLOCKNUMBER/3");
    EXPECT_EQ(source.GetParamAt(2, group, key, value), 0);
    // A copy of a copy reads what the copy holds.
    const std::unique_ptr<GeoEntity> second = CopyOfItem(*copy);
    EXPECT_EQ(second->GetParam("splitblock", "blocknumber", "-"), "3");
}

TEST(ImportItems, FreeingAListExitsEachEntityBeforeRelease) {
    class ExitProbe : public kestrix_test::ProbeEntity {
    public:
        // Points to a counter outside the object, so that the test can read it however long the
        // probe lives. It must be set before Exit runs.
        int* exits = nullptr;
        HRESULT Exit() override {
            ++*exits;
            return S_OK;
        }
    };
    int exits = 0;
    auto probe = com::MakeObject<ExitProbe>();
    probe->exits = &exits;
    GeoEntityList items;
    items.push_back(std::make_unique<GeoObjectEntity>(com::ComPtr<IUxDbEntity>(probe->DefaultInterface())));
    // An item without a drawing entity shares the list, so freeing has to cope with both kinds.
    items.push_back(std::make_unique<GeoCurveEntity>(Circle(false)));
    // Taken while the item holds its reference, so freeing the list must lower the count by
    // exactly one. The test's own reference keeps the probe alive for the second reading.
    const ULONG before = core_test::RefCount(probe->DefaultInterface());
    FreeGeoEntityList(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(core_test::RefCount(probe->DefaultInterface()), before - 1);
}

// The box comes from the geometry of the entity, a line from (1, 2) to (5, 7). No area is derived
// for such an item.
TEST(ImportItems, AnObjectItemTakesTheEntitysBound) {
    auto probe = com::MakeObject<kestrix_test::ProbeEntity>();
    probe->put_Geometry(kestrix_test::Line({1, 2}, {5, 7}).Get());
    GeoObjectEntity item(com::ComPtr<IUxDbEntity>(probe->DefaultInterface()));
    item.Analyse(0.1);
    EXPECT_NEAR(item.xMin, 1, 1e-9);
    EXPECT_NEAR(item.yMax, 7, 1e-9);
    EXPECT_EQ(item.enclosedArea, 0.0);
}

}  // namespace
