/*
 * Works out a path order a second time, by plain full scans, from the nodes, items and settings of
 * an already built PathOrdering, so that the two results can be compared. The nodes are copied
 * without their nesting, which is derived anew by area, bounding box and outline. Either the item
 * order is kept, or the nodes are split into horizontal bands and each band is walked greedily
 * from the current position, holes before the contour around them. Position, emitted marks and
 * result are shared by the recursive walk, so one instance serves one run.
 */
#include "tests/app/technics/PathOrderingReference.h"

#include <algorithm>
#include <cmath>

#include "app/technics/raster/ScanLineGenerator.h"
#include "commands/base/geometry/CurveSmoothing.h"

namespace technics_test {

namespace {

// itemIndex points into the ordering's items, while parent and children are positions in nodes_.
// Those positions are set only after the sort, since sorting moves the nodes.
struct Node {
    int itemIndex = 0;
    ge::Point2d start, end;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0, area = 0;
    std::vector<ge::Point2d> outline;
    bool hasOutline = false;
    std::vector<int> children;
    int parent = -1;
    bool emitted = false;
    int64_t band = 0;
};

// One way to run a path. Code 1 goes from start to end, 0 from end to start, and 2 enters a closed
// contour at a chosen point and leaves it there. A node of -1 means nothing was found.
struct Candidate {
    int node = -1;
    double d = 0;
    int16_t code = 1;
    ge::Point2d entry, exit;
};

class Reference {
public:
    explicit Reference(const technics::PathOrdering& built) : o_(built) {
        for (const technics::PathNode& n : built.Nodes()) {
            Node node;
            node.itemIndex = n.itemIndex;
            node.start = n.start, node.end = n.end;
            node.xmin = n.xmin, node.ymin = n.ymin, node.xmax = n.xmax, node.ymax = n.ymax, node.area = n.area;
            node.hasOutline = n.outline != nullptr;
            if (n.outline) node.outline = n.outline->points();
            nodes_.push_back(node);
        }
    }

    ReferenceResult Run(size_t itemCount) {
        if (o_.mode == 0) {
            // The order is recorded before SortAndNest moves the nodes, so it stays the order in
            // which they were built.
            for (const Node& n : nodes_) {
                result_.order.push_back(n.itemIndex);
                result_.codes.push_back(AlongLine(n.itemIndex));
                result_.starts.emplace_back();
            }
            if (o_.nestFlags) SortAndNest();
        } else {
            for (Node& n : nodes_) {
                if (o_.useBands && o_.bandHeight > 0) {
                    // The band comes from the middle of the box: with minY 0 and height 50, a
                    // contour from 60 to 80 has its middle at 70 and falls in band 1.
                    n.band = static_cast<int64_t>(std::trunc(((n.ymax + n.ymin) / 2 - o_.minY) / o_.bandHeight));
                }
            }
            // Must come before the band lists are gathered, because these hold positions in
            // nodes_.
            if (o_.sortByArea || o_.nestFlags) SortAndNest();
            // The extra band takes what lies at the very top: a height of 100 in bands of 50 gives
            // bands 0 to 2.
            const int64_t bands = o_.useBands && o_.bandHeight > 0
                                      ? static_cast<int64_t>(std::trunc((o_.maxY - o_.minY) / o_.bandHeight)) + 1
                                      : 1;
            for (int64_t b = 0; b < bands; ++b) {
                std::vector<int> list;
                for (size_t i = 0; i < nodes_.size(); ++i) {
                    if (nodes_[i].band == b) list.push_back(static_cast<int>(i));
                }
                Visit(list);
            }
        }
        // Both lists are indexed by item, not by node, so the sort does not show in them. Items
        // without a node keep -1 and 0.
        result_.parentItem.assign(itemCount, -1);
        result_.nestingFlags.assign(itemCount, 0);
        for (const Node& n : nodes_) {
            if (n.parent >= 0)
                result_.parentItem[static_cast<size_t>(n.itemIndex)] = nodes_[static_cast<size_t>(n.parent)].itemIndex;
            if (o_.nestFlags && n.area != 0.0) {
                // 1 marks a contour that holds others or lies in none, -1 one that is nested and
                // holds nothing.
                result_.nestingFlags[static_cast<size_t>(n.itemIndex)] = !n.children.empty() || n.parent < 0 ? 1 : -1;
            }
        }
        return result_;
    }

private:
    int16_t AlongLine(int item) const {
        auto* start = dynamic_cast<kestrix::MachiningStart*>(o_.Items()[static_cast<size_t>(item)]);
        // Items that are not a MachiningStart count as running along the line.
        return start ? start->alongLine : int16_t{1};
    }

    void SortAndNest() {
        // Areas are compared in whole thousandths, so 0.0002 and 0.0004 are equal and keep their
        // order.
        std::stable_sort(nodes_.begin(), nodes_.end(), [](const Node& a, const Node& b) {
            return std::floor(a.area * 1000.0) < std::floor(b.area * 1000.0);
        });
        for (size_t a = 0; a < nodes_.size(); ++a) {
            for (size_t d = a + 1; d < nodes_.size(); ++d) {
                const Node &in = nodes_[a], &out = nodes_[d];
                // Nodes now rise in area, so the first later box that encloses this one is the
                // smallest, and the search ends there. A parent therefore has a higher position
                // than its children.
                if (!(in.xmin >= out.xmin - 0.001 && in.xmax <= out.xmax + 0.01 && in.ymin >= out.ymin - 0.01 &&
                      in.ymax <= out.ymax + 0.01)) {
                    continue;
                }
                // With nestFlags the start point must also lie in the outline; when only sorting
                // by area is asked for, the box alone decides.
                if (o_.nestFlags && technics::PointInEntityOutline(*o_.Items()[static_cast<size_t>(out.itemIndex)],
                                                                   in.start.x, in.start.y) == 0) {
                    continue;
                }
                nodes_[d].children.push_back(static_cast<int>(a));
                nodes_[a].parent = static_cast<int>(d);
                break;
            }
        }
    }

