#include "app/technics/planning/PathOrdering.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "app/shell/program/ProgramResources.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/records/OutputDataFile.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CurveSmoothing.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"

namespace technics {

namespace {

constexpr int kCalculatingText = 128;
constexpr double kBoundsTolerance = 0.1;        // bounds and area of the items
constexpr double kOutlineTolerance = 0.5;       // the outline a new start is looked for on
constexpr double kContainmentTolerance = 0.05;  // as the scan lines' point-in-outline test
constexpr double kClosedGap = 0.01;             // start and end nearer than this: a closed item
constexpr double kCloseEnough = 0.3;            // the search takes the first entry nearer than this
constexpr double kFirstCandidateMargin = 0.1;
constexpr int kManyNodes = 100;       // beyond this, small contours keep their start ...
constexpr double kSmallArea = 225.0;  // ... when their area is below this
constexpr double kCornerDegrees = 35.0;
constexpr double kNoPointDistance = 10000.0;
constexpr double kFarAway = 1000000.0;  // a start point must be nearer than this
// Box tolerances of the nesting: tight on the left, where contours of cut parts often share
// the stock's edge, looser elsewhere.
constexpr double kNestLeft = 0.001;
constexpr double kNestOther = 0.01;
constexpr int kVisitProgressEvery = 80;
constexpr int kInputProgressEvery = 200;
constexpr int kNestingProgressEvery = 100;
// At most this often is the window brought up to date: each update is a repaint and a round trip
// to the display, and a layer of a million items made tens of thousands of them.
constexpr std::chrono::milliseconds kProgressInterval{100};
constexpr int kMemberLeaf = 256;    // a member of at most this many entry points is one leaf
constexpr int kLeafSize = 32;       // points per leaf of a larger member
constexpr int kBucketMembers = 4;   // small members that share a leaf of the index ...
constexpr int kSmallMember = 2;     // ... of at most this many entry points each
constexpr int kMovesAhead = 8;      // how far ahead NumberByPlace asks for the nodes it moves
constexpr size_t kWritesAhead = 8;  // how far ahead WriteNewStarts asks for the items
// The grid of an index: about this many entry points to a cell, so that a search reads a few
// cells next to each other; a layer whose points crowd into few cells (the sum over cells of
// their counts squared above kUnevenGrid times the points) keeps the k-d tree, which adapts.
constexpr double kEntriesPerCell = 2.0;
constexpr double kUnevenGrid = 8.0;
constexpr double kCrowdingAllowance = 64.0;  // a small index is never a crowd
// Below this many live points the grid stays as it is; above, it is laid anew for the live ones
// whenever they fall to a quarter of those it was laid for, so that its cells stay about as full
// late in a layer as early and a search does not cross rows of empty cells.
constexpr size_t kSmallestRegrid = 64;

kestrix::MachiningStart* StartOf(kestrix::GeoEntity* item) { return dynamic_cast<kestrix::MachiningStart*>(item); }

int16_t AlongLineOf(kestrix::GeoEntity* item) {
    const kestrix::MachiningStart* start = StartOf(item);
    return start ? start->alongLine : int16_t{1};
}

// The candidate's code relative to the item's own direction. A new start keeps the direction the
// item asks for: the view's arrows show it, and the job must cut what they show.
int16_t RelativeCode(int16_t code, int16_t alongLine) {
    if (alongLine == 1) return code;
    return code == kReversed ? kAsStored : kReversed;
}

// Areas closer than 0.001 compare equal and keep their order.
// Areas past what the key holds, and a NaN (an outline with a point that is not a number), sort
// after every other.
int64_t QuantisedArea(double area) {
    const double key = std::floor(area * 1000.0);
    return key < 9.2e18 ? static_cast<int64_t>(key) : std::numeric_limits<int64_t>::max();
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sizes a table without filling it, for tables whose every cell is written before any is read.
// Filling first touched each line twice, and on a large layer the cache had let the line go
// between the fill and the write that counts.
template <class T>
struct WrittenLater : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = WrittenLater<U>;
    };
    WrittenLater() = default;
    template <class U>
    WrittenLater(const WrittenLater<U>&) noexcept {}
    template <class U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args>
    void construct(U* at, Args&&... args) {
        std::construct_at(at, std::forward<Args>(args)...);
    }
};
template <class T>
using Table = std::vector<T, WrittenLater<T>>;

// Gives a table's memory back: assigning {} empties it but keeps its capacity.
template <class T, class Allocator>
void Release(std::vector<T, Allocator>& table) {
    std::vector<T, Allocator>().swap(table);
}

// The cell of a position `at` cells from a grid's origin, clamped to its `count` cells; a
// position that is not a number goes to the first.
int CellIndex(double at, int count) { return at >= 0.0 ? static_cast<int>(std::min(at, count - 1.0)) : 0; }

struct NodeBox {
    double xmin, ymin, xmax, ymax;
};

bool BoxInside(const NodeBox& a, const NodeBox& d) {
    return a.xmin >= d.xmin - kNestLeft && a.xmax <= d.xmax + kNestOther && a.ymin >= d.ymin - kNestOther &&
           a.ymax <= d.ymax + kNestOther;
}

// The centre that numbering by place files a node under, in floats: where it lies in memory, never
// an answer.
struct PlaceCentre {
    float x, y;
};
PlaceCentre PlaceCentreOf(const PathNode& node) {
    return {static_cast<float>((node.xmin + node.xmax) / 2.0), static_cast<float>((node.ymin + node.ymax) / 2.0)};
}

// The nesting's grid: about one node a cell over the bounds of the nodes' boxes. A box is entered
// in the cells its box widened by the nesting's tolerance covers; a coordinate that is not a
// number goes to the first column or row, so that no box with it holds another, nor is held.
struct NestingGrid {
    static constexpr double kWiden = kNestOther + 0.001;
    double x0 = 0.0, y0 = 0.0, width = 1.0, height = 1.0;
    int columns = 1, rows = 1;
    bool finite = false;

    NestingGrid(double xmin, double ymin, double xmax, double ymax, size_t nodes) {
        finite = std::isfinite(xmax - xmin) && std::isfinite(ymax - ymin);
        if (!finite || nodes == 0) return;
        x0 = xmin, y0 = ymin;
        width = std::max(xmax - xmin, 1e-6), height = std::max(ymax - ymin, 1e-6);
        const double cellSize = std::sqrt(width * height / static_cast<double>(nodes));
        columns = static_cast<int>(std::clamp(width / cellSize, 1.0, 2048.0));
        rows = static_cast<int>(std::clamp(height / cellSize, 1.0, 2048.0));
    }
    size_t Cells() const { return static_cast<size_t>(columns) * rows; }
    int Column(double x) const { return CellIndex((x - x0) / width * columns, columns); }
    int Row(double y) const { return CellIndex((y - y0) / height * rows, rows); }
    template <class Visit>
    void ForEachCell(const NodeBox& box, Visit visit) const {
        const int c0 = finite ? Column(box.xmin - kWiden) : 0, c1 = finite ? Column(box.xmax + kWiden) : 0;
        const int r0 = FirstRow(box), r1 = finite ? Row(box.ymax + kWiden) : 0;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * columns + c);
        }
    }
    // The cell of a point; the first for a point that is not a number.
    size_t CellOf(double x, double y) const {
        return finite && std::isfinite(x) && std::isfinite(y) ? static_cast<size_t>(Row(y)) * columns + Column(x) : 0;
    }
    // The cell of the box's centre, which every box that holds it covers.
    size_t CentreCell(const NodeBox& box) const {
        return CellOf((box.xmin + box.xmax) / 2.0, (box.ymin + box.ymax) / 2.0);
    }
    int RowOfCell(size_t cell) const { return static_cast<int>(cell / static_cast<size_t>(columns)); }
    // The row of CellOf(centre).
    int RowOf(PlaceCentre centre) const {
        return finite && std::isfinite(centre.x) && std::isfinite(centre.y) ? Row(centre.y) : 0;
    }
    // The first row a box is entered in.
    int FirstRow(const NodeBox& box) const { return finite ? Row(box.ymin - kWiden) : 0; }
};

NodeBox BoxOf(const PathNode& node) { return {node.xmin, node.ymin, node.xmax, node.ymax}; }

