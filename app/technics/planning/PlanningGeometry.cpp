#include "app/technics/planning/PlanningGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>

#include "commands/formats/io/RecordFields.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/base/Angles.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/Polyline2d.h"

namespace technics {

namespace {

constexpr double kRepeatedPointDistance = 1e-8;
constexpr double kDegreesToRadians = platform::kRadiansPerDegree;
// Crossings closer than 1e-5 in x count as one place: they are ordered by this quantised key,
// and ties keep the order in which the edges produced them.
constexpr double kCrossingKeyScale = 100000.0;

double Distance(const ge::Point2d& a, const ge::Point2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool SamePoint(const ge::Point2d& a, const ge::Point2d& b) { return a.x == b.x && a.y == b.y; }

// The code of two collinear segments: their four points sorted along the dominant axis of
// p1-p2 by a selection sort that swaps only on a strictly smaller value.
int32_t CollinearOverlapCode(const ge::Point2d (&points)[4]) {
    const bool alongX = (points[1].x - points[0].x) > (points[1].y - points[0].y);
    double values[4];
    int32_t numbers[4];
    for (int32_t i = 0; i < 4; ++i) {
        values[i] = alongX ? points[i].x : points[i].y;
        numbers[i] = i + 1;
    }
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = i + 1; j < 4; ++j) {
            if (values[j] < values[i]) {
                std::swap(values[i], values[j]);
                std::swap(numbers[i], numbers[j]);
            }
        }
    }
    const int32_t low = std::min(numbers[0], numbers[1]);
    const int32_t high = std::max(numbers[0], numbers[1]);
    if ((low == 1 && high == 2) || (low == 3 && high == 4)) return 0;
    return -(10 * numbers[1] + numbers[2]);
}

bool Above(double tag, double y) { return tag > y; }
bool Below(double tag, double y) { return tag < y; }

// The collinear case of the second pass at record i: a run of the outline along the line.
// Returns the index to go on from, or records.size() to stop.
size_t ResolveCollinearRun(const std::vector<LineCrossing>& records, size_t i, double y, std::vector<char>& keep,
                           int32_t& count) {
    const size_t n = records.size();
    if (n - i < 4) return n;
    size_t j = i + 2;
    while (j < n && records[j].tag != y) ++j;
    if (j == n) return n;
    const size_t first = records[j - 1].x == records[j].x ? j - 1 : j;
    const size_t second = first + 1;
    if (second >= n) return n;
    if (first != i + 2) {
        for (size_t k = i + 2; k <= second; ++k) keep[k] = 0;
        return second + 1;
    }
    const double before = records[i].tag != y ? records[i].tag : records[i + 1].tag;
    const double after = records[first].tag != y ? records[first].tag : records[second].tag;
    keep[i] = keep[i + 1] = keep[first] = keep[second] = 0;
    const bool sameSide = (Above(before, y) && Above(after, y)) || (Below(before, y) && Below(after, y));
    if (sameSide) {
        if (count % 2 == 0) {
            keep[i] = keep[first] = 1;
            count += 2;
        }
    } else {
        keep[count % 2 == 0 ? i : first] = 1;
        count += 1;
    }
    return second + 1;
}

// Orders the records by their quantised x, ties in their order. The few records of a small
// outline are sorted in place: a stable sort would ask for a buffer per outline and line. A
// record without a number leaves the keys without an order, and so to the library's sort.
void SortCrossingRecords(std::vector<LineCrossing>& records) {
    const auto key = [](const LineCrossing& r) { return std::floor(r.x * kCrossingKeyScale); };
    constexpr size_t kInPlaceRecords = 32;
    const bool ordered =
        std::none_of(records.begin(), records.end(), [](const LineCrossing& r) { return std::isnan(r.x); });
    if (records.size() > kInPlaceRecords || !ordered) {
        std::stable_sort(records.begin(), records.end(),
                         [&key](const LineCrossing& a, const LineCrossing& b) { return key(a) < key(b); });
        return;
    }
    for (size_t i = 1; i < records.size(); ++i) {
        const LineCrossing moving = records[i];
        const double movingKey = key(moving);
        size_t j = i;
        for (; j > 0 && movingKey < key(records[j - 1]); --j) records[j] = records[j - 1];
        records[j] = moving;
    }
}

// Sorts the records, drops the inner ends of collinear pieces meeting at a vertex and applies
// the vertex rules; the kept x values go to xs.
void ResolveCrossings(std::vector<LineCrossing>& records, double y, std::vector<double>& xs, CrossingBuffers& buffers) {
    SortCrossingRecords(records);
    std::vector<LineCrossing>& kept = buffers.kept;
    kept.clear();
    for (size_t i = 0; i < records.size(); ++i) {
        if (i + 1 < records.size() && records[i].x == records[i + 1].x && records[i].tag == records[i + 1].tag &&
            records[i].tag == y) {
            ++i;
            continue;
        }
        kept.push_back(records[i]);
    }
    const size_t n = kept.size();
    std::vector<char>& keep = buffers.keep;
    keep.assign(n, 1);
    int32_t count = 0;
    size_t i = 0;
    while (i < n) {
        if (kept[i].tag == kProperCrossingTag) {
            ++count;
            ++i;
            continue;
        }
        if (i + 1 >= n) break;
        const double a = kept[i].tag;
        const double b = kept[i + 1].tag;
        if (a != y && b != y) {
            if ((Above(a, y) && Above(b, y)) || (Below(a, y) && Below(b, y))) {
                keep[i] = keep[i + 1] = 0;
            } else {
                keep[i] = 0;
                ++count;
            }
            i += 2;
            continue;
        }
        i = ResolveCollinearRun(kept, i, y, keep, count);
    }
    for (size_t k = 0; k < n; ++k) {
        if (keep[k]) xs.push_back(kept[k].x);
    }
}

// Adds the records of edge (a, b) met by the scan segment p1-p2.
void AddEdgeCrossings(const ge::Point2d& p1, const ge::Point2d& p2, const ge::Point2d& a, const ge::Point2d& b,
                      std::vector<LineCrossing>& records) {
    const double y = p2.y;
    if ((a.y > y && b.y > y) || (a.y < y && b.y < y)) return;
    ge::Point2d at;
    const int32_t code = IntersectSegments(p1, p2, a, b, at);
    if (code == kProperCrossing) {
        records.push_back({at.x, kProperCrossingTag});
    } else if (code == 3) {
        records.push_back({a.x, b.y});
    } else if (code == 4) {
        records.push_back({b.x, a.y});
    } else if (code < 0) {
        records.push_back({a.x, p1.y});
        records.push_back({b.x, p1.y});
    }
}

constexpr double kJointTolerance = 0.1;

bool Near(const ge::Point2d& a, const ge::Point2d& b) { return Distance(a, b) <= kJointTolerance; }

void Emit(kestrix::PointArray& run, kestrix::CurveList& curves) {
    if (run.empty()) return;
    curves.push_back(std::make_unique<ge::Polyline2d>(std::move(run)));
    run.clear();
}

// Appends the arc's samples to the run in the direction that continues it.
void AppendArcSamples(kestrix::PointArray samples, kestrix::PointArray& run) {
    if (!run.empty() && !samples.empty()) {
        bool reverse = Near(run.back(), samples.back());
        if (!reverse && !Near(run.back(), samples.front())) {
            std::reverse(run.begin(), run.end());
            reverse = Near(run.back(), samples.back());
        }
        if (reverse) std::reverse(samples.begin(), samples.end());
    }
    run.insert(run.end(), samples.begin(), samples.end());
}

// Any other member, discretised as an import item holding a copy of it.
void AppendDiscretised(const ge::Curve2d& member, const kestrix::DiscretizeOptions& options, kestrix::PointArray& run) {
    std::unique_ptr<ge::Curve2d> copy(static_cast<ge::Curve2d*>(member.copy().release()));
    kestrix::GeoCurveEntity wrapper(std::move(copy));
    kestrix::CurveList pieces;
    wrapper.ToPolylines(options, pieces);
    for (const auto& piece : pieces) {
        if (const auto* polyline = dynamic_cast<const ge::Polyline2d*>(piece.get()))
            run.insert(run.end(), polyline->points().begin(), polyline->points().end());
    }
}

}  // namespace

