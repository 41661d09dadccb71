#include "platform/ge/detail/FarSideEdge.h"

#include <algorithm>
#include <cmath>

#include "platform/ge/detail/Numeric.h"

namespace ge::detail {

bool OffsetPiece(const Primitive& piece, double distance, double eps, Primitive& offset) {
    if (!piece.isArc) {
        const Vector2d normal = piece.startTangent().perpVector() * distance;
        offset = Primitive::Line(piece.start + normal, piece.end + normal);
        return true;
    }
    // Left of a counter-clockwise arc is its centre side.
    const double radius = piece.radius - (piece.sweep >= 0.0 ? distance : -distance);
    if (!(radius > eps)) return false;
    offset = Primitive::Arc(piece.center, radius, piece.startAngle, piece.sweep);
    return true;
}

bool FarCorner::Of(const Primitive& in, const Primitive& out, double distance, double eps, FarCorner& corner) {
    const Vector2d tIn = in.endTangent(), tOut = out.startTangent();
    const double cross = tIn.crossProduct(tOut), dot = tIn.dotProduct(tOut);
    // A reversal turns outwards on both sides.
    const bool reverses = dot < 0.0 && std::fabs(cross) < 1e-9;
    if (!reverses && !(distance > 0.0 ? cross < 0.0 : cross > 0.0)) return false;
    corner.vertex = in.end;
    corner.a = corner.vertex + tIn.perpVector() * distance;
    corner.b = corner.vertex + tOut.perpVector() * distance;
    // As the raw path's corners (RawOffsetPath.cpp): below this turn a line, whose arc would be
    // ill-conditioned.
    corner.straight = dot > 0.0 && std::fabs(cross) <= std::sqrt(eps / std::fabs(distance));
    if (corner.straight && !(corner.a.distanceTo(corner.b) > eps)) return false;
    // An arc of at most half a turn lies over its chord and within its sagitta of it.
    const double sagitta = std::fabs(distance) * (1.0 - std::sqrt(std::max(0.0, (1.0 + dot) / 2.0)));
    corner.box = BoundBlock2d(corner.a, corner.b);
    corner.box.swell(sagitta + eps);
    return true;
}

Primitive FarCorner::piece(double distance) const {
    return straight ? Primitive::Line(a, b) : Primitive::CornerArc(a, b, vertex, distance);
}

int TouchedCells::cellOf(double value, double origin, double scale) {
    const double cell = (value - origin) * scale;
    return !(cell >= 0.0) ? 0 : cell >= kCells ? kCells - 1 : static_cast<int>(cell);  // truncated: floored
}

void TouchedCells::assign(const BoundBlock2d& extent, const std::vector<BoundBlock2d>& boxes,
                          const std::vector<char>& leaveOut) {
    constexpr int kSide = kCells + 1;
    sums_.assign(kSide * kSide, 0);
    if (extent.isEmpty()) return;
    origin_ = extent.minPoint();
    const Vector2d size = extent.maxPoint() - extent.minPoint();
    scaleX_ = size.x > 0.0 ? kCells / size.x : 0.0;
    scaleY_ = size.y > 0.0 ? kCells / size.y : 0.0;
    // Each box adds one over its cells by the four corners of a difference table; summed, the
    // table counts the boxes on each cell.
    for (size_t k = 0; k < boxes.size(); ++k) {
        if (leaveOut[k] || boxes[k].isEmpty()) continue;
        const int x0 = cellOf(boxes[k].minPoint().x, origin_.x, scaleX_),
                  x1 = cellOf(boxes[k].maxPoint().x, origin_.x, scaleX_);
        const int y0 = cellOf(boxes[k].minPoint().y, origin_.y, scaleY_),
                  y1 = cellOf(boxes[k].maxPoint().y, origin_.y, scaleY_);
        ++sums_[y0 * kSide + x0];
        --sums_[y0 * kSide + x1 + 1];
        --sums_[(y1 + 1) * kSide + x0];
        ++sums_[(y1 + 1) * kSide + x1 + 1];
    }
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            int& count = sums_[y * kSide + x];
            if (x > 0) count += sums_[y * kSide + x - 1];
            if (y > 0) count += sums_[(y - 1) * kSide + x];
            if (x > 0 && y > 0) count -= sums_[(y - 1) * kSide + x - 1];
        }
    // Touched or not, then summed again: sums_[(y + 1, x + 1)] counts the touched cells up to (x, y).
    std::vector<char>& touched = touched_;
    touched.assign(kCells * kCells, 0);
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) touched[y * kCells + x] = sums_[y * kSide + x] > 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            sums_[y * kSide + x] = x == 0 || y == 0 ? 0
                                                    : touched[(y - 1) * kCells + x - 1] + sums_[y * kSide + x - 1] +
                                                          sums_[(y - 1) * kSide + x] - sums_[(y - 1) * kSide + x - 1];
}

bool TouchedCells::touches(const BoundBlock2d& box) const {
    constexpr int kSide = kCells + 1;
    if (box.isEmpty() || sums_.empty()) return false;
    const int x0 = cellOf(box.minPoint().x, origin_.x, scaleX_), x1 = cellOf(box.maxPoint().x, origin_.x, scaleX_);
    const int y0 = cellOf(box.minPoint().y, origin_.y, scaleY_), y1 = cellOf(box.maxPoint().y, origin_.y, scaleY_);
    return sums_[(y1 + 1) * kSide + x1 + 1] - sums_[y0 * kSide + x1 + 1] - sums_[(y1 + 1) * kSide + x0] +
               sums_[y0 * kSide + x0] >
           0;
}

}  // namespace ge::detail
