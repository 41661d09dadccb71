#include "commands/base/geometry/CurveDiscretization.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "commands/base/geometry/PointMath.h"
#include "platform/ge/CurveLengthBounds.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

namespace {

// Middle points this close to the line through their neighbours always go.
constexpr double kCollinearDeviation = 0.0001;
// Points this close to their predecessor in x and in y are one point.
constexpr double kDiscretizationDuplicateTolerance = 1e-8;
// Neighbours closer than this (0.5) may lose a middle point that deviates up to the tolerance.
constexpr double kShortSpanSquared = 0.25;

bool IsUsableRequest(double step, int32_t minCount) {
    return step > 0.0 && std::isfinite(step) && minCount >= 0 && minCount <= kMaxSampleCount;
}

// The number of samples for the curve, or nothing when the request is refused.
std::optional<int64_t> SampleCount(const ge::Curve2d& curve, double step, int32_t minCount) {
    if (!IsUsableRequest(step, minCount)) return std::nullopt;
    const ge::Interval interval = curve.getInterval();
    if (!interval.isBounded()) return std::nullopt;
    // A curve shorter than the minimum count of steps takes the minimum count whatever its exact
    // length: the integration of its length is left out (most spans of a glyph outline).
    if (const std::optional<double> longest = ge::LengthUpperBound(curve);
        longest && *longest / step < static_cast<double>(minCount))
        return int64_t{minCount};
    const double length = curve.length(interval.lowerBound(), interval.upperBound(), ge::Context::gTol.equalPoint());
    const double byStep = length / step;
    if (!std::isfinite(byStep) || byStep > static_cast<double>(kMaxSampleCount)) return std::nullopt;
    const int64_t count = static_cast<int64_t>(byStep);
    return count < minCount ? int64_t{minCount} : count;
}

// `samples` is scratch space, kept by the caller between members: a glyph outline has hundreds of
// spans, and a list made and freed for each was a good part of the work.
bool AppendSamples(const ge::Curve2d& curve, double step, int32_t minCount, PointArray& points, PointArray& samples) {
    if (!SampleCurvePoints(curve, step, minCount, samples)) return false;
    points.insert(points.end(), samples.begin(), samples.end());
    return true;
}

// Straight members contribute their vertices, the first one only while nothing is collected
// yet (the previous member ended there); nested composites are walked member by member.
bool AppendCompositePoints(const ge::CompositeCurve2d& composite, double step, int32_t minCount, PointArray& points,
                           PointArray& samples) {
    for (const ge::CurvePtr& member : composite.curves()) {
        switch (member->type()) {
        case ge::EntityId::kLineSeg2d: {
            const auto& line = static_cast<const ge::LineSeg2d&>(*member);
            if (points.empty()) points.push_back(line.startPoint());
            points.push_back(line.endPoint());
            break;
        }
        case ge::EntityId::kPolyline2d: {
            const auto& vertices = static_cast<const ge::Polyline2d&>(*member).points();
            if (vertices.empty()) break;
            points.insert(points.end(), vertices.begin() + (points.empty() ? 0 : 1), vertices.end());
            break;
        }
        case ge::EntityId::kCompositeCrv2d:
            if (!AppendCompositePoints(static_cast<const ge::CompositeCurve2d&>(*member), step, minCount, points,
                                       samples))
                return false;
            break;
        default:
            if (!AppendSamples(*member, step, minCount, points, samples)) return false;
            break;
        }
        if (static_cast<int64_t>(points.size()) > kMaxSampleCount) return false;
    }
    return true;
}

bool GatherDiscretePoints(const ge::Curve2d& curve, double step, int32_t minCount, PointArray& points) {
    switch (curve.type()) {
    case ge::EntityId::kLineSeg2d: {
        const auto& line = static_cast<const ge::LineSeg2d&>(curve);
        points = {line.startPoint(), line.endPoint()};
        return true;
    }
    case ge::EntityId::kPolyline2d:
        points = static_cast<const ge::Polyline2d&>(curve).points();
        return true;
    case ge::EntityId::kCompositeCrv2d: {
        PointArray samples;
        return AppendCompositePoints(static_cast<const ge::CompositeCurve2d&>(curve), step, minCount, points, samples);
    }
    default:
        return SampleCurvePoints(curve, step, minCount, points) != 0;
    }
}

bool EndsApart(const PointArray& points) {
    const double tol = ge::Context::gTol.pointTolerance();
    const ge::Point2d& first = points.front();
    const ge::Point2d& last = points.back();
    return std::fabs(first.x - last.x) > tol || std::fabs(first.y - last.y) > tol;
}

bool RunsStrictlyThrough(double before, double value, double after) { return (before - value) * (value - after) > 0.0; }

// Whether RemoveCollinearPoints drops a middle point, as PointLineDeviation's answer decides it.
enum class CollinearVerdict { kDrop, kKeep, kUnsure };

// The verdict from the cross product instead of PointLineDeviation's turn through atan2, cos and
// sin (most of a glyph outline's discretisation went there), wherever the two cannot disagree:
// both lie within a few units in the last place of |P − L| of the exact distance, and the cross
// product's answer is taken only when it clears each threshold by 1e-13 |P − L|. The rest (the
// straight lines of either axis, points beyond both ends, coordinates of extreme size, distances
// within that margin of a threshold) is left to PointLineDeviation itself.
CollinearVerdict QuickCollinearVerdict(const ge::Point2d& last, const ge::Point2d& p, const ge::Point2d& next,
                                       double tolerance, bool shortSpan) {
    constexpr double kSmallest = 1e-100, kLargest = 1e100, kRelativeMargin = 1e-13;
    const double dx = last.x - next.x, dy = last.y - next.y;
    const double vx = p.x - last.x, vy = p.y - last.y;
    if (dx == 0.0 || dy == 0.0) return CollinearVerdict::kUnsure;
    if (vx * (p.x - next.x) >= 0.0 && vy * (p.y - next.y) >= 0.0) return CollinearVerdict::kUnsure;
    const double across = std::max(std::fabs(dx), std::fabs(dy)), away = std::fabs(vx) + std::fabs(vy);
    if (!(across > kSmallest && across < kLargest && away > kSmallest && away < kLargest))
        return CollinearVerdict::kUnsure;
    const double deviation = std::fabs(dx * vy - dy * vx) / std::hypot(dx, dy);
    const double margin = kRelativeMargin * away;
    if (deviation < kCollinearDeviation - margin) return CollinearVerdict::kDrop;
    if (deviation <= kCollinearDeviation + margin) return CollinearVerdict::kUnsure;
    if (!shortSpan) return CollinearVerdict::kKeep;
    if (deviation < tolerance - margin) return CollinearVerdict::kDrop;
    if (deviation > tolerance + margin) return CollinearVerdict::kKeep;
    return CollinearVerdict::kUnsure;
}

bool DropsMiddlePoint(const ge::Point2d& last, const ge::Point2d& p, const ge::Point2d& next, double tolerance) {
    const bool shortSpan = (next - last).lengthSqrd() <= kShortSpanSquared;
    const CollinearVerdict quick = QuickCollinearVerdict(last, p, next, tolerance, shortSpan);
    if (quick != CollinearVerdict::kUnsure) return quick == CollinearVerdict::kDrop;
    const double deviation = std::fabs(PointLineDeviation(last.x, last.y, next.x, next.y, p.x, p.y));
    return deviation < kCollinearDeviation || (deviation <= tolerance && shortSpan);
}

int32_t AppendPolyline(PointArray points, PolylineList& polylines) {
    if (points.empty()) return 0;
    polylines.push_back(std::make_unique<ge::Polyline2d>(std::move(points)));
    return 1;
}

}  // namespace