bool WithinLargestCoordinates(std::span<const ge::Point2d> points) {
    return std::all_of(points.begin(), points.end(), [](const ge::Point2d& p) {
        return kestrix::WithinLargestCoordinate(p.x) && kestrix::WithinLargestCoordinate(p.y);
    });
}

std::vector<kestrix::PointArray> PolylinePieces(kestrix::GeoEntity& item, double tolerance) {
    kestrix::DiscretizeOptions options;
    options.tolerance = tolerance;
    kestrix::CurveList curves;
    item.ToPolylines(options, curves);
    std::vector<kestrix::PointArray> pieces;
    for (const auto& curve : curves) {
        const auto* polyline = dynamic_cast<const ge::Polyline2d*>(curve.get());
        pieces.push_back(polyline ? polyline->points() : kestrix::PointArray{});
    }
    return pieces;
}

const ge::Polyline2d* PolylineOfItem(const kestrix::GeoEntity& item) {
    const auto* curve = dynamic_cast<const kestrix::GeoCurveEntity*>(&item);
    if (!curve || !curve->geoCurve || curve->geoCurve->type() != ge::EntityId::kPolyline2d) return nullptr;
    return static_cast<const ge::Polyline2d*>(curve->geoCurve.get());
}

double PointListLength(const kestrix::PointArray& points) {
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1], points[i]);
    return length;
}

