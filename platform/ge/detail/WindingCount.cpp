#include "platform/ge/detail/WindingCount.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace ge::detail {

namespace {

// Pairs share a search while they go the same way, their first points lie in one column as wide
// as this part of the shorter side of the path's bounds and within as much of one another up it,
// and they are no more than this many: near enough that the boxes found for all of them are mostly
// those that each one's rays meet, and few enough that each pair's sifting of them costs less
// than a search of its own.
constexpr double kGroupSpan = 1.0 / 256.0;
constexpr int kGroupSize = 16;

// The two rays of a pair together: from each point to the side of the bounds.
BoundBlock2d RaysOf(const WindingPair& pair, RayDirection direction, const BoundBlock2d& extent) {
    const Point2d lo = extent.minPoint(), hi = extent.maxPoint();
    BoundBlock2d rays;
    for (const Point2d& q : {pair.a, pair.b}) {
        Point2d far = q;
        switch (direction) {
        case RayDirection::kPlusX:
            far.x = std::max(q.x, hi.x);
            break;
        case RayDirection::kPlusY:
            far.y = std::max(q.y, hi.y);
            break;
        case RayDirection::kMinusX:
            far.x = std::min(q.x, lo.x);
            break;
        case RayDirection::kMinusY:
            far.y = std::min(q.y, lo.y);
            break;
        }
        rays.extend(q);
        rays.extend(far);
    }
    return rays;
}

}  // namespace

RayDirection NearestSideDirection(const Point2d& p, const BoundBlock2d& extent) {
    const Point2d lo = extent.minPoint(), hi = extent.maxPoint();
    const double reach[] = {hi.x - p.x, hi.y - p.y, p.x - lo.x, p.y - lo.y};
    return static_cast<RayDirection>(std::min_element(std::begin(reach), std::end(reach)) - std::begin(reach));
}

void WindingCounter::count(std::span<const RawPiece> pieces, std::span<const BoundBlock2d> boxes,
                           const BoundBlock2d& extent, const GatherPieces& gather, std::span<WindingPair> pairs) {
    // Square, from the shorter side of the bounds: along a long, narrow path (the top of a block
    // drawn as a zigzag) columns cut from its length would widen with it, and with them the boxes
    // each group finds, past what its pairs' rays meet.
    const double width = extent.maxPoint().x - extent.minPoint().x, height = extent.maxPoint().y - extent.minPoint().y;
    const double side = std::min(width, height) > 0.0 ? std::min(width, height) : std::max(width, height);
    const double spanX = kGroupSpan * side, spanY = spanX;
    order_.clear();
    order_.reserve(pairs.size());
    // A pair that is not finite is counted alone: its keys would not order it.
    const auto finite = [&](const Place& place) { return place.column != INFINITY; };
    for (int k = 0; k < static_cast<int>(pairs.size()); ++k) {
        const Point2d& a = pairs[k].a;
        const double column = spanX > 0.0 ? std::floor((a.x - extent.minPoint().x) / spanX) : 0.0;
        const bool finitePair = a.isFinite() && pairs[k].b.isFinite();
        order_.push_back({NearestSideDirection(a, extent), finitePair ? column : INFINITY, finitePair ? a.y : 0.0, k});
    }
    std::sort(order_.begin(), order_.end(), [](const Place& p, const Place& q) {
        return std::tie(p.direction, p.column, p.y) < std::tie(q.direction, q.column, q.y);
    });
    for (size_t first = 0; first < order_.size();) {
        const Place& lead = order_[first];
        BoundBlock2d together = RaysOf(pairs[lead.pair], lead.direction, extent);
        size_t last = first + 1;
        for (; last < order_.size() && last - first < kGroupSize && finite(lead); ++last) {
            const Place& next = order_[last];
            if (next.direction != lead.direction || next.column != lead.column || next.y - lead.y > spanY) break;
            together.extend(RaysOf(pairs[next.pair], lead.direction, extent));
        }
        candidates_.clear();
        gather(together, candidates_);
        near_.clear();
        for (const int i : candidates_) near_.push_back(Near::Of(boxes[i], i));
        // Each pair counts the pieces whose boxes meet its own rays, as a search for them alone
        // would find: every one of those meets the rays together.
        for (size_t k = first; k < last; ++k) {
            WindingPair& pair = pairs[order_[k].pair];
            const Near rays = Near::Of(RaysOf(pair, lead.direction, extent), -1);
            pair.windings = {0, 0};
            for (const Near& box : near_) {
                if (box.x0 > rays.x1 || box.x1 < rays.x0 || box.y0 > rays.y1 || box.y1 < rays.y0) continue;
                pair.windings.first += RayCrossings(pieces[box.piece].geom, pair.a, lead.direction);
                pair.windings.second += RayCrossings(pieces[box.piece].geom, pair.b, lead.direction);
            }
        }
        first = last;
    }
}

}  // namespace ge::detail
