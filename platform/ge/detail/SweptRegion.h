#pragma once
// The area that an offset with chamfered or extended corners sweeps over: a band of the offset
// distance on both sides of every piece (between the perpendiculars at its ends) and, at every
// corner where the offset turns outwards, the polygon that the corner pieces close off with
// the corner. A stretch of the raw offset that lies strictly inside this area is not part of
// the trimmed offset.
#include <span>
#include <vector>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/Primitive.h"
#include "platform/ge/detail/RawOffsetPath.h"

namespace ge::detail {

class SweptRegion {
public:
    SweptRegion(const std::vector<Primitive>& source, const PolygonList& corners, double distance, double eps);

    // Farther than eps inside a band or a corner polygon.
    bool strictlyInside(const Point2d& p) const;

private:
    bool insideBand(const Primitive& piece, const Point2d& p) const;
    bool insidePolygon(std::span<const Point2d> polygon, const Point2d& p) const;

    const std::vector<Primitive>& source_;
    const PolygonList& corners_;
    double distance_;
    double eps_;
    BoxTree tree_;  // bands first, then corners
};

}  // namespace ge::detail
