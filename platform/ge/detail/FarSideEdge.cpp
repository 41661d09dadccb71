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
    if (straight) return Primitive::Line(a, b);
    const Vector2d va = a - vertex, vb = b - vertex;
    double sweep = std::atan2(va.crossProduct(vb), va.dotProduct(vb));
    // The arc turns the way the chain does, away from this side.
    if (distance > 0.0 && sweep > 0.0) sweep -= kTwoPi;
    if (distance < 0.0 && sweep < 0.0) sweep += kTwoPi;
    Primitive arc = Primitive::Arc(vertex, std::fabs(distance), std::atan2(va.y, va.x), sweep);
    arc.start = a;
    arc.end = b;
    return arc;
}

}  // namespace ge::detail
