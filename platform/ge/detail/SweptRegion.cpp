#include "platform/ge/detail/SweptRegion.h"

#include <cassert>
#include <cmath>

namespace ge::detail {

namespace {

std::vector<BoundBlock2d> RegionBoxes(const std::vector<Primitive>& source, const PolygonList& corners,
                                      double distance) {
    std::vector<BoundBlock2d> boxes;
    for (const Primitive& piece : source) boxes.push_back(piece.bounds().swell(distance));
    for (int k = 0; k < corners.size(); ++k) {
        BoundBlock2d box;
        for (const Point2d& p : corners[k]) box.extend(p);
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace

SweptRegion::SweptRegion(const std::vector<Primitive>& source, const PolygonList& corners, double distance,
                         double eps)
    : source_(source), corners_(corners), distance_(distance), eps_(eps),
      tree_(RegionBoxes(source, corners, distance)) {}

bool SweptRegion::insideBand(const Primitive& piece, const Point2d& p) const {
    if (piece.isArc) {
        const double span = piece.radius * std::fabs(piece.sweep);
        const double f = piece.arcFractionOf(p);
        if (!(span > 0.0) || f * span <= eps_ || (1.0 - f) * span <= eps_) return false;
        return std::fabs(p.distanceTo(piece.center) - piece.radius) < distance_ - eps_;
    }
    const Vector2d d = piece.end - piece.start;
    const double len = d.length();
    if (!(len > 0.0)) return false;
    const Vector2d unit = d / len;
    const double along = (p - piece.start).dotProduct(unit);
    if (along <= eps_ || along >= len - eps_) return false;
    return std::fabs(unit.crossProduct(p - piece.start)) < distance_ - eps_;
}

bool SweptRegion::insidePolygon(std::span<const Point2d> polygon, const Point2d& p) const {
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
        area += polygon[i].asVector().crossProduct(polygon[(i + 1) % polygon.size()].asVector());
    const double sign = area >= 0.0 ? 1.0 : -1.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point2d& a = polygon[i];
        const Vector2d edge = polygon[(i + 1) % polygon.size()] - a;
        const double len = edge.length();
        if (!(len > 0.0)) continue;
        if (sign * edge.crossProduct(p - a) / len <= eps_) return false;
    }
    return true;
}

bool SweptRegion::strictlyInside(const Point2d& p) const {
    bool inside = false;
    BoundBlock2d box;
    box.extend(p);
    const int bands = static_cast<int>(source_.size());
    tree_.query(box, [&](int i) {
        if (inside) return;
        assert(i >= 0 && i < bands + corners_.size());  // the tree holds the bands, then the corners
        inside = i < bands ? insideBand(source_[i], p) : insidePolygon(corners_[i - bands], p);
    });
    return inside;
}

}  // namespace ge::detail
