#pragma once
// The order and direction in which the items of one layer are machined, and which closed
// contours lie inside others. Items are curve lists and vertex lists (other kinds are skipped
// with message 130, once per Build). Use: construct, set the options, Build, Order; the nodes and
// their nesting stay readable until the object goes.
//
// Nearest-start ordering is greedy: from currentPos the next item is the first one in list order
// that can be entered closer than 0.3, else the nearest (ties to list order); inner contours go
// before the contour around them, and the other contours inside the same outer contour, then the
// outer one, are finished before the search returns to the band. The search runs on a grid of
// entry points (a k-d tree where they crowd into few of its cells) and the nesting on a grid of
// boxes; all answer exactly what the plain scan over the list would.
//
// Direction codes: 1 machine the item as stored, 0 reversed, 2 the closed item starts at a new
// point, written into the item's importPointX/Y, and keeps its own direction. Codes are given
// relative to the item's own alongLine: with alongLine other than 1, code 0 becomes 1 and codes 1
// and 2 become 0 (the new start is in importPointX/Y all the same). A path made with its lead
// lines (MachiningStart::leadPath) is entered only at its start, whether it is open or closed:
// the order is the search's to choose, the entry the leads'. So is an item whose start and
// direction the operator set (MachiningStart::startSet: every open path, a closed one with a
// start of its own), a closed one at that start.
// Nesting flags (nestFlags set): 1 an outer contour (it has inner items or no parent), -1 an
// innermost hole, 0 an item of zero area or one that is not ordered.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/formats/model/ImportItems.h"
#include "platform/ge/Point2d.h"
#include "platform/ge/Polyline2d.h"

namespace shell {
class CProcessingDlg;
}

namespace technics {

// Message shown for an item that cannot be ordered (an image), with caption 100.
inline constexpr int kImageOnlyEngravedText = 130;

// Direction codes.
inline constexpr int16_t kReversed = 0;
inline constexpr int16_t kAsStored = 1;
inline constexpr int16_t kNewStart = 2;

// What each step of the ordering reads of the node it takes comes first and fills one cache
// line: the walk visits nodes far apart in the array, a line each instead of three. Two lines
// in all, no more than the fields took unaligned.
struct alignas(64) PathNode {
    int itemIndex = 0;
    // Position of the smallest node that contains this one; -1 for none.
    int parent = -1;
    int32_t band = 0;
    // The item's alongLine, read once: placing a node then needs nothing of the item but its address.
    int16_t alongLine = 1;
    // The item's leadPath or startSet, read once: entered at its start only.
    bool leadPath = false;
    ge::Point2d start;
    ge::Point2d end;
    // |signed area|; 0 for open paths but lead paths, which carry their contour's.
    double area = 0.0;
    // The item as a machining start (its direction and new start point); null for none. Found
    // once, as every node placed reads it.
    kestrix::MachiningStart* machiningStart = nullptr;
    // Positions in the node array of the nodes directly inside this one, ascending.
    std::vector<int> children;
    // The outline when the item discretises (0.5) into exactly one polyline: a polyline item's
    // own curve, which is its discretisation at any tolerance, or one the ordering made and keeps.
    const ge::Polyline2d* outline = nullptr;
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
};

// Where a candidate enters an item and what entering there means.
struct EntryChoice {
    int node = -1;
    double distance = 0.0;
    int16_t code = kAsStored;
    ge::Point2d entry;
    ge::Point2d exit;
};

class PathOrdering {
public:
    PathOrdering();
    ~PathOrdering();
    PathOrdering(const PathOrdering&) = delete;
    PathOrdering& operator=(const PathOrdering&) = delete;

    // One node per item of kind 1 or 3, in input order: bounds and area (0.1), start and end by
    // the item's alongLine, outline (0.5). The items are not owned and must outlive the ordering.
    void Build(const std::vector<kestrix::GeoEntity*>& items);
    void Build(const kestrix::GeoEntityList& items);
    // Fills outItems and outDirections (emptied first) and, with nestFlags, nestingFlags.
    // 1 when it ran to the end, 0 when the operator cancelled (the arrays hold what was placed).
    int Order(std::vector<kestrix::GeoEntity*>& outItems, std::vector<int16_t>& outDirections);

    // The nodes, in input order after Build and, once Order sorted them, numbered by place: the
    // nodes near each other on the plane next to each other in the array, so that the nesting and
    // the walk, which go from a node to its neighbours, read memory near the last step's.
    const std::vector<PathNode>& Nodes() const { return nodes_; }
    // Per node, its position in the list order that breaks the search's ties: by quantised area,
    // ties in input order, once sorted; input order before.
    const std::vector<int>& ListRanks() const { return rank_; }
    const std::vector<kestrix::GeoEntity*>& Items() const { return items_; }

    // The best start of a closed node seen from `from` (the outline rule with the 35-degree
    // corners and the keep-the-start rule for small contours of large layers).
    EntryChoice NearestStart(int node, const ge::Point2d& from) const;

    // 0 keeps the input order; anything else orders by the nearest start.
    int16_t mode = 0;
    ge::Point2d currentPos;
    int sortByArea = 1;
    int useBands = 0;
    double bandHeight = 100.0;
    int allowStartChange = 1;
    int nestFlags = 0;
    std::vector<int16_t> nestingFlags;
    int cornerStartsOnly = 0;
    double minY = 100000.0;
    double maxY = -100000.0;

private:
    // The item's outline at `tolerance` when it is exactly one polyline, else null. A polyline
    // item is its own outline; another's is made once and kept in `made`.
    static const ge::Polyline2d* OutlineOf(kestrix::GeoEntity& item, double tolerance,
                                           std::vector<std::unique_ptr<ge::Polyline2d>>& made);
    class EntryIndex;
    struct Frame;
    struct Stop;

