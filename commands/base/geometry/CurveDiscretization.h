#pragma once
// Turning curves of the geometry library into point lists and polylines, so that offsetting,
// winding tests, lead-line placement and the import readers can work on plain vertex lists.
//
// The step is a length: curved pieces are sampled so that neighbouring samples lie about one
// step apart along the curve, with a minimum number of samples per piece. Lines and polyline
// vertices are kept exactly. A step that is not positive, and requests that would produce more
// than kMaxSampleCount points, are refused (the functions then return 0 and change nothing).
#include <cstdint>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/NurbCurve2d.h"

namespace kestrix {

// How the to-polyline conversions discretise. The four flags travel with the options to the
// import items, which decide by them which kinds they discretise at all.
struct DiscretizeOptions {
    double tolerance = 0.2;  // the step
    int32_t MinPointNum = 6;
    int32_t discretizeArcs = 1;
    int32_t discretizeEllipses = 1;
    int32_t discretizeSplines = 1;
    int32_t discretizeComposites = 1;
};

// The curve as points: a line segment gives its two ends, a polyline its vertices, a composite
// its members in order (straight members and polylines by their vertices, nested composites
// member by member, other members sampled), any other curve its samples. The list is then
// cleaned: near-collinear points dropped (RemoveCollinearPoints with 0.0001), a closed curve
// closed on its first point, and points within 1e-8 of their predecessor removed.
// Returns 1 with `points` replaced; 0, leaving `points` as it was, for a null curve, a curve
// that yields no point or a non-finite one, or a refused step or count.
int32_t DiscretizeCurve(const ge::Curve2d* curve, double step, int32_t minCount, PointArray& points);

// Samples evenly spread over the whole curve: (curve length / step) truncated, at least
// minCount. Returns 1 with `points` replaced, 0 (unchanged) for a refused request or a curve
// without bounds.
int32_t SampleCurvePoints(const ge::Curve2d& curve, double step, int32_t minCount, PointArray& points);

// Drops the middle points that lie on the line through their neighbours: within 0.0001 of it,
// or within `tolerance` of it where the neighbours are at most 0.5 apart. Only points through
// which x and y both run strictly monotone are candidates; the two ends always stay.
void RemoveCollinearPoints(double tolerance, PointArray& points);

// Each appends one new polyline to `polylines` and returns 1; 0 (nothing appended) for a null
// curve or a curve that gives no point under the options.
// DiscretizeCurve with the options' step and minimum count.
int32_t CurveToPolylineByDiscretizing(const ge::Curve2d* curve, const DiscretizeOptions& options,
                                      PolylineList& polylines);
// Points every (step / major radius) of the ellipse angle, at least MinPointNum intervals over
// the arc, then its end point.
int32_t EllipArcToPolyline(const ge::EllipArc2d* arc, const DiscretizeOptions& options, PolylineList& polylines);
// SampleCurvePoints over the spline.
int32_t SplineToPolyline(const ge::NurbCurve2d* spline, const DiscretizeOptions& options, PolylineList& polylines);
// The composite's member-by-member points of DiscretizeCurve, so that its corners are kept.
int32_t CompositeToPolylines(const ge::CompositeCurve2d* composite, const DiscretizeOptions& options,
                             PolylineList& polylines);

// Curves made by the import items' conversions; the caller owns them.
using CurveList = std::vector<ge::CurvePtr>;

// The curve as the import items turn it into polylines, chosen by its kind: a line segment gives a
// two-point polyline and a polyline a copy; circular arcs, elliptical arcs, NURBS curves and
// composites are discretised (CurveToPolylineByDiscretizing, EllipArcToPolyline, SplineToPolyline,
// CompositeToPolylines) while the options' flag for their kind is set, and copied when it is
// clear. Appends one curve and returns 1; 0, appending nothing, for a null curve, another kind
// or a discretisation that gives no point.
int32_t DiscretizeByKind(const ge::Curve2d* curve, const DiscretizeOptions& options, CurveList& curves);

}  // namespace kestrix