void ShowImageMessage() {
    MessageBox(QApplication::activeWindow(), QString::fromStdString(orvane::ProgramText(kImageOnlyEngravedText)),
               QString::fromStdString(orvane::ProgramText(kOutputCaption)), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

double EntryDistance(const ge::Point2d& a, const ge::Point2d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// ------------------------------------------------------------------------------- entry index

// What a step of the walk reads of the node it takes, copied into the index that offers it: one
// cache line next to the last step's, where the node, its item and its memberships lie each in
// a different array. Plain data, so that an index's table of them is not written twice, once
// empty.
struct alignas(64) PathOrdering::Stop {
    // Which candidates the node offers (CandidatesOf).
    enum Kind : uint8_t {
        kKeptStart,  // closed, keeps its start: that start, as a new start
        kOutline,    // closed: the best point of its outline
        kBothEnds,   // open: its start as stored, its end reversed
        kStartOnly,  // no start changes: its start as stored
    };
    double startX, startY, endX, endY;
    kestrix::GeoEntity* item;
    kestrix::MachiningStart* machiningStart;
    int node;
    int parent;
    int16_t alongLine;
    Kind kind;
    bool hasChildren;

    ge::Point2d Start() const { return {startX, startY}; }
    ge::Point2d End() const { return {endX, endY}; }
};

// The entry points of one list of nodes in a uniform grid, or, when they crowd into few of its
// cells, in a k-d tree. A point carries the key 2 * (position of its node in the list) + (1 for
// the end of an open item), so the smallest key is the candidate the plain scan meets first. The
// members come in any order, each with its position in the list.
//
// The grid keeps only the live points, each cell's together, and a search reads the rings of
// cells around the point searched from until the next ring lies beyond the best found: its cost
// does not grow with the layer as a tree's depth does, and building it is two counting passes.
// Points that are not finite never win a search (their distances do not compare), so the grid
// leaves them out.
//
// Each tree node keeps whether any of its members is alive and their smallest key, which lets
// both searches skip what cannot win. The tree splits members, not points: a member's points go
// out together, and a member of up to kMemberLeaf points is one leaf. Only a larger member
// splits its own points further. A layer of thousands of contours of hundreds of points each
// then needs a node per contour instead of one per few points, and no per-point bookkeeping
// besides the points themselves. Small members (a kept start, an open item's two ends) share a
// leaf, up to kBucketMembers of them: a layer of small parts then needs a node per few parts,
// not two per part.
//
// Besides its position in the list, which decides ties, each member has a place: in the tree
// its rank in the leaf order, in the grid its position among the members, which come numbered
// by place (the tree's members need not: a crowded layer's points are few cells' worth). What a
// walk reads of a member it takes (its Stop, top tree node) is stored by place: one line per
// step instead of several across arrays, and the members of a cell or leaf next to each other.
class PathOrdering::EntryIndex {
public:
    // members: node positions; keys: each one's position in the list, all different; stopOf(node,
    // points) appends a member's entry points, at most `capacity` in all, and gives its Stop.
    template <class Describe>
    EntryIndex(std::vector<int> members, Table<int> keys, size_t capacity, Describe stopOf)
        : members_(std::move(members)), keys_(std::move(keys)) {
        const size_t count = members_.size();
        points_.reserve(capacity);
        firstEntry_.reserve(count + 1);
        hasEnd_.resize(count);
        // One pass over the members for both, each member's node read once.
        stops_ = std::make_unique_for_overwrite<Stop[]>(count);
        for (size_t i = 0; i < count; ++i) {
            firstEntry_.push_back(static_cast<int>(points_.size()));
            stops_[i] = stopOf(members_[i], points_);
            hasEnd_[i] = stops_[i].kind == Stop::kBothEnds ? 1 : 0;
            // No search finds a member whose points are none of them finite: the plain scan must.
            allFinite_ = allFinite_ && std::any_of(points_.begin() + firstEntry_.back(), points_.end(), IsFinite);
        }
        firstEntry_.push_back(static_cast<int>(points_.size()));
        gridded_ = CountByGrid();
        if (gridded_) {
            // The grid's members keep their order as their places: the nodes come numbered by
            // place, and laying them out anew was a pass over every table for little.
            placeKey_ = std::move(keys_);
            allHaveEntries_ = allFinite_;
            placeAlive_.assign(count, 1);
            FillGrid();
            return;
        }
        placeOf_.assign(count, -1);
        top_.assign(count, -1);
        BuildTree();
        LayOutByPlace();
        // Children come after their parent in the tree's array.
        for (size_t node = tree_.size(); node-- > 0;) Refresh(static_cast<int>(node));
    }

    const std::vector<int>& Members() const { return members_; }
    int KeyOf(int member) const { return placeKey_[static_cast<size_t>(PlaceOf(member))]; }
    int Count() const { return static_cast<int>(members_.size()); }
    int PlaceOf(int member) const { return gridded_ ? member : placeOf_[static_cast<size_t>(member)]; }
    // Whether every member has finite entry points: then an index without live ones has no member
    // left.
    bool AllHaveEntries() const { return allHaveEntries_; }
    const Stop& StopAt(int place) const { return stops_[static_cast<size_t>(place)]; }
    bool AnyLive() const { return gridded_ ? live_ > 0 : !tree_.empty() && tree_.front().alive != 0; }

    // A search's answer: the key (-1 for none) and the place of its member.
    struct Hit {
        int64_t key = -1;
        int place = -1;
    };

    void Remove(int place) {
        if (gridded_) {
            RemoveFromGrid(place);
            return;
        }
        int node = top_[static_cast<size_t>(place)];
        if (node < 0) return;
        TreeNode& top = tree_[static_cast<size_t>(node)];
        if (top.shared) {
            if (placeAlive_[static_cast<size_t>(place)] == 0) return;
            placeAlive_[static_cast<size_t>(place)] = 0;
            if (!Refresh(node)) return;
        } else {
            if (top.alive == 0) return;
            // Below the member's top nothing is searched any more: its nodes keep their counts.
            top.alive = 0;
            top.minKey = kNoMember;
        }
        // A node that reads as it did leaves its ancestors as they were: most removals change
        // the few nodes next to the leaf, and the walk up would read a sibling at every level.
        for (node = tree_[static_cast<size_t>(node)].parent; node >= 0 && Refresh(node);
             node = tree_[static_cast<size_t>(node)].parent) {}
    }

    // The smallest key of a live entry nearer than `radius`; key -1 when none is.
    Hit FirstWithin(const ge::Point2d& from, double radius) const {
        Hit hit;
        int64_t& best = hit.key;
        if (gridded_) {
            ForEachCellWithin(
                from, [&] { return radius + kSlack; },
                [&](const GridSlot& slot) {
                    if ((best < 0 || slot.key < best) && EntryDistance(from, slot.Point()) < radius)
                        best = slot.key, hit.place = slot.place;
                });
            return hit;
        }
        if (tree_.empty()) return hit;
        const double reach = (radius + kSlack) * (radius + kSlack);
        Stack stack;
        stack.Push(0);
        while (!stack.Empty()) {
            const int at = stack.Pop();
            const TreeNode& node = tree_[static_cast<size_t>(at)];
            if (node.alive == 0 || (best >= 0 && 2 * static_cast<int64_t>(node.minKey) >= best) ||
                BoxDistanceSquared(node.box, from) > reach)
                continue;
            if (node.IsLeaf()) {
                ForEachLiveEntry(node, [&](const ge::Point2d& p, int64_t key, int place) {
                    if ((best < 0 || key < best) && EntryDistance(from, p) < radius) best = key, hit.place = place;
                });
                continue;
            }
            stack.Push(node.right);
            stack.Push(at + 1);
        }
        return hit;
    }

    // The least distance of a live entry, ties to the smallest key; key -1 when none is alive.
    std::pair<double, Hit> Nearest(const ge::Point2d& from) const {
        double bestDistance = std::numeric_limits<double>::infinity();
        Hit hit;
        int64_t& bestKey = hit.key;
        if (gridded_) {
            ForEachCellWithin(
                from, [&] { return bestDistance * (1.0 + kSlack) + kSlack; },
                [&](const GridSlot& slot) {
                    const double d = EntryDistance(from, slot.Point());
                    if (!(d < bestDistance || (d == bestDistance && slot.key < bestKey))) return;
                    bestDistance = d, bestKey = slot.key, hit.place = slot.place;
                    // The walk reads the winner's Stop next, a line that a large layer's walk
                    // finds only in memory: asked for as soon as a point leads, it mostly
                    // arrives while the rest of the search goes on.
                    __builtin_prefetch(&stops_[static_cast<size_t>(slot.place)]);
                });
            return {bestDistance, hit};
        }
        if (tree_.empty()) return {bestDistance, hit};
        Stack stack;
        stack.Push(0);
        while (!stack.Empty()) {
            const int at = stack.Pop();
            const TreeNode& node = tree_[static_cast<size_t>(at)];
            if (node.alive == 0) continue;
            const double reach = bestDistance * (1.0 + kSlack) + kSlack;
            if (BoxDistanceSquared(node.box, from) > reach * reach) continue;
            if (node.IsLeaf()) {
                ForEachLiveEntry(node, [&](const ge::Point2d& p, int64_t key, int place) {
                    const double d = EntryDistance(from, p);
                    if (d < bestDistance || (d == bestDistance && key < bestKey))
                        bestDistance = d, bestKey = key, hit.place = place;
                });
                continue;
            }
            const bool leftFirst = BoxDistanceSquared(tree_[static_cast<size_t>(at) + 1].box, from) <=
                                   BoxDistanceSquared(tree_[static_cast<size_t>(node.right)].box, from);
            stack.Push(leftFirst ? node.right : at + 1);
            stack.Push(leftFirst ? at + 1 : node.right);
        }
        return {bestDistance, hit};
    }

private:
    // Box distances are lower bounds up to rounding: a box is passed over only when it is
    // clearly farther, so that an entry at the very distance of the best still competes.
    static constexpr double kSlack = 1e-9;
    static constexpr int kNoMember = std::numeric_limits<int>::max();

    // The nodes still to visit in a search. Both splits are at the median, so the members' levels
    // and a large member's own levels are each no deeper than the bits of an int, and a
    // depth-first walk holds at most one node per level plus one: a fixed array, not an
    // allocation per search.
    class Stack {
    public:
        void Push(int node) { nodes_[size_++] = node; }
        int Pop() { return nodes_[--size_]; }
        bool Empty() const { return size_ == 0; }

    private:
        std::array<int, 128> nodes_;
        size_t size_ = 0;
    };

    struct Box {
        double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
        void Add(const Box& other) {
            xmin = std::min(xmin, other.xmin), xmax = std::max(xmax, other.xmax);
            ymin = std::min(ymin, other.ymin), ymax = std::max(ymax, other.ymax);
        }
    };

    // A member's box centre, only to shape the tree: floats, so that a large layer's members
    // fit the cache the splits work in.
    struct MemberCentre {
        float x, y;
        int member;
    };

    // ------------------------------------------------------------------------------ grid

    // Square cells of `size` from (x0, y0), columns by rows; a point beyond them goes to the
    // nearest cell, a point that is not a number to the first.
    struct GridFrame {
        double x0 = 0.0, y0 = 0.0, size = 1.0;
        int columns = 1, rows = 1;
        // Rounding in Column and Row may put a point an ulp beyond its cell's edge: the gaps
        // are shortened by this much, so that they stay below every distance into the cell. The
        // one cell of a frame without extent holds its points wherever they lie: no gap counts.
        double margin = std::numeric_limits<double>::infinity();

        int Column(double x) const { return CellIndex((x - x0) / size, columns); }
        int Row(double y) const { return CellIndex((y - y0) / size, rows); }
        int CellOf(double x, double y) const { return Row(y) * columns + Column(x); }
        int Cells() const { return columns * rows; }
        // How far `at` lies from the band of cells `index` along one axis (lo the axis origin).
        double Gap(double at, double lo, int index) const {
            const double begin = lo + index * size, end = begin + size;
            return std::max({begin - at, 0.0, at - end}) - margin;
        }
        double GapX(double x, int column) const { return Gap(x, x0, column); }
        double GapY(double y, int row) const { return Gap(y, y0, row); }

        // Cells of about kEntriesPerCell of `count` points spread over `box`; one cell when the
        // box has no extent or none that a double holds.
        static GridFrame For(const Box& box, size_t count) {
            GridFrame frame;
            if (count == 0) return frame;
            const double w = box.xmax - box.xmin, h = box.ymax - box.ymin;
            const double n = static_cast<double>(count);
            const double size = std::max(std::sqrt(w * h * kEntriesPerCell / n), std::max(w, h) * kEntriesPerCell / n);
            if (!std::isfinite(size) || !(size > 0.0)) return frame;
            frame.x0 = box.xmin, frame.y0 = box.ymin, frame.size = size;
            // At most about three cells per kEntriesPerCell points (a thin strip of them).
            frame.columns = static_cast<int>(std::min(w / size, n)) + 1;
            frame.rows = static_cast<int>(std::min(h / size, n)) + 1;
            frame.margin = 1e-9 * (std::fabs(box.xmin) + std::fabs(box.ymin) + w + h + size);
            return frame;
        }
    };

    // A live point in its cell: where it is, its key and its member's place.
    struct GridSlot {
        double x, y;
        int32_t key;  // 2 * the member's key + end, as the tree's keys
        int32_t place;
        ge::Point2d Point() const { return {x, y}; }
    };

    static bool IsFinite(const ge::Point2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

    // Lays a grid over the finite points and counts each cell's, one cell on in cellStart_; false,
    // with the counts dropped, when the points crowd into few cells.
    bool CountByGrid() {
        Box box;
        size_t finite = 0;
        for (const ge::Point2d& p : points_) {
            if (!IsFinite(p)) continue;
            box.Add({p.x, p.y, p.x, p.y});
            ++finite;
        }
        frame_ = GridFrame::For(box, finite);
        cellStart_.assign(static_cast<size_t>(frame_.Cells()) + 1, 0);
        for (const ge::Point2d& p : points_) {
            if (IsFinite(p)) ++cellStart_[static_cast<size_t>(frame_.CellOf(p.x, p.y)) + 1];
        }
        double crowding = 0.0;
        for (const int c : cellStart_) crowding += static_cast<double>(c) * c;
        if (crowding <= kUnevenGrid * static_cast<double>(finite) + kCrowdingAllowance) return true;
        Release(cellStart_);
        return false;
    }

    // The live points into their cells, counted by CountByGrid.
    void FillGrid() {
        for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
        live_ = static_cast<size_t>(cellStart_.back());
        laidFor_ = live_;
        slots_.resize(live_);
        slotEntry_.resize(live_);
        slotOf_.resize(points_.size());
        cellLive_.assign(static_cast<size_t>(frame_.Cells()), 0);
        for (size_t p = 0; p + 1 < firstEntry_.size(); ++p) {
            const int64_t key = 2 * static_cast<int64_t>(placeKey_[p]);
            for (int e = firstEntry_[p]; e < firstEntry_[p + 1]; ++e) {
                const ge::Point2d& point = points_[static_cast<size_t>(e)];
                slotOf_[static_cast<size_t>(e)] = -1;
                if (!IsFinite(point)) continue;
                const auto cell = static_cast<size_t>(frame_.CellOf(point.x, point.y));
                const int slot = cellStart_[cell] + cellLive_[cell]++;
                const int32_t end = hasEnd_[p] && e > firstEntry_[p] ? 1 : 0;
                slots_[static_cast<size_t>(slot)] = {point.x, point.y, static_cast<int32_t>(key) + end,
                                                     static_cast<int32_t>(p)};
                slotEntry_[static_cast<size_t>(slot)] = e;
                slotOf_[static_cast<size_t>(e)] = slot;
            }
        }
    }

    // Lays the grid anew for the live points: a frame for their box, each cell's together.
    void Regrid() {
        Box box;
        ForEachLiveSlot([&](const GridSlot& slot, int) { box.Add({slot.x, slot.y, slot.x, slot.y}); });
        const GridFrame frame = GridFrame::For(box, live_);
        std::vector<int> start(static_cast<size_t>(frame.Cells()) + 1, 0);
        ForEachLiveSlot(
            [&](const GridSlot& slot, int) { ++start[static_cast<size_t>(frame.CellOf(slot.x, slot.y)) + 1]; });
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        Table<GridSlot> laid(live_);
        Table<int> entries(live_);
        std::vector<int> filled(static_cast<size_t>(frame.Cells()), 0);
        ForEachLiveSlot([&](const GridSlot& slot, int s) {
            const auto cell = static_cast<size_t>(frame.CellOf(slot.x, slot.y));
            const auto to = static_cast<size_t>(start[cell] + filled[cell]++);
            laid[to] = slot;
            entries[to] = slotEntry_[static_cast<size_t>(s)];
            slotOf_[static_cast<size_t>(entries[to])] = static_cast<int>(to);
        });
        frame_ = frame;
        slots_ = std::move(laid);
        slotEntry_ = std::move(entries);
        cellStart_ = std::move(start);
        cellLive_ = std::move(filled);
        laidFor_ = live_;
    }

    template <class Visit>
    void ForEachLiveSlot(Visit visit) const {
        for (size_t c = 0; c < cellLive_.size(); ++c) {
            for (int s = cellStart_[c]; s < cellStart_[c] + cellLive_[c]; ++s) visit(slots_[static_cast<size_t>(s)], s);
        }
    }

    // A cell keeps its live slots first: a removed one changes places with the cell's last live.
    void RemoveFromGrid(int place) {
        const auto p = static_cast<size_t>(place);
        if (placeAlive_[p] == 0) return;
        placeAlive_[p] = 0;
        for (int e = firstEntry_[p]; e < firstEntry_[p + 1]; ++e) {
            const int slot = slotOf_[static_cast<size_t>(e)];
            if (slot < 0) continue;
            const GridSlot& gone = slots_[static_cast<size_t>(slot)];
            const auto cell = static_cast<size_t>(frame_.CellOf(gone.x, gone.y));
            const int last = cellStart_[cell] + --cellLive_[cell];
            slots_[static_cast<size_t>(slot)] = slots_[static_cast<size_t>(last)];
            slotEntry_[static_cast<size_t>(slot)] = slotEntry_[static_cast<size_t>(last)];
            slotOf_[static_cast<size_t>(slotEntry_[static_cast<size_t>(slot)])] = slot;
            slotOf_[static_cast<size_t>(e)] = -1;
            --live_;
        }
        if (live_ >= kSmallestRegrid && 4 * live_ < laidFor_) Regrid();
    }

    // Calls visit(slot) for the live slots of every cell that may hold a point nearer than
    // reach(), ring by ring around the cell of `from`; reach() may shrink as the visits go. A
    // ring stops the search when every cell from it outwards lies beyond reach: such a cell is
    // as far along one axis as the ring's side and at least as far along the other as the cell
    // of `from` (which counts when `from` lies outside the grid).
    template <class Reach, class Visit>
    void ForEachCellWithin(const ge::Point2d& from, Reach reach, Visit visit) const {
        if (live_ == 0 || !IsFinite(from)) return;
        const int cx = frame_.Column(from.x), cy = frame_.Row(from.y);
        const auto visitCell = [&](int column, int row) {
            const auto cell = static_cast<size_t>(row * frame_.columns + column);
            if (cellLive_[cell] == 0) return;
            const double dx = std::max(frame_.GapX(from.x, column), 0.0), dy = std::max(frame_.GapY(from.y, row), 0.0);
            const double r = reach();
            if (dx * dx + dy * dy > r * r) return;
            for (int s = cellStart_[cell]; s < cellStart_[cell] + cellLive_[cell]; ++s)
                visit(slots_[static_cast<size_t>(s)]);
        };
        visitCell(cx, cy);
        const double nearX = std::max(frame_.GapX(from.x, cx), 0.0), nearY = std::max(frame_.GapY(from.y, cy), 0.0);
        for (int r = 1;; ++r) {
            const int left = cx - r, right = cx + r, top = cy - r, bottom = cy + r;
            const bool hasLeft = left >= 0, hasRight = right < frame_.columns;
            const bool hasTop = top >= 0, hasBottom = bottom < frame_.rows;
            if (!hasLeft && !hasRight && !hasTop && !hasBottom) return;
            constexpr double kBeyond = std::numeric_limits<double>::infinity();
            const double gapX = std::max(std::min(hasLeft ? frame_.GapX(from.x, left) : kBeyond,
                                                  hasRight ? frame_.GapX(from.x, right) : kBeyond),
                                         0.0);
            const double gapY = std::max(std::min(hasTop ? frame_.GapY(from.y, top) : kBeyond,
                                                  hasBottom ? frame_.GapY(from.y, bottom) : kBeyond),
                                         0.0);
            const double reach2 = reach() * reach();
            if (gapX * gapX + nearY * nearY > reach2 && nearX * nearX + gapY * gapY > reach2) return;
            const int c0 = std::max(left, 0), c1 = std::min(right, frame_.columns - 1);
            if (hasTop) {
                for (int c = c0; c <= c1; ++c) visitCell(c, top);
            }
            if (hasBottom) {
                for (int c = c0; c <= c1; ++c) visitCell(c, bottom);
            }
            const int r0 = std::max(top + 1, 0), r1 = std::min(bottom - 1, frame_.rows - 1);
            if (hasLeft) {
                for (int row = r0; row <= r1; ++row) visitCell(left, row);
            }
            if (hasRight) {
                for (int row = r0; row <= r1; ++row) visitCell(right, row);
            }
        }
    }

    // ------------------------------------------------------------------------------ tree

    void BuildTree() {
        std::vector<MemberCentre> order;
        order.reserve(members_.size());
        for (size_t i = 0; i < members_.size(); ++i) {
            if (firstEntry_[i] == firstEntry_[i + 1]) continue;
            const Box box = BoxOf(firstEntry_[i], firstEntry_[i + 1]);
            order.push_back({RoughCentre(box.xmin, box.xmax), RoughCentre(box.ymin, box.ymax), static_cast<int>(i)});
        }
        tree_.reserve(2 * order.size());
        if (!order.empty()) BuildMembers(order, 0, static_cast<int>(order.size()), -1);
    }

    // An empty box (a point with a NaN) counts as at 0: the splits need an order.
    static float RoughCentre(double lo, double hi) {
        const double centre = lo / 2.0 + hi / 2.0;
        return std::isfinite(centre) ? static_cast<float>(centre) : 0.0f;
    }

    // A leaf holds the slots [lo, hi) of one member. The array is depth first, so an inner node's
    // left child is the node after it; without its index and with the smallest key kept as its
    // member, a node fills one cache line.
    struct TreeNode {
        Box box;
        int lo = 0, hi = 0, right = -1, parent = -1, member = -1;
        int place = -1;          // the member's place
        int minKey = kNoMember;  // the smallest key of a live member, halved
        uint8_t alive = 0;
        uint8_t hasEnd = 0;  // an open item's leaf: its second slot is the item's end
        uint8_t shared = 0;  // a leaf of small members: [lo, hi) are their places
        bool IsLeaf() const { return right < 0; }
    };

    // Calls visit(point, key, place) for each entry of a leaf whose member is alive.
    template <class Visit>
    void ForEachLiveEntry(const TreeNode& leaf, Visit visit) const {
        if (!leaf.shared) {
            for (int slot = leaf.lo; slot < leaf.hi; ++slot)
                visit(points_[static_cast<size_t>(slot)], SlotKey(leaf, slot), leaf.place);
            return;
        }
        for (int place = leaf.lo; place < leaf.hi; ++place) {
            const auto p = static_cast<size_t>(place);
            if (placeAlive_[p] == 0) continue;
            const int first = firstEntry_[p], last = firstEntry_[p + 1];
            const int64_t key = 2 * static_cast<int64_t>(placeKey_[p]);
            for (int slot = first; slot < last; ++slot)
                visit(points_[static_cast<size_t>(slot)], key + (hasEnd_[p] && slot > first ? 1 : 0), place);
        }
    }

    // Squared, against a squared reach: a search weighs tens of boxes per step, and a root per
    // box was most of its time. The reach carries kSlack, far above the squares' rounding.
    static double BoxDistanceSquared(const Box& box, const ge::Point2d& p) {
        const double dx = std::max({box.xmin - p.x, 0.0, p.x - box.xmax});
        const double dy = std::max({box.ymin - p.y, 0.0, p.y - box.ymax});
        return dx * dx + dy * dy;
    }

    Box BoxOf(int lo, int hi) const {
        Box box;
        for (int slot = lo; slot < hi; ++slot) {
            const ge::Point2d& p = points_[static_cast<size_t>(slot)];
            box.Add({p.x, p.y, p.x, p.y});
        }
        return box;
    }

    // An open item's points are its start and its end, in that order, and only a member of more
    // than kMemberLeaf points is reordered within itself: the slot tells the end.
    int64_t SlotKey(const TreeNode& node, int slot) const {
        return 2 * static_cast<int64_t>(placeKey_[static_cast<size_t>(node.place)]) +
               (node.hasEnd && slot > node.lo ? 1 : 0);
    }

    int NewNode(const Box& box, int lo, int hi, int parent, int member) {
        TreeNode node;
        node.box = box, node.lo = lo, node.hi = hi, node.parent = parent, node.member = member;
        node.place = member < 0 ? -1 : placeOf_[static_cast<size_t>(member)];
        tree_.push_back(node);
        return static_cast<int>(tree_.size()) - 1;
    }

    // The members order[lo, hi), split at the median of their boxes' centres along the wider side
    // of the centres. Each member's centre travels with it: the splits then read their range in
    // order instead of reaching into a table by member at every comparison.
    int BuildMembers(std::vector<MemberCentre>& order, int lo, int hi, int parent) {
        if (AllSmall(order, lo, hi)) {
            const int index = NewNode(Box(), lo, hi, parent, -1);
            tree_[static_cast<size_t>(index)].shared = 1;
            for (int i = lo; i < hi; ++i) {
                placeOf_[static_cast<size_t>(order[static_cast<size_t>(i)].member)] = i;
                top_[static_cast<size_t>(i)] = index;
            }
            return index;
        }
        if (hi - lo == 1) {
            const int member = order[static_cast<size_t>(lo)].member;
            const int first = firstEntry_[static_cast<size_t>(member)],
                      last = firstEntry_[static_cast<size_t>(member) + 1];
            // The leaves come in order: the member's place is its position in `order`.
            placeOf_[static_cast<size_t>(member)] = lo;
            const int top =
                BuildPoints(member, hasEnd_[static_cast<size_t>(member)], BoxOf(first, last), first, last, parent);
            top_[static_cast<size_t>(lo)] = top;
            return top;
        }
        // The inner boxes are left to the first Refresh.
        const int index = NewNode(Box(), 0, 0, parent, -1);
        float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (int i = lo; i < hi; ++i) {
            const MemberCentre& m = order[static_cast<size_t>(i)];
            x0 = std::min(x0, m.x), x1 = std::max(x1, m.x), y0 = std::min(y0, m.y), y1 = std::max(y1, m.y);
        }
        const bool alongX = x1 - x0 >= y1 - y0;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(
            order.begin() + lo, order.begin() + mid, order.begin() + hi,
            [alongX](const MemberCentre& a, const MemberCentre& b) { return alongX ? a.x < b.x : a.y < b.y; });
        BuildMembers(order, lo, mid, index);
        tree_[static_cast<size_t>(index)].right = BuildMembers(order, mid, hi, index);
        return index;
    }

    bool AllSmall(const std::vector<MemberCentre>& order, int lo, int hi) const {
        if (hi - lo > kBucketMembers) return false;
        for (int i = lo; i < hi; ++i) {
            const auto m = static_cast<size_t>(order[static_cast<size_t>(i)].member);
            if (firstEntry_[m + 1] - firstEntry_[m] > kSmallMember) return false;
        }
        return true;
    }

    // Lays the points and stops out in the order of the tree's places, members without entry
    // points last (only the plain scan finds them), and turns the per-member tables into
    // per-place ones: a leaf of small members then reads one run of each.
    void LayOutByPlace() {
        const size_t count = members_.size();
        size_t place = 0;
        for (const int p : placeOf_) place += p >= 0 ? 1 : 0;
        allHaveEntries_ = place == count && allFinite_;
        for (int& p : placeOf_) {
            if (p < 0) p = static_cast<int>(place++);
        }
        Table<int> placeMember(count);
        placeKey_.resize(count);
        for (size_t m = 0; m < count; ++m) {
            placeMember[static_cast<size_t>(placeOf_[m])] = static_cast<int>(m);
            placeKey_[static_cast<size_t>(placeOf_[m])] = keys_[m];
        }
        Release(keys_);
        std::vector<ge::Point2d> laid;
        laid.reserve(points_.size());
        Table<int> firstByPlace(count + 1);
        Table<int8_t> hasEndByPlace(count);
        Table<int> shift(count);
        for (size_t p = 0; p < count; ++p) {
            const auto m = static_cast<size_t>(placeMember[p]);
            firstByPlace[p] = static_cast<int>(laid.size());
            shift[p] = firstByPlace[p] - firstEntry_[m];
            hasEndByPlace[p] = hasEnd_[m];
            laid.insert(laid.end(), points_.begin() + firstEntry_[m], points_.begin() + firstEntry_[m + 1]);
        }
        firstByPlace[count] = static_cast<int>(laid.size());
        for (TreeNode& node : tree_) {
            if (node.shared || node.place < 0) continue;
            node.lo += shift[static_cast<size_t>(node.place)], node.hi += shift[static_cast<size_t>(node.place)];
        }
        points_ = std::move(laid);
        firstEntry_ = std::move(firstByPlace);
        hasEnd_ = std::move(hasEndByPlace);
        placeAlive_.assign(count, 1);
        // The stops cycle by cycle in place: a second table of them would raise the peak.
        std::vector<bool> moved(count, false);
        for (size_t m = 0; m < count; ++m) {
            if (moved[m]) continue;
            Stop carried = stops_[m];
            for (auto to = static_cast<size_t>(placeOf_[m]);; to = static_cast<size_t>(placeOf_[to])) {
                std::swap(carried, stops_[to]);
                moved[to] = true;
                if (to == m) break;
            }
        }
    }

    // The slots [lo, hi) of one member, split at the median point while more than a leaf's worth.
    int BuildPoints(int member, uint8_t hasEnd, const Box& box, int lo, int hi, int parent) {
        const int index = NewNode(box, lo, hi, parent, member);
        tree_[static_cast<size_t>(index)].hasEnd = hasEnd;
        if (hi - lo <= (parent >= 0 && tree_[static_cast<size_t>(parent)].member == member ? kLeafSize : kMemberLeaf))
            return index;
        const bool alongX = box.xmax - box.xmin >= box.ymax - box.ymin;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(points_.begin() + lo, points_.begin() + mid, points_.begin() + hi,
                         [&](const ge::Point2d& a, const ge::Point2d& b) { return alongX ? a.x < b.x : a.y < b.y; });
        BuildPoints(member, hasEnd, BoxOf(lo, mid), lo, mid, index);
        tree_[static_cast<size_t>(index)].right = BuildPoints(member, hasEnd, BoxOf(mid, hi), mid, hi, index);
        return index;
    }

    // A leaf is alive until its member goes (Remove); an inner node while a child is, and its box
    // shrinks to its live children's. Late in a layer the few live entries lie far apart, and
    // boxes that still held the taken ones would send each search into most of the tree.
    // True when the node reads differently after.
    bool Refresh(int index) {
        TreeNode& node = tree_[static_cast<size_t>(index)];
        const TreeNode before = node;
        if (node.shared) {
            node.alive = 0, node.minKey = kNoMember, node.box = Box();
            for (int place = node.lo; place < node.hi; ++place) {
                const auto p = static_cast<size_t>(place);
                if (placeAlive_[p] == 0) continue;
                node.alive = 1;
                node.minKey = std::min(node.minKey, placeKey_[p]);
                node.box.Add(BoxOf(firstEntry_[p], firstEntry_[p + 1]));
            }
            return Differs(before, node);
        }
        if (node.IsLeaf()) {
            node.alive = 1;
            node.minKey = placeKey_[static_cast<size_t>(node.place)];
            return Differs(before, node);
        }
        const TreeNode& left = tree_[static_cast<size_t>(index) + 1];
        const TreeNode& right = tree_[static_cast<size_t>(node.right)];
        node.alive = left.alive | right.alive;
        node.minKey = std::min(left.minKey, right.minKey);
        node.box = Box();
        if (left.alive != 0) node.box.Add(left.box);
        if (right.alive != 0) node.box.Add(right.box);
        return Differs(before, node);
    }

    static bool Differs(const TreeNode& a, const TreeNode& b) {
        return a.alive != b.alive || a.minKey != b.minKey || a.box.xmin != b.box.xmin || a.box.ymin != b.box.ymin ||
               a.box.xmax != b.box.xmax || a.box.ymax != b.box.ymax;
    }

    std::vector<int> members_;
    Table<int> keys_;  // per member, its position in list order, until laid out by place
    // The tables below go by member while the tree is built, by place after (LayOutByPlace).
    std::vector<ge::Point2d> points_;  // per member its entry points; a large member's in tree order
    Table<int> firstEntry_;            // per member, its first slot; one more at the end
    Table<int8_t> hasEnd_;             // per member: its second point is an open item's end
    std::vector<int> top_;             // per place, its member's highest tree node; -1 without points
    std::vector<int> placeOf_;         // per member, its place in the tree; a grid's are its members
    Table<int> placeKey_;              // per place, its member's key
    std::vector<uint8_t> placeAlive_;  // per place: not removed (read in shared leaves)
    std::unique_ptr<Stop[]> stops_;    // per place
    bool allHaveEntries_ = true;
    bool allFinite_ = true;  // every member has a finite entry point
    std::vector<TreeNode> tree_;
    // The grid, when the points spread evenly enough for one (gridded_).
    bool gridded_ = false;
    GridFrame frame_;
    Table<GridSlot> slots_;       // each cell's slots together, its live ones first
    Table<int> slotEntry_;        // per slot, its point's slot in points_
    Table<int> slotOf_;           // per point, its slot; -1 when removed or not finite
    std::vector<int> cellStart_;  // per cell, its first slot; one more at the end
    std::vector<int> cellLive_;   // per cell, its live slots
    size_t live_ = 0;             // live slots in all
    size_t laidFor_ = 0;          // live slots when the grid was last laid
};

// One call of the visit: the nodes of a band, or of a group (the nodes directly inside a parent
// and the parent itself), and the node taken whose inner contours are being finished.
struct PathOrdering::Frame {
    Frame(EntryIndex* frameIndex, int frameGroup) : index(frameIndex), group(frameGroup) {}

    EntryIndex* index = nullptr;
    int group = -1;  // the group's parent; -1 for a band
    int rounds = 0;
    bool pending = false;
    EntryChoice choice;
    // The chosen node's Stop and place in `index`.
    const Stop* stop = nullptr;
    int place = -1;
};

// ------------------------------------------------------------------------------------- build

PathOrdering::PathOrdering() = default;
PathOrdering::~PathOrdering() = default;

void PathOrdering::Build(const kestrix::GeoEntityList& items) {
    std::vector<kestrix::GeoEntity*> pointers;
    pointers.reserve(items.size());
    for (const auto& item : items) pointers.push_back(item.get());
    Build(pointers);
}

const ge::Polyline2d* PathOrdering::OutlineOf(kestrix::GeoEntity& item, double tolerance,
                                              std::vector<std::unique_ptr<ge::Polyline2d>>& made) {
    // Read where it is: a layer's polylines hold millions of points, and copies of them were
    // most of what the ordering asked of the heap and gave back at its end.
    if (const ge::Polyline2d* own = PolylineOfItem(item)) return own;
    kestrix::DiscretizeOptions options;
    options.tolerance = tolerance;
    kestrix::CurveList curves;
    item.ToPolylines(options, curves);
    if (curves.size() != 1 || !dynamic_cast<ge::Polyline2d*>(curves.front().get())) return nullptr;
    made.emplace_back(static_cast<ge::Polyline2d*>(curves.front().release()));
    return made.back().get();
}

void PathOrdering::Build(const std::vector<kestrix::GeoEntity*>& items) {
    items_ = items;
    nodes_.clear();
    madeOutlines_.clear();
    nodes_.reserve(items.size());
    minY = 100000.0;
    maxY = -100000.0;
    bounds_ = {kInfinity, kInfinity, -kInfinity, -kInfinity};
    placeKeys_.clear();
    placeKeys_.reserve(items.size());
    bool imageShown = false;
    for (size_t i = 0; i < items.size(); ++i) {
        kestrix::GeoEntity* item = items[i];
        if (item->itemKind != kestrix::kGeoCurveItem && item->itemKind != kestrix::kGeoVertexListItem) {
            // Only an engrave layer can take an image; the rest of the layer is still cut.
            if (!imageShown) ShowImageMessage();
            imageShown = true;
            continue;
        }
        PathNode node;
        item->Analyse(kBoundsTolerance);
        node.outline = OutlineOf(*item, kOutlineTolerance, madeOutlines_);
        node.itemIndex = static_cast<int>(i);
        node.xmin = item->xMin, node.xmax = item->xMax, node.ymin = item->yMin, node.ymax = item->yMax;
        node.area = std::fabs(item->enclosedArea);
        minY = std::min(minY, node.ymin);
        maxY = std::max(maxY, node.ymax);
        bounds_ = {std::min(bounds_.xmin, node.xmin), std::min(bounds_.ymin, node.ymin),
                   std::max(bounds_.xmax, node.xmax), std::max(bounds_.ymax, node.ymax)};
        AddPlaceKey(node);
        ge::Point2d first, last;
        if (auto* list = dynamic_cast<kestrix::GeoVertexListEntity*>(item)) {
            if (!list->vertices.empty()) {
                first = {list->vertices.front().x, list->vertices.front().y};
                last = {list->vertices.back().x, list->vertices.back().y};
            }
        } else if (auto* curve = dynamic_cast<kestrix::GeoCurveEntity*>(item); curve && curve->geoCurve) {
            first = curve->geoCurve->startPoint();
            last = curve->geoCurve->endPoint();
        }
        node.machiningStart = StartOf(item);
        node.alongLine = AlongLineOf(item);
        node.leadPath = node.machiningStart && (node.machiningStart->leadPath || node.machiningStart->startSet);
        const bool forward = node.alongLine == 1;
        node.start = forward ? first : last;
        node.end = forward ? last : first;
        // A closed item is entered where the operator set its start.
        if (node.machiningStart && node.machiningStart->startSet && IsClosed(node))
            node.start = node.end = {node.machiningStart->importPointX, node.machiningStart->importPointY};
        nodes_.push_back(std::move(node));
    }
    rank_.resize(nodes_.size());
    std::iota(rank_.begin(), rank_.end(), 0);
    ranksInNodeOrder_ = true;
}

// ------------------------------------------------------------------------------------- order

int PathOrdering::Order(std::vector<kestrix::GeoEntity*>& outItems, std::vector<int16_t>& outDirections) {
    outItems_ = &outItems;
    outDirections_ = &outDirections;
    outItems.clear();
    outDirections.clear();
    // One block each: grown an item at a time, a large layer's lists would be copied a dozen
    // times, the last copies into fresh pages.
    outItems.reserve(nodes_.size());
    outDirections.reserve(nodes_.size());
    cancelled_ = false;
    // Taken again by this run's sort and nesting, if it has them; a run without counts them from
    // the nodes as they stand.
    sortedEntries_.reset(), childrenCounted_ = false;
    if (::g_ResourceManager) {
        dialog_ = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
        if (dialog_->Create()) dialog_->show();
        progressText_ = orvane::ProgramText(kCalculatingText);
        nextProgress_ = {};
        Progress(0, 1);
    }
    if (mode == 0) {
        OrderAsInput();
    } else {
        newStarts_.reserve(nodes_.size());
        OrderNearest();
        WriteNewStarts();
    }
    if (nestFlags) FillNestingFlags();
    dialog_.reset();
    return cancelled_ ? 0 : 1;
}

bool PathOrdering::Progress(int counter, int every) {
    if (!dialog_) return !cancelled_;
    if (counter % every == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextProgress_) {
            dialog_->m_text = shell::MakeProgressText(progressText_, counter / every);
            dialog_->Pump();
            nextProgress_ = now + kProgressInterval;
        }
    }
    if (dialog_->m_cancel) cancelled_ = true;
    return !cancelled_;
}

void PathOrdering::OrderAsInput() {
    // In input order, whatever numbers an earlier ordering gave the nodes.
    std::vector<uint8_t> hasNode(items_.size(), 0);
    for (const PathNode& node : nodes_) hasNode[static_cast<size_t>(node.itemIndex)] = 1;
    int counter = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!hasNode[i]) continue;
        if (!Progress(counter++, kInputProgressEvery)) return;
        kestrix::GeoEntity* item = items_[i];
        outItems_->push_back(item);
        outDirections_->push_back(AlongLineOf(item));
    }
    if (nestFlags) {
        NumberByPlace();
        FindNesting();
    }
}

void PathOrdering::OrderNearest() {
    if (sortByArea || nestFlags) {
        NumberByPlace();
        FindNesting();
    }
    if (cancelled_) return;
    PrepareVisits();
    if (nodes_.empty()) return;
    if (!useBands || !(bandHeight > 0.0)) {
        // One band of every node, in order.
        std::vector<int> all;
        all.reserve(nodes_.size());
        for (size_t i = 0; i < nodes_.size(); ++i) all.push_back(static_cast<int>(i));
        Visit(std::move(all));
        return;
    }
    // A band is a property of the node alone, so it is found after the sort. Bands are visited
    // in ascending number; one without nodes has nothing to visit.
    Table<int64_t> bandOf(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const double band = std::trunc(((nodes_[i].ymax + nodes_[i].ymin) / 2.0 - minY) / bandHeight);
        bandOf[i] = std::isfinite(band) ? static_cast<int64_t>(std::clamp(band, -1e15, 1e15)) : 0;
        nodes_[i].band = static_cast<int32_t>(std::clamp<int64_t>(bandOf[i], INT32_MIN, INT32_MAX));
    }
    Table<size_t> byBand(nodes_.size());
    std::iota(byBand.begin(), byBand.end(), size_t{0});
    std::stable_sort(byBand.begin(), byBand.end(), [&](size_t a, size_t b) { return bandOf[a] < bandOf[b]; });
    for (size_t begin = 0; begin < byBand.size() && !cancelled_;) {
        size_t end = begin;
        std::vector<int> list;
        while (end < byBand.size() && bandOf[byBand[end]] == bandOf[byBand[begin]])
            list.push_back(static_cast<int>(byBand[end++]));
        Visit(std::move(list));
        begin = end;
    }
}

namespace {

// A radix pass's digit: 2,048 counters, which stay in the first-level cache, and two passes for
// the spread of a layer's areas where bytes took three, each a read and a write of the table.
constexpr int kRadixBits = 11;

// Stable radix passes over the bits [from, to) of the items' keys, skipping the digits that all
// keys share.
template <class T, class KeyOf>
void RadixSort(Table<T>& items, int from, int to, KeyOf keyOf) {
    constexpr uint64_t kDigits = uint64_t{1} << kRadixBits;
    Table<T> spare(items.size());
    for (int shift = from; shift < to; shift += kRadixBits) {
        const auto digit = [&](const T& item) { return (keyOf(item) >> shift) & (kDigits - 1); };
        std::array<size_t, kDigits> count{};
        for (const T& item : items) ++count[digit(item)];
        if (count[digit(items.front())] == items.size()) continue;
        size_t sum = 0;
        for (size_t& c : count) sum += std::exchange(c, sum);
        for (const T& item : items) spare[count[digit(item)]++] = item;
        items.swap(spare);
    }
}

// The positions 0 .. n-1 of the list order by their nodes' quantised areas (keyOf(position), in
// [least, most], asked once each and in order), ties in list order, as a stable sort of the list
// gives them: radix passes over the keys less the least, only over the digits their spread
// reaches. Linear, where a comparison sort took a step more per doubling of the layer. Key and
// position share one word when they fit, as they nearly always do: every pass reads and writes
// the whole table, and pairs were twice the memory, past the cache on a large layer.
template <class KeyOf>
Table<uint32_t> AreaOrder(size_t n, int64_t least, int64_t most, KeyOf keyOf) {
    constexpr uint64_t kSignBit = uint64_t{1} << 63;  // flipped: signed keys in unsigned order
    const uint64_t base = static_cast<uint64_t>(least) ^ kSignBit;
    const auto spread = [&](int64_t key) { return (static_cast<uint64_t>(key) ^ kSignBit) - base; };
    Table<uint32_t> order(n);
    if (n == 0) return order;
    const int keyBits = std::bit_width(spread(most));
    const int rankBits = std::bit_width(n - 1);
    // The passes sort by the key bits alone and keep the order they find among equal keys: the
    // keys are laid out in list order.
    if (keyBits + rankBits <= 64) {
        Table<uint64_t> keys(n);
        for (size_t r = 0; r < n; ++r) keys[r] = spread(keyOf(r)) << rankBits | r;
        RadixSort(keys, rankBits, rankBits + keyBits, [](uint64_t packed) { return packed; });
        const uint64_t rank = (uint64_t{1} << rankBits) - 1;
        for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(keys[i] & rank);
        return order;
    }
    Table<std::pair<uint64_t, uint32_t>> keyed(n);
    for (size_t r = 0; r < n; ++r) keyed[r] = {spread(keyOf(r)), static_cast<uint32_t>(r)};
    RadixSort(keyed, 0, keyBits, [](const std::pair<uint64_t, uint32_t>& k) { return k.first; });
    for (size_t i = 0; i < n; ++i) order[i] = keyed[i].second;
    return order;
}

}  // namespace

void PathOrdering::AddPlaceKey(const PathNode& node) {
    const PlaceCentre centre = PlaceCentreOf(node);
    const PlaceKey key{QuantisedArea(node.area), centre.x, centre.y};
    if (placeKeys_.empty()) areaKeys_ = {key.area, key.area};
    areaKeys_ = {std::min(areaKeys_.least, key.area), std::max(areaKeys_.most, key.area)};
    placeKeys_.push_back(key);
}

void PathOrdering::NumberByPlace() {
    const size_t n = nodes_.size();
    if (n == 0) return;
    // Taken by Build; a second ordering of the same nodes, which this one renumbers, takes them
    // again.
    if (placeKeys_.size() != n) {
        placeKeys_.clear();
        for (const PathNode& node : nodes_) AddPlaceKey(node);
    }
    // Place: the cell of the node's centre in the nesting's grid, row by row, and by area within
    // a cell, so that the nesting also visits its cells in order. The place only decides where a
    // node lies in memory, never an answer, so a centre in floats does.
    const NestingGrid grid(bounds_.xmin, bounds_.ymin, bounds_.xmax, bounds_.ymax, n);
    Table<uint32_t> cellOf(n);
    std::vector<uint32_t> cellStarts(grid.Cells() + 1, 0);
    // The node at each position of the list order: the node of that number until an ordering
    // numbered them by place.
    Table<uint32_t> nodeOfRank;
    if (!ranksInNodeOrder_) {
        nodeOfRank.resize(n);
        for (size_t i = 0; i < n; ++i) nodeOfRank[static_cast<size_t>(rank_[i])] = static_cast<uint32_t>(i);
    }
    const auto nodeAt = [&](size_t rank) { return nodeOfRank.empty() ? rank : size_t{nodeOfRank[rank]}; };
    // One pass over the keys Build took gives the sort its areas and files each node under its
    // cell.
    const Table<uint32_t> byArea = AreaOrder(n, areaKeys_.least, areaKeys_.most, [&](size_t rank) {
        const size_t node = nodeAt(rank);
        const PlaceKey& key = placeKeys_[node];
        cellOf[node] = static_cast<uint32_t>(grid.CellOf(key.x, key.y));
        ++cellStarts[size_t{cellOf[node]} + 1];
        return key.area;
    });
    Release(placeKeys_);
    for (size_t k = 1; k < cellStarts.size(); ++k) cellStarts[k] += cellStarts[k - 1];
    // Where each row of cells begins among the places, for the nesting, which follows the rows.
    placeRowStarts_.resize(static_cast<size_t>(grid.rows) + 1);
    for (int row = 0; row <= grid.rows; ++row)
        placeRowStarts_[static_cast<size_t>(row)] =
            static_cast<int>(cellStarts[static_cast<size_t>(row) * grid.columns]);
    // permutation[to]: the node that moves to `to`; each node's rank, the same way, written over
    // the ranks the list order was read from.
    Table<uint32_t> permutation(n);
    for (size_t r = 0; r < n; ++r) {
        const size_t node = nodeAt(byArea[r]);
        const uint32_t to = cellStarts[cellOf[node]]++;
        permutation[to] = static_cast<uint32_t>(node);
        rank_[to] = static_cast<int>(r);
    }
    Release(nodeOfRank), Release(cellOf), Release(cellStarts);
    ranksInNodeOrder_ = false;
    // Applied cycle by cycle in place: a second array of nodes would be the largest block the
    // ordering asks for, fresh pages to fault in on every layer.
    // The moves jump across the nodes at random: the nodes a few moves ahead on the cycle are
    // asked for early, so that their misses overlap instead of following one another.
    const auto prefetchNode = [this](size_t k) {
        const char* node = reinterpret_cast<const char*>(&nodes_[k]);
        __builtin_prefetch(node, 1);
        __builtin_prefetch(node + sizeof(PathNode) / 2, 1);
    };
    // What later passes read of every node is taken while the move has it at hand: on a large
    // layer each pass of its own over the nodes read them all from memory again.
    size_t entries = 0;
    nestingCounts_.assign(grid.Cells() + 1, 0);
    wideNodes_.clear();
    const auto settle = [&](size_t at) {
        PathNode& node = nodes_[at];
        node.children.clear(), node.parent = -1;
        entries += EntriesAtMost(node);
        const NodeBox box = BoxOf(node);
        grid.ForEachCell(box, [&](size_t k) { ++nestingCounts_[k]; });
        if (grid.FirstRow(box) + 1 < grid.RowOf(PlaceCentreOf(node))) wideNodes_.push_back(static_cast<int>(at));
    };
    std::vector<bool> placed(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (placed[i]) continue;
        PathNode first = std::move(nodes_[i]);
        size_t to = i;
        size_t ahead = permutation[i];
        for (int k = 0; k < kMovesAhead && ahead != i; ++k, ahead = permutation[ahead]) prefetchNode(ahead);
        for (size_t from = permutation[to]; from != i; to = from, from = permutation[to]) {
            if (ahead != i) prefetchNode(ahead), ahead = permutation[ahead];
            nodes_[to] = std::move(nodes_[from]);
            settle(to);
            placed[to] = true;
        }
        nodes_[to] = std::move(first);
        settle(to);
        placed[to] = true;
    }
    sortedEntries_ = entries;
}

// The first node after `a` in area order whose box holds a's box, and, with nestFlags, whose
// outline holds a's start. A box that holds a's box holds its centre, so each node is entered in
// the grid cells its widened box covers and each node asks only its centre's cell. The nodes
// are numbered by place: the cells, the boxes and the nodes a step reads lie next to the last
// step's.
void PathOrdering::FindNesting() {
    const int n = static_cast<int>(nodes_.size());
    // Only the outline test reads these.
    containmentState_.assign(nestFlags ? nodes_.size() : 0, 0);
    containmentOutline_.assign(nestFlags ? nodes_.size() : 0, nullptr);
    madeContainmentOutlines_.clear();
    // The visits' table of open children, counted here rather than in a pass of its own.
    openChildren_.assign(nodes_.size(), 0);
    childrenCounted_ = true;
    if (n == 0) return;
    const NestingGrid grid(bounds_.xmin, bounds_.ymin, bounds_.xmax, bounds_.ymax, nodes_.size());
    // Cell k holds cellNodes[cellStarts[k] .. cellEnds[k]), ascending by area once a query has
    // sorted it: one array for all cells instead of one per cell. The sort counted each cell's
    // nodes as it moved them; each cell is filled from its end, which leaves its start behind.
    const size_t cellCount = grid.Cells();
    std::vector<size_t> cellStarts = std::move(nestingCounts_);
    std::vector<int> wide = std::move(wideNodes_);
    std::vector<int> rowStarts = std::move(placeRowStarts_);
    Release(nestingCounts_), Release(wideNodes_), Release(placeRowStarts_);
    if (cellStarts.size() != cellCount + 1 || rowStarts.size() != static_cast<size_t>(grid.rows) + 1) {
        // Not counted by a sort, the nodes need not lie by place: all are filled before a query.
        cellStarts.assign(cellCount + 1, 0);
        for (const PathNode& node : nodes_) grid.ForEachCell(BoxOf(node), [&](size_t k) { ++cellStarts[k]; });
        wide.resize(nodes_.size());
        std::iota(wide.begin(), wide.end(), 0);
        rowStarts.assign(static_cast<size_t>(grid.rows) + 1, n);
    }
    for (size_t k = 1; k <= cellCount; ++k) cellStarts[k] += cellStarts[k - 1];
    const Table<size_t> cellEnds(cellStarts.begin(), cellStarts.end());
    Table<int> cellNodes(cellStarts.back());
    const auto fill = [&](int d) {
        grid.ForEachCell(BoxOf(nodes_[static_cast<size_t>(d)]), [&](size_t k) { cellNodes[--cellStarts[k]] = d; });
    };
    // The queries follow the filling a row or two behind, so that a node's box, read to fill the
    // cells, is still in the cache when the node asks its own cell: on a large layer a second pass
    // over the nodes read every box from memory again. A node whose box reaches more than a row
    // above the row it is filed under (a plate around its holes) is filled first.
    std::sort(wide.begin(), wide.end());
    for (const int d : wide) fill(d);
    const auto byArea = [this](int a, int b) { return rank_[static_cast<size_t>(a)] < rank_[static_cast<size_t>(b)]; };
    const auto cellBegin = [&](size_t k) { return cellNodes.begin() + static_cast<std::ptrdiff_t>(cellStarts[k]); };
    const auto cellEnd = [&](size_t k) { return cellNodes.begin() + static_cast<std::ptrdiff_t>(cellEnds[k]); };
    // Filled: the places before `filled`; sorted by area: the cells of the rows before `sortedRows`.
    size_t nextWide = 0;
    int filled = 0, sortedRows = 0;
    // Fills the nodes filed under the rows up to `row` and sorts the cells of the rows that leaves
    // whole: a node that is not wide reaches a row only from at most a row below it.
    const auto fillThroughRow = [&](int row) {
        for (const int end = row + 1 < grid.rows ? rowStarts[static_cast<size_t>(row) + 1] : n; filled < end;
             ++filled) {
            if (nextWide < wide.size() && wide[nextWide] == filled) {
                ++nextWide;
            } else {
                fill(filled);
            }
        }
        for (; sortedRows < std::min(row, grid.rows); ++sortedRows) {
            const size_t first = static_cast<size_t>(sortedRows) * grid.columns;
            for (size_t k = first; k < first + static_cast<size_t>(grid.columns); ++k) {
                if (cellEnds[k] - cellStarts[k] > 1) std::sort(cellBegin(k), cellEnd(k), byArea);
            }
        }
    };
    for (int a = 0; a < n; ++a) {
        if (!Progress(a, kNestingProgressEvery)) return;
        const NodeBox inner = BoxOf(nodes_[static_cast<size_t>(a)]);
        const size_t k = grid.CentreCell(inner);
        fillThroughRow(grid.RowOfCell(k) + 1);
        for (auto it = std::upper_bound(cellBegin(k), cellEnd(k), a, byArea); it != cellEnd(k); ++it) {
            const int d = *it;
            if (!BoxInside(inner, BoxOf(nodes_[static_cast<size_t>(d)])) || (nestFlags && !ContainsStart(d, a)))
                continue;
            nodes_[static_cast<size_t>(d)].children.push_back(a);
            nodes_[static_cast<size_t>(a)].parent = d;
            ++openChildren_[static_cast<size_t>(d)];
            break;
        }
    }
}

// As PointInEntityOutline: inside (1), or an item whose containment outline is not exactly one
// polyline (-1), counts as holding the point. The outline is made once per node.
bool PathOrdering::ContainsStart(int outer, int inner) {
    int8_t& state = containmentState_[static_cast<size_t>(outer)];
    if (state == 0) {
        // Made once: a plate is asked about each of its holes.
        kestrix::GeoEntity& item = *items_[static_cast<size_t>(nodes_[static_cast<size_t>(outer)].itemIndex)];
        const ge::Polyline2d* outline = OutlineOf(item, kContainmentTolerance, madeContainmentOutlines_);
        containmentOutline_[static_cast<size_t>(outer)] = outline;
        state = outline ? 1 : 2;
    }
    if (state == 2) return true;
    const ge::Point2d& p = nodes_[static_cast<size_t>(inner)].start;
    return kestrix::PointInPolygonTest(*containmentOutline_[static_cast<size_t>(outer)], p.x, p.y) ==
           kestrix::kPointInside;
}

bool PathOrdering::IsClosed(const PathNode& node) const { return EntryDistance(node.start, node.end) < kClosedGap; }

EntryChoice PathOrdering::NearestStart(int index, const ge::Point2d& from) const {
    const PathNode& node = nodes_[static_cast<size_t>(index)];
    EntryChoice choice;
    choice.node = index;
    choice.code = kNewStart;
    choice.entry = choice.exit = node.start;
    if (KeepsStart(node)) {
        choice.distance = EntryDistance(from, node.start);
        return choice;
    }
    choice.distance = kNoPointDistance;
    if (!node.outline) return choice;
    const std::vector<ge::Point2d>& points = node.outline->points();
    double best = kFarAway;
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = EntryDistance(from, points[i]);
        if (!(d < best) || !StartEligible(points, i)) continue;  // a NaN point is never a start
        best = d;
        choice.distance = d;
        choice.entry = choice.exit = points[i];
    }
    return choice;
}