    // Shows the progress every `every` counts; false once the operator cancelled.
    bool Progress(int counter, int every);
    void OrderAsInput();
    void OrderNearest();
    // Numbers the nodes by place and ranks them by area (ties in the order of their ranks so far).
    void NumberByPlace();
    void FindNesting();
    bool ContainsStart(int outer, int inner);
    void PrepareVisits();
    void Visit(std::vector<int> list);
    bool ChooseIn(Frame& frame, EntryChoice& choice);
    // place: where the chosen node's Stop is in the index.
    bool ChooseByScan(const EntryIndex& index, EntryChoice& choice, int& place) const;
    // One candidate, or an open item's two; no allocation, as every step asks for them.
    struct Candidates {
        std::array<EntryChoice, 2> choices;
        size_t count = 0;
        const EntryChoice* begin() const { return choices.data(); }
        const EntryChoice* end() const { return choices.data() + count; }
    };
    Candidates CandidatesOf(const Stop& stop) const;
    // What a step reads of the node; appends its entry points to `entries`.
    Stop StopOf(int node, std::vector<ge::Point2d>& entries) const;
    // Removes the node from `from`, where it has `place`, and from every other index that holds it.
    void Take(const Stop& stop, EntryIndex& from, int place);
    void Emit(const EntryChoice& choice, const Stop& stop);
    // Writes the new starts that Emit kept into their items.
    void WriteNewStarts();
    EntryIndex& GroupIndex(int parent);
    // group: the parent of a group's index, -1 for a band's.
    std::unique_ptr<EntryIndex> MakeIndex(std::vector<int> members, int group);
    size_t EntriesAtMost(const PathNode& node) const;
    void FillNestingFlags();
    bool IsClosed(const PathNode& node) const;
    bool KeepsStart(const PathNode& node) const;
    bool StartEligible(const std::vector<ge::Point2d>& points, size_t i) const;

    std::vector<kestrix::GeoEntity*> items_;
    std::vector<PathNode> nodes_;
    std::vector<int> rank_;  // ListRanks
    // What numbering by place reads of each node, taken by Build, which has the node at hand:
    // the sort then reads a small table, not every node once more.
    struct PlaceKey {
        int64_t area;  // quantised
        float x, y;    // the box's centre
    };
    void AddPlaceKey(const PathNode& node);
    std::vector<PlaceKey> placeKeys_;
    // The least and most of their areas, which the sort needs before its one pass over them.
    struct {
        int64_t least = 0, most = 0;
    } areaKeys_;
    // Whether rank_ is still the nodes' own order, as Build leaves it.
    bool ranksInNodeOrder_ = true;
    // The bounds of all nodes' boxes.
    struct Bounds {
        double xmin, ymin, xmax, ymax;
    } bounds_{};
    std::vector<kestrix::GeoEntity*>* outItems_ = nullptr;
    std::vector<int16_t>* outDirections_ = nullptr;
    std::unique_ptr<shell::CProcessingDlg> dialog_;
    // The window's text, read once an ordering, and when the window may next be brought up to date.
    std::string progressText_;
    std::chrono::steady_clock::time_point nextProgress_{};
    bool cancelled_ = false;
    // Per node: its children not emitted yet; whether it has any, apart from the node's second
    // cache line, which an index would read for nothing else; whether it is emitted, apart from
    // the node, so that marking it is not a miss per step on a large layer; the index of its
    // group (children and itself).
    std::vector<int> openChildren_;
    // Taken by this run's sort and nesting as they pass the nodes: the entry points all nodes
    // can have (EntriesAtMost), and whether openChildren_ holds the nesting's counts.
    std::optional<size_t> sortedEntries_;
    // Per cell of the nesting's grid, the nodes whose box it holds, counted by the sort, and the
    // first place of each row of cells, one more at the end.
    std::vector<size_t> nestingCounts_;
    std::vector<int> placeRowStarts_;
    // The nodes, by position, whose box reaches more than a row above the cell they are filed
    // under, found by the sort: the nesting fills their cells before it follows the rows.
    std::vector<int> wideNodes_;
    bool childrenCounted_ = false;
    std::vector<uint8_t> hasChildren_;
    std::vector<uint8_t> emitted_;
    std::vector<std::unique_ptr<EntryIndex>> groupIndexes_;
    // Per node, the indexes that hold its entry points, so that taking it removes them.
    // A node is in at most three: its band's, its parent's group's and its own group's; each
    // holds its place there, -1 for none.
    struct Memberships {
        int band = -1;
        int parentGroup = -1;
        int ownGroup = -1;
    };
    std::vector<Memberships> memberships_;
    EntryIndex* bandIndex_ = nullptr;  // the index of the band being visited
    // The new starts chosen, in order, kept for WriteNewStarts.
    struct NewStart {
        kestrix::MachiningStart* item;
        ge::Point2d at;
    };
    std::vector<NewStart> newStarts_;
    // The outlines made for items that are not polylines, in the order they were made, which
    // is roughly their order on the heap, so that letting them go walks the heap forwards.
    std::vector<std::unique_ptr<ge::Polyline2d>> madeOutlines_;
    // Per node: the outline of the containment test (0.05) when the item has exactly one.
    std::vector<int8_t> containmentState_;
    std::vector<const ge::Polyline2d*> containmentOutline_;
    std::vector<std::unique_ptr<ge::Polyline2d>> madeContainmentOutlines_;
};

// The entry distance of the ordering.
double EntryDistance(const ge::Point2d& a, const ge::Point2d& b);

}  // namespace technics
