#include "app/technics/PathOrdering.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/progress/CProcessingDlg.h"
#include "app/shell/progress/ProgressText.h"
#include "app/technics/OutputDataFile.h"
#include "commands/base/ContourQueries.h"
#include "commands/base/CurveSmoothing.h"
#include "platform/ui/ModalRunner.h"

namespace technics {

namespace {

constexpr int kCalculatingText = 128;
constexpr double kBoundsTolerance = 0.1;   // bounds and area of the items
constexpr double kOutlineTolerance = 0.5;  // the outline a new start is looked for on
constexpr double kContainmentTolerance = 0.05;  // as the scan lines' point-in-outline test
constexpr double kClosedGap = 0.01;        // start and end nearer than this: a closed item
constexpr double kCloseEnough = 0.3;       // the search takes the first entry nearer than this
constexpr double kFirstCandidateMargin = 0.1;
constexpr int kManyNodes = 100;            // beyond this, small contours keep their start ...
constexpr double kSmallArea = 225.0;       // ... when their area is below this
constexpr double kCornerDegrees = 35.0;
constexpr double kNoPointDistance = 10000.0;
constexpr double kFarAway = 1000000.0;     // a start point must be nearer than this
// Box tolerances of the nesting: tight on the left, where contours of cut parts often share
// the stock's edge, looser elsewhere.
constexpr double kNestLeft = 0.001;
constexpr double kNestOther = 0.01;
constexpr int kVisitProgressEvery = 80;
constexpr int kInputProgressEvery = 200;
constexpr int kNestingProgressEvery = 100;
constexpr int kLeafSize = 8;  // entries per leaf of the k-d tree

kestrix::MachiningStart* StartOf(kestrix::GeoEntity* item) { return dynamic_cast<kestrix::MachiningStart*>(item); }

int16_t AlongLineOf(kestrix::GeoEntity* item) {
    const kestrix::MachiningStart* start = StartOf(item);
    return start ? start->alongLine : int16_t{1};
}

// The candidate's code relative to the item's own direction.
int16_t RelativeCode(int16_t code, int16_t alongLine) {
    if (alongLine == 1) return code;
    return code == kAsStored ? kReversed : kAsStored;
}

// Areas closer than 0.001 compare equal and keep their order.
int64_t QuantisedArea(double area) { return static_cast<int64_t>(std::floor(area * 1000.0)); }

bool BoxInside(const PathNode& a, const PathNode& d) {
    return a.xmin >= d.xmin - kNestLeft && a.xmax <= d.xmax + kNestOther && a.ymin >= d.ymin - kNestOther &&
           a.ymax <= d.ymax + kNestOther;
}

void ShowImageMessage() {
    MessageBox(QApplication::activeWindow(), QString::fromStdString(shell::ProgramText(kImageOnlyEngravedText)),
               QString::fromStdString(shell::ProgramText(kOutputCaption)), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

double EntryDistance(const ge::Point2d& a, const ge::Point2d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// ------------------------------------------------------------------------------- entry index

// The entry points of one list of nodes in a k-d tree. A point carries the key 2 * (position of
// its node in the list) + (1 for the end of an open item), so the smallest key is the candidate
// the plain scan meets first. Each tree node keeps how many of its points are alive and their
// smallest key, which lets both searches skip what cannot win.
class PathOrdering::EntryIndex {
public:
    struct Entry {
        ge::Point2d point;
        int64_t key = 0;
    };

    // members: node positions in list order; entriesOf appends each member's entry points, at
    // most `capacity` in all. The entries are put in tree order in place: a layer of closed
    // contours has millions of them, and every further array of that size is fresh memory.
    template <class EntriesOf>
    EntryIndex(std::vector<int> members, size_t capacity, EntriesOf entriesOf) : members_(std::move(members)) {
        entries_.reserve(capacity);
        firstEntry_.reserve(members_.size() + 1);
        for (size_t i = 0; i < members_.size(); ++i) {
            firstEntry_.push_back(static_cast<int>(entries_.size()));
            entriesOf(members_, static_cast<int>(i), entries_);
        }
        firstEntry_.push_back(static_cast<int>(entries_.size()));
        alive_.assign(entries_.size(), 1);
        leafOf_.assign(entries_.size(), 0);
        // A node of more than kLeafSize entries splits into halves of at least kLeafSize / 2.
        tree_.reserve(entries_.size() / (kLeafSize / 2) * 2 + 1);
        if (!entries_.empty()) BuildTree(0, static_cast<int>(entries_.size()), -1);
        // Each member's slots, grouped as its entries were appended: an entry's key names its member.
        slotsOf_.assign(entries_.size(), 0);
        std::vector<int> next(firstEntry_.begin(), firstEntry_.end() - 1);
        for (size_t slot = 0; slot < entries_.size(); ++slot) {
            slotsOf_[static_cast<size_t>(next[static_cast<size_t>(entries_[slot].key / 2)]++)] = static_cast<int>(slot);
        }
        // Children come after their parent in the tree's array.
        for (size_t node = tree_.size(); node-- > 0;) Refresh(tree_[node]);
    }

    const std::vector<int>& Members() const { return members_; }
    int Count() const { return static_cast<int>(members_.size()); }

    void Remove(int member) {
        for (int e = firstEntry_[static_cast<size_t>(member)]; e < firstEntry_[static_cast<size_t>(member) + 1]; ++e) {
            const size_t slot = static_cast<size_t>(slotsOf_[static_cast<size_t>(e)]);
            if (!alive_[slot]) continue;
            alive_[slot] = 0;
            int node = leafOf_[slot];
            Refresh(tree_[static_cast<size_t>(node)]);
            for (node = tree_[static_cast<size_t>(node)].parent; node >= 0; node = tree_[static_cast<size_t>(node)].parent) {
                Refresh(tree_[static_cast<size_t>(node)]);
            }
        }
    }

    // The smallest key of a live entry nearer than `radius`; -1 when none is.
    int64_t FirstWithin(const ge::Point2d& from, double radius) const {
        int64_t best = -1;
        if (tree_.empty()) return best;
        Stack stack;
        stack.Push(0);
        while (!stack.Empty()) {
            const TreeNode& node = tree_[static_cast<size_t>(stack.Pop())];
            if (node.alive == 0 || (best >= 0 && node.minKey >= best) || BoxDistance(node, from) > radius + kSlack) continue;
            if (node.left < 0) {
                for (int slot = node.lo; slot < node.hi; ++slot) {
                    const Entry& e = entries_[static_cast<size_t>(slot)];
                    if (alive_[static_cast<size_t>(slot)] && (best < 0 || e.key < best) && EntryDistance(from, e.point) < radius) {
                        best = e.key;
                    }
                }
                continue;
            }
            stack.Push(node.right);
            stack.Push(node.left);
        }
        return best;
    }

    // The least distance of a live entry, ties to the smallest key; key -1 when none is alive.
    std::pair<double, int64_t> Nearest(const ge::Point2d& from) const {
        double bestDistance = std::numeric_limits<double>::infinity();
        int64_t bestKey = -1;
        if (tree_.empty()) return {bestDistance, bestKey};
        Stack stack;
        stack.Push(0);
        while (!stack.Empty()) {
            const TreeNode& node = tree_[static_cast<size_t>(stack.Pop())];
            if (node.alive == 0 || BoxDistance(node, from) > bestDistance * (1.0 + kSlack) + kSlack) continue;
            if (node.left < 0) {
                for (int slot = node.lo; slot < node.hi; ++slot) {
                    if (!alive_[static_cast<size_t>(slot)]) continue;
                    const Entry& e = entries_[static_cast<size_t>(slot)];
                    const double d = EntryDistance(from, e.point);
                    if (d < bestDistance || (d == bestDistance && e.key < bestKey)) bestDistance = d, bestKey = e.key;
                }
                continue;
            }
            const bool leftFirst = BoxDistance(tree_[static_cast<size_t>(node.left)], from) <=
                                   BoxDistance(tree_[static_cast<size_t>(node.right)], from);
            stack.Push(leftFirst ? node.right : node.left);
            stack.Push(leftFirst ? node.left : node.right);
        }
        return {bestDistance, bestKey};
    }

private:
    // Box distances are lower bounds up to rounding: a box is passed over only when it is
    // clearly farther, so that an entry at the very distance of the best still competes.
    static constexpr double kSlack = 1e-9;

    // The nodes still to visit in a search. The tree splits at the median, so it is no deeper
    // than the bits of an int, and a depth-first walk holds at most one node per level plus one:
    // a fixed array, not an allocation per search.
    class Stack {
    public:
        void Push(int node) { nodes_[size_++] = node; }
        int Pop() { return nodes_[--size_]; }
        bool Empty() const { return size_ == 0; }

    private:
        std::array<int, 64> nodes_;
        size_t size_ = 0;
    };

    struct TreeNode {
        double xmin, ymin, xmax, ymax;
        int lo, hi, left = -1, right = -1, parent = -1;
        int alive = 0;
        int64_t minKey = std::numeric_limits<int64_t>::max();
    };

    static double BoxDistance(const TreeNode& node, const ge::Point2d& p) {
        const double dx = std::max({node.xmin - p.x, 0.0, p.x - node.xmax});
        const double dy = std::max({node.ymin - p.y, 0.0, p.y - node.ymax});
        return std::sqrt(dx * dx + dy * dy);
    }

    // The tree over the slots [lo, hi), whose entries it reorders; liveness is counted once the
    // entries are in tree order.
    int BuildTree(int lo, int hi, int parent) {
        const int index = static_cast<int>(tree_.size());
        tree_.push_back(TreeNode{0, 0, 0, 0, lo, hi});
        tree_.back().parent = parent;
        double xmin = std::numeric_limits<double>::infinity(), ymin = xmin, xmax = -xmin, ymax = -xmin;
        for (int slot = lo; slot < hi; ++slot) {
            const ge::Point2d& p = entries_[static_cast<size_t>(slot)].point;
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x), ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
        tree_[static_cast<size_t>(index)].xmin = xmin, tree_[static_cast<size_t>(index)].xmax = xmax;
        tree_[static_cast<size_t>(index)].ymin = ymin, tree_[static_cast<size_t>(index)].ymax = ymax;
        if (hi - lo <= kLeafSize) {
            for (int slot = lo; slot < hi; ++slot) leafOf_[static_cast<size_t>(slot)] = index;
            return index;
        }
        const bool alongX = xmax - xmin >= ymax - ymin;
        const int mid = lo + (hi - lo) / 2;
        std::nth_element(entries_.begin() + lo, entries_.begin() + mid, entries_.begin() + hi,
                         [&](const Entry& a, const Entry& b) { return alongX ? a.point.x < b.point.x : a.point.y < b.point.y; });
        const int left = BuildTree(lo, mid, index);
        const int right = BuildTree(mid, hi, index);
        tree_[static_cast<size_t>(index)].left = left;
        tree_[static_cast<size_t>(index)].right = right;
        return index;
    }

    void Refresh(TreeNode& node) {
        node.alive = 0;
        node.minKey = std::numeric_limits<int64_t>::max();
        if (node.left < 0) {
            for (int slot = node.lo; slot < node.hi; ++slot) {
                if (!alive_[static_cast<size_t>(slot)]) continue;
                ++node.alive;
                node.minKey = std::min(node.minKey, entries_[static_cast<size_t>(slot)].key);
            }
            return;
        }
        const TreeNode& left = tree_[static_cast<size_t>(node.left)];
        const TreeNode& right = tree_[static_cast<size_t>(node.right)];
        node.alive = left.alive + right.alive;
        node.minKey = std::min(left.minKey, right.minKey);
    }

    std::vector<int> members_;
    std::vector<Entry> entries_;       // by slot, in tree order
    std::vector<int> firstEntry_;      // per member, its first entry (as appended); one more at the end
    std::vector<int> slotsOf_;         // per member, from its first entry on: the slots of its entries
    std::vector<int> leafOf_;          // slot -> leaf
    std::vector<int8_t> alive_;        // per slot
    std::vector<TreeNode> tree_;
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

void PathOrdering::Build(const std::vector<kestrix::GeoEntity*>& items) {
    items_ = items;
    nodes_.clear();
    minY = 100000.0;
    maxY = -100000.0;
    bool imageShown = false;
    for (size_t i = 0; i < items.size(); ++i) {
        kestrix::GeoEntity* item = items[i];
        if (item->itemKind != kestrix::kGeoCurveItem && item->itemKind != kestrix::kGeoVertexListItem) {
            // Only an engrave layer can take an image; the rest of the layer is still cut.
            if (!imageShown) ShowImageMessage();
            imageShown = true;
            continue;
        }
        item->Analyse(kBoundsTolerance);
        PathNode node;
        node.itemIndex = static_cast<int>(i);
        node.xmin = item->xMin, node.xmax = item->xMax, node.ymin = item->yMin, node.ymax = item->yMax;
        node.area = std::fabs(item->enclosedArea);
        minY = std::min(minY, node.ymin);
        maxY = std::max(maxY, node.ymax);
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
        const bool forward = AlongLineOf(item) == 1;
        node.start = forward ? first : last;
        node.end = forward ? last : first;
        kestrix::DiscretizeOptions options;
        options.tolerance = kOutlineTolerance;
        kestrix::CurveList curves;
        item->ToPolylines(options, curves);
        if (curves.size() == 1) {
            if (auto* polyline = dynamic_cast<ge::Polyline2d*>(curves.front().get())) {
                node.outline = std::make_unique<ge::Polyline2d>(polyline->points());
            }
        }
        nodes_.push_back(std::move(node));
    }
}

// ------------------------------------------------------------------------------------- order

int PathOrdering::Order(std::vector<kestrix::GeoEntity*>& outItems, std::vector<int16_t>& outDirections) {
    outItems_ = &outItems;
    outDirections_ = &outDirections;
    outItems.clear();
    outDirections.clear();
    cancelled_ = false;
    if (::g_ResourceManager) {
        dialog_ = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
        if (dialog_->Create()) dialog_->show();
        Progress(0, 1);
    }
    if (mode == 0) {
        OrderAsInput();
    } else {
        OrderNearest();
    }
    if (nestFlags) FillNestingFlags();
    dialog_.reset();
    return cancelled_ ? 0 : 1;
}

bool PathOrdering::Progress(int counter, int every) {
    if (!dialog_) return !cancelled_;
    if (counter % every == 0) {
        dialog_->m_text = shell::MakeProgressText(shell::ProgramText(kCalculatingText), counter / every);
        dialog_->Pump();
    }
    if (dialog_->m_cancel) cancelled_ = true;
    return !cancelled_;
}

void PathOrdering::OrderAsInput() {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (!Progress(static_cast<int>(i), kInputProgressEvery)) return;
        kestrix::GeoEntity* item = items_[static_cast<size_t>(nodes_[i].itemIndex)];
        outItems_->push_back(item);
        outDirections_->push_back(AlongLineOf(item));
    }
    if (nestFlags) {
        SortByArea();
        FindNesting();
    }
}

void PathOrdering::OrderNearest() {
    if (sortByArea || nestFlags) {
        SortByArea();
        FindNesting();
    }
    if (cancelled_) return;
    // A band is a property of the node alone, so it is found after the sort. Bands are visited
    // in ascending number; one without nodes has nothing to visit.
    const bool bands = useBands && bandHeight > 0.0;
    std::vector<int64_t> bandOf(nodes_.size(), 0);
    for (size_t i = 0; bands && i < nodes_.size(); ++i) {
        const double band = std::trunc(((nodes_[i].ymax + nodes_[i].ymin) / 2.0 - minY) / bandHeight);
        bandOf[i] = std::isfinite(band) ? static_cast<int64_t>(std::clamp(band, -1e15, 1e15)) : 0;
        nodes_[i].band = static_cast<int32_t>(std::clamp<int64_t>(bandOf[i], INT32_MIN, INT32_MAX));
    }
    PrepareVisits();
    std::vector<size_t> byBand(nodes_.size());
    std::iota(byBand.begin(), byBand.end(), size_t{0});
    std::stable_sort(byBand.begin(), byBand.end(), [&](size_t a, size_t b) { return bandOf[a] < bandOf[b]; });
    for (size_t begin = 0; begin < byBand.size() && !cancelled_;) {
        size_t end = begin;
        std::vector<int> list;
        while (end < byBand.size() && bandOf[byBand[end]] == bandOf[byBand[begin]]) list.push_back(static_cast<int>(byBand[end++]));
        Visit(list);
        begin = end;
    }
}

void PathOrdering::SortByArea() {
    std::vector<size_t> permutation(nodes_.size());
    std::iota(permutation.begin(), permutation.end(), size_t{0});
    std::stable_sort(permutation.begin(), permutation.end(),
                     [&](size_t a, size_t b) { return QuantisedArea(nodes_[a].area) < QuantisedArea(nodes_[b].area); });
    // Applied cycle by cycle in place: a second array of nodes would be the largest block the
    // ordering asks for, fresh pages to fault in on every layer.
    std::vector<bool> placed(nodes_.size(), false);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (placed[i]) continue;
        PathNode first = std::move(nodes_[i]);
        size_t to = i;
        for (size_t from = permutation[to]; from != i; to = from, from = permutation[to]) {
            nodes_[to] = std::move(nodes_[from]);
            placed[to] = true;
        }
        nodes_[to] = std::move(first);
        placed[to] = true;
    }
}

// The first node after `a` (nodes ascend by area) whose box holds a's box, and, with nestFlags,
// whose outline holds a's start. A box that holds a's box holds its centre, so each node is
// entered in the grid cells its widened box covers and each node asks only its centre's cell.
void PathOrdering::FindNesting() {
    const int n = static_cast<int>(nodes_.size());
    for (PathNode& node : nodes_) node.children.clear(), node.parent = -1;
    containmentState_.assign(nodes_.size(), 0);
    containmentOutline_.assign(nodes_.size(), {});
    if (n == 0) return;
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const PathNode& node : nodes_) {
        x0 = std::min(x0, node.xmin), y0 = std::min(y0, node.ymin), x1 = std::max(x1, node.xmax), y1 = std::max(y1, node.ymax);
    }
    const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
    const double width = finite ? std::max(x1 - x0, 1e-6) : 1.0, height = finite ? std::max(y1 - y0, 1e-6) : 1.0;
    const double cellSize = std::sqrt(width * height / n);
    const int columns = finite ? static_cast<int>(std::clamp(width / cellSize, 1.0, 2048.0)) : 1;
    const int rows = finite ? static_cast<int>(std::clamp(height / cellSize, 1.0, 2048.0)) : 1;
    auto column = [&](double x) { return static_cast<int>(std::clamp((x - x0) / width * columns, 0.0, columns - 1.0)); };
    auto row = [&](double y) { return static_cast<int>(std::clamp((y - y0) / height * rows, 0.0, rows - 1.0)); };
    std::vector<std::vector<int>> cells(static_cast<size_t>(columns) * rows);
    constexpr double kWiden = kNestOther + 0.001;
    for (int d = 0; d < n; ++d) {
        const PathNode& node = nodes_[static_cast<size_t>(d)];
        const int c0 = finite ? column(node.xmin - kWiden) : 0, c1 = finite ? column(node.xmax + kWiden) : 0;
        const int r0 = finite ? row(node.ymin - kWiden) : 0, r1 = finite ? row(node.ymax + kWiden) : 0;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) cells[static_cast<size_t>(r) * columns + c].push_back(d);
        }
    }
    for (int a = 0; a < n; ++a) {
        if (!Progress(a, kNestingProgressEvery)) return;
        PathNode& inner = nodes_[static_cast<size_t>(a)];
        const double cx = (inner.xmin + inner.xmax) / 2.0, cy = (inner.ymin + inner.ymax) / 2.0;
        const std::vector<int>& cell =
            cells[finite && std::isfinite(cx) && std::isfinite(cy) ? static_cast<size_t>(row(cy)) * columns + column(cx) : 0];
        for (auto it = std::upper_bound(cell.begin(), cell.end(), a); it != cell.end(); ++it) {
            const int d = *it;
            if (!BoxInside(inner, nodes_[static_cast<size_t>(d)]) || (nestFlags && !ContainsStart(d, a))) continue;
            nodes_[static_cast<size_t>(d)].children.push_back(a);
            inner.parent = d;
            break;
        }
    }
}

// As PointInEntityOutline: inside (1), or an item whose containment outline is not exactly one
// polyline (-1), counts as holding the point. The outline is made once per node.
bool PathOrdering::ContainsStart(int outer, int inner) {
    int8_t& state = containmentState_[static_cast<size_t>(outer)];
    if (state == 0) {
        kestrix::DiscretizeOptions options;
        options.tolerance = kContainmentTolerance;
        kestrix::CurveList curves;
        items_[static_cast<size_t>(nodes_[static_cast<size_t>(outer)].itemIndex)]->ToPolylines(options, curves);
        state = curves.size() == 1 ? 1 : 2;
        if (state == 1) {
            if (auto* polyline = dynamic_cast<ge::Polyline2d*>(curves.front().get())) {
                containmentOutline_[static_cast<size_t>(outer)] = polyline->points();
            }
        }
    }
    if (state == 2) return true;
    const ge::Point2d& p = nodes_[static_cast<size_t>(inner)].start;
    return kestrix::PointInPolygonTest(ge::Polyline2d(containmentOutline_[static_cast<size_t>(outer)]), p.x, p.y) ==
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
        if (d >= best || !StartEligible(points, i)) continue;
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
void PathOrdering::Visit(const std::vector<int>& list) {
    std::unique_ptr<EntryIndex> bandIndex = MakeIndex(list);
    std::vector<Frame> stack;
    stack.push_back(Frame(bandIndex.get(), -1));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.pending) {
            frame.pending = false;
            const EntryChoice choice = frame.choice;
            const int group = frame.group;
            Emit(choice);
            const int parent = nodes_[static_cast<size_t>(choice.node)].parent;
            if (parent < 0 || parent == group || cancelled_) continue;
            const int open = openChildren_[static_cast<size_t>(parent)] + (nodes_[static_cast<size_t>(parent)].emitted ? 0 : 1);
            if (open > 1) stack.push_back(Frame(&GroupIndex(parent), parent));
            continue;
        }
        EntryChoice choice;
        if (!ChooseIn(frame, choice)) {
            stack.pop_back();
            continue;
        }
        Take(choice.node);
        frame.pending = true;
        frame.choice = choice;
        if (!nodes_[static_cast<size_t>(choice.node)].children.empty()) {
            stack.push_back(Frame(&GroupIndex(choice.node), choice.node));
        }
    }
    // The band's index goes with this call; the nodes forget it.
    for (int node : list) {
        auto& entries = memberships_[static_cast<size_t>(node)];
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == bandIndex.get(); }),
                      entries.end());
    }
}

