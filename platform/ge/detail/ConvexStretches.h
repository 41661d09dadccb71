#pragma once
#include <vector>

#include "platform/ge/Curve2d.h"
#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/Primitive.h"
#include "platform/ge/detail/RawOffsetPath.h"

namespace ge::detail {

// Stretches of an open chain that bend away from the offset side all along, by less than half a
// turn in all. Such a stretch lies behind its tangent line at each of its points, so every point
// of its offset lies at least the distance from all of it: as far as the distance from the line
// square to it through its foot (round and extended corners lie at least the distance from their
// vertex; a chamfer cuts nearer). Its pieces can then neither cover nor drop a bit of their own
// offset, by the distance or by their bands, disks and corner polygons, and those tests are
// passed over.
// Where the distance is large beside an arc of short pieces, every bit of the offset lies within
// the reach of the pieces around its own, and testing them was nearly all the trimming.
class ConvexStretches {
public:
    void assign(const std::vector<Primitive>& source, double distance, OffsetCrvExtType corner);

    // The source pieces whose tests the raw piece can pass over: those of its stretch, or none.
    IndexRange of(const RawPiece& piece) const;

    size_t bytes() const { return (first_.capacity() + last_.capacity()) * sizeof(int); }

private:
    void close(int first, int last);

    std::vector<int> first_;  // of each source piece: the first and the last piece of its stretch
    std::vector<int> last_;
    bool cornersInside_ = true;  // the corner pieces lie at least the distance from their vertex
};

}  // namespace ge::detail
