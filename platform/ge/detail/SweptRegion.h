#pragma once
// The area that an offset with chamfered or extended corners sweeps over: a band of the offset
// distance on both sides of every piece (between the perpendiculars at its ends); at every
// corner where the offset turns outwards, the polygon that the corner pieces close off with the
// corner; and at every corner where it turns inwards and the two offsets do not meet, the
// triangle that the closing segment cuts off towards the vertex where the corner is sharp, or the
// disk of the distance about the vertex where it is a gentle bend or an arc's offset collapsed (a
// tool anywhere in it would cut into the vertex, though short pieces' bands can leave gaps
// there); at every corner where the other side turns outwards, the triangle of the vertex and
// that side's offsets' ends (chamfered) or the disk about the vertex (extended, which the mitre
// there would hold); and the disks of the distance about the chain's two ends. A stretch of the
// raw offset that lies strictly inside this area is not part of the trimmed offset.
#include <span>
#include <vector>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/Primitive.h"
#include "platform/ge/detail/RawOffsetPath.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge::detail {

class SweptRegion {
public:
    // The chain is open. The lists are kept by reference. The trees are the caller's, built
    // afresh in the memory they hold, by way of `boxes`: a large offset's trees would otherwise
    // take fresh memory from the system every time.
    SweptRegion(const std::vector<Primitive>& source, const RawOffsetPath& path, const OffsetSettings& settings,
                BoxTree& pieceTree, BoxTree& cornerTree, std::vector<BoundBlock2d>& boxes);

    // Farther than eps inside a band, a disk or a corner polygon, of the source pieces outside
    // skip (a disk or a polygon belongs to the piece at whose end it lies; the polygon at the end
    // of skip's last piece is not passed over).
    bool strictlyInside(const Point2d& p, IndexRange skip = {}) const;

private:
    bool insideBand(const Primitive& piece, const Point2d& p) const;
    // Inside the band or the disk of source piece i, or the other side's corner at its end.
    bool heldBy(int i, const Point2d& p) const;
    bool insidePolygon(std::span<const Point2d> polygon, const Point2d& p) const;
    bool insideFarCorner(int piece, const Point2d& p) const;

    const std::vector<Primitive>& source_;
    const PolygonList& corners_;
    const std::vector<char>& reachedVertex_;
    const std::vector<int>& cornerAfter_;
    double distance_;
    double eps_;
    double farSide_;  // the distance to the side away from the offset, signed
    bool chamfer_;
    std::vector<char> farTurns_;  // of each source piece: the chain turns towards the offset at its end
    // The pieces' own boxes, searched for those within the distance of a point: where the
    // distance is large beside the contour, swollen boxes would each hold all of it. (Nearest
    // first costs more where many pieces lie within the distance of a point and none holds it.)
    const BoxTree& pieceTree_;
    const BoxTree& cornerTree_;  // by the source piece at whose end the polygon lies
    // The piece whose band or disk held the last point asked about, asked first: the stretches
    // of one raw piece mostly lie in the same band. Where the raw path crowds through one spot
    // (a run of short sides offset by the radius of the arc they follow, so that every side's
    // offset passes within a hair of the arc's centre) each point lies within the distance of
    // hundreds of pieces and is held by few of them, and the search would try them all again
    // for every stretch.
    mutable int lastHolder_ = -1;
};

}  // namespace ge::detail
