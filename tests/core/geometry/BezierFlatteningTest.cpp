// The flattening of Bezier chains and the arcs as Bezier chains, reached directly: this test
// compiles the geometry sources in with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/base/UxModule.h"
#include "core/geometry/ArcBezierConversion.h"
#include "core/geometry/BezierFlattening.h"
#include "core/geometry/BezierMath.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeCircArc2d.h"
#include "core/geometry/UxGeEllipArc2d.h"

// The objects made here count against this test's own copy of the library's module.
com::Module& ux::UxModule::Get() {
    // A function-local static is constructed on the first call, so the module exists before any
    // object is counted against it, and later calls share the same instance.
    static com::Module module;
    return module;
}

namespace {

namespace bezier = ux::bezier;
constexpr double kPi = std::numbers::pi;

double Distance(ge::Point2d a, ge::Point2d b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Projects p onto the line through a and b and clamps the result to the segment. For p = (5, 1), a
// = (0, 0), b = (3, 0) the raw t is 15/9, clamped to 1, so the distance is measured from (3, 0)
// and is √5.
double DistanceToSegment(ge::Point2d p, ge::Point2d a, ge::Point2d b) {
    const double dx = b.x - a.x, dy = b.y - a.y, lengthSquared = dx * dx + dy * dy;
    // A segment of zero length would divide 0 by 0; t = 0 gives the distance to a instead.
    const double t =
        lengthSquared == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}

double DistanceToPolyline(ge::Point2d p, const std::vector<ge::Point2d>& polyline) {
    // A polyline of fewer than two points has no segment and leaves the result infinite, so a
    // tolerance check against it fails rather than passing by default.
    double best = INFINITY;
    for (size_t i = 0; i + 1 < polyline.size(); ++i)
        best = std::min(best, DistanceToSegment(p, polyline[i], polyline[i + 1]));
    return best;
}

TEST(BezierFlattening, TheSamplePolylineFollowsTheCurveWithinTheTolerance) {
    // Ten points make three cubics that share the points at indices 3 and 6. The last one has its
    // handles on its ends, (9, 1) and (12, 1), and is therefore straight.
    const std::vector<ge::Point2d> chain = {{0, 0},  {1, 3}, {4, 3}, {5, 0},  {6, -3},
                                            {2, -4}, {9, 1}, {9, 1}, {12, 1}, {12, 1}};
    for (const double tol : {0.5, 0.01, 0.001}) {
        const auto samples = bezier::SampleBezier(chain, tol);
        ASSERT_TRUE(samples);
        EXPECT_EQ(samples->front().x, 0);
        EXPECT_EQ(samples->back().x, 12);
        // The step of 1/256 is exact in binary, so t reaches 1 exactly and each segment is checked
        // at 257 parameters, both ends included.
        for (size_t k = 0; k < 3; ++k)
            for (double t = 0; t <= 1; t += 1.0 / 256)
                EXPECT_LE(DistanceToPolyline(bezier::SegmentAt(chain, k).PointAt(t), *samples), tol) << tol;
    }
    // The floor of the tolerance, for a step of zero or one that is not a number.
    EXPECT_EQ(bezier::SampleBezier(chain, 0)->size(), bezier::SampleBezier(chain, 1e-4)->size());
    EXPECT_EQ(bezier::SampleBezier(chain, NAN)->size(), bezier::SampleBezier(chain, 1e-4)->size());
}

TEST(BezierFlattening, StraightChainsSampleToTheirSegmentEnds) {
    // Each segment is straight with its handles on its ends. The third has both handles on its
    // start, (3, 4), which must still add no point in between.
    const std::vector<ge::Point2d> chain = {{0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 0},
                                            {3, 4}, {3, 4}, {3, 4}, {3, 4}, {0, 0}};
    const auto samples = bezier::SampleBezier(chain, 0.01);
    ASSERT_TRUE(samples);
    const std::vector<ge::Point2d> expected = {{0, 0}, {3, 0}, {3, 4}, {0, 0}};
    ASSERT_EQ(samples->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Distance((*samples)[i], expected[i]), 0) << i;
}

TEST(BezierFlattening, MarkedListNamesTheCurvedRuns) {
    // The first segment is curved, the second runs straight from (3, 0) to (5, 0), and (42, 42)
    // completes no segment.
    const std::vector<ge::Point2d> chain = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, 0}, {5, 0}, {5, 0}, {42, 42}};
    const auto list = bezier::MarkedControlList(chain);
    // A curved segment contributes its two handles and its end, all marked 1; a straight one
    // contributes its end alone, marked 0. The start of the chain carries 0, and the stray point
    // is left out, giving five entries.
    const std::vector<SHORT> marks = {0, 1, 1, 1, 0};
    ASSERT_EQ(list.size(), marks.size());
    for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(list[i].mark, marks[i]) << i;
    EXPECT_EQ(list.back().xy.x, 5);
}