PathOrdering::EntryIndex& PathOrdering::GroupIndex(int parent) {
    auto& index = groupIndexes_[static_cast<size_t>(parent)];
    if (!index) {
        std::vector<int> members = nodes_[static_cast<size_t>(parent)].children;
        members.push_back(parent);
        index = MakeIndex(std::move(members));
    }
    return *index;
}

void PathOrdering::PrepareVisits() {
    memberships_.assign(nodes_.size(), {});
    groupIndexes_.clear();
    groupIndexes_.resize(nodes_.size());
    openChildren_.assign(nodes_.size(), 0);
    for (size_t i = 0; i < nodes_.size(); ++i) openChildren_[i] = static_cast<int>(nodes_[i].children.size());
}

// The entry points of a node: its start, and its end when it is open; a closed node that may
// start anew, every point of its outline that could become its start.
// What AppendEntries can append for the node, before the corner test.
size_t PathOrdering::EntriesAtMost(const PathNode& node) const {
    if (!allowStartChange || (IsClosed(node) && KeepsStart(node))) return 1;
    if (!IsClosed(node)) return 2;
    return node.outline ? node.outline->points().size() : 0;
}

template <class Entry>
void PathOrdering::AppendEntries(const PathNode& node, int64_t key, std::vector<Entry>& out) const {
    if (!allowStartChange) {
        out.push_back({node.start, key});
    } else if (!IsClosed(node)) {
        out.push_back({node.start, key});
        out.push_back({node.end, key + 1});
    } else if (KeepsStart(node)) {
        out.push_back({node.start, key});
    } else if (node.outline) {
        const std::vector<ge::Point2d>& points = node.outline->points();
        for (size_t p = 0; p < points.size(); ++p) {
            if (StartEligible(points, p)) out.push_back({points[p], key});
        }
    }
}

