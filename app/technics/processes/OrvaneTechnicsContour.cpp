// Contour preparation of the cut: one geometry item becomes its cut points in cutting order,
// with start, direction, overlap or gap, approach point and circle speed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/processes/ContourSteps.h"
#include "app/technics/processes/OrvaneTechnics.h"
#include "platform/ge/Polyline2d.h"

namespace technics {

namespace {

// First and last point closer than this: the contour is closed.
constexpr double kClosedGap = 0.1;
// The shortest overlap past the start that is cut; shorter ones would vanish in the controller's
// corner blending.
constexpr double kMinimumOverlap = 0.1;
// How far back on the first segment the head starts when no logic origin is set.
constexpr double kRunUpWithoutOrigin = 100.0;
// Circles: how far P² / (4π|A|) may stray from 1, and the row an empty table gets.
constexpr double kCircleTolerance = 0.05;
constexpr CircleSpeedRow kDefaultCircleRow{0.0, 0.001, 10.0};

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

}  // namespace

int OrvaneTechnics::PrepareContour(kestrix::GeoEntity& item, std::int16_t direction, kestrix::PointArray& cutPoints,
                                   kestrix::PointArray& travelPoints, double& contourSpeed) {
    auto* start = dynamic_cast<kestrix::MachiningStart*>(&item);
    if (!start || (item.itemKind != kestrix::kGeoCurveItem && item.itemKind != kestrix::kGeoVertexListItem)) return 0;
    if (!ItemOutline(item, disperseLength, minimumPoints, direction, cutPoints) || cutPoints.empty()) return 0;
    if (IsUnsetPoint(previousEnd))
        previousEnd =
            cutPoints.size() > 1 ? AlongLine(cutPoints[0], cutPoints[1], kRunUpWithoutOrigin, -1) : cutPoints[0];

    const ge::Point2d s{start->importPointX, start->importPointY};
    ge::Point2d approach{kUnsetCoordinate, kUnsetCoordinate};
    // A path made with its leads is cut as it was made, from its lead-in, even when its lead-in
    // and lead-out meet: turned round or started anew, it would pierce where no lead was made.
    const bool closed = cutPoints.front().distanceTo(cutPoints.back()) < kClosedGap;
    if (closed && !start->leadPath) {
        ApplyCircleSpeed(cutPoints, contourSpeed, s);
        ChooseStart(cutPoints, s, approach);
        approach = {kUnsetCoordinate, kUnsetCoordinate};
        CloseGap(cutPoints);
    } else if (!closed && gapOptimisation && !start->leadPath) {
        ChooseStart(cutPoints, s, approach);
    }
    travelPoints.assign({previousEnd});
    if (approach.x != kUnsetCoordinate) travelPoints.push_back(approach);
    travelPoints.push_back(cutPoints.front());
    previousEnd = cutPoints.back();
    return 1;
}

void OrvaneTechnics::CloseGap(kestrix::PointArray& points) {
    if (closeGapLength > 0.0 && closeGapLength < kMinimumOverlap) closeGapLength = kMinimumOverlap;
    TraceCloseGap(points, closeGapLength);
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
    CircleRowSpeed(circleSpeeds, width / 2.0, contourSpeed);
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
        RestartAtFoot(points, start);
    }
    return 1;
}

}  // namespace technics
