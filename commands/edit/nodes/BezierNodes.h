#pragma once
// The parts of a Bezier chain the node tool works with: control point i, the anchors at the
// multiples of 3 and two handles between neighbouring anchors. The anchor of control point c is
// ((c + 1) / 3) · 3, and the handles of anchor a are a − 1 and a + 1 where they exist.
#include <vector>

#include "core/interfaces/BezierInterfaces.h"
#include "platform/com/Types.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

LONG BezierCount(IUxGeBezier* bezier);
// Control point i; the wrapper's error outside the chain.
ge::Point2d BezierPoint(IUxGeBezier* bezier, LONG index);
void SetBezierPoint(IUxGeBezier* bezier, LONG index, ge::Point2d point);

// The anchor of the control point; false, with *anchor untouched, outside the chain.
bool BezierAnchorOf(IUxGeBezier* bezier, LONG c, LONG* anchor);
// The handles a pick of anchor b offers, in the order they are tried: b − 1, b − 2, b + 1, b + 2
// without the negative ones (those past the chain's end never match a hit).
std::vector<LONG> BezierNeighbourIndices(LONG b);
// The handle on the other side of the control point's anchor; false when there is none.
bool BezierOppositeHandle(IUxGeBezier* bezier, LONG c, LONG* opposite);
// Whether the handle, its anchor and its opposite handle lie on one line: one handle on the anchor
// (within 1e-6 in x and in y), or a cross product below 1e-6 square units. False without an
// opposite handle.
bool IsBezierNodeSmooth(IUxGeBezier* bezier, LONG h);

}  // namespace kestrix
