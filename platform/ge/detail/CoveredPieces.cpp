#include "platform/ge/detail/CoveredPieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

namespace {

// Source pieces tried per raw piece, nearest first: enough for the neighbours of a jagged contour,
// few enough that a piece on the offset's edge, which none of them covers, costs little.
constexpr int kCoverCandidates = 12;

constexpr double kNoCover = std::numeric_limits<double>::infinity();

// The open span of t in which a + b·t > 0, narrowed into [lo, hi].
void NarrowToHalf(double a, double b, double& lo, double& hi) {
    if (b == 0.0) {
        if (!(a > 0.0)) lo = kNoCover;
        return;
    }
    const double t = -a / b;
    if (b > 0.0)
        lo = std::max(lo, t);
    else
        hi = std::min(hi, t);
}

// One source line piece as the convex shape that covers: the band between the perpendiculars
// at its ends (shrunk by `inset`), out to `reach` on both sides (`side` 0) or on its left (1) or
// right (-1) only, with a disk of radius reach about each end that is marked round (all points
// nearer than reach when both are and side is 0).
struct CoverShape {
    Point2d from;
    Point2d to;
    Vector2d unit;
    double length;
    double inset;
    double reach;
    double side;
    bool roundFrom;
    bool roundTo;

    bool contains(const Point2d& p) const {
        const Vector2d v = p - from;
        const double along = v.dotProduct(unit), across = unit.crossProduct(v);
        const bool within = side == 0.0 ? std::fabs(across) < reach : side * across > inset && side * across < reach;
        if (along > inset && along < length - inset && within) return true;
        return (roundFrom && p.distanceTo(from) < reach) || (roundTo && p.distanceTo(to) < reach);
    }

    // The span of t in which a + t·(b - a) lies inside; lo >= hi when there is none.
    std::pair<double, double> spanOn(const Point2d& a, const Point2d& b) const {
        const Vector2d d = b - a, v = a - from;
        const double along0 = v.dotProduct(unit), alongStep = d.dotProduct(unit);
        const double across0 = unit.crossProduct(v), acrossStep = unit.crossProduct(d);
        double lo = -kNoCover, hi = kNoCover;
        NarrowToHalf(along0 - inset, alongStep, lo, hi);
        NarrowToHalf(length - inset - along0, -alongStep, lo, hi);
        if (side == 0.0) {
            NarrowToHalf(reach - across0, -acrossStep, lo, hi);
            NarrowToHalf(reach + across0, acrossStep, lo, hi);
        } else {
            NarrowToHalf(side * across0 - inset, side * acrossStep, lo, hi);
            NarrowToHalf(reach - side * across0, -side * acrossStep, lo, hi);
        }
        // With its disks the shape need not be convex, but every disk holds the band's end that
        // it is centred on, so along a line the spans of the slices still join into one.
        for (int end = 0; end < 2; ++end) {
            if (!(end == 0 ? roundFrom : roundTo)) continue;
            const Vector2d f = a - (end == 0 ? from : to);
            const double qa = d.dotProduct(d), qb = 2.0 * f.dotProduct(d), qc = f.dotProduct(f) - reach * reach;
            if (!(qa > 0.0)) continue;
            const double disc = qb * qb - 4.0 * qa * qc;
            if (!(disc > 0.0)) continue;
            const double root = std::sqrt(disc);
            const double enter = (-qb - root) / (2.0 * qa), leave = (-qb + root) / (2.0 * qa);
            if (!(lo < hi)) {
                lo = enter;
                hi = leave;
            } else {
                lo = std::min(lo, enter);
                hi = std::max(hi, leave);
            }
        }
        return {lo, hi};
    }
};

// A convex corner polygon (mitre, squared-off mitre or chamfer triangle), shrunk by eps.
struct CoverPolygon {
    std::span<const Point2d> points;
    double inset;
    double sign;  // of its area: which side of its edges is inside

    static CoverPolygon Of(std::span<const Point2d> points, double inset) {
        double area = 0.0;
        for (size_t i = 0; i < points.size(); ++i)
            area += points[i].asVector().crossProduct(points[(i + 1) % points.size()].asVector());
        return {points, inset, area >= 0.0 ? 1.0 : -1.0};
    }
    template <class Edge>
    void forEdges(Edge&& edge) const {
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector2d along = points[(i + 1) % points.size()] - points[i];
            const double length = along.length();
            if (length > 0.0) edge(points[i], along * (sign / length));
        }
    }
    bool contains(const Point2d& p) const {
        bool inside = true;
        forEdges([&](const Point2d& a, const Vector2d& unit) { inside = inside && unit.crossProduct(p - a) > inset; });
        return inside;
    }
    std::pair<double, double> spanOn(const Point2d& a, const Point2d& b) const {
        double lo = -kNoCover, hi = kNoCover;
        forEdges([&](const Point2d& from, const Vector2d& unit) {
            NarrowToHalf(unit.crossProduct(a - from) - inset, unit.crossProduct(b - a), lo, hi);
        });
        return {lo, hi};
    }
};

// An arc is taken in slices of at most this turn, each whole by one shape: the triangle of a
// slice's ends and the meeting point of its end tangents holds the slice, and the shapes are convex
// near it.
constexpr double kCoverArcSlice = kPi / 8.0;
constexpr int kCoverArcSlices = 16;

