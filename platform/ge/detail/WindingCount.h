#pragma once
// Winding numbers of a closed path of pieces round many points, counted together. Each point's
// number is the sum of RayCrossings over the pieces whose boxes meet its ray, which leaves by the
// nearest side of the path's bounds: a ray along a long, dense path would meet most of its pieces.
// Points are asked in pairs close together (the two sides of a piece); the pairs are taken in
// order of place, and those near one another share one search of the boxes: where many long
// pieces pass close by (the covered tips of a jagged contour) the search, not the count, was
// most of the cost.
#include <cmath>
#include <cstddef>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/detail/Primitive.h"
#include "platform/ge/detail/RawOffsetPath.h"

namespace ge::detail {

struct WindingPair {
    Point2d a;
    Point2d b;
    std::pair<int, int> windings;  // round a and round b: the answer
};

// The direction of the ray from p that leaves `extent` soonest.
RayDirection NearestSideDirection(const Point2d& p, const BoundBlock2d& extent);

// Appends the index of every piece whose box may meet the given box (more is harmless).
using GatherPieces = std::function<void(const BoundBlock2d&, std::vector<int>&)>;

// Sets the windings of every pair; the pieces, their boxes and the extent of those boxes belong
// to one closed path. Keeps its lists for the next count, so that a count in a loop allocates
// nothing.
class WindingCounter {
public:
    void count(std::span<const RawPiece> pieces, std::span<const BoundBlock2d> boxes, const BoundBlock2d& extent,
               const GatherPieces& gather, std::span<WindingPair> pairs);

    size_t bytes() const {
        return order_.capacity() * sizeof(Place) + candidates_.capacity() * sizeof(int) +
               near_.capacity() * sizeof(Near);
    }

private:
    // A pair by where its rays go and start: pairs in one column, near one another, go together.
    struct Place {
        RayDirection direction;
        double column;
        double y;
        int pair;
    };
    // A piece's box as the pairs of a group sift it, over and over: inline and side by side. An
    // empty box meets nothing.
    struct Near {
        double x0, y0, x1, y1;
        int piece;
        static Near Of(const BoundBlock2d& box, int piece) {
            if (box.isEmpty()) return {INFINITY, INFINITY, -INFINITY, -INFINITY, piece};
            return {box.minPoint().x, box.minPoint().y, box.maxPoint().x, box.maxPoint().y, piece};
        }
    };
    std::vector<Place> order_;
    std::vector<int> candidates_;
    std::vector<Near> near_;
};

}  // namespace ge::detail