void RemoveRepeatedPoints(kestrix::PointArray& points) {
    if (points.empty()) return;
    kestrix::PointArray kept{points.front()};
    for (size_t i = 1; i < points.size(); ++i) {
        if (Distance(points[i - 1], points[i]) >= kRepeatedPointDistance) kept.push_back(points[i]);
    }
    points = std::move(kept);
}

double PointToLineDistance(const ge::Point2d& p, const ge::Point2d& a, const ge::Point2d& b, ge::Point2d& foot) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0.0) {
        foot = a;
        return Distance(p, a);
    }
    const double s = (dx * (p.y - a.y) - dy * (p.x - a.x)) / lengthSquared;
    foot = ge::Point2d(p.x + dy * s, p.y - dx * s);
    return std::fabs(s) * std::sqrt(lengthSquared);
}

int32_t IntersectSegments(const ge::Point2d& p1, const ge::Point2d& p2, const ge::Point2d& p3, const ge::Point2d& p4,
                          ge::Point2d& out) {
    if ((SamePoint(p1, p3) && SamePoint(p2, p4)) || (SamePoint(p1, p4) && SamePoint(p2, p3))) {
        out = p1;
        return kSameSegment;
    }
    struct SharedEnd {
        const ge::Point2d& mine;
        const ge::Point2d& theirs;
        int32_t code;
    };
    for (const SharedEnd& end :
         {SharedEnd{p1, p3, 13}, SharedEnd{p1, p4, 14}, SharedEnd{p2, p3, 23}, SharedEnd{p2, p4, 24}}) {
        if (SamePoint(end.mine, end.theirs)) {
            out = end.mine;
            return end.code;
        }
    }
    const double d1x = p2.x - p1.x, d1y = p2.y - p1.y;
    const double wx = p3.x - p1.x, wy = p3.y - p1.y;
    const double d2x = p4.x - p3.x, d2y = p4.y - p3.y;
    const double det = d2x * d1y - d2y * d1x;
    if (det != 0.0) {
        const double t = (d2x * wy - d2y * wx) / det;
        const double u = (d1x * wy - d1y * wx) / det;
        const bool tInside = t > 0.0 && t < 1.0;
        const bool uInside = u > 0.0 && u < 1.0;
        if (tInside && uInside) {
            out = ge::Point2d(p1.x + t * d1x, p1.y + t * d1y);
            return kProperCrossing;
        }
        if (t == 0.0 || t == 1.0) {
            if (!uInside) return 0;
            out = t == 0.0 ? p1 : p2;
            return t == 0.0 ? 1 : 2;
        }
        if ((u == 0.0 || u == 1.0) && tInside) {
            out = u == 0.0 ? p3 : p4;
            return u == 0.0 ? 3 : 4;
        }
        return 0;
    }
    ge::Point2d foot;
    if (PointToLineDistance(p3, p1, p2, foot) != 0.0) return 0;
    return CollinearOverlapCode({p1, p2, p3, p4});
}

