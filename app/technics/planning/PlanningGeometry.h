#pragma once
// Free geometry operations of process planning: point-list helpers, the segment intersection
// classification, rotation about a centre and the crossing of a horizontal scan line with a
// closed polyline. None keeps state between calls.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace technics {

// The item discretised within `tolerance`: one point list per piece, in order; a piece that
// comes out as anything other than a polyline gives an empty list.
std::vector<kestrix::PointArray> PolylinePieces(kestrix::GeoEntity& item, double tolerance);
// The curve of a curve item that is a polyline, else null: its own discretisation at any
// tolerance, so a caller can read it where it is instead of copying a layer's points.
const ge::Polyline2d* PolylineOfItem(const kestrix::GeoEntity& item);

// Whether every point is a number within kestrix::kLargestCoordinate: one beyond it, where no
// drawing reaches, overflows the distances, areas and counts the planning takes of it.
bool WithinLargestCoordinates(std::span<const ge::Point2d> points);

// Sum of the distances between consecutive points; 0.0 for fewer than two points.
double PointListLength(const kestrix::PointArray& points);

// Keeps the first point and every later point at least 1e-8 from its predecessor in the input
// (not from the last point kept). Not kestrix::RemoveRepeatedPoints, which tests per axis.
void RemoveRepeatedPoints(kestrix::PointArray& points);

// Distance of p from the infinite line ab; the foot of the perpendicular goes to `foot`.
// A degenerate line (a = b) gives a as foot and |p - a|.
double PointToLineDistance(const ge::Point2d& p, const ge::Point2d& a, const ge::Point2d& b, ge::Point2d& foot);

// Classification codes of IntersectSegments.
inline constexpr int32_t kSameSegment = -1234;
inline constexpr int32_t kProperCrossing = 1234;

// Classifies how segment p1-p2 meets p3-p4 (t along the first, u along the second):
//   -1234 same segment (either direction), 13 / 14 / 23 / 24 shared end points (exact equality,
//   tested in that order), 1234 proper crossing, 1 / 2 p1 / p2 on the interior of the second,
//   3 / 4 p3 / p4 on the interior of the first, -(10a + b) collinear overlap where a and b are
//   the numbers (1..4) of the second and third point in sorted order, 0 no contact.
// `out` gets the point the code names (p1 for -1234, 13, 14, 1; p2 for 23, 24, 2; the crossing
// for 1234; p3 for 3; p4 for 4) and is left alone otherwise.
int32_t IntersectSegments(const ge::Point2d& p1, const ge::Point2d& p2, const ge::Point2d& p3, const ge::Point2d& p4,
                          ge::Point2d& out);

// p rotated about `centre` by `degrees` counter-clockwise; a point on the centre stays there.
ge::Point2d RotatePointDegrees(const ge::Point2d& centre, const ge::Point2d& p, double degrees);

// Crossings closer than this in x lie at one place.
inline constexpr double kCoincidentCrossing = 1e-9;

// Crossings of the horizontal scan segment (x1, y) - (x2, y) with the closed outline `points`
// (first point repeated at the end), appended to `xs` in ascending order. Each edge holds its
// lower end and not its upper one, so a line through a vertex or along an edge meets the outline
// as a line just above it would: an edge along the line adds nothing, a vertex the outline passes
// through gives one crossing, and a vertex where it turns back none (its two crossings cancel,
// CancelCoincidentCrossings). A closed outline thus gives an even count, and of two outlines that
// share an edge on the line only the one above it is crossed there. Three points or fewer give
// nothing.
void IntersectScanLineWithPolyline(const kestrix::PointArray& points, double x1, double x2, double y,
                                   std::vector<double>& xs);

// The same over the edges (points[i], points[i + 1]) for the indices in `edges` only: callers
// that bucket edges by line pass the edges that can reach it.
void IntersectScanLineWithEdges(std::span<const ge::Point2d> points, std::span<const uint32_t> edges, double x1,
                                double x2, double y, std::vector<double>& xs);

// Drops crossings that lie at one place in pairs from crossings[from..], which ascend in x: read
// as stretches between consecutive crossings, two at one place open and close nothing, so the
// stretches on either side of them are one. `xOf` gives a crossing's x.
template <class Crossing, class XOf>
void CancelCoincidentCrossings(std::vector<Crossing>& crossings, std::size_t from, XOf xOf) {
    std::size_t kept = from;
    for (std::size_t i = from; i < crossings.size(); ++i) {
        if (kept > from && std::fabs(xOf(crossings[i]) - xOf(crossings[kept - 1])) <= kCoincidentCrossing) {
            --kept;
            continue;
        }
        crossings[kept++] = crossings[i];
    }
    crossings.resize(kept);
}

// The arc's evenly spaced sample points: (arc length / step) truncated, at least minCount.
// Returns 1 with `points` replaced, 0 for a null arc.
int32_t SampleArcPoints(const ge::CircArc2d* arc, double step, int32_t minCount, kestrix::PointArray& points);

// Chains the composite's members into polylines: line segments and sampled arcs (when the
// options' arc flag is set) join the current run, each arc turned to continue the run within
// 0.1; an arc kept as an arc ends the run and is copied; any other member is discretised as an
// import item would be. Appends the polylines (and arcs) to `curves`; 0 for a null composite.
// Keeps no state between calls.
int32_t ChainCompositeToPolylines(const ge::CompositeCurve2d* composite, kestrix::DiscretizeOptions options,
                                  kestrix::CurveList& curves);

// The items of one machine-engrave entity of a layer: one per geometry of its technics set, in
// set order, or the entity's own item when the set is empty; an entity without geometry gives
// none, and a geometry that converts to nothing is left out. `step` is the densifying step of the
// conversion. Core errors are raised as com::ComError (E_POINTER when the entity is no document
// entity); then nothing is appended for the entity.
void CollectLayerGeoEntities(kestrix::GeoEntityList& items, IUxDbMachineEngrave* entity, double step);

}  // namespace technics