TEST(BezierFlattening, FlatnessIsTheDistanceOfTheHandlesFromTheChord) {
    struct Case {
        ge::Point2d p0, p1, p2, p3;
        double tol;
        bool flat;
    };
    // In the third row the handles lie exactly 0.01 from the chord, so a distance equal to the
    // tolerance counts as flat. When both ends coincide there is no chord direction and the
    // distance to the common end decides: 0.005 is flat in the last row, while the loop's handles
    // are several units away.
    const Case cases[] = {
        {{0, 0}, {1, 1}, {5, 5}, {2, 2}, 1e-12, true},     // all on one line, whatever the tolerance
        {{0, 0}, {1, 0.02}, {2, 0}, {3, 0}, 0.01, false},  // a handle 2·tol from the chord
        {{0, 0}, {1, 0.01}, {2, -0.01}, {3, 0}, 0.01, true},  {{0, 0}, {0, 0}, {0, 0}, {0, 0}, 0.01, true},
        {{1, 1}, {3, 4}, {-2, 5}, {1, 1}, 0.01, false},  // a loop: its ends together, handles far away
        {{1, 1}, {1.005, 1}, {1, 0.995}, {1, 1}, 0.01, true},
    };
    for (const auto& c : cases) EXPECT_EQ(bezier::IsCubicFlat(c.p0, c.p1, c.p2, c.p3, c.tol), c.flat) << c.p1.y;
    // The loop is halved like any other curve: its samples follow it.
    const std::vector<ge::Point2d> loop = {{1, 1}, {3, 4}, {-2, 5}, {1, 1}};
    const auto samples = bezier::SampleBezier(loop, 0.01);
    ASSERT_TRUE(samples);
    // A flatness test that looked at the zero-length chord alone would stop at once and return
    // almost no points, so the count is checked as well as the distance.
    EXPECT_GT(samples->size(), 10u);
    for (double t = 0; t <= 1; t += 1.0 / 128)
        EXPECT_LE(DistanceToPolyline(bezier::SegmentAt(loop, 0).PointAt(t), *samples), 0.01);
}

TEST(BezierFlattening, SplitCubicAtHalfIsDeCasteljau) {
    const auto halves = bezier::SplitCubicAtHalf({0, 0}, {2, 4}, {6, 4}, {8, 0});
    // Midpoints of the sides are (1, 2), (4, 4) and (7, 2); their midpoints are (2.5, 3) and (5.5,
    // 3); the midpoint of those, (4, 3), is the joint both halves share. That makes seven points,
    // not eight, and all are exact in binary, so they can be compared with 0.
    const std::vector<ge::Point2d> expected = {{0, 0}, {1, 2}, {2.5, 3}, {4, 3}, {5.5, 3}, {7, 2}, {8, 0}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Distance(halves[i], expected[i]), 0) << i;
    // At 0.25 the first side gives l = (0.5, 1) and the second gives (3, 4); a quarter of the way
    // between these lies q = (1.125, 1.75).
    const auto step = bezier::DeCasteljauStep(0.25, {0, 0}, {2, 4}, {6, 4});
    EXPECT_EQ(Distance(step.l, {0.5, 1}), 0);
    EXPECT_EQ(Distance(step.q, {1.125, 1.75}), 0);
}

