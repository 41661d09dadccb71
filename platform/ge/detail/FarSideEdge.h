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

// Calls visit(piece, box) for the pieces of the edge whose boxes (swollen by eps) near(box)
// accepts, in chain order. Where that side turns outwards the swept area of chamfered corners holds the
// triangle of the vertex and the offsets' ends, and that of extended ones the disk about the
// vertex (SweptRegion.h): their edges are the chord and the arc. An arc whose offset radius
// would reach zero adds nothing. The boxes are told before the pieces are made: where the raw path
// is nearly all covered, few pieces of the edge come near what is left of it, and a round
// corner's arc costs its angles.
template <class Near, class Visit>
void VisitFarSideEdge(const std::vector<Primitive>& source, const OffsetSettings& settings, Near&& near, Visit&& visit);

// Which cells of a grid over the raw path's extent the boxes of its uncovered pieces touch, and
// whether a box touches any of them, in constant time: a summed table of the touched cells. Most
// of the other side's edge lies far from what is left of the raw path (the far side of a small
// contour offset by a large distance lies across it, inside the near side's ring), and a tree of
// the raw pieces to tell them by would cost more than all the crossings.
class TouchedCells {
public:
    void assign(const BoundBlock2d& extent, const std::vector<BoundBlock2d>& boxes, const std::vector<char>& leaveOut);
    bool touches(const BoundBlock2d& box) const;

private:
    static constexpr int kCells = 64;  // along each side
    static int cellOf(double value, double origin, double scale);

    Point2d origin_;
    double scaleX_ = 0.0;  // cells per unit
    double scaleY_ = 0.0;
    std::vector<int> sums_;  // (kCells + 1)², the touched cells below and left of each corner
    std::vector<char> touched_;
};

// --- the pieces, one by one

// The piece offset by `distance` (positive: left of its direction), if an arc does not collapse.
bool OffsetPiece(const Primitive& piece, double distance, double eps, Primitive& offset);

// The corner at the vertex between two pieces where the side at `distance` turns outwards: the
// offsets' ends and the box of the arc between them, and whether there is one.
struct FarCorner {
    Point2d vertex;
    Point2d a;  // the ends of the two offsets
    Point2d b;
    bool straight = false;  // below the turn at which the raw path joins offsets straight
    BoundBlock2d box;

    static bool Of(const Primitive& in, const Primitive& out, double distance, double eps, FarCorner& corner);
    Primitive piece(double distance) const;
};

template <class Near, class Visit>
void VisitFarSideEdge(const std::vector<Primitive>& source, const OffsetSettings& settings, Near&& near,
                      Visit&& visit) {
    const double distance = -settings.distance, eps = settings.eps;
    const bool chamfer = settings.corner == OffsetCrvExtType::kChamfer;
    const auto meets = [&](const BoundBlock2d& box) { return near(box); };
    for (size_t i = 0; i < source.size(); ++i) {
        Primitive offset;
        if (OffsetPiece(source[i], distance, eps, offset)) {
            const BoundBlock2d box = offset.bounds().swell(eps);
            if (meets(box)) visit(offset, box);
        }
        FarCorner corner;
        if (i + 1 < source.size() && FarCorner::Of(source[i], source[i + 1], distance, eps, corner) &&
            meets(corner.box))
            visit(chamfer ? Primitive::Line(corner.a, corner.b) : corner.piece(distance), corner.box);
    }
}

}  // namespace ge::detail