// ------------------------------------------------------------------------------------- visit

// The recursion of the plain visit, unrolled onto a stack of frames. A group asked for from
// within the same group is the frame already running: its loop goes on over the same nodes, so
// holes in one plate take one frame, not one per hole.
void PathOrdering::Visit(std::vector<int> list) {
    std::unique_ptr<EntryIndex> bandIndex = MakeIndex(std::move(list), -1);
    bandIndex_ = bandIndex.get();
    std::vector<Frame> stack;
    stack.push_back(Frame(bandIndex.get(), -1));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.pending) {
            frame.pending = false;
            const int group = frame.group;
            Emit(frame.choice, *frame.stop);
            const int parent = frame.stop->parent;
            if (parent < 0 || parent == group || cancelled_) continue;
            const int open =
                openChildren_[static_cast<size_t>(parent)] + (emitted_[static_cast<size_t>(parent)] ? 0 : 1);
            if (open > 1) stack.push_back(Frame(&GroupIndex(parent), parent));
            continue;
        }
        EntryChoice choice;
        if (!ChooseIn(frame, choice)) {
            // A finished group is not asked for again, and its index goes now rather than with
            // the ordering: the next group's index takes over its memory while that is still
            // in the cache, where a large layer's many small groups each took fresh blocks and
            // freed them all at the end, a miss or more each. The frame below may run the same
            // group (its parent taken from within it), and then keeps it.
            const int group = frame.group;
            const EntryIndex* index = frame.index;
            stack.pop_back();
            if (group >= 0 && (stack.empty() || stack.back().index != index))
                groupIndexes_[static_cast<size_t>(group)].reset();
            continue;
        }
        Take(*frame.stop, *frame.index, frame.place);
        frame.pending = true;
        frame.choice = choice;
        if (frame.stop->hasChildren) {
            stack.push_back(Frame(&GroupIndex(choice.node), choice.node));
        }
    }
    // The band's index goes with this call; the nodes forget it.
    for (int node : bandIndex->Members()) memberships_[static_cast<size_t>(node)].band = -1;
    bandIndex_ = nullptr;
}

