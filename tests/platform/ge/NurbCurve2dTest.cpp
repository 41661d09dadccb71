// NURBS curves and knot vectors: definition checks, evaluation, rational arcs, cutting, fit data.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/ge/KnotVector.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
// Values go in as given, without sorting, so that tests can also build knot vectors that must be
// refused. The tolerance of 1e-9 is relied on by the tests that compare against it.
KnotVector Knots(std::initializer_list<double> values) {
    KnotVector knots(1e-9);
    for (double v : values) knots.append(v);
    return knots;
}

// Reference value worked out from the four cubic Bernstein weights, independently of the curve
// classes. It reads p[0] to p[3], so p needs at least four points. For kControls at t = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125, which gives (2.5, 2.25).
Point2d Bezier(const std::vector<Point2d>& p, double t) {
    const double s = 1 - t;
    const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    Point2d r;
    for (int i = 0; i < 4; ++i) r = r + p[i].asVector() * b[i];
    return r;
}

// A symmetric arch that starts at (0, 0) and ends at (5, 0); several tests rely on those ends.
const std::vector<Point2d> kControls{{0, 0}, {1, 3}, {4, 3}, {5, 0}};
}  // namespace

TEST(KnotVectorTest, MultiplicityDistinctAndReverse) {
    KnotVector knots = Knots({0, 0, 0, 1, 2, 2, 3, 3, 3});
    EXPECT_EQ(knots.length(), 9);
    EXPECT_EQ(knots.multiplicityAt(0), 3);
    // The argument is an index, not a knot value: entry 4 holds the value 2, which occurs twice.
    EXPECT_EQ(knots.multiplicityAt(4), 2);
    EXPECT_EQ(knots.distinctKnots(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_TRUE(knots.isOn(2.0 + 1e-10));
    knots.reverse();
    // Reversal maps each knot k to first + last - k, here 3 - k, which keeps the range and the
    // rising order: the single 1 becomes 2 and the double 2 becomes a double 1.
    EXPECT_EQ(knots.values(), (std::vector<double>{0, 0, 0, 1, 1, 2, 3, 3, 3}));
    EXPECT_FALSE(Knots({0, 1, 0.5}).isValid());
}

TEST(NurbCurve2dTest, CubicWithClampedKnotsIsTheBezierSpan) {
    const NurbCurve2d curve(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls);
    ASSERT_TRUE(curve.isValid());
    for (double t : {0.0, 0.2, 0.5, 0.77, 1.0}) ExpectPoint(curve.evalPoint(t), Bezier(kControls, t));
    // A central difference has an error of the order of h squared, plus rounding divided by h;
    // with h = 1e-6 both stay well below the 1e-6 allowed.
    const double h = 1e-6;
    const Vector2d numeric = (curve.evalPoint(0.3 + h) - curve.evalPoint(0.3 - h)) / (2 * h);
    const Vector2d exact = curve.evalDerivative(0.3);
    EXPECT_NEAR(exact.x, numeric.x, 1e-6);
    EXPECT_NEAR(exact.y, numeric.y, 1e-6);
    EXPECT_TRUE(curve.isOn(Bezier(kControls, 0.4)));
    // At x = 2.5 the curve is at y = 2.25, so this point lies clearly under the arch.
    EXPECT_FALSE(curve.isOn({2.5, 1.0}));
    EXPECT_FALSE(curve.isRational());
    EXPECT_EQ(curve.numWeights(), 0);
}

// A single cubic span over 0 0 0 0 1 1 1 1 has a shortcut of its own; it must give every bit the
// general evaluation gives, which the same span with unit weights still takes (imported glyph
// outlines are pinned bit for bit).
TEST(NurbCurve2dTest, UnitCubicSpanEvaluatesAsTheGeneralPath) {
    // Coordinates of very different size, such as 1e8 beside 1e-8, make rounding depend on the
    // order of the operations, so a shortcut that sums differently would show in the last bits.
    const std::vector<Point2d> spans[] = {kControls,
                                          {{-12.3456789, 0.1}, {3.3, -7.77}, {1e-3, 1e5}, {-0.3, 2.0 / 3}},
                                          {{1e8, -1e-8}, {1e8 + 0.1, 3}, {-1e8, 7}, {5, 5}}};
    for (const auto& points : spans) {
        const NurbCurve2d plain(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), points);
        const NurbCurve2d weighted(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), points, {1, 1, 1, 1});
        ASSERT_TRUE(plain.isValid() && weighted.isValid() && weighted.isRational());
        // The parameter runs from -0.002 to 1.002, so the two evaluations must also agree just
        // outside the range.
        for (int k = -2; k <= 1002; ++k) {
            // The tiny extra term changes the last bits of small parameters, so that not only
            // plain multiples of 0.001 are tried. From 1 upwards it is too small to survive
            // rounding.
            const double t = k * 0.001 + (k % 7) * 1e-17;
            const Point2d a = plain.evalPoint(t), b = weighted.evalPoint(t);
            // Comparing the bits is stricter than ==, which would take 0.0 and -0.0 as the same.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(a.x), std::bit_cast<std::uint64_t>(b.x)) << t;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(a.y), std::bit_cast<std::uint64_t>(b.y)) << t;
        }
    }
}

