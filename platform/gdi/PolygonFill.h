#pragma once
// Polygon interiors: a pixel is inside when its centre (the integer point) is, with centres
// exactly on an edge counted inside on left and top edges only, so that the square with corners
// (0, 0) and (10, 10) covers columns and rows 0 to 9 and two polygons sharing an edge never both
// cover it. Rings are closed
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