// The triangles of the slices of the arc, three points each; 0 when it has too many slices.
int ArcSliceTriangles(const Primitive& arc, Point2d* points) {
    const int slices = std::max(1, static_cast<int>(std::ceil(std::fabs(arc.sweep) / kCoverArcSlice - 1e-9)));
    if (slices > kCoverArcSlices) return 0;
    const double step = arc.sweep / slices, stretch = arc.radius / std::cos(step / 2.0);
    const auto at = [&](double angle, double radius) {
        return arc.center + Vector2d(std::cos(angle), std::sin(angle)) * radius;
    };
    for (int k = 0; k < slices; ++k) {
        const double from = arc.startAngle + k * step;
        points[3 * k] = k == 0 ? arc.start : at(from, arc.radius);
        points[3 * k + 1] = at(from + step / 2.0, stretch);
        points[3 * k + 2] = k + 1 == slices ? arc.end : at(from + step, arc.radius);
    }
    return slices;
}

bool SpansCoverUnit(std::vector<std::pair<double, double>>& spans) {
    std::sort(spans.begin(), spans.end());
    double reached = 0.0;
    bool started = false;
    for (const auto& [lo, hi] : spans) {
        if (!(lo < (started ? reached : 0.0))) return false;  // a gap, or t = 0 left out
        reached = started ? std::max(reached, hi) : hi;
        started = true;
        if (reached > 1.0) return true;
    }
    return false;
}

}  // namespace

int MarkCoveredPieces(const std::vector<Primitive>& source, bool closed, const RawOffsetPath& path,
                      const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered) {
    const std::vector<RawPiece>& raw = path.pieces;
    covered.assign(raw.size(), 0);
    const double distance = std::fabs(settings.distance), eps = settings.eps;
    // Well clear of the pieces that meet the area's edge: those lie at the distance exactly.
    const double reach = distance - 64.0 * eps;
    if (!(reach > 0.0)) return 0;
    const bool round = settings.corner == OffsetCrvExtType::kFillet;
    work.boxes.clear();
    for (const Primitive& piece : source) work.boxes.push_back(piece.isArc ? BoundBlock2d() : piece.bounds());
    work.tree.assign(work.boxes);
    // The disks about the vertices that the offsets meet across belong to the area of an open
    // chain's chamfered or extended offset, not to that of a closed one (GEOS's buffer).
    const auto disk = [&](int s) { return round || (!closed && s >= 0 && path.reachedVertex[s]); };
    // GEOS's buffer of a closed chain with chamfered or extended corners sweeps the bands on the
    // offset side only: the other side's band may reach out of a thin neck of the figure.
    const double side = round || !closed ? 0.0 : (settings.distance > 0.0 ? 1.0 : -1.0);
    const auto shapeOf = [&](int s) {
        const Primitive& piece = source[s];
        const Vector2d d = piece.end - piece.start;
        const double length = d.length();
        return CoverShape{piece.start, piece.end, d / length, length, eps, reach, side, disk(s - 1), disk(s)};
    };
    // Extended corners reach out to the mitre limit from the vertex.
    const double searchReach =
        round ? reach : (settings.corner == OffsetCrvExtType::kExtend ? kMitreLimit + 1.0 : 2.0) * distance;
    int count = 0;
    for (size_t k = 0; k < raw.size(); ++k) {
        const RawPiece& piece = raw[k];
        if (piece.mustDrop) continue;
        const Primitive& geom = piece.geom;
        const double length = geom.length();
        if (!(length > eps)) continue;
        Point2d triangles[3 * kCoverArcSlices];
        const int slices = geom.isArc ? ArcSliceTriangles(geom, triangles) : 0;
        if (geom.isArc && slices == 0) continue;
        uint32_t slicesLeft = (uint32_t{1} << slices) - 1;  // of an arc: the slices no shape has taken yet
        work.spans.clear();
        int tried = 0;
        bool done = false;
        // Takes the piece, or a slice of it, when the shape holds it.
        const auto tryShape = [&](const auto& shape) {
            if (geom.isArc) {
                for (int k = 0; k < slices; ++k)
                    if ((slicesLeft >> k & 1) && shape.contains(triangles[3 * k]) &&
                        shape.contains(triangles[3 * k + 1]) && shape.contains(triangles[3 * k + 2]))
                        slicesLeft &= ~(uint32_t{1} << k);
                done = slicesLeft == 0;
            } else {
                const auto span = shape.spanOn(geom.start, geom.end);
                if (span.first < span.second) {
                    work.spans.push_back(span);
                    done = span.first < 0.0 && span.second > 1.0;
                }
            }
        };
        work.tree.nearestFirst(geom.pointAt(0.5), searchReach + length / 2.0, work.heap, [&](int s, double) {
            // A connector runs through the vertex of the two pieces that meet there, yet may be a
            // bit of the edge where short pieces leave a notch: those two never cover it.
            if (s == piece.origin || s == piece.exemptA || s == piece.exemptB || s == piece.vertexIn ||
                s == piece.vertexOut)
                return true;
            if (source[s].length() > 2.0 * eps) tryShape(shapeOf(s));
            // The corner polygon at the piece's end, unless the raw piece is one of its sides.
            const int corner = path.cornerAfter[s];
            if (!done && corner >= 0 && !round && !(closed && settings.corner == OffsetCrvExtType::kChamfer) &&
                piece.exemptA != s)
                tryShape(CoverPolygon::Of(path.corners[corner], eps));
            return !done && ++tried < kCoverCandidates;
        });
        if (!done && !geom.isArc && work.spans.size() > 1) done = SpansCoverUnit(work.spans);
        if (done) {
            covered[k] = 1;
            ++count;
        }
    }
    return count;
}

}  // namespace ge::detail