TEST(NurbCurve2dTest, RefusesDefinitionsThatDescribeNoCurve) {
    // Each case breaks one rule and keeps the others. The knot count must be points + degree + 1,
    // so four points of degree 3 need 8 knots and the first case has 7. For degree zero the 5
    // knots match 4 + 0 + 1, and for three points the 7 knots match 3 + 3 + 1, so neither is
    // refused for its count.
    struct Case {
        const char* name;
        int degree;
        KnotVector knots;
        std::vector<Point2d> points;
        std::vector<double> weights;
    } cases[] = {
        {"knot count", 3, Knots({0, 0, 0, 1, 1, 1, 1}), kControls, {}},
        {"degree zero", 0, Knots({0, 1, 2, 3, 4}), kControls, {}},
        {"too few points", 3, Knots({0, 0, 0, 0, 1, 1, 1}), {{0, 0}, {1, 1}, {2, 0}}, {}},
        {"decreasing knots", 3, Knots({0, 0, 0, 0, 1, 1, 0.5, 1}), kControls, {}},
        {"empty range", 3, Knots({0, 0, 0, 0, 0, 0, 0, 0}), kControls, {}},
        {"weight count", 3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls, {1, 1}},
        {"zero weight", 3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls, {1, 0, 1, 1}},
        {"non-finite point", 3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), {{0, 0}, {NAN, 0}, {2, 0}, {3, 0}}, {}},
    };
    for (const Case& c : cases) {
        // Starting from a good curve shows that a refused definition changes nothing: the end must
        // still be the last point of kControls.
        NurbCurve2d curve(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls);
        EXPECT_FALSE(curve.set(c.degree, c.knots, c.points, c.weights)) << c.name;
        ExpectPoint(curve.evalPoint(1.0), {5, 0});
    }
    const NurbCurve2d empty;
    EXPECT_FALSE(empty.isValid());
    Point2d p;
    EXPECT_FALSE(empty.hasStartPoint(p));
    // An empty curve still returns as many samples as were asked for, filled with NaN, so callers
    // can't take a non-empty result as a sign of a valid curve.
    EXPECT_TRUE(empty.getSamplePoints(3).size() == 3u && std::isnan(empty.getSamplePoints(3)[0].x));
}

