#include "commands/base/geometry/ContourQueries.h"

#include <cmath>

#include "commands/base/geometry/PointMath.h"

namespace kestrix {

namespace {

// Two points closer than this in x and in y are one point of a restarted contour.
constexpr double kSamePointTolerance = 1e-8;

// Searching the segments stops once a segment comes this close.
constexpr double kCloseEnough = 1e-7;

bool WithinBoth(const ge::Point2d& a, const ge::Point2d& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The contour's distinct vertices: the closing repeat of the first vertex is left out.
std::vector<ge::Point2d> DistinctContourVertices(const std::vector<ge::Point2d>& vertices) {
    std::vector<ge::Point2d> distinct = vertices;
    if (distinct.size() > 1 && WithinBoth(distinct.front(), distinct.back(), kPolygonEdgeTolerance))
        distinct.pop_back();
    return distinct;
}

Vertex ToVertex(const ge::Point2d& p) { return Vertex{p.x, p.y, 0.0, 0}; }
const Vertex& ToVertex(const Vertex& v) { return v; }

// The segment of the list (vertex i to i + 1) nearest to P, and the foot on it; the search stops
// at a segment closer than kCloseEnough. The list holds two vertices or more.
template <class Points>
double NearestSegmentOf(double px, double py, const Points& points, Vertex& nearest, size_t& bestSegment) {
    double best = kNoNearestDistance;
    bestSegment = 0;
    for (size_t i = 0; i + 1 < points.size() && !(best < kCloseEnough); ++i) {
        Vertex foot;
        const double d = std::fabs(NearestPointOnSegment(px, py, ToVertex(points[i]), ToVertex(points[i + 1]), foot));
        if (i == 0 || d < best) {
            best = d;
            nearest = foot;
            bestSegment = i;
        }
    }
    return best;
}

}  // namespace

double DistanceToSegment(const ge::Point2d& p, const ge::Point2d& a, const ge::Point2d& b) {
    const ge::Vector2d ab = b - a, ap = p - a;
    const double lengthSquared = ab.lengthSqrd();
    double t = lengthSquared > 0.0 ? ap.dotProduct(ab) / lengthSquared : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return p.distanceTo(a + ab * t);
}

int32_t PointInPolygonTest(const ge::Polyline2d& polyline, double px, double py) {
    const std::vector<ge::Point2d> v = DistinctContourVertices(polyline.points());
    const size_t n = v.size();
    if (n < 3) return kPointOnBoundary;
    const ge::Point2d p(px, py);
    if (!p.isFinite()) return kPointOutside;
    for (size_t i = 0; i < n; ++i)
        if (DistanceToSegment(p, v[i], v[(i + 1) % n]) <= kPolygonEdgeTolerance) return kPointOnBoundary;
    // A ray towards +x. Each edge is taken as closed below and open above, so that a vertex or a
    // horizontal run lying on the ray counts once when the contour passes through the ray there
    // and not at all when it only touches it.
    bool inside = false;
    for (size_t i = 0; i < n; ++i) {
        const ge::Point2d& a = v[i];
        const ge::Point2d& b = v[(i + 1) % n];
        if ((a.y > py) == (b.y > py)) continue;
        const double crossingX = a.x + (b.x - a.x) * (py - a.y) / (b.y - a.y);
        if (crossingX > px) inside = !inside;
    }
    return inside ? kPointInside : kPointOutside;
}

double NearestPointOnSegment(double px, double py, const Vertex& a, const Vertex& b, Vertex& nearest) {
    const double toA = PointDistance(px, py, a.x, a.y);
    const double toB = PointDistance(px, py, b.x, b.y);
    if (toA == 0.0) {
        nearest = a;
        return 0.0;
    }
    if (toB == 0.0) {
        nearest = b;
        return 0.0;
    }
    if (a.x == b.x && a.y == b.y) {
        nearest = a;
        return toA;
    }
    // Work from the end nearer to P: the foot lies beyond that end exactly when the angle at it
    // between the segment and P is obtuse.
    const bool fromB = toA >= toB;
    const Vertex& e = fromB ? b : a;
    const Vertex& f = fromB ? a : b;
    const double toE = fromB ? toB : toA;
    const ge::Vector2d along(f.x - e.x, f.y - e.y);
    const ge::Vector2d towardsP(px - e.x, py - e.y);
    const double alongLength = along.length();
    const double projection = along.dotProduct(towardsP) / alongLength;
    if (projection < 0.0) {
        nearest = e;
        return -toE;
    }
    const ge::Vector2d unit = along / alongLength;
    nearest = Vertex{e.x + unit.x * projection, e.y + unit.y * projection, 0.0, 0};
    return std::fabs(along.crossProduct(towardsP)) / alongLength;
}

double NearestPointOnPolyline(double px, double py, const VertexArray& vertices, Vertex& nearest, int32_t mode,
                              int32_t& index) {
    index = 0;
    double best = kNoNearestDistance;
    if (mode == kNearestVertex) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            const double d = PointDistance(px, py, vertices[i].x, vertices[i].y);
            if (d < best) {
                best = d;
                nearest = vertices[i];
                index = static_cast<int32_t>(i);
            }
        }
        return best;
    }
    if (vertices.empty()) return best;
    if (vertices.size() == 1) {
        nearest = vertices.front();
        return PointDistance(px, py, nearest.x, nearest.y);
    }
    size_t bestSegment = 0;
    best = NearestSegmentOf(px, py, vertices, nearest, bestSegment);
    index = -10 - static_cast<int32_t>(bestSegment);
    return best;
}

void RestartClosedPointListAt(PointArray& contour, ge::Point2d& point) {
    if (contour.size() < 2 || !point.isFinite()) return;
    // A contour handed in without its closing repeat is closed first, so that its first vertex
    // is not lost when the list is rotated.
    PointArray& closed = contour;
    if (!WithinBoth(closed.front(), closed.back(), kSamePointTolerance)) closed.push_back(closed.front());
    Vertex foot;
    size_t segment = 0;
    NearestSegmentOf(point.x, point.y, closed, foot, segment);
    const ge::Point2d start(foot.x, foot.y);

    PointArray restarted;
    restarted.reserve(closed.size() + 1);
    restarted.push_back(start);
    restarted.insert(restarted.end(), closed.begin() + segment + 1, closed.end());
    restarted.insert(restarted.end(), closed.begin() + 1, closed.begin() + segment + 1);
    restarted.push_back(start);
    RemoveRepeatedPoints(restarted, kSamePointTolerance);
    contour = std::move(restarted);
    point = start;
}

}  // namespace kestrix