PathOrdering::EntryIndex& PathOrdering::GroupIndex(int parent) {
    auto& index = groupIndexes_[static_cast<size_t>(parent)];
    if (!index) {
        std::vector<int> members = nodes_[static_cast<size_t>(parent)].children;
        members.push_back(parent);
        index = MakeIndex(std::move(members), parent);
    }
    return *index;
}

void PathOrdering::PrepareVisits() {
    memberships_.assign(nodes_.size(), {});
    groupIndexes_.clear();
    groupIndexes_.resize(nodes_.size());
    emitted_.assign(nodes_.size(), 0);
    if (!childrenCounted_) {
        openChildren_.clear();
        for (const PathNode& node : nodes_) openChildren_.push_back(static_cast<int>(node.children.size()));
    }
    hasChildren_.clear();
    hasChildren_.reserve(nodes_.size());
    for (const int open : openChildren_) hasChildren_.push_back(open > 0 ? 1 : 0);
}

// What StopOf can append of the node's entry points, before the corner test.
size_t PathOrdering::EntriesAtMost(const PathNode& node) const {
    if (!allowStartChange || node.leadPath || (IsClosed(node) && KeepsStart(node))) return 1;
    if (!IsClosed(node)) return 2;
    return node.outline ? node.outline->points().size() : 0;
}

