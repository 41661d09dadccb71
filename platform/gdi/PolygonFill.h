#pragma once
// Polygon interiors: a pixel is inside when its centre is, with centres exactly on an edge
// counted on the edge's right and lower side only, so that Rectangle(0, 0, 10, 10)'s interior is
// columns and rows 0 to 9 and two polygons sharing an edge never both cover it. Rings are closed
// implicitly; ALTERNATE counts crossings, WINDING fills wherever the winding number is not zero.
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Spans.h"

namespace gdi {

// Normalized spans inside the clip box. Only the rows of the clip box are scanned.
std::vector<Span> FillPolygons(std::span<const std::vector<PointF>> rings, int fillMode,
                               const ClipBox& clip);

}  // namespace gdi
