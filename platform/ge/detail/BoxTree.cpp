#include "platform/ge/detail/BoxTree.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace ge::detail {

namespace {
constexpr int kLeafSize = 6;
constexpr int kMaxDepth = 60;  // well inside the query stack for any balanced split
}  // namespace

BoxTree::BoxTree(std::vector<BoundBlock2d> boxes) : boxes_(std::move(boxes)) { buildAll(); }

void BoxTree::assign(std::span<const BoundBlock2d> boxes) {
    boxes_.assign(boxes.begin(), boxes.end());
    buildAll();
}

void BoxTree::buildAll() {
    nodes_.clear();
    order_.resize(boxes_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // Empty boxes can never overlap a query: leave them out.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [&](int i) { return boxes_[i].isEmpty(); }),
                 order_.end());
    if (!order_.empty()) {
        nodes_.reserve(2 * order_.size() / kLeafSize + 2);
        build(0, static_cast<int>(order_.size()), 0);
    }
}

int BoxTree::build(int first, int count, int depth) {
    assert(count > 0 && first >= 0 && first + count <= static_cast<int>(order_.size()));
    const int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    BoundBlock2d box, centres;
    for (int i = first; i < first + count; ++i) {
        const BoundBlock2d& b = boxes_[order_[i]];
        box.extend(b);
        centres.extend(Lerp(b.minPoint(), b.maxPoint(), 0.5));
    }
    nodes_[index].box = box;
    if (count <= kLeafSize || depth >= kMaxDepth) {
        nodes_[index].first = first;
        nodes_[index].count = count;
        return index;
    }
    const bool alongX = centres.maxPoint().x - centres.minPoint().x >= centres.maxPoint().y - centres.minPoint().y;
    auto key = [&](int i) {
        const BoundBlock2d& b = boxes_[i];
        return alongX ? b.minPoint().x + b.maxPoint().x : b.minPoint().y + b.maxPoint().y;
    };
    const int half = count / 2;
    std::nth_element(order_.begin() + first, order_.begin() + first + half, order_.begin() + first + count,
                     [&](int a, int b) { return key(a) < key(b); });
    const int left = build(first, half, depth + 1);
    const int right = build(first + half, count - half, depth + 1);
    nodes_[index].left = left;
    nodes_[index].right = right;
    return index;
}

}  // namespace ge::detail