ge::Point2d RotatePointDegrees(const ge::Point2d& centre, const ge::Point2d& p, double degrees) {
    const double radius = Distance(centre, p);
    if (radius == 0.0) return centre;
    double angle = std::acos(std::clamp((p.x - centre.x) / radius, -1.0, 1.0));
    if (p.y - centre.y < 0.0) angle = 2.0 * M_PI - angle;
    angle += degrees * kDegreesToRadians;
    return ge::Point2d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

void IntersectScanLineWithEdges(std::span<const ge::Point2d> points, std::span<const uint32_t> edges, double x1,
                                double x2, double y, std::vector<double>& xs) {
    if (points.size() <= 3) return;
    CrossingBuffers buffers;
    IntersectScanLineWithEdges(points, edges, x1, x2, y, xs, buffers);
}

void IntersectScanLineWithEdges(std::span<const ge::Point2d> points, std::span<const uint32_t> edges, double x1,
                                double x2, double y, std::vector<double>& xs, CrossingBuffers& buffers) {
    if (points.size() <= 3) return;
    const ge::Point2d p1(x1, y);
    const ge::Point2d p2(x2, y);
    std::vector<LineCrossing>& records = buffers.records;
    records.clear();
    for (const uint32_t edge : edges) {
        if (edge + 1 < points.size()) AddEdgeCrossings(p1, p2, points[edge], points[edge + 1], records);
    }
    ResolveCrossings(records, y, xs, buffers);
}

void IntersectScanLineWithPolyline(const kestrix::PointArray& points, double x1, double x2, double y,
                                   std::vector<double>& xs) {
    if (points.size() <= 3) return;
    std::vector<uint32_t> edges(points.size() - 1);
    std::iota(edges.begin(), edges.end(), 0U);
    IntersectScanLineWithEdges(points, edges, x1, x2, y, xs);
}

int32_t SampleArcPoints(const ge::CircArc2d* arc, double step, int32_t minCount, kestrix::PointArray& points) {
    if (arc == nullptr) return 0;
    const ge::CircArc2d work(*arc);
    const auto at = [&work](double angle) {
        return ge::Point2d(work.center().x + work.radius() * std::cos(angle),
                           work.center().y + work.radius() * std::sin(angle));
    };
    const double length = work.length(work.paramOf(at(work.startAng())), work.paramOf(at(work.endAng())));
    int32_t count = step > 0.0 ? static_cast<int32_t>(std::min(length / step, double(kestrix::kMaxSampleCount))) : 0;
    count = std::max(count, minCount);
    points.clear();
    points.reserve(static_cast<size_t>(count) + 1);
    work.getSamplePoints(count, points);
    return 1;
}

int32_t ChainCompositeToPolylines(const ge::CompositeCurve2d* composite, kestrix::DiscretizeOptions options,
                                  kestrix::CurveList& curves) {
    if (composite == nullptr) return 0;
    kestrix::PointArray run;
    for (const auto& member : composite->curves()) {
        if (const auto* arc = dynamic_cast<const ge::CircArc2d*>(member.get())) {
            if (options.discretizeArcs) {
                kestrix::PointArray samples;
                SampleArcPoints(arc, options.tolerance, options.MinPointNum, samples);
                AppendArcSamples(std::move(samples), run);
            } else {
                Emit(run, curves);
                curves.push_back(std::make_unique<ge::CircArc2d>(*arc));
            }
        } else if (member->type() == ge::EntityId::kLineSeg2d) {
            ge::Point2d start, end;
            member->hasStartPoint(start);
            member->hasEndPoint(end);
            if (run.empty()) run.push_back(start);
            run.push_back(end);
        } else {
            AppendDiscretised(*member, options, run);
        }
    }
    Emit(run, curves);
    return 1;
}

void CollectLayerGeoEntities(kestrix::GeoEntityList& items, IUxDbMachineEngrave* entity, double step) {
    const auto document = entity ? com::ComPtr<IUxDbMachineEngrave>(entity).As<IUxDbEntity>() : nullptr;
    if (!document) throw com::ComError(E_POINTER, IUxDbEntity::iid);
    kestrix::GeoEntityList made;
    kestrix::ConvertMachineEngraveToGeoEntities(made, document.Get(), step);
    for (auto& item : made) {
        if (item) items.push_back(std::move(item));
    }
}

}  // namespace technics
