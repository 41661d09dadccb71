#pragma once
// The box of a curve as a drawing's header extents need it: it holds every point of the curve,
// and none of its sides lies farther out than kCurveExtentTolerance beyond the curve.
//
// NURBS curves, rational or not, are boxed from their definition: each knot span as its rational
// Bezier piece, whose points lie inside the hull of its control points (the weights are
// positive), is halved until the hull reaches past the farthest point found on the curve by no
// more than the tolerance. Sampling the curve, as a curve's own box does, may miss a bump that
// reaches farther than the bump it refines. Other kinds take their own box, which is exact for
// lines, polylines, circular and elliptical arcs; a composite takes the union of its members'.
#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// How far at most a side of the box lies beyond the curve, in drawing units; coordinates so large
// that their doubles are coarser than this get the nearest sides their numbers can give.
inline constexpr double kCurveExtentTolerance = 1e-9;

ge::BoundBlock2d ExactCurveBox(const ge::Curve2d& curve);

}  // namespace kestrix
