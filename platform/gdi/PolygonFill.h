#pragma once
// Polygon interiors: a pixel is inside when its centre (the integer point) is, with centres
// exactly on an edge counted inside on left and top edges only, so that the square with corners
// (0, 0) and (10, 10) covers columns and rows 0 to 9 and two polygons sharing an edge never both
// cover it. Rings are closed
// implicitly; ALTERNATE counts crossings, WINDING fills wherever the winding number is not zero.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/gdi/Spans.h"

namespace gdi {

// A ring: its last point joins its first.
using Ring = std::span<const PointF>;

// Keeps its working lists from one figure to the next, so that filling allocates little.
class PolygonFill {
public:
    // Normalized spans inside the clip box, in place of what `spans` held. Only the rows of the
    // clip box are scanned.
    void Fill(std::span<const Ring> rings, int fillMode, const ClipBox& clip, std::vector<Span>& spans);

private:
    struct Edge {
        std::int64_t firstRow = 0;  // rows firstRow .. lastRow cross the edge
        std::int64_t lastRow = 0;
        double xAtTop = 0;
        double topY = 0;
        double slope = 0;  // dx per dy
        int winding = 0;
    };
    struct Crossing {
        double x = 0;
        int winding = 0;
    };

    void CollectEdges(std::span<const Ring> rings, const ClipBox& clip);

    std::vector<Edge> edges_;
    std::vector<const Edge*> active_;
    std::vector<Crossing> crossings_;
};

}  // namespace gdi
