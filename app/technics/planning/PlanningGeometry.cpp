/*
 * Supplies the plane geometry for planning: intersections, distances, rotation, and the conversion
 * of items and composite curves into point lists. A composite is walked member by member into one
 * growing run of points, arcs sampled by SampleArcPoints and other curves discretised through a
 * temporary import item; the run becomes a polyline when an arc kept as an arc interrupts it or
 * the members end. The scan line over a whole polyline numbers its edges and passes them to the
 * version that takes chosen edges. No state is kept between calls, and several output lists are
 * appended to, not emptied.
 */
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

double Distance(const ge::Point2d& a, const ge::Point2d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Compares exactly, without tolerance, so ends that differ only by rounding go on to the
// parametric test in IntersectSegments.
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
    // When the two lowest points belong to one segment, the segments do not overlap. Otherwise the
    // two middle points bound the overlap: with p1 = 0, p2 = 10, p3 = 5, p4 = 15 along the axis
    // the order is 1, 3, 2, 4 and the code is -32.
    if ((low == 1 && high == 2) || (low == 3 && high == 4)) return 0;
    return -(10 * numbers[1] + numbers[2]);
}

constexpr double kJointTolerance = 0.1;

bool Near(const ge::Point2d& a, const ge::Point2d& b) { return Distance(a, b) <= kJointTolerance; }

void Emit(kestrix::PointArray& run, kestrix::CurveList& curves) {
    if (run.empty()) return;
    curves.push_back(std::make_unique<ge::Polyline2d>(std::move(run)));
    // A moved-from vector has no guaranteed content, so it is cleared before the caller fills it
    // again.
    run.clear();
}

// Appends the arc's samples to the run in the direction that continues it.
void AppendArcSamples(kestrix::PointArray samples, kestrix::PointArray& run) {
    if (!run.empty() && !samples.empty()) {
        bool reverse = Near(run.back(), samples.back());
        if (!reverse && !Near(run.back(), samples.front())) {
            // Neither end of the arc meets the run's end, so the joint may be at the run's start;
            // turning the run brings that end to the back for the second test.
            std::reverse(run.begin(), run.end());
            reverse = Near(run.back(), samples.back());
        }
        if (reverse) std::reverse(samples.begin(), samples.end());
    }
    run.insert(run.end(), samples.begin(), samples.end());
}

// Any other member, discretised as an import item holding a copy of it.
void AppendDiscretised(const ge::Curve2d& member, const kestrix::DiscretizeOptions& options, kestrix::PointArray& run) {
    // The wrapper takes ownership of this copy, so the composite keeps its own member.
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

// True for an empty span; one coordinate out of range on either axis fails the whole list.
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
        // A curve that is not a polyline leaves an empty array, so piece i still stands for curve
        // i.
        pieces.push_back(polyline ? polyline->points() : kestrix::PointArray{});
    }
    return pieces;
}

// The pointer is borrowed from the item and lasts only as long as the item keeps this curve. Null
// for items that are not curve items, hold no curve or hold another kind of curve.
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
        // Each point is measured from its predecessor in the input, not from the last one kept, so
        // a run of tiny steps collapses into its first point.
        if (Distance(points[i - 1], points[i]) >= kRepeatedPointDistance) kept.push_back(points[i]);
    }
    points = std::move(kept);
}

// Measures to the infinite line through a and b, so the foot may lie outside the segment. For a =
// (0,0), b = (10,0), p = (3,4), s is 40 / 100 = 0.4, the foot (3,0) and the distance 0.4 * 10 = 4.
// When a equals b, the foot is a.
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

// Tests run from the most specific case to the general one: same segment, shared end, crossing,
// then collinear overlap. Codes 13 to 24 name the two ends that coincide, 1 to 4 the point that
// lies inside the other segment, and negative codes an overlap. `out` is not written for 0 or a
// negative code.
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
        // t and u are the crossing's positions along p1-p2 and p3-p4. For (0,0)-(10,0) and
        // (4,-2)-(4,6), det is -80, t = 0.4 and u = 0.25, which gives (4,0).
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
    // Rounding can push the quotient just past 1, where acos would return NaN, hence the clamp.
    // acos covers only the upper half turn, so points below the centre are mirrored: (0,-2) about
    // the origin is at 270 degrees, and turning it by 90 gives (2,0).
    double angle = std::acos(std::clamp((p.x - centre.x) / radius, -1.0, 1.0));
    if (p.y - centre.y < 0.0) angle = 2.0 * M_PI - angle;
    angle += degrees * kDegreesToRadians;
    return ge::Point2d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

void IntersectScanLineWithEdges(std::span<const ge::Point2d> points, std::span<const uint32_t> edges, double x1,
                                double x2, double y, std::vector<double>& xs) {
    // Edges do not wrap round, so a closed contour must repeat its first point; even a triangle
    // then has four.
    if (points.size() <= 3) return;
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const std::size_t first = xs.size();
    for (const uint32_t edge : edges) {
        if (edge + 1 >= points.size()) continue;
        const ge::Point2d& a = points[edge];
        const ge::Point2d& b = points[edge + 1];
        const ge::Point2d& low = a.y < b.y ? a : b;
        const ge::Point2d& high = a.y < b.y ? b : a;
        // The lower end counts and the upper does not, so a contour rising through a vertex is
        // crossed there once, not twice. Horizontal edges never pass, which also keeps the
        // division below from a zero height.
        if (!(low.y <= y && y < high.y)) continue;
        const double x = y == low.y ? low.x : low.x + (y - low.y) * (high.x - low.x) / (high.y - low.y);
        if (x >= left && x <= right) xs.push_back(x);
    }
    // Only the crossings added by this call are sorted and cancelled; values already in xs stay as
    // they were.
    std::sort(xs.begin() + static_cast<std::ptrdiff_t>(first), xs.end());
    CancelCoincidentCrossings(xs, first, [](double x) { return x; });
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
    // The cap is applied before the cast, as a tiny step could give a quotient too large for
    // int32_t. A step of zero or less leaves the count to minCount, which is applied after the
    // cap: length 10 at step 3 gives 3, raised to 8 when minCount is 8.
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
                // The run is closed first so that the curves keep the members' order: line, arc,
                // line gives a polyline, an arc and a polyline.
                Emit(run, curves);
                curves.push_back(std::make_unique<ge::CircArc2d>(*arc));
            }
        } else if (member->type() == ge::EntityId::kLineSeg2d) {
            ge::Point2d start, end;
            member->hasStartPoint(start);
            member->hasEndPoint(end);
            // A line's start is added only to an empty run; otherwise the run's last point stands
            // in for it.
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
    // Conversion fills a separate list, so if it throws, items is unchanged; null results are
    // dropped on the way over.
    kestrix::GeoEntityList made;
    kestrix::ConvertMachineEngraveToGeoEntities(made, document.Get(), step);
    for (auto& item : made) {
        if (item) items.push_back(std::move(item));
    }
}

}  // namespace technics
