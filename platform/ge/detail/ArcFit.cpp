#include "platform/ge/detail/ArcFit.h"

#include <cmath>
#include <vector>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

namespace {

constexpr int kMaxFitDepth = 22;
constexpr int kMaxSpans = 1 << 18;  // beyond this every span is taken as it is
constexpr int kErrorSamples = 9;
constexpr double kMaxSweep = 0.5 * kPi;

// Unit tangent just inside the span at one of its ends, so that a corner at the end does not
// lend the span the direction of its neighbour.
Vector2d InnerTangent(const Curve2d& curve, double t, double towards) {
    const double nudge = 1e-9 * (towards - t);
    Vector2d d = curve.evalDerivative(t + nudge).normal();
    if (d.isZeroLength()) {
        const Point2d p = curve.evalPoint(t), q = curve.evalPoint(t + 1e-3 * (towards - t));
        d = (t < towards ? q - p : p - q).normal();
    }
    return d;
}

// The two arcs of equal tangent length between P0 (tangent T0) and P1 (tangent T1); empty
// when no such pair exists (the tangents point away from each other across the chord).
std::vector<Primitive> MakeBiarc(const Point2d& p0, const Vector2d& t0, const Point2d& p1, const Vector2d& t1,
                                 double straightTol) {
    const Vector2d v = p1 - p0;
    const double vt = v.dotProduct(t0 + t1);
    const double denom = 2.0 * (1.0 - t0.dotProduct(t1));
    double alpha;
    if (denom < 1e-12) {
        if (!(vt > 0.0)) return {};
        alpha = v.lengthSqrd() / (2.0 * vt);
    } else {
        alpha = (-vt + std::sqrt(vt * vt + denom * v.lengthSqrd())) / denom;
    }
    if (!(alpha > 0.0) || !std::isfinite(alpha)) return {};
    const Point2d q0 = p0 + t0 * alpha, q1 = p1 - t1 * alpha;
    const Point2d joint = Lerp(q0, q1, 0.5);
    Vector2d tj = (q1 - q0).normal();
    if (tj.isZeroLength()) tj = t0;
    const Primitive first = Primitive::FromTangent(p0, t0, joint, straightTol);
    const Primitive second = Primitive::FromTangent(joint, tj, p1, straightTol);
    if (!first.isArc && !second.isArc && t0.dotProduct(t1) > 1.0 - 1e-12) return {Primitive::Line(p0, p1)};
    return {first, second};
}

double FitError(const Curve2d& curve, double a, double b, const std::vector<Primitive>& pieces) {
    double worst = 0.0;
    for (int k = 1; k < kErrorSamples; ++k) {
        const Point2d p = curve.evalPoint(a + (b - a) * k / kErrorSamples);
        double nearest = INFINITY;
        for (const Primitive& piece : pieces) nearest = std::min(nearest, piece.distanceTo(p));
        worst = std::max(worst, nearest);
    }
    return worst;
}

bool SweepsAreSmall(const std::vector<Primitive>& pieces) {
    for (const Primitive& piece : pieces)
        if (piece.isArc && std::fabs(piece.sweep) > kMaxSweep) return false;
    return true;
}

// The largest distance of a few points of the span from its start: a span that never leaves
// its start is a point and needs no arcs.
double SpanExtent(const Curve2d& curve, double a, double b, const Point2d& p0) {
    double extent = 0.0;
    for (double f : {0.25, 0.5, 0.75, 1.0}) extent = std::max(extent, curve.evalPoint(a + (b - a) * f).distanceTo(p0));
    return extent;
}

void FitSpan(const Curve2d& curve, double a, double b, double fitTol, int depth, int& spans,
             PrimitiveChainBuilder& builder) {
    const Point2d p0 = curve.evalPoint(a), p1 = curve.evalPoint(b);
    if (!(SpanExtent(curve, a, b, p0) > 1e-3 * fitTol)) return;
    const Vector2d t0 = InnerTangent(curve, a, b), t1 = InnerTangent(curve, b, a);
    std::vector<Primitive> pieces;
    if (!t0.isZeroLength() && !t1.isZeroLength() && p0.distanceTo(p1) > 0.0)
        pieces = MakeBiarc(p0, t0, p1, t1, 0.1 * fitTol);
    const bool good = !pieces.empty() && SweepsAreSmall(pieces) && FitError(curve, a, b, pieces) <= fitTol;
    if (good || depth >= kMaxFitDepth || spans >= kMaxSpans) {
        if (pieces.empty()) pieces = {Primitive::Line(p0, p1)};
        for (const Primitive& piece : pieces) builder.add(piece);
        return;
    }
    const double mid = 0.5 * (a + b);
    ++spans;
    FitSpan(curve, a, mid, fitTol, depth + 1, spans, builder);
    FitSpan(curve, mid, b, fitTol, depth + 1, spans, builder);
}

}  // namespace

void AppendArcFit(const Curve2d& curve, double t0, double t1, double fitTol, PrimitiveChainBuilder& builder) {
    if (!(t1 > t0)) return;
    int spans = 0;
    FitSpan(curve, t0, t1, fitTol, 0, spans, builder);
}

}  // namespace ge::detail
