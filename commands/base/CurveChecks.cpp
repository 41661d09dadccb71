// The curve checks run before offsetting and lead-line computation, the Bezier span bending of
// node editing, and sorting id lists.
#include <algorithm>
#include <cmath>
#include <functional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CurveJoints.h"

namespace kestrix {

namespace {

// The step at which curved parts are densified before they are checked.
constexpr double kDensifyStep = 0.1;
// Points closer than this in x and in y are one point.
constexpr double kRepeatTolerance = 1e-6;
// Directions that differ by less than this (radians, unreduced) run straight on.
constexpr double kStraightTolerance = 0.01;
// How far across a segment a later segment may lie and still run along it.
constexpr double kAlongTolerance = 0.0001;
// How far along a segment a later one must reach back over it.
constexpr double kOverlapLength = 1e-6;

double Direction(const ge::Point2d& from, const ge::Point2d& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The kept points of a cleaned polyline, from the densified ones.
std::vector<ge::Point2d> CleanPoints(const std::vector<ge::Point2d>& dense) {
    std::vector<ge::Point2d> kept;
    for (const ge::Point2d& p : dense) {
        if (kept.empty()) {
            kept.push_back(p);
            continue;
        }
        const ge::Point2d& last = kept.back();
        if (std::fabs(p.x - last.x) < kRepeatTolerance && std::fabs(p.y - last.y) < kRepeatTolerance) continue;
        if (kept.size() >= 2 &&
            std::fabs(Direction(last, p) - Direction(kept[kept.size() - 2], last)) < kStraightTolerance)
            kept.back() = p;
        else
            kept.push_back(p);
    }
    return kept;
}

}  // namespace

void SortIndexList(IdList& list, LONG ascending) {
    if (ascending)
        std::sort(list.begin(), list.end());
    else
        std::sort(list.begin(), list.end(), std::greater<>());
}

std::unique_ptr<ge::Polyline2d> CurveToCleanPolyline(IUxGeCurve2d* curve) {
    com::ComPtr<IUxGePoint2dArray> densified;
    Call(curve, &IUxGeCurve2d::Densify, kDensifyStep, VARIANT_TRUE, densified.Put());
    if (!densified) return nullptr;
    LONG count = 0;
    Call(densified, &IUxGePoint2dArray::GetCount, &count);
    std::vector<ge::Point2d> dense(static_cast<size_t>(std::max<LONG>(count, 0)));
    for (LONG index = 0; index < count; ++index)
        Call(densified, &IUxGePoint2dArray::GetAtXY, index, &dense[index].x, &dense[index].y);
    std::vector<ge::Point2d> kept = CleanPoints(dense);
    if (kept.size() < 2) return nullptr;
    return std::make_unique<ge::Polyline2d>(std::move(kept));
}

std::optional<int> FindSelfOverlap(const std::vector<ge::Point2d>& points) {
    const int n = static_cast<int>(points.size());
    for (int j = 1; j < n; ++j) {
        // The frame of segment S = (j-1, j): origin at its start, x along it; S runs from 0 to L.
        const ge::Point2d& origin = points[j - 1];
        const double sx = points[j].x - origin.x, sy = points[j].y - origin.y;
        const double length = std::hypot(sx, sy);
        const double ux = length > 0.0 ? sx / length : 1.0, uy = length > 0.0 ? sy / length : 0.0;
        const auto along = [&](const ge::Point2d& p) { return (p.x - origin.x) * ux + (p.y - origin.y) * uy; };
        const auto across = [&](const ge::Point2d& p) { return (p.y - origin.y) * ux - (p.x - origin.x) * uy; };
        const double low = std::min(0.0, length) + kOverlapLength, high = std::max(0.0, length) - kOverlapLength;
        for (int k = j; k + 1 < n; ++k) {
            if (std::fabs(across(points[k])) >= kAlongTolerance || std::fabs(across(points[k + 1])) >= kAlongTolerance)
                continue;
            const double a = along(points[k]), b = along(points[k + 1]);
            if (std::min(a, b) < high && std::max(a, b) > low) return j;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<int, int>> FindSelfCrossing(const std::vector<ge::Point2d>& points) {
    const int n = static_cast<int>(points.size());
    for (int j = 1; j < n; ++j) {
        const ge::Point2d& a = points[j - 1];
        const ge::Point2d& b = points[j];
        for (int k = j; k + 1 < n; ++k) {
            const ge::Point2d& c = points[k];
            const ge::Point2d& d = points[k + 1];
            // Segments whose boxes are apart cannot cross; most pairs stop here.
            if (std::max(c.x, d.x) < std::min(a.x, b.x) || std::min(c.x, d.x) > std::max(a.x, b.x) ||
                std::max(c.y, d.y) < std::min(a.y, b.y) || std::min(c.y, d.y) > std::max(a.y, b.y))
                continue;
            if (SegmentsCrossStrictly(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y)) return std::make_pair(j, k);
        }
    }
    return std::nullopt;
}

LONG CheckClosedSelfIntersection(IUxGeCurve2d* curve) {
    const auto polyline = CurveToCleanPolyline(curve);
    return polyline && FindSelfOverlap(polyline->points()) ? 1 : 0;
}

LONG CheckSelfIntersection(IUxGeCurve2d* curve) {
    const auto polyline = CurveToCleanPolyline(curve);
    return polyline && FindSelfCrossing(polyline->points()) ? 1 : 0;
}

bool FitBezierSpanThroughPoint(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
                               double p3y, double t, double targetX, double targetY, double* newP1x, double* newP1y,
                               double* newP2x, double* newP2y) {
    if (!newP1x || !newP1y || !newP2x || !newP2y) throw com::ComError(E_POINTER);
    *newP1x = p1x;
    *newP1y = p1y;
    *newP2x = p2x;
    *newP2y = p2y;
    // The divisor 3ts(s² + t²) vanishes at both ends of the span: nothing there can be bent.
    if (!(t > 0.0 && t < 1.0)) return false;
    const double s = 1.0 - t;
    const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
    const double wx = targetX - (b0 * p0x + b1 * p1x + b2 * p2x + b3 * p3x);
    const double wy = targetY - (b0 * p0y + b1 * p1y + b2 * p2y + b3 * p3y);
    const double a = s * b1 + t * b2;
    *newP1x = p1x + s * wx / a;
    *newP1y = p1y + s * wy / a;
    *newP2x = p2x + t * wx / a;
    *newP2y = p2y + t * wy / a;
    return true;
}

}  // namespace kestrix