std::unique_ptr<PathOrdering::EntryIndex> PathOrdering::MakeIndex(std::vector<int> members) {
    size_t capacity = 0;
    for (const int node : members) capacity += EntriesAtMost(nodes_[static_cast<size_t>(node)]);
    auto index = std::make_unique<EntryIndex>(std::move(members), capacity, [this](const std::vector<int>& list, int i, auto& out) {
        AppendEntries(nodes_[static_cast<size_t>(list[static_cast<size_t>(i)])], 2 * static_cast<int64_t>(i), out);
    });
    for (int i = 0; i < index->Count(); ++i) {
        const int node = index->Members()[static_cast<size_t>(i)];
        if (nodes_[static_cast<size_t>(node)].emitted) {
            index->Remove(i);
        } else {
            memberships_[static_cast<size_t>(node)].emplace_back(index.get(), i);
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
    int64_t key = index.FirstWithin(currentPos, kCloseEnough);
    if (key < 0) {
        const auto [distance, nearestKey] = index.Nearest(currentPos);
        // Beyond 10000 a closed node without a start point within reach competes at 10000,
        // which the tree does not hold: the plain scan decides.
        if (nearestKey < 0 || distance >= kNoPointDistance) return ChooseByScan(index, choice);
        key = nearestKey;
    }
    const std::vector<EntryChoice> candidates = CandidatesOf(index.Members()[static_cast<size_t>(key / 2)]);
    choice = candidates[static_cast<size_t>(key % 2)];
    return true;
}

// What the plain scan weighs for a node, in its order: a closed node that may start anew its
// best start; an open one its start (as stored) and its end (reversed); without start changes
// the start only.
std::vector<EntryChoice> PathOrdering::CandidatesOf(int index) const {
    const PathNode& node = nodes_[static_cast<size_t>(index)];
    if (allowStartChange && IsClosed(node)) return {NearestStart(index, currentPos)};
    EntryChoice forward{index, EntryDistance(currentPos, node.start), kAsStored, node.start, node.end};
    if (!allowStartChange) return {forward};
    return {forward, EntryChoice{index, EntryDistance(currentPos, node.end), kReversed, node.end, node.start}};
}

bool PathOrdering::ChooseByScan(const EntryIndex& index, EntryChoice& choice) const {
    double best = -1.0;
    bool found = false;
    for (int node : index.Members()) {
        if (nodes_[static_cast<size_t>(node)].emitted) continue;
        for (const EntryChoice& candidate : CandidatesOf(node)) {
            if (best < 0.0) best = candidate.distance + kFirstCandidateMargin;
            if (candidate.distance < best) choice = candidate, best = candidate.distance, found = true;
            if (best < kCloseEnough) return found;
        }
    }
    return found;
}

void PathOrdering::Take(int node) {
    PathNode& taken = nodes_[static_cast<size_t>(node)];
    taken.emitted = 1;
    if (taken.parent >= 0) --openChildren_[static_cast<size_t>(taken.parent)];
    for (const auto& [index, member] : memberships_[static_cast<size_t>(node)]) index->Remove(member);
}

void PathOrdering::Emit(const EntryChoice& choice) {
    kestrix::GeoEntity* item = items_[static_cast<size_t>(nodes_[static_cast<size_t>(choice.node)].itemIndex)];
    outItems_->push_back(item);
    outDirections_->push_back(RelativeCode(choice.code, AlongLineOf(item)));
    if (choice.code == kNewStart) {
        if (kestrix::MachiningStart* start = StartOf(item)) start->importPointX = choice.entry.x, start->importPointY = choice.entry.y;
    }
    currentPos = choice.exit;
}

void PathOrdering::FillNestingFlags() {
    nestingFlags.assign(items_.size(), 0);
    for (const PathNode& node : nodes_) {
        if (node.area == 0.0) continue;
        nestingFlags[static_cast<size_t>(node.itemIndex)] = !node.children.empty() || node.parent < 0 ? 1 : -1;
    }
}

}  // namespace technics