TEST(BezierFlattening, NearDuplicatesGoButTheLastPointStays) {
    struct Case {
        std::vector<ge::Point2d> points;
        double tol;
        std::vector<ge::Point2d> kept;
    };
    // Of two close points the earlier normally stays, as in the third row. At the end of the list
    // the rule turns round: the last point stays and its close predecessors go, so in the second
    // row (2e-9, 0) alone survives.
    const Case cases[] = {
        {{{0, 0}, {1, 1}, {1 + 1e-9, 1}}, 1e-8, {{0, 0}, {1 + 1e-9, 1}}},
        {{{0, 0}, {1e-9, 0}, {2e-9, 0}}, 1e-8, {{2e-9, 0}}},
        {{{0, 0}, {1e-9, 0}, {5, 5}}, 1e-8, {{0, 0}, {5, 5}}},
        {{{0, 0}, {0.5, 0}, {1, 0}}, 1e-8, {{0, 0}, {0.5, 0}, {1, 0}}},
        {{{0, 0}}, 1, {{0, 0}}},
        {{}, 1, {}},
    };
    for (const auto& c : cases) {
        // The function edits the vector in place, so it works on a copy of the constant case.
        std::vector<ge::Point2d> points = c.points;
        bezier::RemoveNearDuplicatePoints(points, c.tol);
        ASSERT_EQ(points.size(), c.kept.size());
        for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(Distance(points[i], c.kept[i]), 0) << i;
    }
    // The flattened polyline's own pass drops the later of two points closer than 0.0001.
    for (const double gap : {5e-5, 2e-4}) {
        // With every mark 0 there is no curve to subdivide, so a change in the count can come from
        // the duplicate pass alone. The tolerance of 0.01 exceeds both gaps and does not decide
        // which points are dropped.
        std::vector<bezier::MarkedPoint> list = {{{0, 0}, 0}, {{1, 0}, 0}, {{1 + gap, 0}, 0}, {{2, 0}, 0}};
        bezier::FlattenMarkedPolygon(list, 0.01);
        EXPECT_EQ(list.size(), gap < 1e-4 ? 3u : 4u) << gap;
    }
}