TEST(NurbCurve2dTest, RationalQuarterCircleLiesOnTheCircle) {
    // The middle weight is the cosine of half the arc's angle, cos 45° = sqrt(0.5), which makes
    // the quadratic an exact circle. At t = 0.5 the weighted sum of x is 0.25 + 0.3536 and the
    // divisor is 0.8536, giving x = 0.7071, and y is the same.
    const NurbCurve2d quarter(2, Knots({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1});
    ASSERT_TRUE(quarter.isRational());
    // The step 0.125 is exact in binary, so the loop reaches 1.0 itself and the end point is
    // checked too.
    for (double t = 0; t <= 1.0; t += 0.125) EXPECT_NEAR(quarter.evalPoint(t).distanceTo({0, 0}), 1.0, 1e-14);
    EXPECT_NEAR(quarter.length(), std::acos(-1.0) / 2, 1e-10);
    // The point is 2 * sqrt(2) from the centre and its nearest point is on the diagonal inside the
    // arc, so the radius 1 is taken off.
    EXPECT_NEAR(quarter.distanceTo({2, 2}), 2 * std::sqrt(2.0) - 1, 1e-10);
}

TEST(NurbCurve2dTest, SplitPiecesFollowTheCurve) {
    const NurbCurve2d curve(3, Knots({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}},
                            {1, 2, 1, 0.5, 1, 1});
    // The cuts fall inside the first span, exactly on an inner knot and inside the last span. The
    // uneven weights mean that a split which ignored them would move the pieces off the curve.
    for (double at : {0.5, 1.0, 2.7}) {
        CurvePtr first, second;
        curve.getSplitCurves(at, first, second);
        ASSERT_TRUE(first && second) << at;
        ExpectPoint(first->endPoint(), curve.evalPoint(at), 1e-12);
        ExpectPoint(second->startPoint(), curve.evalPoint(at), 1e-12);
        // The distance to the whole curve is measured, so the piece has to keep its shape but need
        // not match the curve parameter for parameter.
        for (double t : {0.1, 0.4}) EXPECT_LT(curve.distanceTo(first->evalPoint(at * t)), 1e-10);
        EXPECT_NEAR(first->length() + second->length(), curve.length(), 1e-8);
    }
}

TEST(NurbCurve2dTest, ReverseDefinitionDataAndFitPoints) {
    NurbCurve2d curve(3, Knots({0, 0, 0, 0, 1, 3, 3, 3, 3}), {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}});
    const auto forward = curve.getSamplePoints(9);
    curve.reverseParam();
    const auto backward = curve.getSamplePoints(9);
    ExpectPoint(backward.front(), forward.back());
    // Evenly spaced in parameter: the reversed knots mirror the parameter, so samples mirror too.
    for (int i = 0; i < 9; ++i) ExpectPoint(forward[i], backward[8 - i], 1e-12);
    int degree;
    bool rational, periodic;
    KnotVector knots;
    std::vector<Point2d> points;
    std::vector<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    EXPECT_EQ(degree, 3);
    EXPECT_FALSE(rational);
    // The inner knot 1 has become 0 + 3 - 1 = 2, while the repeated end knots keep their places.
    EXPECT_EQ(knots.values(), (std::vector<double>{0, 0, 0, 0, 2, 3, 3, 3, 3}));
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(curve.numFitPoints(), 0);
    // Setting at an index equal to the count appends. With two points held, index 3 would leave a
    // gap at 2 and is refused.
    EXPECT_TRUE(curve.setFitPointAt(0, {1, 1}));
    EXPECT_TRUE(curve.setFitPointAt(1, {2, 2}));
    EXPECT_FALSE(curve.setFitPointAt(3, {3, 3}));
    Point2d fit;
    EXPECT_TRUE(curve.getFitPointAt(1, fit));
    ExpectPoint(fit, {2, 2});
    ExpectPoint(curve.evalPoint(3.0), {0, 0});  // fit points do not move the curve
}