std::unique_ptr<PathOrdering::EntryIndex> PathOrdering::MakeIndex(std::vector<int> members, int group) {
    // A band of every node holds what the sort counted.
    size_t capacity = 0;
    if (group < 0 && sortedEntries_ && members.size() == nodes_.size()) {
        capacity = *sortedEntries_;
    } else {
        for (const int node : members) capacity += EntriesAtMost(nodes_[static_cast<size_t>(node)]);
    }
    Table<int> keys;
    keys.reserve(members.size());
    for (const int node : members) keys.push_back(rank_[static_cast<size_t>(node)]);
    auto index = std::make_unique<EntryIndex>(
        std::move(members), std::move(keys), capacity,
        [this](int node, std::vector<ge::Point2d>& entries) { return StopOf(node, entries); });
    for (int i = 0; i < index->Count(); ++i) {
        const int node = index->Members()[static_cast<size_t>(i)];
        const int place = index->PlaceOf(i);
        if (emitted_[static_cast<size_t>(node)]) {
            index->Remove(place);
        } else {
            Memberships& m = memberships_[static_cast<size_t>(node)];
            (group < 0 ? m.band : node == group ? m.ownGroup : m.parentGroup) = place;
        }
    }
    return index;
}

bool PathOrdering::KeepsStart(const PathNode& node) const {
    return nodes_.size() > static_cast<size_t>(kManyNodes) && node.area < kSmallArea;
}

