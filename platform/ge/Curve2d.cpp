#include "platform/ge/Curve2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ge/detail/ArcFit.h"
#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/KeptLease.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/PrimitiveChain.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge {

namespace {

using detail::kNaN;

// Sorted, distinct parameters from t0 to t1 with the given breaks in between.
std::vector<double> SpanBounds(double t0, double t1, const std::vector<double>& breaks) {
    std::vector<double> bounds{t0};
    for (double b : breaks)
        if (b > t0 && b < t1) bounds.push_back(b);
    bounds.push_back(t1);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

double Scale(const BoundBlock2d& box, double extra) {
    double scale = std::max(1.0, std::fabs(extra));
    if (!box.isEmpty()) scale = std::max(scale, box.minPoint().distanceTo(box.maxPoint()));
    return scale;
}

CurvePtr CurveFromPrimitive(const detail::Primitive& piece) {
    if (!piece.isArc) return std::make_unique<LineSeg2d>(piece.start, piece.end);
    if (piece.sweep >= 0.0)
        return std::make_unique<CircArc2d>(piece.center, piece.radius, piece.startAngle, piece.startAngle + piece.sweep,
                                           Vector2d::kXAxis, false);
    return std::make_unique<CircArc2d>(piece.center, piece.radius, -piece.startAngle, -piece.startAngle - piece.sweep,
                                       Vector2d::kXAxis, true);
}

CurvePtr CurveFromChain(const detail::PrimitiveChain& chain, bool polylineWhenStraight) {
    if (chain.pieces.size() == 1) return CurveFromPrimitive(chain.pieces.front());
    const bool straight =
        std::none_of(chain.pieces.begin(), chain.pieces.end(), [](const detail::Primitive& p) { return p.isArc; });
    if (straight && polylineWhenStraight) {
        std::vector<Point2d> points;
        points.reserve(chain.pieces.size() + 1);
        points.push_back(chain.pieces.front().start);
        for (const detail::Primitive& p : chain.pieces) points.push_back(p.end);
        return std::make_unique<Polyline2d>(std::move(points));
    }
    std::vector<CurvePtr> members;
    for (const detail::Primitive& p : chain.pieces) members.push_back(CurveFromPrimitive(p));
    return std::make_unique<CompositeCurve2d>(std::move(members));
}

}  // namespace

// --- parameter and ends

Vector2d Curve2d::tangentAt(double param) const {
    Vector2d d = evalDerivative(param).normal();
    if (!d.isZeroLength()) return d;
    const Interval interval = getInterval();
    const double span = interval.isBounded() ? interval.length() : 1.0;
    const double step = 1e-6 * (span > 0.0 ? span : 1.0);
    const double lo = interval.clamp(param - step), hi = interval.clamp(param + step);
    return (evalPoint(hi) - evalPoint(lo)).normal();
}

bool Curve2d::hasStartPoint(Point2d& point) const {
    const Interval interval = getInterval();
    if (!interval.isBoundedBelow()) return false;
    point = evalPoint(interval.lowerBound());
    return true;
}

bool Curve2d::hasEndPoint(Point2d& point) const {
    const Interval interval = getInterval();
    if (!interval.isBoundedAbove()) return false;
    point = evalPoint(interval.upperBound());
    return true;
}

Point2d Curve2d::startPoint() const {
    Point2d p{kNaN, kNaN};
    hasStartPoint(p);
    return p;
}

Point2d Curve2d::endPoint() const {
    Point2d p{kNaN, kNaN};
    hasEndPoint(p);
    return p;
}

bool Curve2d::isClosed(const Tol& tol) const {
    const Interval interval = getInterval();
    if (!interval.isBounded()) return false;
    const Point2d start = startPoint(), end = endPoint();
    if (!start.isFinite() || !start.isEqualTo(end, tol)) return false;
    // A curve that never leaves its start point is a point, not a closed curve.
    for (double f : {0.25, 0.5, 0.75})
        if (!evalPoint(interval.lowerBound() + f * interval.length()).isEqualTo(start, tol)) return true;
    return false;
}

// --- length

double Curve2d::length(double fromParam, double toParam, double tol) const {
    if (!std::isfinite(fromParam) || !std::isfinite(toParam)) return kNaN;
    const Interval interval = getInterval();
    double a = interval.clamp(std::min(fromParam, toParam)), b = interval.clamp(std::max(fromParam, toParam));
    const std::vector<double> bounds = SpanBounds(a, b, breakParams());
    double total = 0.0;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        total += detail::Integrate([this](double t) { return evalDerivative(t).length(); }, bounds[i], bounds[i + 1],
                                   std::max(std::fabs(tol), 1e-14));
    return total;
}

double Curve2d::length() const {
    const Interval interval = getInterval();
    if (!interval.isBounded()) return std::numeric_limits<double>::infinity();
    return length(interval.lowerBound(), interval.upperBound());
}

double Curve2d::paramAtLength(double datumParam, double len, bool posParamDir, double tol) const {
    if (!std::isfinite(datumParam) || !std::isfinite(len)) return kNaN;
    if (len < 0.0) {
        len = -len;
        posParamDir = !posParamDir;
    }
    const Interval interval = getInterval();
    datumParam = interval.clamp(datumParam);
    const double limit = posParamDir ? interval.upperBound() : interval.lowerBound();
    if (len == 0.0) return datumParam;
    if (std::isfinite(limit) && length(datumParam, limit, tol) <= len) return limit;
    const double dir = posParamDir ? 1.0 : -1.0;
    // Newton on the arc length, kept inside a bracket that bisection narrows when a step fails.
    double lo = datumParam, hi = std::isfinite(limit) ? limit : datumParam + dir * 1e300;
    const double speed = evalDerivative(datumParam).length();
    double t = speed > 0.0 ? datumParam + dir * len / speed : 0.5 * (lo + hi);
    if ((t - lo) * dir <= 0.0 || (t - hi) * dir >= 0.0) t = 0.5 * (lo + hi);
    const double accuracy = std::max(std::fabs(tol), 1e-12 * std::max(1.0, len));
    for (int iter = 0; iter < 100; ++iter) {
        const double error = length(datumParam, t, 0.1 * accuracy) - len;
        if (std::fabs(error) <= accuracy) return t;
        if (error > 0.0)
            hi = t;
        else
            lo = t;
        const double v = evalDerivative(t).length();
        double next = v > 0.0 ? t - dir * error / v : 0.5 * (lo + hi);
        if ((next - lo) * dir <= 0.0 || (next - hi) * dir >= 0.0) next = 0.5 * (lo + hi);
        if (next == t) return t;
        t = next;
    }
    return t;
}

// --- points and the curve

std::vector<double> Curve2d::breakParams() const { return {}; }

double Curve2d::closestParam(const Point2d& point) const {
    const Interval interval = getInterval();
    if (!interval.isBounded() || !point.isFinite()) return kNaN;
    const std::vector<double> bounds = SpanBounds(interval.lowerBound(), interval.upperBound(), breakParams());
    std::vector<double> params;
    const int perSpan = std::max(4, searchSamples());
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        for (int k = 0; k < perSpan; ++k) params.push_back(bounds[i] + (bounds[i + 1] - bounds[i]) * k / perSpan);
    params.push_back(bounds.back());
    std::vector<double> dist(params.size());
    for (size_t i = 0; i < params.size(); ++i) dist[i] = (evalPoint(params[i]) - point).lengthSqrd();
    auto squared = [&](double t) { return (evalPoint(t) - point).lengthSqrd(); };
    double best = params.front(), bestDist = dist.front();
    for (size_t i = 0; i < params.size(); ++i) {
        const bool localMin = (i == 0 || dist[i] <= dist[i - 1]) && (i + 1 == params.size() || dist[i] <= dist[i + 1]);
        if (!localMin) continue;
        const double a = params[i == 0 ? 0 : i - 1], b = params[std::min(i + 1, params.size() - 1)];
        const double t = detail::MinimizeOnInterval(squared, a, b, 1e-15 * std::max(1.0, std::fabs(b - a)));
        for (double candidate : {t, params[i]}) {
            const double value = squared(candidate);
            if (value < bestDist) {
                best = candidate;
                bestDist = value;
            }
        }
    }
    return best;
}

double Curve2d::paramOf(const Point2d& point, const Tol&) const { return closestParam(point); }

Point2d Curve2d::closestPointTo(const Point2d& point, const Tol& tol) const {
    double param;
    return closestPointTo(point, param, tol);
}

Point2d Curve2d::closestPointTo(const Point2d& point, double& param, const Tol&) const {
    param = closestParam(point);
    if (std::isnan(param)) return {kNaN, kNaN};
    return evalPoint(param);
}

double Curve2d::distanceTo(const Point2d& point, const Tol& tol) const {
    return point.distanceTo(closestPointTo(point, tol));
}

double Curve2d::distanceTo(const Curve2d& other, const Tol& tol) const {
    BoundBlock2d box = orthoBoundBlock();
    box.extend(other.orthoBoundBlock());
    if (box.isEmpty()) return kNaN;
    const double scale = Scale(box, 0.0);
    const double fitTol = std::max({tol.pointTolerance(), 1e-9, 1e-11 * scale});
    detail::PrimitiveChainBuilder mine(fitTol * 1e-3), theirs(fitTol * 1e-3);
    appendPrimitives(mine, fitTol);
    other.appendPrimitives(theirs, fitTol);
    if (!mine.isFinite() || !theirs.isFinite()) return kNaN;
    std::vector<detail::Primitive> a, b;
    for (auto& chain : mine.take()) a.insert(a.end(), chain.pieces.begin(), chain.pieces.end());
    for (auto& chain : theirs.take()) b.insert(b.end(), chain.pieces.begin(), chain.pieces.end());
    if (a.empty() || b.empty()) {
        // A curve that is a single point.
        const Point2d p = a.empty() ? startPoint() : other.startPoint();
        const Curve2d& curve = a.empty() ? other : *this;
        return p.isFinite() ? curve.distanceTo(p, tol) : kNaN;
    }
    std::vector<BoundBlock2d> boxes;
    for (const auto& piece : b) boxes.push_back(piece.bounds());
    const detail::BoxTree tree(boxes);
    double best = INFINITY;
    for (const auto& piece : a) {
        // Only pieces that could beat the best so far are measured.
        const double reach = std::isfinite(best) ? best : 2.0 * scale;
        tree.query(piece.bounds().swell(reach),
                   [&](int j) { best = std::min(best, detail::Distance(piece, b[j], tol.pointTolerance())); });
    }
    return std::isfinite(best) ? best : kNaN;
}

bool Curve2d::isOn(const Point2d& point, const Tol& tol) const {
    double param;
    return isOn(point, param, tol);
}

bool Curve2d::isOn(const Point2d& point, double& param, const Tol& tol) const {
    if (!point.isFinite()) return false;
    const Point2d nearest = closestPointTo(point, param, tol);
    return point.distanceTo(nearest) <= tol.pointTolerance();
}

// --- changing and cutting

void Curve2d::getSplitCurves(double param, CurvePtr& piece1, CurvePtr& piece2) const {
    piece1.reset();
    piece2.reset();
    const Interval interval = getInterval();
    if (std::isnan(param)) return;
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    const double snap =
        1e-12 * (interval.isBounded() ? std::max(1.0, interval.length()) : std::max(1.0, std::fabs(param)));
    if (!(param > lower + snap)) {
        piece2 = copyCurve();
        return;
    }
    if (!(param < upper - snap)) {
        piece1 = copyCurve();
        return;
    }
    piece1 = subCurve(lower, param);
    piece2 = subCurve(param, upper);
}

void Curve2d::getSamplePoints(int numSample, std::vector<Point2d>& points) const {
    points.clear();
    const Interval interval = getInterval();
    if (numSample <= 0 || !interval.isBounded()) return;
    points.reserve(numSample);
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    if (numSample == 1) {
        points.push_back(evalPoint(lower));
        return;
    }
    for (int i = 0; i < numSample; ++i) {
        const double t = i + 1 == numSample ? upper : lower + (upper - lower) * i / (numSample - 1);
        points.push_back(evalPoint(t));
    }
}

std::vector<Point2d> Curve2d::getSamplePoints(int numSample) const {
    std::vector<Point2d> points;
    getSamplePoints(numSample, points);
    return points;
}

BoundBlock2d Curve2d::orthoBoundBlock() const {
    BoundBlock2d box;
    const Interval interval = getInterval();
    if (!interval.isBounded()) return box;
    const std::vector<double> bounds = SpanBounds(interval.lowerBound(), interval.upperBound(), breakParams());
    std::vector<double> params;
    const int perSpan = std::max(4, searchSamples());
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        for (int k = 0; k < perSpan; ++k) params.push_back(bounds[i] + (bounds[i + 1] - bounds[i]) * k / perSpan);
    params.push_back(bounds.back());
    std::vector<Point2d> points;
    for (double t : params) points.push_back(evalPoint(t));
    for (const Point2d& p : points) box.extend(p);
    // Refine each of the four extremes between its neighbouring samples.
    for (int axis = 0; axis < 2; ++axis)
        for (double sign : {1.0, -1.0}) {
            auto value = [&](const Point2d& p) { return sign * (axis == 0 ? p.x : p.y); };
            size_t best = 0;
            for (size_t i = 1; i < points.size(); ++i)
                if (value(points[i]) < value(points[best])) best = i;
            const double a = params[best == 0 ? 0 : best - 1], b = params[std::min(best + 1, params.size() - 1)];
            const double t = detail::MinimizeOnInterval([&](double s) { return value(evalPoint(s)); }, a, b,
                                                        1e-15 * std::max(1.0, std::fabs(b - a)));
            box.extend(evalPoint(t));
        }
    return box;
}

void Curve2d::appendPrimitives(detail::PrimitiveChainBuilder& builder, double fitTol) const {
    const Interval interval = getInterval();
    if (!interval.isBounded()) return;
    const std::vector<double> bounds = SpanBounds(interval.lowerBound(), interval.upperBound(), breakParams());
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        detail::AppendArcFit(*this, bounds[i], bounds[i + 1], fitTol, builder);
}

void Curve2d::getTrimmedOffset(double distance, std::vector<CurvePtr>& offsetCurveList, OffsetCrvExtType extensionType,
                               const Tol& tol) const {
    if (!std::isfinite(distance)) return;
    const BoundBlock2d box = orthoBoundBlock();
    if (box.isEmpty() || !box.minPoint().isFinite() || !box.maxPoint().isFinite()) return;
    const double scale = Scale(box, distance);
    const double eps = std::max(tol.pointTolerance(), 1e-10 * scale);
    if (std::fabs(distance) <= eps) {
        offsetCurveList.push_back(copyCurve());
        return;
    }
    const double fitTol = std::max({tol.pointTolerance(), 1e-7, 1e-10 * scale});
    detail::KeptLease<detail::PrimitiveChainBuilder> lease;
    detail::PrimitiveChainBuilder& builder = lease.get();
    builder.restart(eps);
    appendPrimitives(builder, fitTol);
    if (!builder.isFinite()) return;
    const bool polylineSource = type() == EntityId::kPolyline2d;
    detail::OffsetSettings settings;
    settings.distance = distance;
    settings.corner = extensionType;
    settings.eps = eps;
    for (const detail::PrimitiveChain& chain : builder.finish())
        detail::OffsetChain(chain, settings, [&](const detail::PrimitiveChain& result) {
            offsetCurveList.push_back(CurveFromChain(result, polylineSource));
        });
}

CurvePtr Curve2d::copyCurve() const { return CurvePtr(static_cast<Curve2d*>(copy().release())); }

}  // namespace ge
