#pragma once
// Conversions between the curves of the geometry library (platform/ge) and the core's geometry
// objects, which the drawing holds. The file readers, the offsets and the SHX outlines compute
// with geometry-library curves; whatever goes into the drawing is core geometry.
//
// To the core: each kind one to one (a circular arc, an elliptical arc, a line segment, a
// polyline), composites member by member with nested composites flattened, and the curves of an
// import item, whose arcs may be asked for as Bezier chains (supportArc 0). Cubic polynomial NURBS
// curves become Bezier chains; other NURBS curves, and kinds without a core class, come over as
// polylines discretised with the default DiscretizeOptions. Every core object returned is new and
// carries one reference for the caller.
//
// To the geometry library: lines, polylines, circular and elliptical arcs, Bezier chains (cubic
// NURBS spans and, where a span is straight, line segments) and composites. Points, NURBS curves
// and envelopes have no conversion (null). Each function takes over the core reference it is
// given (its argument by value, released before it returns) and returns a new curve the caller
// owns, or null for a null curve.
//
// Angles agree with the core's own bridge: a clockwise circular arc of the geometry library takes
// (reference angle − angle), and a clockwise core arc becomes the counter-clockwise arc from its
// end to its start with its parameter reversed, so that both keep their start and end points.
//
// Failures raise the wrapper's error (CoreCalls.h), which the calling command's guard turns into
// its HRESULT, and nothing is made: a failing core call; core geometry with a coordinate, radius
// or angle that is not a finite number, or that the geometry library refuses (E_INVALIDARG, before
// anything reaches platform/ge); a conversion that would produce more than kMaxSampleCount points
// (E_INVALIDARG).
#include <cstdint>
#include <memory>

#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/Curve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

// --- geometry library to core -------------------------------------------------------------------

com::ComPtr<IUxGePoint2d> AcGePointToCore(const ge::Point2d& point);
com::ComPtr<IUxGeCurve2d> AcGeCircArcToCore(const ge::CircArc2d& arc);
// A clockwise elliptical arc takes π − angle for its angles and (major axis angle − π) for its
// rotation, which describes the same points.
com::ComPtr<IUxGeCurve2d> AcGeEllipArcToCore(const ge::EllipArc2d& arc);
com::ComPtr<IUxGeCurve2d> AcGeLineSegToCore(const ge::LineSeg2d& segment);
// Null for fewer than 2 fit points.
com::ComPtr<IUxGeCurve2d> AcGePolylineToCore(const ge::Polyline2d& polyline);

// The composite's members converted in order (a one-point polyline member and a member that gives
// nothing are left out; nested composites give their own members): the only one when one is
// left, a normalised core composite of them when more are, null when none is.
com::ComPtr<IUxGeEntity2d> AcGeCurvesToCoreEntity(const ge::CompositeCurve2d& composite);

// The curve of an import item, by its kind: arcs one to one with supportArc set, else as Bezier
// chains (ArcsToBeziers); a polyline of one fit point becomes a point, of none null; a cubic
// polynomial NURBS curve becomes its Bezier chain; a composite goes through
// AcGeCurvesToCoreEntity and, with supportArc clear and a Bezier chain among its converted
// members, becomes one Bezier chain (lines and polyline segments as straight spans; arcs are
// already chains there). Null for a null curve.
com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const ge::Curve2d* curve, int32_t supportArc);

// --- core to core -------------------------------------------------------------------------------

// The curve with its circular and elliptical arcs turned into Bezier chains (the core's ITopo);
// other kinds are handed back themselves. A composite is changed in place: its members are
// replaced by their conversions and it is normalised, unless only one member is left, which is
// then the answer and leaves the composite empty. Null for null.
com::ComPtr<IUxGeCurve2d> ArcsToBeziers(IUxGeCurve2d* curve);

// 1 when the composite holds a Bezier chain at any depth, else 0 (also for null).
int32_t CompositeContainsBezier(IUxGeCompositeCurve2d* composite);

// Whether A = B and C = D, or A = C and B = D, within 1e-6 in x and in y: given a cubic span's
// start, first control, second control and end, whether its controls lie on its ends.
bool SamePointPairs(const ge::Point2d& a, const ge::Point2d& b, const ge::Point2d& c, const ge::Point2d& d);

// --- core to geometry library -------------------------------------------------------------------

std::unique_ptr<ge::Curve2d> CoreCurveToAcGe(com::ComPtr<IUxGeEntity2d> curve);
std::unique_ptr<ge::LineSeg2d> CoreLineSegToAcGe(com::ComPtr<IUxGeLineSeg2d> segment);
std::unique_ptr<ge::CircArc2d> CoreCircArcToAcGe(com::ComPtr<IUxGeCircArc2d> arc);
// A clockwise elliptical arc becomes the counter-clockwise one from its end to its start; its
// direction is reversed only where it is a member of a composite (CoreCompositeToAcGe).
std::unique_ptr<ge::EllipArc2d> CoreEllipArcToAcGe(com::ComPtr<IUxGeEllipArc2d> arc);
std::unique_ptr<ge::Polyline2d> CorePolylineToAcGe(com::ComPtr<IUxGePolyline2d> polyline);
// One curve per cubic span (points 3k to 3k + 3): a line segment where IsStraightCubicSpan, else a
// cubic NURBS curve with knots 0, 0, 0, 0, 1, 1, 1, 1. A chain of one span gives that curve,
// others a composite of the span curves (an empty one below 4 points).
std::unique_ptr<ge::Curve2d> CoreBezierToAcGe(com::ComPtr<IUxGeBezier> bezier);
// A composite of one member gives that member's conversion. Otherwise a composite of the members'
// elements in order: a polyline member gives one segment per pair of neighbouring points, a
// clockwise elliptical arc is reversed, a Bezier chain and a nested composite give their elements
// one by one; points and NURBS curves are left out.
std::unique_ptr<ge::Curve2d> CoreCompositeToAcGe(com::ComPtr<IUxGeCompositeCurve2d> composite);

// The cubic span P0 … P3 as a geometry-library curve: a line segment from P0 to P3 when it is
// straight, else a cubic NURBS curve with knots 0, 0, 0, 0, 1, 1, 1, 1 and the four points.
ge::CurvePtr CubicSpanToAcGe(const ge::Point2d& p0, const ge::Point2d& p1, const ge::Point2d& p2, const ge::Point2d& p3,
                             bool straight);

// 1 when P0 and P1 lie closer than 1e-8 and so do P3 and P2, or P0 and P2 and P3 and P1; else 0.
int32_t IsStraightCubicSpan(IUxGePoint2d* p0, IUxGePoint2d* p1, IUxGePoint2d* p2, IUxGePoint2d* p3);

}  // namespace kestrix
