/*
 * Measures, locates and cuts along a polyline given as a plain list of vertices. A parameter's
 * whole part names the segment and its fraction the place on it, so vertex i lies at i and the
 * last at the count less one. Nothing is stored here: RebuildCache returns the box and area for
 * the caller to keep, and ParamOf takes that box back.
 */
#include "core/geometry/PolylineMath.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/CurveOperations.h"

namespace ux::polyline {

namespace {

// The size becomes a double before the subtraction, so an empty list gives −1 instead of wrapping
// round.
double LastParam(Points points) { return static_cast<double>(points.size()) - 1.0; }

// The parameter snapped to the ends; nothing outside the range or for an empty list.
std::optional<double> SnappedParam(Points points, double param) {
    if (points.empty()) return std::nullopt;
    return SnapParam(param, LastParam(points));
}

}  // namespace

double Length(Points points) {
    double total = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) total += DistanceBetween(points[i], points[i + 1]);
    return total;
}

// Sums the trapezoids between each segment and the y axis: a closed clockwise ring comes out
// positive, a counter-clockwise one negative. No closing segment is added for an open list.
double SignedArea(Points points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].y - points[i + 1].y) * (points[i + 1].x + points[i].x) * 0.5;
    return area;
}

Cache RebuildCache(Points points) { return {BoxAround(points), SignedArea(points)}; }

std::optional<ge::Point2d> PointAt(Points points, double param) {
    const auto t = SnappedParam(points, param);
    if (!t) return std::nullopt;
    const auto i = static_cast<size_t>(*t);
    if (i + 1 >= points.size()) return points.back();
    return Lerp(points[i], points[i + 1], *t - static_cast<double>(i));
}

std::optional<double> TangentAt(Points points, double param) {
    const auto t = SnappedParam(points, param);
    if (!t || points.size() < 2) return std::nullopt;
    // A vertex takes the segment that starts there; the last vertex has none and takes the one
    // before. With three points, parameter 2 uses segment 1.
    const size_t i = std::min(static_cast<size_t>(*t), points.size() - 2);
    return DirectionAngle(points[i], points[i + 1]);
}

double ParamOf(Points points, const Box& box, ge::Point2d point, double tol) {
    // The box must belong to these same points, for a stale one would turn away points that lie on
    // the polyline.
    if (points.empty() || !InBoxGrownBy(box, point, tol)) return -1.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (const auto t = ParamNearSegment(points[i], points[i + 1], point, tol)) return static_cast<double>(i) + *t;
    return -1.0;
}

// With segments of length 3 and 4, length 5 passes the first and lands at 1 + (5 − 3) / 4 = 1.5.
double ParamAtLength(Points points, double length) {
    if (points.size() < 2 || length < 0.0) return -1.0;
    if (length < kParamSnap) return 0.0;
    const double total = Length(points);
    if (total == 0.0 || !(length <= total + kParamSnap)) return -1.0;
    if (std::fabs(length - total) <= kParamSnap) return LastParam(points);
    double walked = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if (std::fabs(walked - length) < kParamSnap) return static_cast<double>(i);
        const double d = DistanceBetween(points[i], points[i + 1]);
        if (d == 0.0) continue;  // a repeated vertex
        const double before = walked;
        walked += d;
        if (std::fabs(walked - length) < kParamSnap) return static_cast<double>(i + 1);
        if (length <= walked) return static_cast<double>(i) + (length - before) / d;
    }
    return -1.0;
}

// Needs at least one point and a parameter from 0 to the last vertex; the caller sees to both.
// Neighbouring pieces share the cut point.
std::vector<std::vector<ge::Point2d>> PiecesAt(Points points, double param) {
    const size_t last = points.size() - 1;
    // Adding the snap before floor lets a parameter just under a vertex count as that vertex. A
    // cut at either end then yields one piece, the whole polyline.
    const auto k = static_cast<size_t>(std::floor(param + kParamSnap));
    std::vector<std::vector<ge::Point2d>> pieces;
    if (std::fabs(static_cast<double>(k) - param) < kParamSnap) {
        if (k > 0) pieces.emplace_back(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        if (k < last) pieces.emplace_back(points.begin() + static_cast<std::ptrdiff_t>(k), points.end());
        return pieces;
    }
    const auto i = static_cast<size_t>(std::floor(param));
    const ge::Point2d cut = Lerp(points[i], points[i + 1], param - static_cast<double>(i));
    std::vector<ge::Point2d> first(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    first.push_back(cut);
    std::vector<ge::Point2d> second{cut};
    second.insert(second.end(), points.begin() + static_cast<std::ptrdiff_t>(i) + 1, points.end());
    pieces.push_back(std::move(first));
    pieces.push_back(std::move(second));
    return pieces;
}

}  // namespace ux::polyline
