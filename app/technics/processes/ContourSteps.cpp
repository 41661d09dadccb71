/*
 * Turns a drawing item into one plain point list and reshapes that list for cutting. ItemOutline
 * comes first, as it refuses items that give no single usable polyline; the other functions then
 * work on the list it filled. A closed list can be restarted at a vertex or at a foot point,
 * measured, and finally lengthened or shortened at its end by TraceCloseGap. That last step breaks
 * the rule that the first point is repeated at the end, so restarting has to come before it.
 */
#include "app/technics/processes/ContourSteps.h"

#include <algorithm>
#include <cmath>

#include "app/technics/planning/PathOrdering.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/PointMath.h"
#include "platform/ge/Polyline2d.h"

namespace technics {

namespace {

// The closing segment counts for the area when the ends are farther apart than this.
constexpr double kAreaClosingGap = 0.001;
// Points closer than this on both axes to their predecessor are dropped after a restart.
constexpr double kRestartDuplicate = 0.001;
// A close-gap walk ends when less than this is left.
constexpr double kGapWalkRest = 0.01;

// Vertex i is point i, which lets RestartAtFoot use the segment index found on the copy for the
// original list.
kestrix::VertexArray AsVertices(const kestrix::PointArray& points) {
    kestrix::VertexArray vertices;
    vertices.reserve(points.size());
    for (const ge::Point2d& p : points) vertices.push_back({p.x, p.y, 0.0, 0});
    return vertices;
}

// The points from the start on until length is walked, the last interpolated.
void AppendPastStart(kestrix::PointArray& points, double length) {
    // The count is taken before anything is appended; with the live size the walk would run on
    // into its own added points. On a square of side 10 a length of 12 appends the second corner
    // and then a point 2 along the next side.
    const std::size_t n = points.size();
    double remaining = length;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double segment = points[i].distanceTo(points[i + 1]);
        if (segment >= remaining) {
            points.push_back(AlongLine(points[i], points[i + 1], remaining, 0));
            return;
        }
        points.push_back(points[i + 1]);
        remaining -= segment;
        if (remaining < kGapWalkRest) return;
    }
}

// The list cut to length from its start, the last point interpolated.
void CutToLength(kestrix::PointArray& points, double length) {
    // Needs a non-empty list, which TraceCloseGap ensures. A closed square of side 10 cut to 37
    // keeps three whole sides and ends 7 along the fourth.
    kestrix::PointArray shortened{points.front()};
    double remaining = length;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double segment = points[i].distanceTo(points[i + 1]);
        if (segment < remaining) {
            shortened.push_back(points[i + 1]);
            remaining -= segment;
        } else {
            shortened.push_back(AlongLine(points[i], points[i + 1], remaining, 0));
            break;
        }
    }
    points = std::move(shortened);
}

}  // namespace

// On 0 the caller's points are left as they were. More than one curve, or a single curve that is
// no polyline, is refused rather than cut in part.
int ItemOutline(kestrix::GeoEntity& item, double step, std::int32_t minPoints, std::int16_t direction,
                kestrix::PointArray& points) {
    kestrix::DiscretizeOptions options;
    options.tolerance = step;
    options.MinPointNum = minPoints;
    kestrix::CurveList curves;
    item.ToPolylines(options, curves);
    const auto* polyline = curves.size() == 1 ? dynamic_cast<const ge::Polyline2d*>(curves.front().get()) : nullptr;
    if (!polyline) return 0;
    // A point that is not a number, or one so far out that distances and areas overflow, would
    // reach the controller as NaN or infinity, or split into dashes and shots without end.
    if (!WithinLargestCoordinates(polyline->points())) return 0;
    // Copied because the polyline belongs to curves, which ends with this call. Reversing keeps a
    // closed list closed, as its first and last points are equal.
    points = polyline->points();
    if (direction == kReversed) std::reverse(points.begin(), points.end());
    return 1;
}

ge::Point2d AlongLine(const ge::Point2d& a, const ge::Point2d& b, double d, std::int32_t side) {
    // Preset to a, which is the answer when a and b coincide.
    ge::Point2d point = a;
    kestrix::PointOnLineAtDistance(a.x, a.y, b.x, b.y, d, side, point);
    return point;
}