// Control points kept inside the curve (up to four) or in an array of their own (more): copies,
// moves, reversal and transforms keep the points, whichever way the curve was made.
TEST(NurbCurve2dTest, ControlPointsInsideOrBesideTheCurve) {
    // One knot vector is shared by all the curves of a case, so reversing or redefining one of
    // them must not disturb the others, which still use it.
    const auto cubic = std::make_shared<const KnotVector>(Knots({0, 0, 0, 0, 1, 1, 1, 1}));
    // Seven points of degree 3 need 7 + 3 + 1 = 11 knots. This is the case with more than four
    // points, while kControls is the case with exactly four.
    const std::vector<Point2d> seven{{0, 0}, {1, 2}, {2, 3}, {3, 1}, {4, 0}, {5, 2}, {6, 1}};
    const auto longer = std::make_shared<const KnotVector>(Knots({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}));
    const struct {
        std::shared_ptr<const KnotVector> knots;
        std::vector<Point2d> points;
    } cases[] = {{cubic, kControls}, {longer, seven}};
    for (const auto& c : cases) {
        const NurbCurve2d fromVector(3, c.knots, c.points);
        const NurbCurve2d fromSpan(3, c.knots, std::span<const Point2d>(c.points));
        ASSERT_TRUE(fromSpan.isValid());
        // This copy exists to be moved from, and it is not read again afterwards. The curve filled
        // by assignment starts out empty, so copying by constructor and by assignment are both
        // covered.
        NurbCurve2d copied(fromSpan);
        NurbCurve2d assigned;
        assigned = copied;
        NurbCurve2d moved(std::move(copied));
        const NurbCurve2d* const curves[] = {&fromVector, &fromSpan, &assigned, &moved};
        for (const NurbCurve2d* curve : curves) {
            ASSERT_EQ(curve->numControlPoints(), static_cast<int>(c.points.size()));
            for (int i = 0; i < curve->numControlPoints(); ++i) {
                EXPECT_EQ(curve->controlPointAt(i).x, c.points[i].x);
                EXPECT_EQ(curve->controlPointAt(i).y, c.points[i].y);
            }
            // Equality is exact because copying and moving should carry the same numbers, not
            // recompute them. The parameter 0.7 lies inside both ranges, 0 to 1 and 0 to 4.
            EXPECT_EQ(curve->evalPoint(0.7).x, fromVector.evalPoint(0.7).x);
            EXPECT_EQ(curve->evalPoint(0.7).y, fromVector.evalPoint(0.7).y);
        }
        // Changing one curve and then the other also shows that each owns its points: the moved
        // curve is checked against the unreversed order.
        assigned.reverseParam();
        EXPECT_EQ(assigned.controlPointAt(0).x, c.points.back().x);
        ASSERT_TRUE(moved.transformBy(Matrix2d::translation(Vector2d(1, 2))));
        EXPECT_EQ(moved.controlPointAt(1).y, c.points[1].y + 2);
        // A definition refused leaves the points as they were.
        EXPECT_FALSE(moved.set(3, c.knots, std::vector<Point2d>(2)));
        EXPECT_EQ(moved.numControlPoints(), static_cast<int>(c.points.size()));
    }
}

// Weights and fit points, kept apart from the curve while it has none: copies and moves carry
// them, reversal and transforms change them, a new definition without weights is not rational and
// drops the fit points.
TEST(NurbCurve2dTest, WeightsAndFitPointsTravelWithTheCurve) {
    // Three different weights make it visible when reversal does not reorder them: the 2 at the
    // end has to arrive at index 0.
    NurbCurve2d curve(2, Knots({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}}, {1, 0.5, 2});
    ASSERT_TRUE(curve.setFitPointAt(0, {1, 0}));
    ASSERT_TRUE(curve.setFitPointAt(1, {0, 1}));
    NurbCurve2d assigned;
    assigned = curve;
    NurbCurve2d copied(curve);
    NurbCurve2d moved(std::move(copied));
    // The curve named copied is left out, since its contents were moved away.
    for (const NurbCurve2d* c : {&curve, &assigned, &moved}) {
        ASSERT_EQ(c->numWeights(), 3);
        EXPECT_EQ(c->weightAt(1), 0.5);
        ASSERT_EQ(c->numFitPoints(), 2);
        EXPECT_EQ(c->evalPoint(0.3).x, curve.evalPoint(0.3).x);
    }
    assigned.reverseParam();
    EXPECT_EQ(assigned.weightAt(0), 2.0);
    Point2d fit;
    // Fit points are reversed together with the control points, so the last one, (0, 1), is now
    // first.
    ASSERT_TRUE(assigned.getFitPointAt(0, fit));
    ExpectPoint(fit, {0, 1});
    ASSERT_TRUE(moved.transformBy(Matrix2d::translation(Vector2d(3, 0))));
    ASSERT_TRUE(moved.getFitPointAt(1, fit));
    ExpectPoint(fit, {3, 1});
    EXPECT_EQ(curve.weightAt(0), 1.0);  // the original keeps its own
    ASSERT_TRUE(curve.set(2, Knots({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}}));
    EXPECT_FALSE(curve.isRational());
    EXPECT_EQ(curve.numWeights(), 0);
    EXPECT_EQ(curve.numFitPoints(), 0);
    // weightAt answers 1 for a curve without weights although numWeights is 0, so callers can read
    // a weight without asking isRational first.
    EXPECT_EQ(curve.weightAt(1), 1.0);
    // Setting a weight makes a non-rational curve rational, the others staying 1.
    NurbCurve2d plain(2, Knots({0, 0, 0, 1, 1, 1}), {{1, 0}, {1, 1}, {0, 1}});
    ASSERT_TRUE(plain.setWeightAt(1, 4.0));
    EXPECT_TRUE(plain.isRational());
    EXPECT_EQ(plain.weightAt(0), 1.0);
    EXPECT_EQ(plain.weightAt(1), 4.0);
}