    static double Distance(const ge::Point2d& a, const ge::Point2d& b) { return technics::EntryDistance(a, b); }

    Candidate NearestStart(int index) const {
        const Node& n = nodes_[static_cast<size_t>(index)];
        Candidate c{index, 0, 2, n.start, n.start};
        // In a layout of more than 100 nodes, small contours keep their own start and their
        // outline is not searched.
        if (nodes_.size() > 100 && n.area < 225) {
            c.d = Distance(pos_, n.start);
            return c;
        }
        c.d = 10000.0;
        double best = 1000000.0;
        for (size_t i = 0; i < n.outline.size(); ++i) {
            const double d = Distance(pos_, n.outline[i]);
            // The first and last points pass before the angle is looked at, which keeps i - 1 and
            // i + 1 within the outline.
            bool ok = !o_.cornerStartsOnly || i == 0 || i + 1 == n.outline.size();
            if (!ok) {
                const ge::Point2d &a = n.outline[i - 1], &b = n.outline[i], &e = n.outline[i + 1];
                // A point counts as a corner when the path turns by more than 35 degrees there: a
                // rectangle's 90 passes, the 10 of a circle drawn in 36 segments does not.
                ok = kestrix::AngleBetweenVectorsDeg(b.x - a.x, b.y - a.y, 0, e.x - b.x, e.y - b.y, 0) > 35.0;
            }
            if (d < best && ok) best = d, c.d = d, c.entry = c.exit = n.outline[i];
        }
        return c;
    }

    void Visit(const std::vector<int>& list) {
        std::vector<bool> taken(list.size(), false);
        while (true) {
            double best = -1.0;
            Candidate choice;
            size_t choiceAt = 0;
            bool stop = false;
            for (size_t k = 0; k < list.size() && !stop; ++k) {
                const Node& n = nodes_[static_cast<size_t>(list[k])];
                if (taken[k] || n.emitted) continue;
                std::vector<Candidate> candidates;
                if (o_.allowStartChange && Distance(n.start, n.end) < 0.01) {
                    candidates.push_back(NearestStart(list[k]));
                } else {
                    candidates.push_back({list[k], Distance(pos_, n.start), 1, n.start, n.end});
                    if (o_.allowStartChange) candidates.push_back({list[k], Distance(pos_, n.end), 0, n.end, n.start});
                }
                for (const Candidate& c : candidates) {
                    // The first candidate sets the mark just above its own distance, so that it
                    // passes the next test: 5.0 sets 5.1 and is then chosen.
                    if (best < 0) best = c.d + 0.1;
                    if (c.d < best) choice = c, best = c.d, choiceAt = k;
                    // Anything nearer than 0.3 is taken at once, even if a later path in the list
                    // is nearer still.
                    if (best < 0.3) {
                        stop = true;
                        break;
                    }
                }
            }
            if (choice.node < 0) return;
            Node& node = nodes_[static_cast<size_t>(choice.node)];
            // Marked before the children are walked. Otherwise their group step would find this
            // node still open and emit it a second time.
            node.emitted = true;
            // Children go into the result before the contour that holds them. This contour's entry
            // was already chosen from the position before the children.
            if (!node.children.empty()) Visit(node.children);
            const int16_t along = AlongLine(node.itemIndex);
            result_.order.push_back(node.itemIndex);
            // Without alongLine equal to 1 the direction is turned round: 0 becomes 1, and both 1
            // and 2 become 0. The start point still follows the code before that change.
            result_.codes.push_back(along == 1 ? choice.code : (choice.code == 0 ? 1 : 0));
            result_.starts.push_back(choice.code == 2 ? choice.entry : ge::Point2d());
            taken[choiceAt] = true;
            pos_ = choice.exit;
            // Once a nested contour is done, its remaining siblings and its parent are finished
            // before anything else. With three holes on a plate and one done, the group is two
            // holes and the plate. A single one left over stays for the loops further out.
            if (node.parent >= 0) {
                std::vector<int> group;
                for (size_t i = 0; i < nodes_.size(); ++i) {
                    const bool sibling = nodes_[i].parent == node.parent && !nodes_[i].emitted;
                    if (sibling || (static_cast<int>(i) == node.parent && !nodes_[i].emitted))
                        group.push_back(static_cast<int>(i));
                }
                if (group.size() > 1) Visit(group);
            }
        }
    }

    const technics::PathOrdering& o_;
    std::vector<Node> nodes_;
    // Initialised from o_, which works because o_ is declared first and members are set up in the
    // order of declaration.
    ge::Point2d pos_ = o_.currentPos;
    ReferenceResult result_;
};

}  // namespace

ReferenceResult ReferenceOrder(const technics::PathOrdering& built, size_t itemCount) {
    return Reference(built).Run(itemCount);
}

}  // namespace technics_test
