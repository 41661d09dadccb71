#pragma once
// A static bounding-box hierarchy over a list of boxes: finds the boxes that overlap a query
// box without testing every pair.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "platform/ge/BoundBlock2d.h"

namespace ge::detail {

// Box indices [lo, hi] that a query passes over. The trees' callers keep their boxes in the order
// of the pieces they bound, so that a run of neighbouring pieces, which lie together, prunes whole
// nodes. Empty by default.
struct IndexRange {
    int lo = 0;
    int hi = -1;
    bool holds(int i) const { return lo <= i && i <= hi; }
    bool holds(int first, int last) const { return lo <= first && last <= hi; }
};

class BoxTree {
public:
    BoxTree() = default;
    explicit BoxTree(const std::vector<BoundBlock2d>& boxes) { assign(boxes); }

    // Builds the tree afresh over these boxes, in the memory of the last one; without box i
    // where leaveOut[i] is set, when leaveOut is given.
    void assign(std::span<const BoundBlock2d> boxes, std::span<const char> leaveOut = {});

    // Calls visit(index) for every box that overlaps the query box.
    template <class Visit>
    void query(const BoundBlock2d& box, Visit&& visit) const {
        if (box.isEmpty()) return;
        const Box probe = Box::Of(box);
        walk([&](const Box& b) { return !b.isDisjoint(probe); },
             [&](int i) {
                 visit(i);
                 return true;
             },
             false, IndexRange());
    }

    // Calls visit(index) for the boxes that meets(lo, hi) accepts (lo and hi: a box's corners),
    // entering only the nodes whose boxes it accepts: it must accept every box that holds one it
    // accepts. For a query along a long piece, whose own box would hold those of many that it
    // passes by.
    template <class Meets, class Visit>
    void queryWhere(Meets&& meets, Visit&& visit) const {
        walk([&](const Box& b) { return meets(Point2d(b.x0, b.y0), Point2d(b.x1, b.y1)); },
             [&](int i) {
                 visit(i);
                 return true;
             },
             false, IndexRange());
    }

    // Calls visit(index) for the boxes that overlap the query box until visit returns false;
    // false when it did.
    template <class Visit>
    bool queryUntil(const BoundBlock2d& box, Visit&& visit, IndexRange skip = {}) const {
        if (box.isEmpty()) return true;
        const Box probe = Box::Of(box);
        bool going = true;
        walk([&](const Box& b) { return !b.isDisjoint(probe); }, [&](int i) { return going = visit(i); }, false, skip);
        return going;
    }

    // Calls visit(index) for the boxes nearer to p than reach (by the distance from p to the
    // box), in no particular order, until visit returns false; false when it did. Unlike
    // nearestFirst it keeps no heap: for questions that stop at the first box that answers them,
    // or that go through all of them.
    template <class Visit>
    bool visitWithin(const Point2d& p, double reach, Visit&& visit, IndexRange skip = {}) const {
        const double reach2 = reach * reach;
        bool going = true;
        walk([&](const Box& b) { return b.squaredDistanceTo(p) < reach2; }, [&](int i) { return going = visit(i); },
             !(reach > 0.0), skip);
        return going;
    }

    // Calls visit(index, distance) for the boxes nearer to p than reach, nearest first (by the
    // distance from p to the box), until visit returns false. The heap is the caller's, so that
    // a query in a loop allocates nothing. With a slack, the order is only near to the nearest:
    // a box comes before the nodes that are less than the slack nearer than it, and a node
    // before those a level nearer to the root that are less than the slack over the tree's depth
    // nearer. Where many boxes lie at nearly the same distance (a point at the distance of an
    // offset from a long arc of short pieces) the nodes about them, whose boxes stick out a little
    // nearer the higher up they are, would otherwise all be opened before the first box comes.
    template <class Visit>
    void nearestFirst(const Point2d& p, double reach, std::vector<std::pair<double, int>>& heap, Visit&& visit,
                      double slack = 0.0, IndexRange skip = {}) const {
        heap.clear();
        if (nodes_.empty()) return;
        // Nodes are pushed as their index, boxes as -1 - their index.
        const auto later = std::greater<std::pair<double, int>>();
        const double perLevel = slack / (depth_ + 1);
        heap.emplace_back(nodes_[0].box.distanceTo(p), 0);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto [distance, code] = heap.back();
            heap.pop_back();
            if (!(distance < reach)) return;
            if (code < 0) {
                if (!visit(-1 - code, distance + slack)) return;
                continue;
            }
            const Node& node = nodes_[code];
            const auto push = [&](double d, int c, double below = 0.0) {
                if (!(d < reach)) return;
                heap.emplace_back(c < 0 ? d - slack : d - below, c);
                std::push_heap(heap.begin(), heap.end(), later);
            };
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i)
                    if (!skip.holds(order_[i])) push(items_[order_[i]].distanceTo(p), -1 - order_[i]);
            } else {
                const double below = perLevel * (nodes_[node.left].depth);
                for (const int child : {node.left, node.right})
                    if (!skip.holds(nodes_[child].lowest, nodes_[child].highest))
                        push(nodes_[child].box.distanceTo(p), child, below);
            }
        }
    }

private:
    // A box that is never empty, tested inline: the trees are queried millions of times.
    struct Box {
        double x0, y0, x1, y1;
        static Box Of(const BoundBlock2d& b) {
            return {b.minPoint().x, b.minPoint().y, b.maxPoint().x, b.maxPoint().y};
        }
        bool isDisjoint(const Box& o) const { return o.x0 > x1 || o.x1 < x0 || o.y0 > y1 || o.y1 < y0; }
        void extend(const Box& o);
        double distanceTo(const Point2d& p) const {
            const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
            return std::sqrt(dx * dx + dy * dy);  // hypot's care for overflow costs much here
        }
        double squaredDistanceTo(const Point2d& p) const {
            const double dx = std::max({x0 - p.x, 0.0, p.x - x1}), dy = std::max({y0 - p.y, 0.0, p.y - y1});
            return dx * dx + dy * dy;
        }
    };
    // Depth first through the nodes that `enter` accepts and that hold a box outside skip;
    // take(index) for every accepted box outside it, until it returns false.
    template <class Enter, class Take>
    void walk(Enter&& enter, Take&& take, bool nothing, IndexRange skip) const {
        if (nodes_.empty() || nothing) return;
        constexpr int kStackSize = 128;
        int stack[kStackSize];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& node = nodes_[stack[--top]];
            if (skip.holds(node.lowest, node.highest) || !enter(node.box)) continue;
            if (node.left < 0) {
                for (int i = node.first; i < node.first + node.count; ++i)
                    if (!skip.holds(order_[i]) && enter(items_[order_[i]]) && !take(order_[i])) return;
            } else {
                assert(top + 2 <= kStackSize);
                if (top + 2 > kStackSize) continue;
                stack[top++] = node.left;
                stack[top++] = node.right;
            }
        }
    }
    struct Node {
        Box box;
        int left = -1;
        int right = -1;
        int first = 0;
        int count = 0;
        int depth = 0;
        int lowest = 0;  // the least and greatest index of the boxes below it
        int highest = 0;
    };
    int build(int first, int count, int depth);

    std::vector<Box> items_;       // the boxes (only those in order_ are set)
    std::vector<double> centreX_;  // of each box, and the sums that order boxes along each axis
    std::vector<double> centreY_;
    std::vector<double> sumX_;
    std::vector<double> sumY_;
    std::vector<int> order_;  // the boxes that are not empty
    std::vector<Node> nodes_;
    int depth_ = 0;  // of the deepest node
};

}  // namespace ge::detail
