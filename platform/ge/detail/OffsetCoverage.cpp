#include "platform/ge/detail/OffsetCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

namespace {

// Source pieces tried per raw piece, nearest first: enough for the neighbours of a jagged contour,
// few enough that a piece on the offset's edge, which none of them covers, costs little.
constexpr int kCoverCandidates = 12;
// Where the raw path crowds through one spot (a run of short sides offset by the radius of the
// arc they follow: every side's offset passes within a hair of the arc's centre), each piece there
// is covered only by the bands of sides a quarter turn away, which are no nearer to it than the
// hundreds of others; the next piece is mostly covered by the same ones, so the sources that took
// part of a piece are tried first on the next.
constexpr int kRecentHolders = 2;

// Pieces on the offset's edge, as nearly all of a plain offset's are, are covered by nothing, and
// the search among the nearest sources finds nothing for them; where the contour crowds (the tips
// of a ring of thin spikes) each such search opens hundreds of boxes, half the time of the whole
// offset. After this many searches in a row took nothing more of their pieces, only every
// kSearchEvery-th piece searches, until one takes something again. No piece is ever counted
// covered that is not, so what is passed over is left to the trimming.
constexpr int kFruitlessSearches = 32;
constexpr int kSearchEvery = 16;

constexpr double kNoCover = std::numeric_limits<double>::infinity();

// Candidates nearer than one another by less than this (times the distance) count as equally
// near: an offset's piece lies at the distance from many short pieces of a large arc at once.
constexpr double kCandidateSlack = 1e-2;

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
// Where covered stretches of an arc are split off, finer slices: the tips of a jagged contour's
// round corners lie across many others and over the next tips, which cover all of each tip but
// a bit of it.
constexpr double kSplitArcSlice = kPi / 32.0;
constexpr int kSplitArcSlices = 64;
// The end of a run of taken slices is then moved on into the untaken slices beside it, by steps
// that start at half a slice, down to this many halvings, as far as the shapes tried hold the arc.
// The bit of a tip that stays lies between the next tips' arcs, which cross it; a whole slice of
// it would be crossed by the arcs of as many tips as fit in its width, and those grow in number
// with the contour's.
constexpr int kRefineLevels = 8;
// Steps tried by one walk, at most, held or not.
constexpr int kMostRefineSteps = 96;

// The triangles of the slices of the arc, three points each; 0 when it has too many slices.
int ArcSliceTriangles(const Primitive& arc, Point2d* points, double sliceTurn, int mostSlices) {
    const int slices = std::max(1, static_cast<int>(std::ceil(std::fabs(arc.sweep) / sliceTurn - 1e-9)));
    if (slices > mostSlices) return 0;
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

// How much of [0, 1] the spans cover together; sorts them.
double CoveredLength(std::vector<std::pair<double, double>>& spans) {
    std::sort(spans.begin(), spans.end());
    double total = 0.0, reached = 0.0;
    for (const auto& [lo, hi] : spans) {
        const double from = std::max({lo, reached, 0.0}), to = std::min(hi, 1.0);
        if (to > from) {
            total += to - from;
            reached = to;
        }
    }
    return total;
}

// Source pieces this many either side of a corner or connector piece's own are tried too: the
// next corners' polygons and the bands of the next vertices' sides cover most of it where the
// contour is jagged, though their pieces are not among the nearest to its middle.
constexpr int kCoverNeighbours = 4;

// A covered stretch of a line stops this far (times eps) short of where the shapes that hold it
// end, so that it lies wholly inside them; shorter ones are left uncovered.
constexpr double kStretchMargin = 16.0;
constexpr double kShortestStretch = 256.0;

// The spans (sorted) as the stretches of [0, 1] they cover together, kept when long enough.
void AddCoveredStretches(int piece, double length, double eps, const std::vector<std::pair<double, double>>& spans,
                         std::vector<CoverageWork::Stretch>& stretches) {
    const double margin = kStretchMargin * eps / length, shortest = kShortestStretch * eps / length;
    // Nor is what stays between them, or beside them, shorter.
    double free = 0.0;  // where the next covered stretch may start
    const auto add = [&](double lo, double hi) {
        const double from = lo < 0.0 ? 0.0 : std::max(lo + margin, free + shortest);
        const double to = hi > 1.0 ? 1.0 : std::min(hi - margin, 1.0 - shortest);
        if (to - from > shortest) {
            stretches.push_back({piece, from, to});
            free = to;
        }
    };
    bool open = false;
    double lo = 0.0, hi = 0.0;
    for (const auto& [a, b] : spans) {
        if (!(a < b)) continue;
        if (open && a < hi) {
            hi = std::max(hi, b);
            continue;
        }
        if (open) add(lo, hi);
        lo = a;
        hi = b;
        open = true;
    }
    if (open) add(lo, hi);
}

int MarkCovered(const std::vector<Primitive>& source, bool closed, const RawOffsetPath& path,
                const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered, bool stretches,
                const ConvexStretches* convex);

// How far the corner polygons reach from their vertices, at most.
double CornerReach(const std::vector<Primitive>& source, const RawOffsetPath& path) {
    double farthest2 = 0.0;
    for (size_t s = 0; s < source.size(); ++s) {
        if (path.cornerAfter[s] < 0) continue;
        for (const Point2d& point : path.corners[path.cornerAfter[s]]) {
            const Vector2d out = point - source[s].end;
            farthest2 = std::max(farthest2, out.dotProduct(out));
        }
    }
    return std::sqrt(farthest2);
}

// Moves `from`, the end of a covered stretch of the arc (a fraction along it), towards `limit`
// in steps that start at half of `slice`, wherever holds(triangle, bulged) takes the bit of arc
// between: the triangle of its ends and the meeting point of their tangents holds it. A step that
// is not held is halved. Where the tips of a jagged contour crowd closer than a slice, the nearest
// tips' disks hold the arc near its apex, but only in bits far shorter than a slice (a bit's
// triangle bulges out with the square of its length): while the last step not held failed only
// there (`bulged`: a shape held both its ends), a step held is taken again, and the walk may go
// on over several untaken slices. Otherwise each step is halved, held or not, as a search for
// where the shapes stop holding the arc.
template <class Holds>
double ReachCover(const Primitive& arc, double from, double limit, double slice, Holds&& holds) {
    const auto at = [&](double angle, double radius) {
        return arc.center + Vector2d(std::cos(angle), std::sin(angle)) * radius;
    };
    double step = (limit > from ? slice : -slice) / 2.0;
    bool walking = true;
    for (int level = 0, steps = 0; level < kRefineLevels && steps < kMostRefineSteps; ++steps) {
        const double next = from + step;
        bool held = false, bulged = false;
        if ((limit - next) * step >= 0.0) {
            const double a0 = arc.startAngle + from * arc.sweep, a1 = arc.startAngle + next * arc.sweep;
            const Point2d triangle[3] = {
                at(a0, arc.radius), at((a0 + a1) / 2.0, arc.radius / std::cos((a1 - a0) / 2.0)), at(a1, arc.radius)};
            held = holds(triangle, bulged);
        }
        if (held) from = next;
        if (!held) walking = bulged;
        if (!held || !walking) {
            step /= 2.0;
            ++level;
        }
    }
    return from;
}

}  // namespace

int MarkCoveredPieces(const std::vector<Primitive>& source, bool closed, const RawOffsetPath& path,
                      const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered) {
    return MarkCovered(source, closed, path, settings, work, covered, false, nullptr);
}

int MarkAndSplitCoveredPieces(const std::vector<Primitive>& source, bool closed, RawOffsetPath& path,
                              const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered,
                              std::vector<int>& parent, const ConvexStretches* stretches) {
    int count = MarkCovered(source, closed, path, settings, work, covered, true, stretches);
    const std::vector<RawPiece>& raw = path.pieces;
    parent.resize(raw.size());
    for (size_t k = 0; k < raw.size(); ++k) parent[k] = static_cast<int>(k);
    if (work.stretches.empty()) return count;
    std::vector<RawPiece>& split = work.pieces;
    split.clear();
    split.reserve(raw.size() + 2 * work.stretches.size());
    std::vector<char> marks;
    marks.reserve(raw.size() + 2 * work.stretches.size());
    parent.clear();
    size_t next = 0;  // the next covered stretch (they come by piece, then along it)
    for (size_t k = 0; k < raw.size(); ++k) {
        const RawPiece& piece = raw[k];
        double at = 0.0;
        const auto add = [&](double to, bool cover) {
            RawPiece stretch = piece;
            stretch.geom = piece.geom.sub(at, to);
            stretch.geom.start = split.empty() || at == 0.0 ? piece.geom.start : split.back().geom.end;
            if (to == 1.0) stretch.geom.end = piece.geom.end;
            split.push_back(stretch);
            marks.push_back(cover ? 1 : covered[k]);
            parent.push_back(static_cast<int>(k));
            count += cover;
            at = to;
        };
        for (; next < work.stretches.size() && work.stretches[next].piece == static_cast<int>(k); ++next) {
            const CoverageWork::Stretch& stretch = work.stretches[next];
            if (stretch.from > at) add(stretch.from, false);
            add(stretch.to, true);
        }
        if (at < 1.0) add(1.0, false);
    }
    path.pieces.swap(split);
    covered.swap(marks);
    return count;
}

namespace {

int MarkCovered(const std::vector<Primitive>& source, bool closed, const RawOffsetPath& path,
                const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered, bool stretches,
                const ConvexStretches* convex) {
    const std::vector<RawPiece>& raw = path.pieces;
    covered.assign(raw.size(), 0);
    work.stretches.clear();
    const double distance = std::fabs(settings.distance), eps = settings.eps;
    // Well clear of the pieces that meet the area's edge: those lie at the distance exactly.
    const double reach = distance - 64.0 * eps;
    if (!(reach > 0.0)) return 0;
    const bool round = settings.corner == OffsetCrvExtType::kFillet;
    work.boxes.clear();
    work.boxes.reserve(source.size());
    for (const Primitive& piece : source) work.boxes.push_back(piece.isArc ? BoundBlock2d() : piece.bounds());
    work.tree.assign(work.boxes);
    // The disks about the vertices that the offsets are joined through belong to the area of an
    // open chain's chamfered or extended offset, not to that of a closed one (GEOS's buffer).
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
    const bool polygons = !round && !(closed && settings.corner == OffsetCrvExtType::kChamfer);
    // No shape reaches farther from its source piece than this. The corners of a gentle curve
    // drawn in short sides, extended, reach barely past the distance, while the bound that the
    // mitre limit sets is several times it: within that, every piece on the edge of a large
    // offset found a dozen pieces across the curve to try, none of which could cover it.
    const double searchReach = polygons ? std::max(reach, CornerReach(source, path)) : reach;
    const int sourceCount = static_cast<int>(source.size());
    // Along an open chain the pieces of a raw piece's own convex stretch, which lie at the distance
    // from it, are passed over: the ties that the slack breaks are few, and it only costs there.
    const double slack = convex ? 0.0 : kCandidateSlack * distance;
    // Not round a closed chain with chamfered corners, where the corners' triangles do not count
    // as covering: split so, such offsets lost stretches of their edge (jagged rings and random
    // stars against GEOS), for a reason not yet found.
    const bool split = stretches && !(closed && settings.corner == OffsetCrvExtType::kChamfer);
    int count = 0;
    // The sources whose shapes took part of the last piece tried, tried first on the next.
    int recent[kRecentHolders];
    int recentCount = 0;
    int fruitless = 0;    // searches among the nearest in a row that took nothing more
    int sinceSearch = 0;  // pieces that went without one since
    for (size_t k = 0; k < raw.size(); ++k) {
        const RawPiece& piece = raw[k];
        if (piece.mustDrop) continue;
        const Primitive& geom = piece.geom;
        const double length = geom.length();
        if (!(length > eps)) continue;
        Point2d triangles[3 * kSplitArcSlices];
        const int slices = !geom.isArc ? 0
                           : split     ? ArcSliceTriangles(geom, triangles, kSplitArcSlice, kSplitArcSlices)
                                       : ArcSliceTriangles(geom, triangles, kCoverArcSlice, kCoverArcSlices);
        if (geom.isArc && slices == 0) continue;
        // Of an arc: the slices no shape has taken yet.
        uint64_t slicesLeft = slices == 64 ? ~uint64_t{0} : (uint64_t{1} << slices) - 1;
        work.spans.clear();
        int tried = 0;
        bool done = false;
        // Takes the piece, or a slice of it, when the shape holds it.
        const auto tryShape = [&](const auto& shape) {
            if (geom.isArc) {
                for (int k = 0; k < slices; ++k)
                    if ((slicesLeft >> k & 1) && shape.contains(triangles[3 * k]) &&
                        shape.contains(triangles[3 * k + 1]) && shape.contains(triangles[3 * k + 2]))
                        slicesLeft &= ~(uint64_t{1} << k);
                done = slicesLeft == 0;
            } else {
                const auto span = shape.spanOn(geom.start, geom.end);
                if (span.first < span.second) {
                    work.spans.push_back(span);
                    done = span.first < 0.0 && span.second > 1.0;
                }
            }
        };
        // Calls take(shape) for the shapes of source piece s, until it returns false.
        const auto forShapes = [&](int s, auto&& take) {
            if (source[s].length() > 2.0 * eps && !take(shapeOf(s))) return;
            // The corner polygon at the piece's end, unless the raw piece is one of its sides.
            const int corner = path.cornerAfter[s];
            if (corner >= 0 && polygons && piece.exemptA != s) take(CoverPolygon::Of(path.corners[corner], eps));
        };
        const IndexRange ownStretch = convex ? convex->of(piece) : IndexRange();
        int candidates[kRecentHolders + 2 * kCoverNeighbours + 1 + kCoverCandidates];
        int holders[kRecentHolders];
        int holdersCount = 0;
        int candidateCount = 0;
        // Tries the shapes of source piece s; false when the piece is covered.
        const auto trySource = [&](int s) {
            // A connector runs through the vertex of the two pieces that meet there, yet may be a
            // bit of the edge where short pieces leave a notch: those two never cover it.
            if (s == piece.origin || s == piece.exemptA || s == piece.exemptB || s == piece.vertexIn ||
                s == piece.vertexOut || ownStretch.holds(s))
                return true;
            if (candidateCount < static_cast<int>(std::size(candidates))) candidates[candidateCount++] = s;
            const size_t spansBefore = work.spans.size();
            const uint64_t slicesBefore = slicesLeft;
            forShapes(s, [&](const auto& shape) {
                tryShape(shape);
                return !done;
            });
            if ((work.spans.size() > spansBefore || slicesLeft != slicesBefore) && holdersCount < kRecentHolders &&
                std::find(holders, holders + holdersCount, s) == holders + holdersCount)
                holders[holdersCount++] = s;
            return !done;
        };
        // Whether one of the shapes tried holds the triangle whole; the source whose shape held
        // the last one is asked first, as it mostly holds the next.
        int holder = 0;
        const auto holds = [&](const Point2d* triangle, bool& bulged) {
            bool held = false;
            for (int c = 0; c < candidateCount && !held; ++c) {
                const int asked = c == 0 ? holder : c == holder ? 0 : c;
                forShapes(candidates[asked], [&](const auto& shape) {
                    const bool ends = shape.contains(triangle[0]) && shape.contains(triangle[2]);
                    held = ends && shape.contains(triangle[1]);
                    bulged = bulged || (ends && !held);
                    return !held;
                });
                if (held) holder = asked;
            }
            return held;
        };
        // The neighbours along the chain first: where they cover the piece, as they mostly do
        // where the contour is jagged, the search among the many pieces nearly as near is spared.
        for (int r = 0; r < recentCount && !done; ++r) trySource(recent[r]);
        const int own = piece.origin >= 0 ? piece.origin : piece.exemptA >= 0 ? piece.exemptA : piece.vertexIn;
        if (stretches && own >= 0)
            for (int step = -kCoverNeighbours; step <= kCoverNeighbours && !done; ++step) {
                int s = own + step;
                if (closed) s = (s % sourceCount + sourceCount) % sourceCount;
                if (s >= 0 && s < sourceCount && !source[s].isArc) trySource(s);
            }
        if (!done && !geom.isArc && work.spans.size() > 1) done = SpansCoverUnit(work.spans);
        if (!done && (fruitless < kFruitlessSearches || ++sinceSearch == kSearchEvery)) {
            sinceSearch = 0;
            const double lengthBefore = geom.isArc ? 0.0 : CoveredLength(work.spans);
            const uint64_t slicesBefore = slicesLeft;
            work.tree.nearestFirst(
                geom.pointAt(0.5), searchReach + length / 2.0, work.heap,
                [&](int s, double) { return trySource(s) && ++tried < kCoverCandidates; }, slack, ownStretch);
            // Of a line, more than a stretch too short to be split off counts.
            const bool took =
                done || slicesLeft != slicesBefore ||
                (!geom.isArc && CoveredLength(work.spans) > lengthBefore + kShortestStretch * eps / length);
            fruitless = took ? 0 : fruitless + 1;
        }
        if (!done && !geom.isArc && work.spans.size() > 1) done = SpansCoverUnit(work.spans);
        std::copy(holders, holders + holdersCount, recent);
        recentCount = holdersCount;
        if (done) {
            covered[k] = 1;
            ++count;
        } else if (split && !geom.isArc && !work.spans.empty()) {
            std::sort(work.spans.begin(), work.spans.end());
            AddCoveredStretches(static_cast<int>(k), length, eps, work.spans, work.stretches);
        } else if (split && geom.isArc) {
            // Runs of taken slices, as spans just inside them (a slice is held whole by its shape).
            // Each run's ends walk into the untaken slices on either side, as far as the runs
            // beside them (or the arc's ends) or as far as the last run's end walked; runs that
            // meet join.
            work.spans.clear();
            const double slice = 1.0 / slices;
            double reached = 0.0;  // by the last run's end
            for (int first = 0; first < slices;) {
                if (slicesLeft >> first & 1) {
                    ++first;
                    continue;
                }
                int last = first;
                while (last + 1 < slices && !(slicesLeft >> (last + 1) & 1)) ++last;
                int following = last + 1;
                while (following < slices && (slicesLeft >> following & 1)) ++following;
                const double from = first * slice, to = (last + 1) * slice, after = following * slice;
                const double lo = first == 0        ? -1.0
                                  : reached >= from ? reached
                                                    : ReachCover(geom, from, reached, slice, holds);
                const double hi = last + 1 == slices ? 2.0 : ReachCover(geom, to, after, slice, holds);
                work.spans.emplace_back(lo, hi);
                reached = hi;
                first = last + 1;
            }
            AddCoveredStretches(static_cast<int>(k), length, eps, work.spans, work.stretches);
        }
    }
    return count;
}

}  // namespace

}  // namespace ge::detail
