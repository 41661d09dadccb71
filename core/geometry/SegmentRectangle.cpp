#include "core/geometry/SegmentRectangle.h"

#include <algorithm>

namespace ux {

namespace {

// The side of the line through a and b on which p lies: 1 left, −1 right, 0 on it.
int SideOf(ge::Point2d a, ge::Point2d b, ge::Point2d p) {
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    return (cross > 0.0) - (cross < 0.0);
}

bool RangesOverlap(double a1, double a2, double b1, double b2) {
    return std::max(a1, a2) >= std::min(b1, b2) && std::max(b1, b2) >= std::min(a1, a2);
}

}  // namespace

// Both segments' parameters are checked: a crossing of the first segment's line with the second
// segment is not enough, or a segment passing beside a corner would count as meeting the edge.
bool SegmentsIntersect(ge::Point2d a, ge::Point2d b, ge::Point2d c, ge::Point2d d) {
    if (!RangesOverlap(a.x, b.x, c.x, d.x) || !RangesOverlap(a.y, b.y, c.y, d.y)) return false;
    return SideOf(a, b, c) * SideOf(a, b, d) <= 0 && SideOf(c, d, a) * SideOf(c, d, b) <= 0;
}

bool SegmentIntersectsRect(const Box& rect, ge::Point2d p1, ge::Point2d p2) {
    if (std::min(p1.x, p2.x) > rect.xMax || std::max(p1.x, p2.x) < rect.xMin || std::min(p1.y, p2.y) > rect.yMax ||
        std::max(p1.y, p2.y) < rect.yMin)
        return false;
    const auto strictlyInside = [&](ge::Point2d p) {
        return rect.xMin < p.x && p.x < rect.xMax && rect.yMin < p.y && p.y < rect.yMax;
    };
    if (strictlyInside(p1) || strictlyInside(p2)) return true;
    const ge::Point2d topLeft{rect.xMin, rect.yMax}, topRight{rect.xMax, rect.yMax};
    const ge::Point2d bottomLeft{rect.xMin, rect.yMin}, bottomRight{rect.xMax, rect.yMin};
    return SegmentsIntersect(p1, p2, bottomLeft, topLeft) || SegmentsIntersect(p1, p2, topLeft, topRight) ||
           SegmentsIntersect(p1, p2, topRight, bottomRight) || SegmentsIntersect(p1, p2, bottomRight, bottomLeft);
}

}  // namespace ux