void RotateClosed(kestrix::PointArray& points, std::size_t n) {
    // Index 0 and the last index are the same point of a closed list, so there is nothing to turn;
    // larger indices are ignored too.
    if (n == 0 || n + 1 >= points.size()) return;
    kestrix::PointArray rotated(points.begin() + static_cast<std::ptrdiff_t>(n), points.end());
    // Starts at index 1 because point 0 is already there as the old closing point: A B C D A with
    // n = 2 becomes C D A B C.
    rotated.insert(rotated.end(), points.begin() + 1, points.begin() + static_cast<std::ptrdiff_t>(n) + 1);
    points = std::move(rotated);
}

std::size_t ExtremeIndex(const kestrix::PointArray& points, const ge::Point2d& p, bool farthest) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double d = points[i].distanceTo(p), b = points[best].distanceTo(p);
        // The strict comparison keeps the first of equals, so the repeated end point of a closed
        // list never wins over index 0. An empty list also gives 0, so callers must rule it out
        // before indexing.
        if (farthest ? d > b : d < b) best = i;
    }
    return best;
}

void AreaAndPerimeter(const kestrix::PointArray& p, double& area, double& perimeter) {
    area = perimeter = 0.0;
    if (p.empty()) return;
    auto add = [&](const ge::Point2d& a, const ge::Point2d& b) {
        // Trapezoid between the edge and the y axis. For the unit square run counter-clockwise
        // from (0,0), only the edge at x = 1 counts: 1 * 2 / 2 = 1.
        area += (b.y - a.y) * (b.x + a.x) / 2.0;
        perimeter += a.distanceTo(b);
    };
    for (std::size_t i = 0; i + 1 < p.size(); ++i) add(p[i], p[i + 1]);
    if (p.front().distanceTo(p.back()) > kAreaClosingGap) add(p.back(), p.front());
}

bool CircleRowSpeed(const std::vector<CircleSpeedRow>& rows, double r, double& speed) {
    for (const CircleSpeedRow& row : rows) {
        // The upper bound is excluded so that rows 0 to 5 and 5 to 10 do not both claim r = 5,
        // which goes to the second; where rows overlap, the earlier one wins.
        if (row.minR <= r && r < row.maxR) {
            speed = row.speed;
            return true;
        }
    }
    return false;
}

void RestartAtFoot(kestrix::PointArray& points, const ge::Point2d& start) {
    const std::size_t m = points.size();
    kestrix::Vertex foot;
    std::int32_t index = 0;
    kestrix::NearestPointOnPolyline(start.x, start.y, AsVertices(points), foot, kestrix::kNearestOnSegments, index);
    // An index of -10 - k names segment k, so -12 means the segment from point 2 to point 3; any
    // index above -10 is taken as segment 0.
    const std::size_t k = index <= -10 ? static_cast<std::size_t>(-10 - index) : 0;
    if (m < 2 || k + 1 >= m) return;
    const ge::Point2d f{foot.x, foot.y};
    kestrix::PointArray restarted{f};
    restarted.insert(restarted.end(), points.begin() + static_cast<std::ptrdiff_t>(k) + 1, points.end());
    // Skips point 0, already present as the old end. With the foot F on the segment B-C, A B C D A
    // becomes F C D A B F.
    restarted.insert(restarted.end(), points.begin() + 1, points.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    restarted.push_back(f);
    // Going backwards, an erase moves only points already compared. Index 0, the foot itself, is
    // never removed.
    for (std::size_t i = restarted.size() - 1; i > 0; --i) {
        if (std::fabs(restarted[i].x - restarted[i - 1].x) < kRestartDuplicate &&
            std::fabs(restarted[i].y - restarted[i - 1].y) < kRestartDuplicate)
            restarted.erase(restarted.begin() + static_cast<std::ptrdiff_t>(i));
    }
    points = std::move(restarted);
}

void TraceCloseGap(kestrix::PointArray& points, double gap) {
    if (points.empty()) return;
    if (gap > 0.0) {
        AppendPastStart(points, gap);
    } else if (gap < 0.0) {
        // gap is negative here, so a length of 40 with a gap of -3 leaves 37. A gap that would use
        // up the whole outline leaves the list uncut.
        const double total = PointListLength(points) + gap;
        if (total > 0.0) CutToLength(points, total);
    }
}

}  // namespace technics
