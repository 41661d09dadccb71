#pragma once
// A static bounding-box hierarchy over a list of boxes: finds the boxes that overlap a query
// box without testing every pair.
#include <cassert>
#include <span>
#include <vector>

#include "platform/ge/BoundBlock2d.h"

namespace ge::detail {

class BoxTree {
public:
    BoxTree() = default;
    explicit BoxTree(std::vector<BoundBlock2d> boxes);

    // Builds the tree afresh over these boxes, in the memory of the last one.
    void assign(std::span<const BoundBlock2d> boxes);

    // Calls visit(index) for every box that overlaps the query box.
    template <class Visit>
    void query(const BoundBlock2d& box, Visit&& visit) const {
        if (nodes_.empty() || box.isEmpty()) return;
        constexpr int kStackSize = 128;
        int stack[kStackSize];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[stack[--top]];
            if (node.box.isDisjoint(box)) continue;
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i)
                    if (!boxes_[order_[i]].isDisjoint(box)) visit(order_[i]);
            } else {
                // build() stops splitting well before the stack could fill up.
                assert(top + 2 <= kStackSize);
                if (top + 2 > kStackSize) continue;
                stack[top++] = node.left;
                stack[top++] = node.right;
            }
        }
    }

private:
    struct Node {
        BoundBlock2d box;
        int left = -1;
        int right = -1;
        int first = 0;
        int count = 0;
    };
    void buildAll();
    int build(int first, int count, int depth);

    std::vector<BoundBlock2d> boxes_;
    std::vector<int> order_;
    std::vector<Node> nodes_;
};

}  // namespace ge::detail
