#pragma once
// Curves reach the rasterizers as polylines: cubic Bezier segments are subdivided until they are
// flat to a fraction of a pixel, but only where they can be seen; a part whose control points
// all lie outside the visible box stays one straight chord, which lies inside the same hull and
// so cannot show either. Elliptic arcs become Bezier chains first.
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"

namespace gdi {

// The box within which curves are flattened finely (the clip box grown by the pen's reach).
struct VisibleBox {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Appends the points after p0 of one cubic segment, ending exactly at p3.
void FlattenBezier(PointF p0, PointF p1, PointF p2, PointF p3, const VisibleBox& visible, std::vector<PointF>& out);

// An axis-aligned ellipse arc with centre and radii, from parameter angle `start` sweeping
// `sweep` (radians, counter-clockwise on the screen; the point at angle t is
// (cx + rx cos t, cy - ry sin t)). Appends the polyline from the start point on.
void FlattenEllipseArc(PointF centre, double rx, double ry, double start, double sweep, const VisibleBox& visible,
                       std::vector<PointF>& out);

}  // namespace gdi