TEST(BezierFlattening, HalvingStopsAtItsDepthLimitAndRefusesPointsThatAreNotNumbers) {
    const auto pieces = bezier::SubdivideCubicUntilFlat({0, 0}, {1e15, 1e15}, {-1e15, 1e15}, {1, 0}, 1e-4);
    // Halving d times gives at most 2^d pieces; each adds three points to the one it shares with
    // its predecessor, hence 3·2^d + 1. Handles at 1e15 cannot become flat to 1e-4 before the
    // limit stops the halving.
    EXPECT_LE(pieces.size(), 3u * (1u << bezier::kMaxHalvingDepth) + 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(bezier::SampleBezier(std::vector<ge::Point2d>{{0, 0}, {nan, 1}, {2, 1}, {3, 0}}, 0.01));
    EXPECT_FALSE(bezier::SampleBezier(std::vector<ge::Point2d>{}, 0.01));
    // Points behind the last segment are not looked at.
    EXPECT_TRUE(bezier::SampleBezier(std::vector<ge::Point2d>{{0, 0}, {1, 1}, {2, 1}, {3, 0}, {nan, nan}}, 0.01));
}

TEST(BezierFlattening, TheEnclosedAreaIsExact) {
    // A cubic whose area is known in closed form: the arch from (0, 0) to (3, 0) with handles at
    // height 3 is y = 9t(1 − t) over x = 3t, and encloses ∫ 27t(1 − t) dt = 4.5 with its chord;
    // traced left to right over the top it runs clockwise.
    const std::vector<ge::Point2d> arch = {{0, 0}, {1, 3}, {2, 3}, {3, 0}};
    EXPECT_NEAR(bezier::EnclosedArea(arch), 4.5, 1e-12);
    // The same arch traced from right to left must give the same size with the opposite sign,
    // since the sign carries the direction.
    std::vector<ge::Point2d> back(arch.rbegin(), arch.rend());
    EXPECT_NEAR(bezier::EnclosedArea(back), -4.5, 1e-12);
    // Two points do not complete a cubic, and a chain without segments encloses 0.
    EXPECT_EQ(bezier::EnclosedArea(std::vector<ge::Point2d>{{0, 0}, {1, 1}}), 0);
}

std::vector<ge::Point2d> CircleChain(double radius, double start, double end, bool clockwise) {
    ux::CircArcValues arc;
    arc.radius = radius;
    arc.startAng = start;
    arc.endAng = end;
    arc.clockwise = clockwise ? 1 : 0;
    // A refused conversion becomes an empty chain, which then fails the callers' checks on the
    // number of points.
    return ux::CircArcBezierPoints(arc).value_or(std::vector<ge::Point2d>{});
}

TEST(ArcBezierConversion, OnePiecePerThirtyDegrees) {
    struct Case {
        double span;  // degrees
        size_t points;
    };
    // A chain of n pieces has 3n + 1 points: 360° gives 12 pieces and 37 points, 90° gives 3 and
    // 10. The count is not rounded to the nearest whole: 59.5° makes two pieces but 59° makes one.
    // Even 1° gets one piece.
    const Case cases[] = {{360, 37}, {90, 10}, {59.5, 7}, {59, 4}, {29, 4}, {1, 4}, {180, 19}};
    for (const auto& c : cases) {
        const double span = c.span * kPi / 180;
        EXPECT_EQ(CircleChain(1, 0.3, 0.3 + span, false).size(), c.points) << c.span;
        // A clockwise arc runs towards smaller angles, so its end lies below its start for the
        // same span.
        EXPECT_EQ(CircleChain(1, 0.3, 0.3 - span, true).size(), c.points) << c.span;
    }
    // A radius this small collapses to the centre: one piece whose four points equal the centre
    // exactly, not merely within 5e-11.
    const auto dot = CircleChain(5e-11, 0, 1, false);
    ASSERT_EQ(dot.size(), 4u);
    for (const ge::Point2d& p : dot) EXPECT_EQ(Distance(p, {0, 0}), 0);
    ux::CircArcValues broken;
    broken.startAng = NAN;
    EXPECT_FALSE(ux::CircArcBezierPoints(broken));
}

TEST(ArcBezierConversion, TheUnitCircleChainStaysOnTheCircle) {
    for (const bool clockwise : {false, true}) {
        // The remaining fields keep their defaults, which the checks below treat as a full unit
        // circle about the origin.
        ux::CircArcValues values;
        values.clockwise = clockwise ? 1 : 0;
        com::ComPtr<IUxGeCurve2d> arc;
        ASSERT_EQ(ux::UxGeCircArc2d::Create(values, arc.Put()), S_OK);
        com::ComPtr<IUxGeBezier> chain;
        ASSERT_EQ(ux::ConvertCircArcToBezier(arc.As<IUxGeCircArc2d>().Get(), chain.Put()), S_OK);
        ASSERT_TRUE(chain);
        LONG count = 0;
        ASSERT_EQ(chain->GetCount(&count), S_OK);
        EXPECT_EQ(count, 37);
        auto curve = chain.As<IUxGeCurve2d>();
        double worst = 0;
        for (int i = 0; i <= 1000; ++i) {
            com::ComPtr<IUxGePoint2d> point;
            // The chain's parameter advances by 1 per segment, so twelve segments span 0 to 12,
            // whereas the arc itself spans 0 to 1.
            ASSERT_EQ(curve->GetPointByParam(12.0 * i / 1000, point.Put()), S_OK);
            ge::Point2d xy;
            point->get(&xy.x, &xy.y);
            worst = std::max(worst, std::fabs(std::hypot(xy.x, xy.y) - 1));
        }
        EXPECT_LE(worst, 1e-4);
        double area = 0;
        VARIANT_BOOL encloses = VARIANT_FALSE;
        ASSERT_EQ(curve->area(&area, &encloses), S_OK);
        EXPECT_EQ(encloses, VARIANT_TRUE);
        // Clockwise area is positive here, the same sign convention as EnclosedArea. The chain
        // only approximates the circle, so the tolerance is much wider than rounding error.
        EXPECT_NEAR(area, clockwise ? kPi : -kPi, 1e-3);
        double tangent = 0;
        ASSERT_EQ(curve->GetTangentByParam(0, &tangent), S_OK);
        // Fitted through the quarter points, the handles lie within a milliradian of the tangent.
        EXPECT_NEAR(tangent, clockwise ? -kPi / 2 : kPi / 2, 2e-3);
    }
    // A missing output pointer is an error, but a missing arc with a valid output is S_OK with an
    // empty result. Callers must therefore test the pointer as well as the HRESULT.
    EXPECT_EQ(ux::ConvertCircArcToBezier(nullptr, nullptr), E_POINTER);
    com::ComPtr<IUxGeBezier> none;
    EXPECT_EQ(ux::ConvertCircArcToBezier(nullptr, none.Put()), S_OK);
    EXPECT_FALSE(none);
}

TEST(ArcBezierConversion, ChainsRunThroughTheArcsOwnPoints) {
    struct Case {
        ux::EllipArcValues arc;
    };
    const ux::EllipArcValues arcs[] = {
        {{1, 2}, 3, 1, 0.2, 2.9, 0.6, 0},
        {{1, 2}, 3, 1, 0.2, 2.9, 0.6, 1},
        {{0, 0}, 250, 150, 0, 0, 0, 0},
        {{-3, 0}, 1, 4, 7, -5, -2, 1},
    };
    for (const auto& values : arcs) {
        com::ComPtr<IUxGeCurve2d> arc;
        ASSERT_EQ(ux::UxGeEllipArc2d::Create(values, arc.Put()), S_OK);
        com::ComPtr<IUxGeBezier> chain;
        ASSERT_EQ(ux::ConvertEllipArcToBezier(arc.As<IUxGeEllipArc2d>().Get(), chain.Put()), S_OK);
        std::vector<ge::Point2d> points;
        ASSERT_EQ(ux::ReadBezierPoints(chain.Get(), &points), S_OK);
        // Neighbouring pieces share an end, so 3n + 1 points give n pieces.
        const size_t pieces = (points.size() - 1) / 3;
        const auto along = [&](IUxGeCurve2d* curve, double t) {
            com::ComPtr<IUxGePoint2d> point;
            EXPECT_EQ(curve->GetPointByParam(t, point.Put()), S_OK);
            ge::Point2d xy;
            point->get(&xy.x, &xy.y);
            return xy;
        };
        auto curve = chain.As<IUxGeCurve2d>();
        // The comparison uses the ends and quarter points of each piece, the places where the
        // fitted chain meets the arc; elsewhere it may deviate by more than this tolerance.
        for (size_t i = 0; i < pieces; ++i)
            for (const double f : {0.0, 0.25, 0.75, 1.0}) {
                // Maps a place on the chain to the arc's 0 to 1 range. With 12 pieces, i = 2 and f
                // = 0.25, the chain is read at 2.25 and the arc at 2.25/12 = 0.1875.
                const double arcParam = (static_cast<double>(i) + f) / static_cast<double>(pieces);
                // The tolerance grows with the size of the ellipse: 2.5e-7 for a major radius of
                // 250, 1e-9 for a radius of 1.
                EXPECT_NEAR(Distance(along(curve.Get(), static_cast<double>(i) + f), along(arc.Get(), arcParam)), 0,
                            1e-9 * values.majorRadius)
                    << i << " " << f;
            }
    }
}

}  // namespace