// Without cornerStartsOnly any point; with it the first, the last and the corners of more than
// 35 degrees.
bool PathOrdering::StartEligible(const std::vector<ge::Point2d>& points, size_t i) const {
    if (!cornerStartsOnly || i == 0 || i + 1 == points.size()) return true;
    const ge::Point2d &a = points[i - 1], &b = points[i], &c = points[i + 1];
    return kestrix::AngleBetweenVectorsDeg(b.x - a.x, b.y - a.y, 0, c.x - b.x, c.y - b.y, 0) > kCornerDegrees;
}

// The candidate the plain scan over the frame's nodes would take: the first entry nearer than
// 0.3 in list order, else the nearest, ties to list order.
bool PathOrdering::ChooseIn(Frame& frame, EntryChoice& choice) {
    if (!Progress(frame.rounds++, kVisitProgressEvery)) return false;
    const EntryIndex& index = *frame.index;
    // The nearest entry first: only when it lies within 0.3 can the first such entry in list
    // order differ from it, and in a layer of spread parts it seldom does.
    auto [distance, hit] = index.Nearest(currentPos);
    if (hit.key >= 0 && distance < kCloseEnough) {
        hit = index.FirstWithin(currentPos, kCloseEnough);
    } else if (hit.key < 0 || distance >= kNoPointDistance) {
        // Beyond 10000 a closed node without a start point within reach competes at 10000,
        // which the tree does not hold: the plain scan decides. Once the tree is empty it only
        // has to look when some member has no entry points; a search also finds nothing while
        // entries are left that lie too far for their distances to be numbers.
        if ((hit.key < 0 && !index.AnyLive() && index.AllHaveEntries()) || !ChooseByScan(index, choice, frame.place))
            return false;
        frame.stop = &index.StopAt(frame.place);
        return true;
    }
    const Stop& stop = index.StopAt(hit.place);
    choice = CandidatesOf(stop).choices[static_cast<size_t>(hit.key % 2)];
    frame.stop = &stop;
    frame.place = hit.place;
    return true;
}

