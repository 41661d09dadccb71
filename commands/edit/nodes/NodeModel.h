#pragma once
// What a node is for each kind of curve, and how the node tool numbers them:
//   line segment   0 start, 1 end
//   polyline       vertex i, 0 to count - 1
//   circular arc   0 start, 1 middle of the sweep, 2 end
//   elliptical arc 0 start, 1 end (only as a member of a composite)
//   Bezier chain   control point i; anchors are the multiples of 3, the others handles
//   composite      a pair (member index, node number of that member)
//   point, NURBS, box: no nodes.
#include <cstdint>
#include <optional>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

// The selected nodes of one member of a composite curve: the member index and its node numbers in
// selection order. A record without nodes is not kept.
struct KeyedPointList {
    int32_t key = 0;
    std::vector<int32_t> items;
    friend bool operator==(const KeyedPointList&, const KeyedPointList&) = default;
};

// A rectangle of the drawing, or nothing.
struct NodeBound {
    bool valid = false;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    // The smallest rectangle holding both; either may be empty.
    NodeBound United(const NodeBound& other) const;
};

// The bound of the geometry: its control points for a Bezier chain, boundBlock for the others.
NodeBound EditBoundOf(IUxGeEntity2d* geometry);

// The last node number of the curve; -1 for kinds without nodes.
int32_t LastNodeIndex(IUxGeEntity2d* curve);

// The coordinates of node n; x and y stay as they were for a number outside the curve's nodes and
// for a composite curve.
void GetCurveNodePoint(IUxGeEntity2d* curve, int32_t n, double* x, double* y);

// Moves node n to the point: a line's end, a polyline's vertex, a Bezier control point alone (its
// handles stay), a circular arc through its three nodes again. Other kinds, and numbers outside the
// curve's nodes, are left alone.
void SetCurveNodePoint(IUxGeEntity2d* curve, int32_t n, ge::Point2d point);

// The nodes 0 to LastNodeIndex in order.
std::vector<ge::Point2d> NodePointsOf(IUxGeEntity2d* curve);

// A clone of the geometry (IClone), as the same interface.
com::ComPtr<IUxGeEntity2d> CloneGeometry(IUxGeEntity2d* geometry);

// A repaint of the region of the drawing (PartRefresh), or of the whole view while array output is
// active; nothing for an empty region.
void RefreshDrawingBounds(IZvApplication* app, const NodeBound& region);

// Records the change of the entity's geometry (old to new) as one undoable step, then installs the
// new geometry, starts its technics data afresh and announces the change (ModifyGeo).
void RecordEntityGeometryChange(IZvApplication* app, IUxDbGraphics* graphics, IUxGeEntity2d* oldGeometry,
                                IUxGeEntity2d* newGeometry);

}  // namespace kestrix
