#include "platform/ge/detail/SweptRegion.h"

#include <cassert>
#include <cmath>

#include "platform/ge/detail/FarSideEdge.h"

namespace ge::detail {

namespace {

const BoxTree& SweptPieceTree(const std::vector<Primitive>& source, BoxTree& tree, std::vector<BoundBlock2d>& boxes) {
    boxes.clear();
    boxes.reserve(source.size());
    for (const Primitive& piece : source) boxes.push_back(piece.bounds());
    tree.assign(boxes);
    return tree;
}

// Indexed by source piece, as the pieces' boxes are, so that one skip range serves both trees.
const BoxTree& SweptCornerTree(const RawOffsetPath& path, BoxTree& tree, std::vector<BoundBlock2d>& boxes) {
    boxes.assign(path.cornerAfter.size(), BoundBlock2d());
    for (size_t i = 0; i < boxes.size(); ++i)
        if (path.cornerAfter[i] >= 0)
            for (const Point2d& p : path.corners[path.cornerAfter[i]]) boxes[i].extend(p);
    tree.assign(boxes);
    return tree;
}

}  // namespace

SweptRegion::SweptRegion(const std::vector<Primitive>& source, const RawOffsetPath& path,
                         const OffsetSettings& settings, BoxTree& pieceTree, BoxTree& cornerTree,
                         std::vector<BoundBlock2d>& boxes)
    : source_(source), corners_(path.corners), reachedVertex_(path.reachedVertex), cornerAfter_(path.cornerAfter),
      distance_(std::fabs(settings.distance)), eps_(settings.eps), farSide_(-settings.distance),
      chamfer_(settings.corner == OffsetCrvExtType::kChamfer), pieceTree_(SweptPieceTree(source, pieceTree, boxes)),
      cornerTree_(SweptCornerTree(path, cornerTree, boxes)) {
    assert(reachedVertex_.size() == source_.size());
    farTurns_.assign(source_.size(), 0);
    FarCorner corner;
    for (size_t i = 0; i + 1 < source_.size(); ++i)
        farTurns_[i] = FarCorner::Of(source_[i], source_[i + 1], farSide_, eps_, corner);
}

bool SweptRegion::insideFarCorner(int piece, const Point2d& p) const {
    if (!chamfer_) return true;  // the disk, which the caller has told
    FarCorner corner;
    FarCorner::Of(source_[piece], source_[piece + 1], farSide_, eps_, corner);
    const Point2d triangle[] = {corner.vertex, corner.a, corner.b};
    return insidePolygon(triangle, p);
}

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

bool SweptRegion::heldBy(int i, const Point2d& p) const {
    const Primitive& piece = source_[i];
    const double reach = distance_ - eps_;
    // The disk at the piece's end; the one at its start belongs to the piece before.
    if (insideBand(piece, p) || (reachedVertex_[i] && p.distanceTo(piece.end) < reach)) return true;
    return farTurns_[i] && p.distanceTo(piece.end) < reach && insideFarCorner(i, p);
}

bool SweptRegion::strictlyInside(const Point2d& p, IndexRange skip) const {
    if (lastHolder_ >= 0 && !skip.holds(lastHolder_) && heldBy(lastHolder_, p)) return true;
    const double reach = distance_ - eps_;
    // The disks about the chain's ends: the raw path is cut where it enters them, and a stretch
    // inside one but outside every band would be kept within the distance of the end.
    if (p.distanceTo(source_.front().start) < reach || p.distanceTo(source_.back().end) < reach) return true;
    // Every point of a band or a disk lies nearer to its piece than the reach.
    const bool outsideBands = pieceTree_.visitWithin(
        p, reach,
        [&](int i) {
            if (!heldBy(i, p)) return true;
            lastHolder_ = i;
            return false;
        },
        skip);
    if (!outsideBands) return true;
    BoundBlock2d box;
    box.extend(p);
    return !cornerTree_.queryUntil(
        box, [&](int i) { return !insidePolygon(corners_[cornerAfter_[i]], p); }, IndexRange{skip.lo, skip.hi - 1});
}

}  // namespace ge::detail
