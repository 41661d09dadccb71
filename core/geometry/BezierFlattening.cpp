#include "core/geometry/BezierFlattening.h"

#include <algorithm>
#include <cmath>

#include "core/geometry/BezierMath.h"
#include "core/geometry/CurveOperations.h"

namespace ux::bezier {

namespace {

// The flattened polyline's own near-duplicate distance, and the floor of the flattening
// tolerance that keeps a tiny step from exploding the point count.
constexpr double kNearDuplicate = 0.0001;
constexpr double kToleranceFloor = 0.0001;
constexpr double kSampleDuplicate = 1e-8;

bool Near(ge::Point2d a, ge::Point2d b, double tol) { return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol; }

bool FinitePoint(ge::Point2d p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void AppendWithoutRepeat(std::vector<ge::Point2d>& out, ge::Point2d p) {
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
}

ge::Point2d Mid(ge::Point2d a, ge::Point2d b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Appends the control polygon of the flat pieces of one cubic without its first point, exactly
// equal neighbours reduced to one.
void AppendFlatPieces(const std::array<ge::Point2d, 4>& piece, double tol, int depth, std::vector<ge::Point2d>& out) {
    if (depth >= kMaxHalvingDepth || IsCubicFlat(piece[0], piece[1], piece[2], piece[3], tol)) {
        for (size_t i = 1; i < 4; ++i) AppendWithoutRepeat(out, piece[i]);
        return;
    }
    const auto halves = SplitCubicAtHalf(piece[0], piece[1], piece[2], piece[3]);
    AppendFlatPieces({halves[0], halves[1], halves[2], halves[3]}, tol, depth + 1, out);
    AppendFlatPieces({halves[3], halves[4], halves[5], halves[6]}, tol, depth + 1, out);
}

// Appends a run S, C1, C2, E1, C3, C4, E2, … flattened, without S itself; points that complete
// no segment are kept as they are.
template <class PointOf>
void AppendFlattenedRun(size_t count, PointOf&& at, double tol, std::vector<ge::Point2d>& out) {
    size_t k = 0;
    for (; 3 * k + 3 < count; ++k)
        AppendFlatPieces({at(3 * k), at(3 * k + 1), at(3 * k + 2), at(3 * k + 3)}, tol, 0, out);
    for (size_t i = 3 * k + 1; i < count; ++i) AppendWithoutRepeat(out, at(i));
}

// Of two consecutive points less than kNearDuplicate apart, the later one goes.
void RemoveLaterNearDuplicates(std::vector<ge::Point2d>& points) {
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i)
        if (i == 0 || !Near(points[i - 1], points[i], kNearDuplicate)) points[kept++] = points[i];
    points.resize(kept);
}

// The polyline of FlattenMarkedPolygon: each run of equal marks with the item before it, runs of
// mark 0 kept, runs of mark 1 flattened, then the later of near-duplicate neighbours dropped.
void FlattenedPolylineInto(std::span<const MarkedPoint> list, double tol, std::vector<ge::Point2d>& out) {
    out.clear();
    if (list.empty()) return;
    out.reserve(list.size() * 4);
    out.push_back(list.front().xy);
    // Every run starts at the item before it, which is already the last point out.
    for (size_t begin = 1; begin < list.size();) {
        size_t end = begin;
        while (end < list.size() && list[end].mark == list[begin].mark) ++end;
        if (list[begin].mark == 0) {
            for (size_t i = begin; i < end; ++i) out.push_back(list[i].xy);
        } else {
            AppendFlattenedRun(
                end - begin + 1, [&](size_t i) { return list[begin - 1 + i].xy; }, tol, out);
        }
        begin = end;
    }
    RemoveLaterNearDuplicates(out);
}

std::vector<ge::Point2d> FlattenedPolyline(std::span<const MarkedPoint> list, double tol) {
    std::vector<ge::Point2d> out;
    FlattenedPolylineInto(list, tol, out);
    return out;
}

void MarkedControlListInto(std::span<const ge::Point2d> chain, std::vector<MarkedPoint>& list) {
    list.clear();
    if (chain.empty()) return;
    list.push_back({chain[0], 0});
    for (size_t k = 0; k < SegmentCount(chain.size()); ++k) {
        const Segment s = SegmentAt(chain, k);
        if (IsStraight(s)) {
            list.push_back({s.p3, 0});
        } else {
            list.push_back({s.p1, 1});
            list.push_back({s.p2, 1});
            list.push_back({s.p3, 1});
        }
    }
}

}  // namespace

bool SampleBezierInto(std::span<const ge::Point2d> chain, double step, std::vector<MarkedPoint>& list,
                      std::vector<ge::Point2d>& samples) {
    const size_t used = 3 * SegmentCount(chain.size()) + 1;
    if (chain.empty() || !std::all_of(chain.begin(), chain.begin() + used, FinitePoint)) return false;
    MarkedControlListInto(chain, list);
    FlattenedPolylineInto(list, step > kToleranceFloor ? step : kToleranceFloor, samples);
    RemoveNearDuplicatePoints(samples, kSampleDuplicate);
    return true;
}

std::optional<std::vector<ge::Point2d>> SampleBezier(std::span<const ge::Point2d> chain, double step) {
    std::vector<MarkedPoint> list;
    std::vector<ge::Point2d> samples;
    if (!SampleBezierInto(chain, step, list, samples)) return std::nullopt;
    return samples;
}

std::vector<MarkedPoint> MarkedControlList(std::span<const ge::Point2d> chain) {
    std::vector<MarkedPoint> list;
    MarkedControlListInto(chain, list);
    return list;
}

void FlattenMarkedPolygon(std::vector<MarkedPoint>& list, double tol) {
    if (list.empty()) return;
    const std::vector<ge::Point2d> polyline = FlattenedPolyline(list, tol);
    list.clear();
    for (const ge::Point2d& p : polyline) list.push_back({p, 0});
}

std::vector<ge::Point2d> FlattenCubicRun(std::span<const ge::Point2d> run, double tol) {
    std::vector<ge::Point2d> out;
    if (run.empty()) return out;
    out.push_back(run[0]);
    AppendFlattenedRun(
        run.size(), [&](size_t i) { return run[i]; }, tol, out);
    return out;
}

std::vector<ge::Point2d> SubdivideCubicUntilFlat(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3,
                                                 double tol) {
    std::vector<ge::Point2d> out{p0};
    AppendFlatPieces({p0, p1, p2, p3}, tol, 0, out);
    return out;
}

bool IsCubicFlat(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3, double tol) {
    const ge::Point2d d{p3.x - p0.x, p3.y - p0.y};
    const double chordSquared = d.x * d.x + d.y * d.y;
    if (chordSquared == 0.0) return DistanceBetween(p0, p1) <= tol && DistanceBetween(p0, p2) <= tol;
    const auto offChord = [&](ge::Point2d p) { return d.y * (p.x - p0.x) - d.x * (p.y - p0.y); };
    const double c1 = offChord(p1), c2 = offChord(p2), limit = tol * tol * chordSquared;
    return c1 * c1 <= limit && c2 * c2 <= limit;
}

std::array<ge::Point2d, 7> SplitCubicAtHalf(ge::Point2d p0, ge::Point2d p1, ge::Point2d p2, ge::Point2d p3) {
    const ge::Point2d m01 = Mid(p0, p1), m12 = Mid(p1, p2), m23 = Mid(p2, p3);
    const ge::Point2d m012 = Mid(m01, m12), m123 = Mid(m12, m23);
    return {p0, m01, m012, Mid(m012, m123), m123, m23, p3};
}

void RemoveNearDuplicatePoints(std::vector<ge::Point2d>& points, double tol) {
    if (points.size() < 2) return;
    // Worked from the end in place: points[head] is the kept point that the next one towards the
    // start is compared with; everything from head on survives.
    const size_t last = points.size() - 1;
    size_t head = last;
    for (size_t i = last; i-- > 0;) {
        if (!Near(points[i], points[head], tol))
            points[--head] = points[i];
        else if (head != last)
            points[head] = points[i];  // the later point goes; this one takes its place
        // else: the later point is the list's last, which stays; this one goes.
    }
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(head));
}

}  // namespace ux::bezier