int32_t SampleCurvePoints(const ge::Curve2d& curve, double step, int32_t minCount, PointArray& points) {
    const std::optional<int64_t> count = SampleCount(curve, step, minCount);
    if (!count) return 0;
    curve.getSamplePoints(static_cast<int>(*count), points);
    return 1;
}

int32_t DiscretizeCurve(const ge::Curve2d* curve, double step, int32_t minCount, PointArray& points) {
    if (!curve || !IsUsableRequest(step, minCount)) return 0;
    PointArray collected;
    if (!GatherDiscretePoints(*curve, step, minCount, collected) || collected.empty()) return 0;
    for (const ge::Point2d& p : collected)
        if (!p.isFinite()) return 0;
    if (collected.size() > 1) {
        RemoveCollinearPoints(kCollinearDeviation, collected);
        // Points that end where they began need no closing, whatever the curve is.
        if (EndsApart(collected) && curve->isClosed(ge::Context::gTol)) collected.push_back(collected.front());
        RemoveRepeatedPoints(collected, kDiscretizationDuplicateTolerance);
    }
    points = std::move(collected);
    return 1;
}

void RemoveCollinearPoints(double tolerance, PointArray& points) {
    const size_t n = points.size();
    if (n < 3) return;
    PointArray kept{points.front()};
    kept.reserve(n);
    for (size_t i = 1; i + 1 < n; ++i) {
        const ge::Point2d& before = points[i - 1];
        const ge::Point2d& p = points[i];
        const ge::Point2d& next = points[i + 1];
        if (RunsStrictlyThrough(before.x, p.x, next.x) && RunsStrictlyThrough(before.y, p.y, next.y) &&
            DropsMiddlePoint(kept.back(), p, next, tolerance))
            continue;
        kept.push_back(p);
    }
    kept.push_back(points.back());
    points = std::move(kept);
}