// The entry points of a node: its start, and its end when it is open; a closed node that may
// start anew, every point of its outline that could become its start; a lead path, its start.
PathOrdering::Stop PathOrdering::StopOf(int index, std::vector<ge::Point2d>& entries) const {
    const PathNode& node = nodes_[static_cast<size_t>(index)];
    Stop stop;
    stop.startX = node.start.x, stop.startY = node.start.y;
    stop.endX = node.end.x, stop.endY = node.end.y;
    stop.item = items_[static_cast<size_t>(node.itemIndex)];
    stop.machiningStart = node.machiningStart;
    stop.node = index;
    stop.parent = node.parent;
    stop.alongLine = node.alongLine;
    stop.hasChildren = hasChildren_[static_cast<size_t>(index)] != 0;
    if (!allowStartChange || node.leadPath) {
        stop.kind = Stop::kStartOnly;
        entries.push_back(node.start);
    } else if (!IsClosed(node)) {
        stop.kind = Stop::kBothEnds;
        entries.push_back(node.start);
        entries.push_back(node.end);
    } else if (KeepsStart(node)) {
        stop.kind = Stop::kKeptStart;
        entries.push_back(node.start);
    } else {
        stop.kind = Stop::kOutline;
        if (node.outline) {
            const std::vector<ge::Point2d>& points = node.outline->points();
            for (size_t p = 0; p < points.size(); ++p) {
                if (StartEligible(points, p)) entries.push_back(points[p]);
            }
        }
    }
    return stop;
}

