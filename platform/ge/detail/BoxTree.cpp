/*
 * Builds the hierarchy that the queries in the header walk. assign() gathers the usable boxes and
 * their sort keys, then build() recursively halves the index list order_, so that each node covers
 * one contiguous run of it. Nodes refer to each other by index in a single vector, with the root
 * at 0, where every query starts.
 */
#include "platform/ge/detail/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace ge::detail {

namespace {
constexpr int kLeafSize = 6;
constexpr int kMaxDepth = 60;  // well inside the query stack for any balanced split
}  // namespace

void BoxTree::Box::extend(const Box& o) {
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

// When leaveOut is given it needs an entry for each box. Indices passed to visitors remain
// positions in boxes, whatever was left out.
void BoxTree::assign(std::span<const BoundBlock2d> boxes, std::span<const char> leaveOut) {
    nodes_.clear();
    order_.clear();
    depth_ = 0;
    const size_t count = boxes.size();
    items_.resize(count);
    centreX_.resize(count);
    centreY_.resize(count);
    sumX_.resize(count);
    sumY_.resize(count);
    order_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const BoundBlock2d& b = boxes[i];
        // Empty boxes can never overlap a query: leave them out.
        if (b.isEmpty() || (!leaveOut.empty() && leaveOut[i])) continue;
        items_[i] = Box::Of(b);
        const Point2d centre = Lerp(b.minPoint(), b.maxPoint(), 0.5);
        centreX_[i] = centre.x;
        centreY_[i] = centre.y;
        sumX_[i] = b.minPoint().x + b.maxPoint().x;
        sumY_[i] = b.minPoint().y + b.maxPoint().y;
        order_.push_back(static_cast<int>(i));
    }
    if (!order_.empty()) {
        // This is an estimate, not a bound: 28 boxes reserve 11 nodes but split down to leaves of
        // 3 and 4, making 15.
        nodes_.reserve(2 * order_.size() / kLeafSize + 2);
        build(0, static_cast<int>(order_.size()), 0);
    }
}

// A node's box is its children's boxes together, a leaf's the boxes it holds.
int BoxTree::build(int first, int count, int depth) {
    assert(count > 0 && first >= 0 && first + count <= static_cast<int>(order_.size()));
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    nodes_[index].depth = depth;
    depth_ = std::max(depth_, depth);
    if (count <= kLeafSize || depth >= kMaxDepth) {
        Box box = items_[order_[first]];
        for (int i = first + 1; i < first + count; ++i) box.extend(items_[order_[i]]);
        // The index range lets a query drop a whole leaf that lies inside its skip range.
        const auto [lowest, highest] = std::minmax_element(order_.begin() + first, order_.begin() + first + count);
        Node& leaf = nodes_[index];
        leaf.box = box;
        leaf.first = first;
        leaf.count = count;
        leaf.lowest = *lowest;
        leaf.highest = *highest;
        return index;
    }
    double loX = INFINITY, hiX = -INFINITY, loY = INFINITY, hiY = -INFINITY;
    for (int i = first; i < first + count; ++i) {
        const int k = order_[i];
        loX = std::min(loX, centreX_[k]);
        hiX = std::max(hiX, centreX_[k]);
        loY = std::min(loY, centreY_[k]);
        hiY = std::max(hiY, centreY_[k]);
    }
    // Splits along the axis on which the centres spread wider. The sums are twice the centres, so
    // they give the same order.
    const std::vector<double>& key = hiX - loX >= hiY - loY ? sumX_ : sumY_;
    // Halving by count rather than position splits even boxes with identical centres: 7 become 3
    // and 4, and neither side is ever empty.
    const int half = count / 2;
    // Only the division into a lower and an upper half matters, so a full sort is not needed.
    std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                     [&](int a, int b) { return key[a] < key[b]; });
    const int left = build(first, half, depth + 1);
    const int right = build(first + half, count - half, depth + 1);
    // Fetched only now, because the recursive calls append to nodes_ and may move it; a reference
    // taken earlier could dangle.
    Node& node = nodes_[index];
    node.box = nodes_[left].box;
    node.box.extend(nodes_[right].box);
    node.left = left;
    node.right = right;
    node.lowest = std::min(nodes_[left].lowest, nodes_[right].lowest);
    node.highest = std::max(nodes_[left].highest, nodes_[right].highest);
    return index;
}

}  // namespace ge::detail