int32_t CurveToPolylineByDiscretizing(const ge::Curve2d* curve, const DiscretizeOptions& options,
                                      PolylineList& polylines) {
    PointArray points;
    if (!DiscretizeCurve(curve, options.tolerance, options.MinPointNum, points)) return 0;
    return AppendPolyline(std::move(points), polylines);
}

int32_t EllipArcToPolyline(const ge::EllipArc2d* arc, const DiscretizeOptions& options, PolylineList& polylines) {
    if (!arc || !IsUsableRequest(options.tolerance, options.MinPointNum)) return 0;
    const double majorRadius = arc->majorRadius();
    if (!(majorRadius > 0.0) || !std::isfinite(majorRadius)) return 0;
    const double start = arc->startAng(), end = arc->endAng();
    double increment = options.tolerance / majorRadius;
    if (options.MinPointNum > 0 && (end - start) / options.MinPointNum < increment)
        increment = (end - start) / options.MinPointNum;
    const double count = (end - start) / increment;
    if (!(increment > 0.0) || !std::isfinite(count) || count > static_cast<double>(kMaxSampleCount)) return 0;
    // Points from the axes themselves, so that a clockwise ellipse (minor axis a quarter turn
    // clockwise of the major one) is not mirrored.
    const ge::Vector2d major = arc->majorAxis() * majorRadius;
    const ge::Vector2d minor = arc->minorAxis() * arc->minorRadius();
    // Angles that round onto the end are left to the end point itself.
    const double lastAngle = end - 1e-9 * increment;
    PointArray points;
    for (int64_t k = 0;; ++k) {
        const double a = start + static_cast<double>(k) * increment;
        if (!(a < lastAngle)) break;
        points.push_back(arc->center() + major * std::cos(a) + minor * std::sin(a));
    }
    points.push_back(arc->endPoint());
    return AppendPolyline(std::move(points), polylines);
}

int32_t SplineToPolyline(const ge::NurbCurve2d* spline, const DiscretizeOptions& options, PolylineList& polylines) {
    PointArray points;
    if (!spline || !SampleCurvePoints(*spline, options.tolerance, options.MinPointNum, points)) return 0;
    return AppendPolyline(std::move(points), polylines);
}

int32_t CompositeToPolylines(const ge::CompositeCurve2d* composite, const DiscretizeOptions& options,
                             PolylineList& polylines) {
    return CurveToPolylineByDiscretizing(composite, options, polylines);
}

namespace {

// Runs one of the to-polyline conversions and moves its polyline over to the curve list.
template <class Curve, class Convert>
int32_t AppendDiscretized(const Curve& curve, const DiscretizeOptions& options, Convert convert, CurveList& curves) {
    PolylineList polylines;
    if (!convert(&curve, options, polylines)) return 0;
    for (auto& polyline : polylines) curves.push_back(std::move(polyline));
    return 1;
}

template <class Curve, class Convert>
int32_t DiscretizeOrCopy(const ge::Curve2d& curve, int32_t flag, const DiscretizeOptions& options, Convert convert,
                         CurveList& curves) {
    if (!flag) {
        curves.push_back(curve.copyCurve());
        return 1;
    }
    return AppendDiscretized(static_cast<const Curve&>(curve), options, convert, curves);
}

}  // namespace

int32_t DiscretizeByKind(const ge::Curve2d* curve, const DiscretizeOptions& options, CurveList& curves) {
    if (!curve) return 0;
    switch (curve->type()) {
    case ge::EntityId::kLineSeg2d: {
        const auto& line = static_cast<const ge::LineSeg2d&>(*curve);
        curves.push_back(std::make_unique<ge::Polyline2d>(PointArray{line.startPoint(), line.endPoint()}));
        return 1;
    }
    case ge::EntityId::kCircArc2d:
        return DiscretizeOrCopy<ge::Curve2d>(*curve, options.discretizeArcs, options, CurveToPolylineByDiscretizing,
                                             curves);
    case ge::EntityId::kEllipArc2d:
        return DiscretizeOrCopy<ge::EllipArc2d>(*curve, options.discretizeEllipses, options, EllipArcToPolyline,
                                                curves);
    case ge::EntityId::kNurbCurve2d:
        return DiscretizeOrCopy<ge::NurbCurve2d>(*curve, options.discretizeSplines, options, SplineToPolyline, curves);
    case ge::EntityId::kCompositeCrv2d:
        return DiscretizeOrCopy<ge::CompositeCurve2d>(*curve, options.discretizeComposites, options,
                                                      CompositeToPolylines, curves);
    case ge::EntityId::kPolyline2d:
        curves.push_back(curve->copyCurve());
        return 1;
    default:
        return 0;
    }
}

}  // namespace kestrix
