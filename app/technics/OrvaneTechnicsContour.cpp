// Contour preparation of the cut: one geometry item becomes its cut points in cutting order,
// with start, direction, overlap or gap, approach point and circle speed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/technics/OrvaneTechnics.h"
#include "app/technics/PlanningGeometry.h"
#include "commands/base/ContourQueries.h"
#include "commands/base/PointMath.h"
#include "platform/ge/Polyline2d.h"

namespace technics {

namespace {

// First and last point closer than this: the contour is closed.
constexpr double kClosedGap = 0.1;
// The shortest overlap past the start that is cut; shorter ones would vanish in the controller's
// corner blending.
constexpr double kMinimumOverlap = 0.1;
// An overlap walk ends when less than this is left.
constexpr double kOverlapRest = 0.01;
// How far back on the first segment the head starts when no logic origin is set.
constexpr double kRunUpWithoutOrigin = 100.0;
// Circles: how far P² / (4π|A|) may stray from 1, and the row an empty table gets.
constexpr double kCircleTolerance = 0.05;
constexpr CircleSpeedRow kDefaultCircleRow{0.0, 0.001, 10.0};
// The closing segment counts for the area when the ends are farther apart than this.
constexpr double kAreaClosingGap = 0.001;
// Points closer than this on both axes to their predecessor are dropped after a restart.
constexpr double kRestartDuplicate = 0.001;

bool Unset(const ge::Point2d& p) { return p.x == kUnsetCoordinate || p.y == kUnsetCoordinate; }

// The point at distance d from a toward b (side 0), before a (side -1) or beyond b (side 1);
// a itself when a and b coincide and the line has no direction.
ge::Point2d AlongLine(const ge::Point2d& a, const ge::Point2d& b, double d, std::int32_t side) {
    ge::Point2d point = a;
    kestrix::PointOnLineAtDistance(a.x, a.y, b.x, b.y, d, side, point);
    return point;
}

// The mean of the points; out unchanged for an empty list.
void VertexMean(const kestrix::PointArray& points, ge::Point2d& mean) {
    if (points.empty()) return;
    double sx = 0.0, sy = 0.0;
    for (const ge::Point2d& p : points) {
        sx += p.x;
        sy += p.y;
    }
    mean = {sx / static_cast<double>(points.size()), sy / static_cast<double>(points.size())};
}

// A closed list (first = last) restarted at index n: p(n) .. p(m-1), p(1) .. p(n).
void RotateClosed(kestrix::PointArray& points, std::size_t n) {
    if (n == 0 || n + 1 >= points.size()) return;
    kestrix::PointArray rotated(points.begin() + static_cast<std::ptrdiff_t>(n), points.end());
    rotated.insert(rotated.end(), points.begin() + 1, points.begin() + static_cast<std::ptrdiff_t>(n) + 1);
    points = std::move(rotated);
}

// Index of the point nearest to (farthest from, when farthest) p; the first of equals.
std::size_t ExtremeIndex(const kestrix::PointArray& points, const ge::Point2d& p, bool farthest) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = points[i].distanceTo(p), b = points[best].distanceTo(p);
        if (farthest ? d > b : d < b) best = i;
    }
    return best;
}

// Signed area (positive counter-clockwise, y up) and perimeter, with the closing segment when
// the ends lie apart.
void AreaAndPerimeter(const kestrix::PointArray& p, double& area, double& perimeter) {
    area = perimeter = 0.0;
    auto add = [&](const ge::Point2d& a, const ge::Point2d& b) {
        area += (b.y - a.y) * (b.x + a.x) / 2.0;
        perimeter += a.distanceTo(b);
    };
    for (std::size_t i = 0; i + 1 < p.size(); ++i) add(p[i], p[i + 1]);
    if (p.front().distanceTo(p.back()) > kAreaClosingGap) add(p.back(), p.front());
}

kestrix::VertexArray AsVertices(const kestrix::PointArray& points) {
    kestrix::VertexArray vertices;
    vertices.reserve(points.size());
    for (const ge::Point2d& p : points) vertices.push_back({p.x, p.y, 0.0, 0});
    return vertices;
}

}  // namespace

int OrvaneTechnics::PrepareContour(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& cutPoints,
                                   kestrix::PointArray& travelPoints, double& contourSpeed) {
    auto* start = dynamic_cast<kestrix::MachiningStart*>(&item);
    if (!start || (item.itemKind != kestrix::kGeoCurveItem && item.itemKind != kestrix::kGeoVertexListItem)) return 0;
    kestrix::DiscretizeOptions options;
    options.tolerance = disperseLength;
    options.MinPointNum = minimumPoints;
    kestrix::CurveList curves;
    item.ToPolylines(options, curves);
    const auto* polyline = curves.size() == 1 ? dynamic_cast<const ge::Polyline2d*>(curves.front().get()) : nullptr;
    if (!polyline) return 0;
    cutPoints = polyline->points();
    curves.clear();
    if (direction != 1) std::reverse(cutPoints.begin(), cutPoints.end());
    if (cutPoints.empty()) return 0;
    if (Unset(previousEnd))
        previousEnd = cutPoints.size() > 1 ? AlongLine(cutPoints[0], cutPoints[1], kRunUpWithoutOrigin, -1) : cutPoints[0];

    const ge::Point2d s{start->importPointX, start->importPointY};
    ge::Point2d approach{kUnsetCoordinate, kUnsetCoordinate};
    if (cutPoints.front().distanceTo(cutPoints.back()) < kClosedGap) {
        ApplyCircleSpeed(cutPoints, contourSpeed, s);
        ChooseStart(cutPoints, s, approach);
        approach = {kUnsetCoordinate, kUnsetCoordinate};
        CloseGap(cutPoints);
    } else if (gapOptimisation) {
        ChooseStart(cutPoints, s, approach);
    }
    travelPoints.assign({previousEnd});
    if (approach.x != kUnsetCoordinate) travelPoints.push_back(approach);
    travelPoints.push_back(cutPoints.front());
    previousEnd = cutPoints.back();
    return 1;
}

