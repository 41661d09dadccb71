#pragma once
// The edge of an open chain's offset area on the side away from the offset: every piece offset
// exactly by minus the distance and, with round corners, the arcs about the vertices where that
// side turns outwards. The raw offset path holds the edge on its own side only; where the chain
// bends back on itself (a hook, the last turn of a spiral), a stretch of the raw path runs round
// into the band of a piece across the chain and enters the area over this edge, not over the
// raw path. A cut there lets the stretch outside stay.
#include <vector>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/detail/Primitive.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge::detail {

// Calls visit(piece, box) for the pieces of the edge whose boxes (swollen by eps) meet `near`,
// in chain order. With chamfered or extended corners the swept area holds no corner pieces on
// that side (SweptRegion.h), so the edge is the offsets alone. An arc whose offset radius would
// reach zero adds nothing. The boxes are told before the pieces are made: where the raw path
// is nearly all covered, few pieces of the edge come near what is left of it, and a round
// corner's arc costs its angles.
template <class Visit>
void VisitFarSideEdge(const std::vector<Primitive>& source, const OffsetSettings& settings, const BoundBlock2d& near,
                      Visit&& visit);

// --- the pieces, one by one

// The piece offset by `distance` (positive: left of its direction), if an arc does not collapse.
bool OffsetPiece(const Primitive& piece, double distance, double eps, Primitive& offset);

// The round corner at the vertex between two pieces where the side at `distance` turns
// outwards: its box, and whether there is one.
struct RoundCorner {
    Point2d vertex;
    Point2d a;  // the ends of the two offsets
    Point2d b;
    bool straight = false;  // below the turn at which the raw path joins offsets straight
    BoundBlock2d box;

    static bool Of(const Primitive& in, const Primitive& out, double distance, double eps, RoundCorner& corner);
    Primitive piece(double distance) const;
};

template <class Visit>
void VisitFarSideEdge(const std::vector<Primitive>& source, const OffsetSettings& settings, const BoundBlock2d& near,
                      Visit&& visit) {
    if (near.isEmpty()) return;
    const double distance = -settings.distance, eps = settings.eps;
    const bool round = settings.corner == OffsetCrvExtType::kFillet;
    const auto meets = [&](const BoundBlock2d& box) { return !box.isDisjoint(near); };
    for (size_t i = 0; i < source.size(); ++i) {
        Primitive offset;
        if (OffsetPiece(source[i], distance, eps, offset)) {
            const BoundBlock2d box = offset.bounds().swell(eps);
            if (meets(box)) visit(offset, box);
        }
        RoundCorner corner;
        if (round && i + 1 < source.size() && RoundCorner::Of(source[i], source[i + 1], distance, eps, corner) &&
            meets(corner.box))
            visit(corner.piece(distance), corner.box);
    }
}

}  // namespace ge::detail