// A cubic span on the knots 0 0 0 0 1 1 1 1 is held in a short form of its own: given fit points
// or weights later, reversed, copied or redefined, it answers as the same curve held in full (the
// knots with another tolerance keep it in full).
TEST(NurbCurve2dTest, ASpanAnswersAsTheSameCurveHeldInFull) {
    KnotVector wide = Knots({0, 0, 0, 0, 1, 1, 1, 1});
    // The wider tolerance is the only difference from the span below; knots and points are the
    // same, so any difference in the answers comes from the way the curve is held.
    wide.setTolerance(1e-6);
    const NurbCurve2d full(3, wide, kControls);
    // Counts are asserted before the loops that index by them. A failed ASSERT leaves only this
    // lambda, so the test goes on with the next comparison.
    const auto same = [&](const NurbCurve2d& a, const NurbCurve2d& b) {
        ASSERT_EQ(a.numKnots(), b.numKnots());
        for (int i = 0; i < a.numKnots(); ++i) EXPECT_EQ(a.knotAt(i), b.knotAt(i)) << i;
        ASSERT_EQ(a.numControlPoints(), b.numControlPoints());
        EXPECT_EQ(a.numWeights(), b.numWeights());
        EXPECT_EQ(a.numFitPoints(), b.numFitPoints());
        const auto sameBits = [](const Point2d& p, const Point2d& q) {
            return std::bit_cast<std::uint64_t>(p.x) == std::bit_cast<std::uint64_t>(q.x) &&
                   std::bit_cast<std::uint64_t>(p.y) == std::bit_cast<std::uint64_t>(q.y);
        };
        // The parameters run from -0.3 to 1.3, so evaluation before the start and past the end has
        // to match as well.
        for (int k = -3; k <= 13; ++k) EXPECT_TRUE(sameBits(a.evalPoint(k * 0.1), b.evalPoint(k * 0.1))) << k;
        Point2d p, q;
        ASSERT_TRUE(a.hasStartPoint(p) && b.hasStartPoint(q));
        EXPECT_TRUE(sameBits(p, q));
        ASSERT_TRUE(a.hasEndPoint(p) && b.hasEndPoint(q));
        EXPECT_TRUE(sameBits(p, q));
        EXPECT_EQ(a.evalDerivative(0.3).x, b.evalDerivative(0.3).x);
        EXPECT_EQ(a.getInterval().upperBound(), b.getInterval().upperBound());
    };
    NurbCurve2d span(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls);
    same(span, full);
    // The short form must still report the tolerance it was given, not that of the full curve.
    EXPECT_EQ(span.knots().tolerance(), 1e-9);
    NurbCurve2d reversed = span, fullReversed = full;
    reversed.reverseParam();
    fullReversed.reverseParam();
    same(reversed, fullReversed);
    NurbCurve2d fitted = span, fullFitted = full;
    ASSERT_TRUE(fitted.setFitPointAt(0, {2, 2}));
    ASSERT_TRUE(fullFitted.setFitPointAt(0, {2, 2}));
    same(fitted, fullFitted);
    NurbCurve2d weighted = span, fullWeighted = full;
    // A weight of 1 leaves the shape as it is but makes the curve rational, so the curve must now
    // hold a full set of weights.
    ASSERT_TRUE(weighted.setWeightAt(2, 1.0));
    ASSERT_TRUE(fullWeighted.setWeightAt(2, 1.0));
    EXPECT_TRUE(weighted.isRational());
    same(weighted, fullWeighted);
    same(span, full);  // the copies took their own points
    // Redefined as a longer curve and back as a span.
    ASSERT_TRUE(span.set(3, Knots({0, 0, 0, 0, 1, 2, 2, 2, 2}), {{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}}));
    EXPECT_EQ(span.numControlPoints(), 5);
    EXPECT_EQ(span.getInterval().upperBound(), 2.0);
    ASSERT_TRUE(span.set(3, Knots({0, 0, 0, 0, 1, 1, 1, 1}), kControls));
    same(span, full);
    EXPECT_TRUE(span.isEqualTo(full));
}