void OrvaneTechnics::CloseGap(kestrix::PointArray& points) {
    double g = closeGapLength;
    const std::size_t n = points.size();
    if (g > 0.0) {
        if (g < kMinimumOverlap) closeGapLength = g = kMinimumOverlap;
        double remaining = g;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double length = points[i].distanceTo(points[i + 1]);
            if (length >= remaining) {
                points.push_back(AlongLine(points[i], points[i + 1], remaining, 0));
                break;
            }
            points.push_back(points[i + 1]);
            remaining -= length;
            if (remaining < kOverlapRest) break;
        }
    } else if (g < 0.0) {
        const double total = PointListLength(points) + g;
        if (total <= 0.0) return;
        kestrix::PointArray shortened{points.front()};
        double remaining = total;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double length = points[i].distanceTo(points[i + 1]);
            if (length < remaining) {
                shortened.push_back(points[i + 1]);
                remaining -= length;
            } else {
                shortened.push_back(AlongLine(points[i], points[i + 1], remaining, 0));
                break;
            }
        }
        points = std::move(shortened);
    }
}

void OrvaneTechnics::ApplyCircleSpeed(kestrix::PointArray& points, double& contourSpeed, const ge::Point2d& start) {
    contourSpeed = speed;
    const std::size_t m = points.size();
    if (m < 4) return;
    if (circleSpeeds.empty()) circleSpeeds.push_back(kDefaultCircleRow);
    double area = 0.0, perimeter = 0.0;
    AreaAndPerimeter(points, area, perimeter);
    double xmin = 100000.0, xmax = -100000.0;
    for (const ge::Point2d& p : points) {
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    const double width = xmax - xmin;
    if (area == 0.0 || 2.0 * circleSpeeds.back().maxR < width ||
        !(std::fabs(perimeter * perimeter / (4.0 * std::numbers::pi * std::fabs(area)) - 1.0) < kCircleTolerance))
        return;
    const double r = width / 2.0;
    for (const CircleSpeedRow& row : circleSpeeds) {
        if (row.minR <= r && r < row.maxR) {
            contourSpeed = row.speed;
            break;
        }
    }
    if (contourSpeed > speed) contourSpeed = speed;
    RotateClosed(points, ExtremeIndex(points, start, false));
    if (area <= 0.0) std::reverse(points.begin(), points.end());
}

int OrvaneTechnics::ChooseStart(kestrix::PointArray& points, const ge::Point2d& start, ge::Point2d& approach) const {
    const std::size_t m = points.size();
    if (m == 0) return 1;
    const bool open = points.front().distanceTo(points.back()) >= kClosedGap;
    if (gapOptimisation && open) {
        if (points.back().distanceTo(previousEnd) < points.front().distanceTo(previousEnd))
            std::reverse(points.begin(), points.end());
        if (m > 2) {
            ge::Point2d mean = points.front();
            VertexMean(points, mean);
            // A first point on the mean gives no direction: the head then comes straight in.
            if (mean.distanceTo(points.front()) > 0.0) approach = AlongLine(points.front(), mean, approachDistance, 0);
        }
    } else if (gapOptimisation) {
        RotateClosed(points, ExtremeIndex(points, previousEnd, true));
    } else {
        kestrix::Vertex foot;
        std::int32_t index = 0;
        kestrix::NearestPointOnPolyline(start.x, start.y, AsVertices(points), foot, kestrix::kNearestOnSegments, index);
        const std::size_t k = index <= -10 ? static_cast<std::size_t>(-10 - index) : 0;
        if (m < 2 || k + 1 >= m) return 1;
        const ge::Point2d f{foot.x, foot.y};
        kestrix::PointArray restarted{f};
        restarted.insert(restarted.end(), points.begin() + static_cast<std::ptrdiff_t>(k) + 1, points.end());
        restarted.insert(restarted.end(), points.begin() + 1, points.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        restarted.push_back(f);
        for (std::size_t i = restarted.size() - 1; i > 0; --i) {
            if (std::fabs(restarted[i].x - restarted[i - 1].x) < kRestartDuplicate &&
                std::fabs(restarted[i].y - restarted[i - 1].y) < kRestartDuplicate)
                restarted.erase(restarted.begin() + static_cast<std::ptrdiff_t>(i));
        }
        points = std::move(restarted);
    }
    return 1;
}

}  // namespace technics
