#pragma once
// Piecing core curves together into clean composite curves, and the characteristic points of
// curves that node editing, snapping and joining work with.
//
// Everything works on core geometry objects through their interfaces and changes the given
// objects in place; nothing is undone when a later step fails. A failing core call raises the
// wrapper's error (CoreCalls.h), which the calling command's guard turns into its HRESULT. A null
// curve or composite is left alone, and the point lists of a null curve are empty.
//
// Kinds are the core's UXGEOTYPE values; the start and end of a curve are its hasStartPoint and
// hasEndPoint. A Bezier chain's nodes are its points 0, 3, 6, ...; moving an end node of a chain
// moves its neighbouring control point by the same offset, so that the tangent there keeps its
// direction.
#include <cstdint>
#include <vector>

#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/CompositeCurveInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

// A new core point at the middle of the circular arc, half way round between its angles in the
// arc's own direction; an arc whose angles are equal or a whole number of turns apart is the full
// circle, whose middle lies opposite its start.
com::ComPtr<IUxGePoint2d> ArcMidPoint(IUxGeCircArc2d* arc);

// Appends the curve to the composite, first moving one end so that the joint meets: a line,
// polyline or Bezier chain starts where the composite ends; before an arc the composite's last
// member is bent onto the arc's start (a circular arc through three points, the larger of two
// circular arcs giving way). A Bezier chain after a Bezier chain is merged into it; an elliptical
// arc after an elliptical arc turns the last one into its Bezier chain and joins as it is. The
// members of a composite follow its first one as they are. Points, NURBS curves and envelopes are
// not appended. The composite is normalised after every append to it while it was not empty.
// Appending a composite to itself is refused with E_INVALIDARG.
void AppendCurveToComposite(IUxGeCompositeCurve2d* composite, IUxGeCurve2d* curve);
// AppendCurveToComposite with each curve in order, with the same result; to a composite without
// members the normalisation after each append looks only at the joint it made, so that the time
// grows with the number of curves alone.
void AppendCurvesToComposite(IUxGeCompositeCurve2d* composite, const std::vector<com::ComPtr<IUxGeCurve2d>>& curves);

// When the composite's start and end are at most tol apart, moves one end so that they meet: the
// first member's start onto the end for a line, polyline or Bezier chain; after an arc the last
// member is bent onto the start, or the first arc re-set through three points.
void CloseNearlyClosedCurve(IUxGeCompositeCurve2d* composite, double tol);

// Cleans and rejoins a composite (a polyline is first wrapped in a new composite, and so is
// changed itself; other kinds are left alone): members are dropped while their lengths together
// stay within tol, points of kept polylines that lie within tol of their neighbour in x and y are
// removed, the kept members are appended again with AppendCurveToComposite, and the result is
// closed with CloseNearlyClosedCurve.
void RejoinCurve(IUxGeCurve2d* curve, double tol);

// Joins the ends of an imported curve's members that lie apart by at most tol (and do not meet
// already): the members are appended again in order, those after such a gap with
// AppendCurveToComposite and the others as they are, and the result is closed with
// CloseNearlyClosedCurve. A curve that is not a composite is first put into a new composite, and
// so is changed itself; its only joint is its closing one. A closing that would fold a curve onto
// itself (a lone line, arc or two-point polyline) is not made. Points, NURBS curves, envelopes and
// a null curve are left alone.
void CombineImportedCurves(IUxGeCurve2d* curve, double tol);

// The node indices of the Bezier chain: 0, 3, ..., 3·((n − 1) / 3); none for an empty chain.
std::vector<int32_t> GetBezierSpans(IUxGeBezier* bezier);

// New point arrays. The characteristic points of each member in order (line: its ends; polyline:
// its points; circular arc: start, ArcMidPoint, end; elliptical arc: its ends; Bezier chain: its
// nodes; nested composite: its members' points), so that every joint appears twice.
com::ComPtr<IUxGePoint2dArray> CollectCurvePoints(IUxGeCompositeCurve2d* composite);
// The same with every joint once: each member after the first leaves out its first point.
com::ComPtr<IUxGePoint2dArray> CollectCurvePointsJoined(IUxGeCompositeCurve2d* composite);
// The characteristic points of any one curve (a composite: CollectCurvePoints); none for the
// kinds above leave out.
com::ComPtr<IUxGePoint2dArray> CurveSnapPoints(IUxGeCurve2d* curve);

// 1 when the segments P1–P2 and P3–P4 cross strictly inside both, 0 otherwise: segments that
// touch at an end point, are parallel or lie on one line do not cross.
int32_t SegmentsCrossStrictly(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

}  // namespace kestrix