// What the plain scan weighs for a node, in its order: a closed node that may start anew its
// best start; an open one its start (as stored) and its end (reversed); without start changes
// the start only.
PathOrdering::Candidates PathOrdering::CandidatesOf(const Stop& stop) const {
    Candidates candidates;
    switch (stop.kind) {
    case Stop::kKeptStart:
        // As NearestStart gives it, without reading the node.
        candidates.choices[candidates.count++] =
            EntryChoice{stop.node, EntryDistance(currentPos, stop.Start()), kNewStart, stop.Start(), stop.Start()};
        break;
    case Stop::kOutline:
        candidates.choices[candidates.count++] = NearestStart(stop.node, currentPos);
        break;
    case Stop::kBothEnds:
    case Stop::kStartOnly:
        candidates.choices[candidates.count++] =
            EntryChoice{stop.node, EntryDistance(currentPos, stop.Start()), kAsStored, stop.Start(), stop.End()};
        if (stop.kind == Stop::kBothEnds) {
            candidates.choices[candidates.count++] =
                EntryChoice{stop.node, EntryDistance(currentPos, stop.End()), kReversed, stop.End(), stop.Start()};
        }
        break;
    }
    return candidates;
}

bool PathOrdering::ChooseByScan(const EntryIndex& index, EntryChoice& choice, int& place) const {
    double best = -1.0;
    bool found = false;
    // A candidate at no distance (a NaN, or one too far for its distance to be a number) wins
    // nothing, but a node left with only such candidates is still machined, the first in list
    // order, rather than dropped.
    std::optional<std::pair<EntryChoice, int>> unmeasured;
    // In list order, as the plain scan: the members by their keys.
    std::vector<int> inList(static_cast<size_t>(index.Count()));
    std::iota(inList.begin(), inList.end(), 0);
    std::sort(inList.begin(), inList.end(), [&](int a, int b) { return index.KeyOf(a) < index.KeyOf(b); });
    for (const int i : inList) {
        if (emitted_[static_cast<size_t>(index.Members()[static_cast<size_t>(i)])]) continue;
        for (const EntryChoice& candidate : CandidatesOf(index.StopAt(index.PlaceOf(i)))) {
            if (!std::isfinite(candidate.distance)) {
                if (!unmeasured) unmeasured.emplace(candidate, index.PlaceOf(i));
                continue;
            }
            if (best < 0.0) best = candidate.distance + kFirstCandidateMargin;
            if (candidate.distance < best)
                choice = candidate, best = candidate.distance, found = true, place = index.PlaceOf(i);
            if (best < kCloseEnough) return found;
        }
    }
    if (!found && unmeasured) std::tie(choice, place) = *unmeasured, found = true;
    return found;
}

void PathOrdering::Take(const Stop& stop, EntryIndex& from, int place) {
    emitted_[static_cast<size_t>(stop.node)] = 1;
    if (stop.parent >= 0) --openChildren_[static_cast<size_t>(stop.parent)];
    from.Remove(place);
    // A band's node outside every contour with none inside is in no other index: its
    // memberships need not be read.
    if (&from == bandIndex_ && stop.parent < 0 && !stop.hasChildren) return;
    const Memberships& m = memberships_[static_cast<size_t>(stop.node)];
    if (m.band >= 0) bandIndex_->Remove(m.band);
    if (m.parentGroup >= 0) groupIndexes_[static_cast<size_t>(stop.parent)]->Remove(m.parentGroup);
    if (m.ownGroup >= 0) groupIndexes_[static_cast<size_t>(stop.node)]->Remove(m.ownGroup);
}

void PathOrdering::Emit(const EntryChoice& choice, const Stop& stop) {
    outItems_->push_back(stop.item);
    outDirections_->push_back(RelativeCode(choice.code, stop.alongLine));
    if (choice.code == kNewStart && stop.machiningStart) newStarts_.push_back({stop.machiningStart, choice.entry});
    // An exit that is not a number would leave every later search nowhere to measure from.
    if (std::isfinite(choice.exit.x) && std::isfinite(choice.exit.y)) currentPos = choice.exit;
}

// In the order they were chosen, so that an item listed twice keeps the later start. The items
// lie anywhere in memory: asked for a few writes ahead, their misses overlap, where during the
// walk each was one more miss per step.
void PathOrdering::WriteNewStarts() {
    for (size_t i = 0; i < newStarts_.size(); ++i) {
        if (i + kWritesAhead < newStarts_.size()) __builtin_prefetch(newStarts_[i + kWritesAhead].item, 1);
        newStarts_[i].item->importPointX = newStarts_[i].at.x, newStarts_[i].item->importPointY = newStarts_[i].at.y;
    }
    Release(newStarts_);
}

void PathOrdering::FillNestingFlags() {
    nestingFlags.assign(items_.size(), 0);
    for (const PathNode& node : nodes_) {
        if (node.area == 0.0) continue;
        nestingFlags[static_cast<size_t>(node.itemIndex)] = !node.children.empty() || node.parent < 0 ? 1 : -1;
    }
}

}  // namespace technics
