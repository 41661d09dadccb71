#include "platform/ge/detail/TrimmedOffset.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/ConvexStretches.h"
#include "platform/ge/detail/FarSideEdge.h"
#include "platform/ge/detail/KeptLease.h"
#include "platform/ge/detail/Numeric.h"
#include "platform/ge/detail/OffsetCoverage.h"
#include "platform/ge/detail/RawOffsetPath.h"
#include "platform/ge/detail/SweptRegion.h"
#include "platform/ge/detail/WindingCount.h"

namespace ge::detail {

namespace {

// A cut of the raw path where it crosses itself.
struct Split {
    double pos;  // piece index + fraction along it
    Point2d point;
    int delta = 0;           // change of the winding number on the path's left across the cut
    bool uncertain = false;  // the change cannot be told from the crossing (tangent, at a vertex)
};

// A stretch of the raw path between two cuts. Its pieces, [first, first + count) of the flat
// list, are made only when they are needed: most stretches are dropped on their winding alone.
struct Slice {
    int cut = 0;     // the cut it starts at
    int endCut = 0;  // the cut it ends at
    int first = 0;
    int count = -1;  // -1 until the pieces are made
    Point2d startPoint;
    Point2d endPoint;
    bool valid = false;
    bool used = false;
};

// A stretch whose winding numbers are counted afresh: its pieces, made to find where to count,
// and its pair of points in the count, or -1 where it has no pieces (wound round by nothing).
struct SideCount {
    int first = 0;
    int count = 0;
    int pair = -1;
};

// The working lists of one offset, kept by the thread for its next offset (KeptLease.h).
struct TrimWorkspace {
    RawOffsetPath raw;
    CoverageWork coverage;
    std::vector<char> covered;                     // of the raw pieces (OffsetCoverage.h)
    std::vector<int> parent;                       // of the raw pieces: the piece each was cut from
    std::vector<BoundBlock2d> rawBoxes;            // of the raw pieces, swollen by eps
    std::vector<std::pair<double, int>> byLeft;    // raw pieces with a box, by the left side of it
    std::vector<std::pair<int, int>> overlapping;  // pairs of raw pieces whose boxes overlap
    std::vector<BoundBlock2d> boxes;
    BoxTree rawTree;
    BoxTree tree;               // of the source (open chains) or of the kept pieces (overlaps)
    ConvexStretches stretches;  // of the source (open chains)
    BoxTree regionPieces;       // of the swept region (open chains, chamfered or extended)
    BoxTree regionCorners;
    TouchedCells touchedCells;  // by the uncovered raw pieces (open chains)
    std::vector<Split> splits;
    std::vector<int> splitsNext;  // of the raw pieces: where the next of its splits goes as they are sorted
    std::vector<int> splitsEnd;
    std::vector<Split> cuts;
    std::vector<Slice> slices;
    std::vector<bool> coveredCuts;  // of the cuts: the stretch from it has a covered piece
    std::vector<SideCount> sides;   // the stretches whose winding numbers are counted
    std::vector<int> sideCuts;      // the cuts they start at
    std::vector<WindingPair> pairs;
    WindingCounter windings;
    std::vector<Primitive> pieces;
    std::vector<int> pieceRaw;
    std::vector<int> byStartX;
    std::vector<int> owners;
    std::vector<int> pieceOf;
    std::vector<int> along;
    std::vector<int> chain;
    std::vector<int> rawOf;
    std::vector<char> hasPredecessor;
    std::vector<PrimitiveChain> results;  // [0, resultCount) hold this offset's chains
    size_t resultCount = 0;

    void clear() {
        for (auto* list : {&byStartX, &owners, &pieceOf, &along, &chain, &rawOf}) list->clear();
        byLeft.clear();
        rawBoxes.clear();
        overlapping.clear();
        boxes.clear();
        splits.clear();
        cuts.clear();
        slices.clear();
        coveredCuts.clear();
        sides.clear();
        sideCuts.clear();
        pairs.clear();
        pieces.clear();
        pieceRaw.clear();
        hasPredecessor.clear();
        covered.clear();
        parent.clear();
        resultCount = 0;
    }
    // Roughly what the lists hold on to.
    size_t bytes() const {
        return raw.pieces.capacity() * sizeof(RawPiece) +
               (boxes.capacity() + rawBoxes.capacity()) * sizeof(BoundBlock2d) +
               overlapping.capacity() * sizeof(std::pair<int, int>) +
               (splits.capacity() + cuts.capacity()) * sizeof(Split) +
               (splitsNext.capacity() + splitsEnd.capacity()) * sizeof(int) + slices.capacity() * sizeof(Slice) +
               coveredCuts.capacity() / 8 + windingBytes() + pieces.capacity() * sizeof(Primitive) + coverage.bytes() +
               covered.capacity() + parent.capacity() * sizeof(int) + stretches.bytes() + resultBytes();
    }
    size_t windingBytes() const {
        return sides.capacity() * sizeof(SideCount) + sideCuts.capacity() * sizeof(int) +
               pairs.capacity() * sizeof(WindingPair) + windings.bytes();
    }
    void releaseWindingLists() {
        sides = std::vector<SideCount>();
        sideCuts = std::vector<int>();
        pairs = std::vector<WindingPair>();
        windings = WindingCounter();
    }
    size_t resultBytes() const {
        size_t total = 0;
        for (const PrimitiveChain& chain : results) total += chain.pieces.capacity() * sizeof(Primitive);
        return total;
    }
};

// Beyond this the lists go back to the system when the offset ends: one huge offset should not
// leave its memory held by the thread for good.
constexpr size_t kKeptWorkspaceBytes = size_t{32} << 20;

// The lists of the winding count serve only the choice of stretches: past this they go back as
// soon as it is made, so that the lists the thread keeps are those it kept without them.
constexpr size_t kKeptWindingBytes = size_t{256} << 10;

// Questions about the raw pieces near a box (winding numbers, the circles round open ends) test
// every box up to this many times; past it a tree of the boxes pays for its building. A closed
// path asks about two.
constexpr int kDirectRawQueries = 16;

// The sweep that finds the overlapping boxes of the raw pieces gives up past this many box
// tests per piece (pieces stacked across the sweep direction), and a tree finds them instead.
constexpr size_t kSweepTestsPerPiece = 32;

class PathTrimmer {
public:
    PathTrimmer(const PrimitiveChain& source, const OffsetSettings& settings, TrimWorkspace& work)
        : src_(source.pieces), closed_(source.closed), d_(settings.distance), corner_(settings.corner),
          eps_(settings.eps), work_(work), raw_(work.raw.pieces), rawBoxes_(work.rawBoxes), rawTree_(work.rawTree),
          splits_(work.splits), cuts_(work.cuts), slices_(work.slices), pieces_(work.pieces), pieceRaw_(work.pieceRaw),
          byStartX_(work.byStartX), covered_(work.covered) {
        work.clear();
    }

    // Leaves the offset's chains in the workspace's results.
    void run();

private:
    template <class Visit>
    void visitRawPieces(const BoundBlock2d& box, Visit&& visit);
    bool findOverlapsBySweep();
    void findSplits();
    void findSplitsOfUncovered();
    void findFarSideSplits();
    void crossPair(int i, int j);
    void addCrossing(int i, int j, const Hit& hit);
    void addSplit(int piece, double u, const Point2d& point, int delta, bool uncertain);
    bool areAdjacent(int i, int j, Point2d& shared) const;
    void sortSplits();
    void makeCuts();
    void makeSlices();
    void appendSlice(int fromCut, int toCut);
    double endPosOf(const Slice& slice) const;
    size_t mostPiecesOf(const Slice& slice) const;
    void reservePieces(size_t more);
    void makePieces(Slice& slice);

    void selectByWinding();
    Slice sliceFrom(int cut) const;
    void countSideWindings();
    bool sidePoints(Slice& slice, WindingPair& pair);
    void keepUndroppedSlices();
    void selectByDistance();
    bool pieceKeepsDistance(const Primitive& piece, int rawIndex, const BoxTree& tree) const;
    void selectByRegion();
    bool hasDroppedPiece(const Slice& slice) const;
    bool hasCoveredPiece(const Slice& slice) const;
    void dropOverlaps();
    void buildPieceTree();
    template <class Visit>
    void visitPiecesAt(const Point2d& p, bool direct, Visit&& visit) const;

    void stitch();
    int successor(int slice) const;
    template <class Pieces>
    void joinPieces(const std::vector<int>& slices, Pieces& pieces) const;
    void finishChain(const std::vector<int>& slices, bool closed, PrimitiveChain& chain) const;

    const std::vector<Primitive>& src_;
    bool closed_;
    double d_;
    OffsetCrvExtType corner_;
    double eps_;
    TrimWorkspace& work_;
    const std::vector<RawPiece>& raw_;
    const std::vector<BoundBlock2d>& rawBoxes_;
    BoxTree& rawTree_;  // built at the first question past kDirectRawQueries
    int rawQueries_ = 0;
    BoundBlock2d rawExtent_;  // of every raw piece's box
    std::vector<Split>& splits_;
    std::vector<Split>& cuts_;
    std::vector<Slice>& slices_;
    std::vector<Primitive>& pieces_;  // the slices' pieces, in path order
    std::vector<int>& pieceRaw_;      // the raw piece each of them comes from
    std::vector<int>& byStartX_;      // kept slices by the x of their start
    std::vector<char>& covered_;      // of the raw pieces: wholly inside the offset area
    int coveredCount_ = 0;
    // The source piece nearer than the distance to the last piece dropped by it, asked first: the
    // pieces of a stretch mostly go for the same one. Where the raw path crowds through one spot
    // (short sides offset by the radius of the arc they follow) each piece there lies within the
    // distance of hundreds of source pieces and nearer than it to few, and the nearest-first
    // search would open them all again for every piece.
    mutable int lastTooNear_ = -1;
};

// --- cutting the path where it crosses itself

bool PathTrimmer::areAdjacent(int i, int j, Point2d& shared) const {
    const int n = static_cast<int>(raw_.size());
    if (j == i + 1) {
        shared = raw_[i].geom.end;
        return true;
    }
    if (closed_ && i == 0 && j == n - 1) {
        shared = raw_[0].geom.start;
        return true;
    }
    return false;
}

void PathTrimmer::addSplit(int piece, double u, const Point2d& point, int delta, bool uncertain) {
    const int n = static_cast<int>(raw_.size());
    assert(piece >= 0 && piece < n);
    const double len = raw_[piece].geom.length();
    if (u * len <= eps_) {
        splits_.push_back({static_cast<double>(piece), point, delta, true});
    } else if ((1.0 - u) * len <= eps_) {
        const int next = piece + 1;
        splits_.push_back({static_cast<double>(closed_ && next == n ? 0 : next), point, delta, true});
    } else {
        // piece + u may round up to the next whole number when u lies within an ulp of 1.
        const double pos = piece + u;
        const int next = piece + 1;
        // Within a covered piece a cut changes nothing: a stretch with a covered piece is dropped
        // whatever its cuts, and the pieces beside it are cut by their own splits.
        if (pos >= next)
            splits_.push_back({static_cast<double>(closed_ && next == n ? 0 : next), point, delta, true});
        else if (!covered_[piece])
            splits_.push_back({pos, point, delta, uncertain});
    }
}

// Crossing from the other piece's right to its left raises the winding number by one. Where the
// crossing lies at an end of either piece the change is not told from it, on neither piece: the
// path passes the other piece there by two of its pieces, each of which reports a crossing of
// its own, and the two may cross it or only touch it.
void PathTrimmer::addCrossing(int i, int j, const Hit& hit) {
    const Vector2d ti = raw_[i].geom.tangentAt(hit.ua), tj = raw_[j].geom.tangentAt(hit.ub);
    const double cross = tj.crossProduct(ti);
    const auto atEnd = [this](int piece, double u) {
        const double len = raw_[piece].geom.length();
        return u * len <= eps_ || (1.0 - u) * len <= eps_;
    };
    const bool uncertain = std::fabs(cross) < 1e-9 || atEnd(i, hit.ua) || atEnd(j, hit.ub);
    const int delta = uncertain ? 0 : (cross > 0.0 ? 1 : -1);
    addSplit(i, hit.ua, hit.point, delta, uncertain);
    addSplit(j, hit.ub, hit.point, -delta, uncertain);
}

template <class Visit>
void PathTrimmer::visitRawPieces(const BoundBlock2d& box, Visit&& visit) {
    if (++rawQueries_ <= kDirectRawQueries) {
        for (int j = 0; j < static_cast<int>(rawBoxes_.size()); ++j)
            if (!rawBoxes_[j].isDisjoint(box)) visit(j);
        return;
    }
    if (rawQueries_ == kDirectRawQueries + 1) rawTree_.assign(rawBoxes_);
    rawTree_.query(box, visit);
}

// Collects every pair of raw pieces whose boxes overlap, as (i, j) with i < j, by a sweep from
// left to right: a path's pieces mostly lie beside one another, so few boxes share a stretch of
// x. False when that does not hold (the pairs are then found by the tree).
bool PathTrimmer::findOverlapsBySweep() {
    std::vector<std::pair<double, int>>& byLeft = work_.byLeft;
    std::vector<std::pair<int, int>>& overlapping = work_.overlapping;
    for (int i = 0; i < static_cast<int>(rawBoxes_.size()); ++i)
        if (!rawBoxes_[i].isEmpty()) byLeft.emplace_back(rawBoxes_[i].minPoint().x, i);
    std::sort(byLeft.begin(), byLeft.end());
    const size_t budget = kSweepTestsPerPiece * byLeft.size();
    size_t tests = 0;
    for (size_t a = 0; a < byLeft.size(); ++a) {
        const int i = byLeft[a].second;
        const BoundBlock2d& box = rawBoxes_[i];
        for (size_t b = a + 1; b < byLeft.size(); ++b) {
            if (byLeft[b].first > box.maxPoint().x) break;  // and so are all after it
            if (++tests > budget) {
                overlapping.clear();
                return false;
            }
            const int j = byLeft[b].second;
            const BoundBlock2d& other = rawBoxes_[j];
            if (other.minPoint().y > box.maxPoint().y || other.maxPoint().y < box.minPoint().y) continue;
            overlapping.emplace_back(std::min(i, j), std::max(i, j));
        }
    }
    return true;
}

// Two lines, one of whose ends both lie more than twice eps to one side of the other's line, are
// farther apart than eps: told cheaply, for the many pairs whose boxes overlap and that do not meet.
bool LinesApart(const Primitive& a, const Primitive& b, double eps) {
    if (a.isArc || b.isArc) return false;
    const auto apart = [eps](const Primitive& p, const Primitive& q) {
        const Vector2d d = p.end - p.start;
        const double c0 = d.crossProduct(q.start - p.start), c1 = d.crossProduct(q.end - p.start);
        const double tol2 = 4.0 * eps * eps * d.dotProduct(d);
        return c0 * c1 > 0.0 && c0 * c0 > tol2 && c1 * c1 > tol2;
    };
    return apart(a, b) || apart(b, a);
}

// The course of a raw piece, asked whether it passes within `slack` of a box; it may answer yes
// where it does not, never no where it does. A line answers by the stretches of it inside the
// box's slabs, an arc by the ring between the box's nearest and farthest distances from its
// centre. Asked at every node of a tree that it passes, so what the piece needs is worked out once.
class PieceCourse {
public:
    PieceCourse(const Primitive& piece, const BoundBlock2d& box, double slack)
        : arc_(piece.isArc), from_(piece.isArc ? piece.center : piece.start), slack_(slack), box_(box) {
        const Vector2d step = piece.end - piece.start;
        inverse_ = Vector2d(1.0 / step.x, 1.0 / step.y);  // infinite along an axis: no slab to narrow by
        radius2_ = piece.radius * piece.radius;
    }

    bool meets(Point2d lo, Point2d hi) const {
        if (lo.x > box_.maxPoint().x || hi.x < box_.minPoint().x || lo.y > box_.maxPoint().y ||
            hi.y < box_.minPoint().y)
            return false;
        lo = lo - Vector2d(slack_, slack_);
        hi = hi + Vector2d(slack_, slack_);
        const Vector2d a = lo - from_, b = hi - from_;
        if (arc_) {
            const double nearX = std::max(0.0, std::max(a.x, -b.x)), nearY = std::max(0.0, std::max(a.y, -b.y));
            const double farX = std::max(-a.x, b.x), farY = std::max(-a.y, b.y);
            return nearX * nearX + nearY * nearY <= radius2_ && farX * farX + farY * farY >= radius2_;
        }
        double t0 = 0.0, t1 = 1.0;
        return narrow(a.x, b.x, inverse_.x, t0, t1) && narrow(a.y, b.y, inverse_.y, t0, t1);
    }

private:
    // The slab [a, b] (from the line's start) narrows [t0, t1]; false when nothing is left.
    static bool narrow(double a, double b, double inverse, double& t0, double& t1) {
        if (std::isinf(inverse)) return a <= 0.0 && b >= 0.0;
        const double ta = a * inverse, tb = b * inverse;
        t0 = std::max(t0, std::min(ta, tb));
        t1 = std::min(t1, std::max(ta, tb));
        return t0 <= t1;
    }

    bool arc_;
    Point2d from_;  // a line's start, an arc's centre
    Vector2d inverse_;
    double radius2_ = 0.0;
    double slack_;
    const BoundBlock2d& box_;  // the piece's own, swollen: the course never leaves it
};

void PathTrimmer::crossPair(int i, int j) {
    if (LinesApart(raw_[i].geom, raw_[j].geom, eps_)) return;
    Hit hits[2];
    const int count = Intersect(raw_[i].geom, raw_[j].geom, eps_, hits);
    Point2d shared;
    const bool adjacent = areAdjacent(i, j, shared);
    for (int h = 0; h < count; ++h)
        if (!adjacent || hits[h].point.distanceTo(shared) > 8.0 * eps_) addCrossing(i, j, hits[h]);
}

// Two covered pieces cross inside the area, where no stretch is kept: only the crossings with
// the other pieces cut the path. Those are few and short where many are covered, and their tree
// is asked along the course of every piece rather than by its box: the long covered sides and
// tips of a jagged contour have boxes that hold those of hundreds of bits they pass by. The pairs
// are tried as they are found rather than kept.
void PathTrimmer::findSplitsOfUncovered() {
    rawTree_.assign(rawBoxes_);  // for the questions that follow
    rawQueries_ = kDirectRawQueries + 1;
    // The tree holds the uncovered pieces' boxes alone: one over all the raw boxes that left the
    // covered ones out would still take lists as long as the path, and on a large offset, where
    // most pieces are covered, that memory comes fresh from the system at every offset.
    std::vector<BoundBlock2d>& boxes = work_.boxes;  // free until the stretches are chosen, as are these
    std::vector<int>& rawOf = work_.owners;
    BoxTree& uncovered = work_.tree;
    boxes.clear();
    rawOf.clear();
    for (int i = 0; i < static_cast<int>(rawBoxes_.size()); ++i)
        if (!covered_[i] && !rawBoxes_[i].isEmpty()) {
            boxes.push_back(rawBoxes_[i]);
            rawOf.push_back(i);
        }
    uncovered.assign(boxes);
    for (int i = 0; i < static_cast<int>(rawBoxes_.size()); ++i) {
        if (rawBoxes_[i].isEmpty()) continue;
        const PieceCourse course(raw_[i].geom, rawBoxes_[i], eps_);
        uncovered.queryWhere([&](const Point2d& lo, const Point2d& hi) { return course.meets(lo, hi); },
                             [&](int k) {
                                 const int j = rawOf[k];
                                 if (covered_[i] || j > i) crossPair(std::min(i, j), std::max(i, j));
                             });
    }
}

void PathTrimmer::findSplits() {
    // Covered stretches of the raw pieces become pieces of their own first.
    if (!closed_) work_.stretches.assign(src_, d_, corner_);
    coveredCount_ =
        MarkAndSplitCoveredPieces(src_, closed_, work_.raw, OffsetSettings{d_, corner_, eps_}, work_.coverage, covered_,
                                  work_.parent, closed_ ? nullptr : &work_.stretches);
    std::vector<BoundBlock2d>& boxes = work_.rawBoxes;
    boxes.reserve(raw_.size());
    for (const RawPiece& piece : raw_) {
        boxes.push_back(piece.geom.bounds().swell(eps_));
        rawExtent_.extend(boxes.back());
    }
    std::vector<std::pair<int, int>>& overlapping = work_.overlapping;
    if (coveredCount_ > 0) {
        findSplitsOfUncovered();
    } else if (!findOverlapsBySweep()) {
        rawTree_.assign(boxes);
        rawQueries_ = kDirectRawQueries + 1;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
            rawTree_.query(boxes[i], [&](int j) {
                if (j > i) overlapping.emplace_back(i, j);
            });
    }
    for (const auto& [i, j] : overlapping) crossPair(i, j);
    if (closed_) return;
    assert(!src_.empty());  // OffsetChain never trims the offset of an empty chain
    // Around the open ends the offset may swing to the other side: cut where it does.
    for (const Point2d& end : {src_.front().start, src_.back().end}) {
        const Primitive circle = Primitive::Arc(end, std::fabs(d_), 0.0, kTwoPi);
        visitRawPieces(circle.bounds().swell(eps_), [&](int j) {
            if (covered_[j]) return;
            Hit hits[2];
            const int count = Intersect(raw_[j].geom, circle, eps_, hits);
            for (int h = 0; h < count; ++h) addSplit(j, hits[h].ua, hits[h].point, 0, true);
        });
    }
    findFarSideSplits();
}

// An open path is cut where it crosses the area's edge on the chain's other side too
// (FarSideEdge.h): a stretch that comes round into a band across the chain is then kept up to
// the band. Covered pieces lie inside the area and are passed over: where most are, the edge is
// looked for among the others only, by the tree that findSplitsOfUncovered left (which numbers
// them as work_.owners lists them); and only the bits of the edge on cells that the others touch
// are looked for at all.
void PathTrimmer::findFarSideSplits() {
    BoundBlock2d uncovered;
    for (size_t j = 0; j < raw_.size(); ++j)
        if (!covered_[j]) uncovered.extend(rawBoxes_[j]);
    if (uncovered.isEmpty()) return;
    TouchedCells& cells = work_.touchedCells;
    cells.assign(uncovered, rawBoxes_, covered_);
    VisitFarSideEdge(
        src_, OffsetSettings{d_, corner_, eps_}, [&](const BoundBlock2d& box) { return cells.touches(box); },
        [&](const Primitive& piece, const BoundBlock2d& box) {
            const auto cross = [&](int j) {
                if (covered_[j] || LinesApart(raw_[j].geom, piece, eps_)) return;
                Hit hits[2];
                const int count = Intersect(raw_[j].geom, piece, eps_, hits);
                for (int h = 0; h < count; ++h) addSplit(j, hits[h].ua, hits[h].point, 0, true);
            };
            if (coveredCount_ > 0)
                work_.tree.query(box, [&](int k) { cross(work_.owners[k]); });  // it holds the uncovered alone
            else
                visitRawPieces(box, cross);
        });
}

// The splits in order along the path: dealt out to their pieces first, in place, then each
// piece's few sorted. Splits at one position are ordered by their point and change, so that the
// cuts never depend on the order the crossings were found. The splits come two by two from
// pieces far apart, a pattern on which a sort of the whole list chose ever worse pivots as the
// path grew: a zigzag of 10,000 sides took twice the comparisons of the same splits shuffled.
void PathTrimmer::sortSplits() {
    const int n = static_cast<int>(raw_.size());
    // An open path's last cut may lie at its end, n.
    const auto pieceOf = [n](const Split& s) {
        const double k = std::floor(s.pos);
        return k > 0.0 ? (k < n ? static_cast<int>(k) : n) : 0;
    };
    std::vector<int>& end = work_.splitsEnd;  // of each piece's splits, once dealt out
    std::vector<int>& next = work_.splitsNext;
    next.assign(n + 2, 0);
    for (const Split& s : splits_) ++next[pieceOf(s) + 1];
    for (int k = 1; k <= n + 1; ++k) next[k] += next[k - 1];
    end.assign(next.begin() + 1, next.end());
    // Each split that lies out of place goes to the next free place of its piece, and the one
    // there moves on in turn.
    for (int k = 0; k <= n; ++k)
        while (next[k] < end[k]) {
            Split moving = splits_[next[k]];
            for (int to = pieceOf(moving); to != k; to = pieceOf(moving)) std::swap(moving, splits_[next[to]++]);
            splits_[next[k]++] = moving;
        }
    const auto byPlace = [](const Split& a, const Split& b) {
        return std::tie(a.pos, a.point.x, a.point.y, a.delta, a.uncertain) <
               std::tie(b.pos, b.point.x, b.point.y, b.delta, b.uncertain);
    };
    for (int k = 0, first = 0; k <= n; first = end[k++])
        std::sort(splits_.begin() + first, splits_.begin() + end[k], byPlace);
}

// Splits closer together than eps on one piece are one cut.
void PathTrimmer::makeCuts() {
    sortSplits();
    cuts_.reserve(splits_.size() + 2);
    for (const Split& s : splits_) {
        if (!cuts_.empty()) {
            Split& last = cuts_.back();
            const int piece = static_cast<int>(std::floor(last.pos));
            const bool samePiece = std::floor(s.pos) == piece && piece < static_cast<int>(raw_.size());
            if (samePiece && (s.pos - last.pos) * raw_[piece].geom.length() <= eps_) {
                last.delta += s.delta;
                last.uncertain = last.uncertain || s.uncertain;
                continue;
            }
        }
        cuts_.push_back(s);
    }
}

void PathTrimmer::appendSlice(int fromCut, int toCut) {
    assert(0 <= fromCut && fromCut < static_cast<int>(cuts_.size()));
    assert(0 <= toCut && toCut < static_cast<int>(cuts_.size()));
    Slice slice;
    slice.cut = fromCut;
    slice.endCut = toCut;
    slice.startPoint = cuts_[fromCut].point;
    slice.endPoint = cuts_[toCut].point;
    slices_.push_back(slice);
}

double PathTrimmer::endPosOf(const Slice& slice) const {
    const double from = cuts_[slice.cut].pos, to = cuts_[slice.endCut].pos;
    return to <= from ? to + static_cast<double>(raw_.size()) : to;  // wraps round a closed path
}

// At most: a piece for every raw piece the slice reaches into.
size_t PathTrimmer::mostPiecesOf(const Slice& slice) const {
    return static_cast<size_t>(std::ceil(endPosOf(slice)) - std::floor(cuts_[slice.cut].pos));
}

// Room for this many more pieces, so that the list is not moved as it grows: on a large offset a
// list grown by doubling touched about twice its final memory, fresh from the system.
void PathTrimmer::reservePieces(size_t more) {
    pieces_.reserve(pieces_.size() + more);
    pieceRaw_.reserve(pieceRaw_.size() + more);
}

void PathTrimmer::makePieces(Slice& slice) {
    if (slice.count >= 0) return;
    const int n = static_cast<int>(raw_.size());
    const double from = cuts_[slice.cut].pos, endPos = endPosOf(slice);
    slice.first = static_cast<int>(pieces_.size());
    int k = static_cast<int>(std::floor(from));
    assert(k >= 0 && k < n);  // cuts lie on the path: k % n names a raw piece
    double u0 = from - k;
    while (true) {
        const double u1 = std::min(1.0, endPos - k);
        if (u1 > u0) {
            pieces_.push_back(raw_[k % n].geom.sub(u0, u1));
            pieceRaw_.push_back(k % n);
        }
        if (endPos - k <= 1.0) break;
        ++k;
        u0 = 0.0;
    }
    slice.count = static_cast<int>(pieces_.size()) - slice.first;
    if (slice.count == 0) return;
    pieces_[slice.first].start = slice.startPoint;
    pieces_.back().end = slice.endPoint;
}

// An open path is cut into all its stretches; a closed one keeps only the stretches that its
// winding numbers select (selectByWinding), so that the many cut-off bits cost nothing.
void PathTrimmer::makeSlices() {
    const int n = static_cast<int>(raw_.size());
    // A closed path is also cut where it starts, so that the loop through the offset of the
    // source's start point begins there.
    if (closed_) splits_.push_back(Split{0.0, raw_.front().geom.start, 0, false});
    makeCuts();
    if (closed_) return;
    cuts_.insert(cuts_.begin(), Split{0.0, raw_.front().geom.start});
    cuts_.push_back(Split{static_cast<double>(n), raw_.back().geom.end});
    slices_.reserve(cuts_.size());
    for (int i = 0; i + 1 < static_cast<int>(cuts_.size()); ++i)
        if (cuts_[i + 1].pos > cuts_[i].pos) appendSlice(i, i + 1);
}

// --- keeping what lies at the distance

bool PathTrimmer::hasDroppedPiece(const Slice& slice) const {
    const int n = static_cast<int>(raw_.size());
    const double from = cuts_[slice.cut].pos, endPos = endPosOf(slice);
    for (int k = static_cast<int>(std::floor(from)); k < endPos; ++k)
        if (raw_[k % n].mustDrop || covered_[k % n]) return true;
    return false;
}

bool PathTrimmer::hasCoveredPiece(const Slice& slice) const {
    if (coveredCount_ == 0) return false;
    const int n = static_cast<int>(raw_.size());
    const double from = cuts_[slice.cut].pos, endPos = endPosOf(slice);
    for (int k = static_cast<int>(std::floor(from)); k < endPos; ++k)
        if (covered_[k % n]) return true;
    return false;
}

// Two points just left and just right of the slice's longest piece, away from the cuts at its
// ends; false for a slice without pieces. The winding numbers round them differ by one, or by
// more where other pieces run along this one.
bool PathTrimmer::sidePoints(Slice& slice, WindingPair& pair) {
    makePieces(slice);
    if (slice.count == 0) return false;
    int longest = slice.first;
    for (int i = slice.first; i < slice.first + slice.count; ++i)
        if (pieces_[i].length() > pieces_[longest].length()) longest = i;
    const Primitive& piece = pieces_[longest];
    const Point2d mid = piece.pointAt(0.5);
    const Vector2d left = piece.tangentAt(0.5).perpVector() * (4.0 * eps_);
    pair = WindingPair{mid + left, mid - left, {0, 0}};
    return true;
}

// A closed raw path encloses the offset area once and winds round its cut-off loops the other
// way or more than once. A stretch is kept where it separates the area, wound round at least
// once in the source's sense, from what is not: for a counter-clockwise source the winding
// number is at least one on the stretch's left and at most zero on its right; for a clockwise
// one at most minus one on its right and at least zero on its left. The numbers change only
// across cuts, so they are carried along the path and counted afresh only where a cut cannot
// tell the change (which is where other pieces start or stop running along the stretch). A piece
// that crosses the stretch crosses both sides of it alike, and with it every piece that runs
// along: the two numbers change together, and keep their difference. The crossings of covered
// pieces with one another were never found, so past a stretch with a covered piece the numbers
// are counted afresh; such a stretch lies inside the area and is never kept.
void PathTrimmer::selectByWinding() {
    double area = 0.0;
    for (const Primitive& piece : src_) {
        area += piece.start.asVector().crossProduct(piece.end.asVector());
        if (piece.isArc) area += piece.radius * piece.radius * (piece.sweep - std::sin(piece.sweep));
    }
    const bool counterClockwise = area >= 0.0;
    countSideWindings();
    const int count = static_cast<int>(cuts_.size());
    int left = 0, right = 0;
    size_t counted = 0;
    bool recount = true;
    for (int i = 0; i < count; ++i) {
        Slice slice = sliceFrom(i);
        left += cuts_[i].delta;
        right += cuts_[i].delta;
        if (work_.coveredCuts[i]) {
            recount = true;
            continue;
        }
        if (recount || cuts_[i].uncertain) {
            const SideCount& side = work_.sides[counted++];
            slice.first = side.first;
            slice.count = side.count;
            std::tie(left, right) = side.pair < 0 ? std::pair(0, 0) : work_.pairs[side.pair].windings;
        }
        recount = false;
        const bool separates = counterClockwise ? left >= 1 && right <= 0 : right <= -1 && left >= 0;
        if (separates && !hasDroppedPiece(slice)) {
            slice.valid = true;
            slices_.push_back(slice);
        }
    }
    if (work_.windingBytes() > kKeptWindingBytes) work_.releaseWindingLists();
}

Slice PathTrimmer::sliceFrom(int cut) const {
    Slice slice;
    slice.cut = cut;
    slice.endCut = (cut + 1) % static_cast<int>(cuts_.size());
    slice.startPoint = cuts_[cut].point;
    slice.endPoint = cuts_[slice.endCut].point;
    return slice;
}

// Where selectByWinding will count the numbers afresh, in its order, and the numbers there: all
// the points are known before any number is, so they are counted together (WindingCount.h).
void PathTrimmer::countSideWindings() {
    const int count = static_cast<int>(cuts_.size());
    std::vector<SideCount>& sides = work_.sides;
    std::vector<int>& sideCuts = work_.sideCuts;
    std::vector<WindingPair>& pairs = work_.pairs;
    std::vector<bool>& coveredCuts = work_.coveredCuts;
    coveredCuts.assign(count, false);
    // Which stretches are counted first, so that their pieces are made into a list of their size.
    bool recount = true;
    size_t pieces = 0;
    for (int i = 0; i < count; ++i) {
        const Slice slice = sliceFrom(i);
        if (hasCoveredPiece(slice)) {
            coveredCuts[i] = true;
            recount = true;
            continue;
        }
        if (recount || cuts_[i].uncertain) {
            sideCuts.push_back(i);
            pieces += mostPiecesOf(slice);
        }
        recount = false;
    }
    reservePieces(pieces);
    sides.reserve(sideCuts.size());
    pairs.reserve(sideCuts.size());
    for (const int cut : sideCuts) {
        Slice slice = sliceFrom(cut);
        SideCount side;
        WindingPair pair;
        if (sidePoints(slice, pair)) {
            side.pair = static_cast<int>(pairs.size());
            pairs.push_back(pair);
        }
        side.first = slice.first;
        side.count = slice.count;
        sides.push_back(side);
    }
    const GatherPieces gather = [this](const BoundBlock2d& box, std::vector<int>& found) {
        visitRawPieces(box, [&](int j) { found.push_back(j); });
    };
    work_.windings.count(raw_, rawBoxes_, rawExtent_, gather, pairs);
}

bool PathTrimmer::pieceKeepsDistance(const Primitive& piece, int rawIndex, const BoxTree& tree) const {
    const RawPiece& origin = raw_[rawIndex];
    if (!(piece.length() > eps_)) return true;
    const double limit = std::fabs(d_) - eps_;
    bool valid = true;
    // Every point of the piece lies within half its length of its middle. Nearest first: where the
    // distance is large beside the chain, the boxes of the pieces within the distance of this one
    // hold most of the chain, while the pieces nearer than the distance are few or at hand.
    const Point2d mid = piece.pointAt(0.5);
    const IndexRange ownStretch = work_.stretches.of(origin);
    const auto tooNear = [&](int s) {
        if (s == origin.exemptA || s == origin.exemptB || s == origin.origin) return false;
        // Its middle first: most stretches that go are inside by then.
        return src_[s].distanceTo(mid) < limit || Distance(piece, src_[s], eps_ * 1e-3) < limit;
    };
    if (lastTooNear_ >= 0 && !ownStretch.holds(lastTooNear_) && tooNear(lastTooNear_)) return false;
    tree.nearestFirst(
        mid, limit + piece.length() / 2.0, work_.coverage.heap,
        [&](int s, double) {
            valid = !tooNear(s);
            if (!valid) lastTooNear_ = s;
            return valid;
        },
        0.0, ownStretch);
    return valid;
}

// Of an open path's stretches, those without a dropped or covered piece are looked at further,
// and only their pieces are made: where the distance is large beside the contour, that is few of
// them, and the memory of the others would cost more than all the trimming.
void PathTrimmer::keepUndroppedSlices() {
    size_t pieces = 0;
    for (Slice& slice : slices_) {
        slice.valid = !hasDroppedPiece(slice);
        if (slice.valid) pieces += mostPiecesOf(slice);
    }
    reservePieces(pieces);
}

// Round corners on an open chain: the area is everything within the distance of the chain.
void PathTrimmer::selectByDistance() {
    std::vector<BoundBlock2d>& boxes = work_.boxes;
    boxes.clear();
    boxes.reserve(src_.size());
    for (const Primitive& piece : src_) boxes.push_back(piece.bounds());
    BoxTree& tree = work_.tree;
    tree.assign(boxes);
    keepUndroppedSlices();
    for (Slice& slice : slices_) {
        if (!slice.valid) continue;
        makePieces(slice);
        slice.valid = slice.count > 0;
        for (int i = slice.first; i < slice.first + slice.count && slice.valid; ++i)
            slice.valid = pieceKeepsDistance(pieces_[i], pieceRaw_[i], tree);
    }
}

// Chamfered or extended corners on an open chain: a stretch stays when it lies on the edge of
// the swept area, not inside it.
void PathTrimmer::selectByRegion() {
    const SweptRegion region(src_, work_.raw, OffsetSettings{d_, corner_, eps_}, work_.regionPieces,
                             work_.regionCorners, work_.boxes);
    keepUndroppedSlices();
    for (Slice& slice : slices_) {
        if (!slice.valid) continue;
        makePieces(slice);
        slice.valid = slice.count > 0;
        for (int i = slice.first; i < slice.first + slice.count && slice.valid; ++i) {
            if (!(pieces_[i].length() > eps_)) continue;
            // A point on the seam between two parts of the area is inside it too.
            const Point2d mid = pieces_[i].pointAt(0.5);
            const Vector2d across = pieces_[i].tangentAt(0.5).perpVector() * (4.0 * eps_);
            const IndexRange skip = work_.stretches.of(raw_[pieceRaw_[i]]);
            slice.valid = !region.strictlyInside(mid, skip) &&
                          !(region.strictlyInside(mid + across, skip) && region.strictlyInside(mid - across, skip));
        }
    }
}

// Raw pieces that run along one another leave the same stretch twice: keep one where they run
// the same way, and neither where they run against each other (a strip of no width).
void PathTrimmer::dropOverlaps() {
    size_t more = 0;
    for (const Slice& slice : slices_)
        if (slice.valid && slice.count < 0) more += mostPiecesOf(slice);
    reservePieces(more);
    int kept = 0;
    for (Slice& slice : slices_)
        if (slice.valid) {
            makePieces(slice);
            if (slice.count == 0)
                slice.valid = false;
            else
                ++kept;
        }
    if (kept < 2) return;  // a stretch never counts as running along itself
    // A few stretches look through one another's pieces themselves: a tree of all the pieces of a
    // large offset's one or two long stretches would cost more than their questions.
    const bool direct = kept <= kDirectRawQueries;
    if (!direct) buildPieceTree();
    std::vector<int>& along = work_.along;
    for (int s = 0; s < static_cast<int>(slices_.size()); ++s) {
        Slice& slice = slices_[s];
        if (!slice.valid) continue;
        const Primitive* longest = &pieces_[slice.first];
        for (int i = slice.first; i < slice.first + slice.count; ++i)
            if (pieces_[i].length() > longest->length()) longest = &pieces_[i];
        if (!(longest->length() > 4.0 * eps_)) continue;
        const Point2d mid = longest->pointAt(0.5);
        const Vector2d direction = longest->tangentAt(0.5);
        along.clear();
        bool against = false;
        visitPiecesAt(mid, direct, [&](int other, int piece) {
            if (other == s || !slices_[other].valid) return;
            const Primitive& q = pieces_[piece];
            if (q.distanceTo(mid) > eps_) return;
            along.push_back(other);
            if (q.tangentAt(q.closestFraction(mid)).dotProduct(direction) <= 0.0) against = true;
        });
        if (along.empty()) continue;
        if (against) {
            slice.valid = false;
            for (int other : along) slices_[other].valid = false;
        } else if (*std::min_element(along.begin(), along.end()) < s) {
            slice.valid = false;
        }
    }
}

// The tree of the kept stretches' pieces, by their boxes swollen by eps.
void PathTrimmer::buildPieceTree() {
    std::vector<BoundBlock2d>& boxes = work_.boxes;
    std::vector<int>& owners = work_.owners;  // the slice of each box's piece
    std::vector<int>& pieceOf = work_.pieceOf;
    boxes.clear();
    owners.clear();
    pieceOf.clear();
    for (int s = 0; s < static_cast<int>(slices_.size()); ++s)
        if (slices_[s].valid)
            for (int i = slices_[s].first; i < slices_[s].first + slices_[s].count; ++i) {
                boxes.push_back(pieces_[i].bounds().swell(eps_));
                owners.push_back(s);
                pieceOf.push_back(i);
            }
    work_.tree.assign(boxes);
}

// Calls visit(slice, piece) for the pieces of the kept stretches whose swollen boxes hold p: by
// the tree of them, or, direct, by looking at each.
template <class Visit>
void PathTrimmer::visitPiecesAt(const Point2d& p, bool direct, Visit&& visit) const {
    BoundBlock2d probe;
    probe.extend(p);
    if (!direct) {
        work_.tree.query(probe, [&](int box) { visit(work_.owners[box], work_.pieceOf[box]); });
        return;
    }
    for (int s = 0; s < static_cast<int>(slices_.size()); ++s)
        if (slices_[s].valid)
            for (int i = slices_[s].first; i < slices_[s].first + slices_[s].count; ++i)
                if (!pieces_[i].bounds().swell(eps_).isDisjoint(probe)) visit(s, i);
}

// --- joining the kept stretches

int PathTrimmer::successor(int index) const {
    const int cutCount = static_cast<int>(cuts_.size());
    const Slice& current = slices_[index];
    const double tol = 16.0 * eps_;
    // Of the stretches that start here, the one that follows soonest along the path.
    auto first = std::lower_bound(byStartX_.begin(), byStartX_.end(), current.endPoint.x - tol,
                                  [&](int j, double x) { return slices_[j].startPoint.x < x; });
    int best = -1, bestStep = cutCount + 1;
    for (auto it = first; it != byStartX_.end() && slices_[*it].startPoint.x <= current.endPoint.x + tol; ++it) {
        const int j = *it;
        if (slices_[j].startPoint.distanceTo(current.endPoint) > tol) continue;
        const int step = (slices_[j].cut - current.endCut + cutCount) % cutCount;
        if (step < bestStep) {
            best = j;
            bestStep = step;
        }
    }
    return best;
}

// Stands in for a chain's list of pieces to count what joinPieces would put in it.
struct PieceCounter {
    Primitive last;
    size_t count = 0;
    bool empty() const { return count == 0; }
    Primitive& back() { return last; }
    void push_back(const Primitive& piece) {
        last = piece;
        ++count;
    }
};

// Bits of one raw piece, and corner lines that continue a line, become one piece.
template <class Pieces>
void PathTrimmer::joinPieces(const std::vector<int>& slices, Pieces& pieces) const {
    std::vector<int>& rawOf = work_.rawOf;
    rawOf.clear();
    for (int index : slices) {
        const Slice& slice = slices_[index];
        for (int i = slice.first; i < slice.first + slice.count; ++i) {
            Primitive piece = pieces_[i];
            if (!pieces.empty()) piece.start = pieces.back().end;
            if (!(piece.length() > eps_)) {
                if (!pieces.empty()) pieces.back().end = piece.end;
                continue;
            }
            const int raw = pieceRaw_[i];
            const bool sameRaw = !rawOf.empty() && work_.parent[rawOf.back()] == work_.parent[raw];
            const bool cornerLine = !pieces.empty() && !piece.isArc && !pieces.back().isArc &&
                                    (raw_[rawOf.back()].origin < 0 || raw_[raw].origin < 0) &&
                                    pieces.back().endTangent().isCodirectionalTo(piece.startTangent(), Tol(eps_, 1e-9));
            if (sameRaw || cornerLine) {
                Primitive& last = pieces.back();
                if (last.isArc) last.sweep += piece.sweep;
                last.end = piece.end;
                if (raw_[rawOf.back()].origin < 0) rawOf.back() = raw;
                continue;
            }
            pieces.push_back(piece);
            rawOf.push_back(raw);
        }
    }
}

// Counted first: a mitred offset joins three pieces into one at every corner, and the chain's
// list, kept for the next offset, would otherwise hold room for all of them.
void PathTrimmer::finishChain(const std::vector<int>& slices, bool closed, PrimitiveChain& chain) const {
    PieceCounter counter;
    joinPieces(slices, counter);
    chain.pieces.clear();
    chain.closed = closed;
    chain.pieces.reserve(counter.count);
    joinPieces(slices, chain.pieces);
    if (closed && !chain.pieces.empty()) chain.pieces.back().end = chain.pieces.front().start;
}

void PathTrimmer::stitch() {
    const int count = static_cast<int>(slices_.size());
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid) byStartX_.push_back(i);
    std::sort(byStartX_.begin(), byStartX_.end(),
              [&](int a, int b) { return slices_[a].startPoint.x < slices_[b].startPoint.x; });
    std::vector<char>& hasPredecessor = work_.hasPredecessor;
    hasPredecessor.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        if (!slices_[i].valid) continue;
        const int next = successor(i);
        if (next >= 0 && next != i) hasPredecessor[next] = 1;
    }
    std::vector<PrimitiveChain>& results = work_.results;
    std::vector<int>& chain = work_.chain;
    auto follow = [&](int first) {
        chain.assign(1, first);
        slices_[first].used = true;
        bool closed = false;
        for (int current = first;;) {
            const int next = successor(current);
            if (next == first) {
                closed = true;
                break;
            }
            if (next < 0 || slices_[next].used) break;
            slices_[next].used = true;
            chain.push_back(next);
            current = next;
        }
        if (results.size() == work_.resultCount) results.emplace_back();
        PrimitiveChain& finished = results[work_.resultCount];
        finishChain(chain, closed, finished);
        if (!finished.pieces.empty()) ++work_.resultCount;
    };
    // Open stretches first, from the ones that nothing leads into; then the loops.
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid && !slices_[i].used && !hasPredecessor[i]) follow(i);
    for (int i = 0; i < count; ++i)
        if (slices_[i].valid && !slices_[i].used) follow(i);
}

void PathTrimmer::run() {
    if (raw_.empty()) return;
    findSplits();
    makeSlices();
    if (closed_)
        selectByWinding();
    else if (corner_ == OffsetCrvExtType::kFillet)
        selectByDistance();
    else
        selectByRegion();
    dropOverlaps();
    stitch();
}

// A closed chain offset towards its inside by half the width or height of its bounds or more
// leaves nothing, whatever its shape (as GEOS's buffer finds before it offsets): the area would
// have to hold a disk of the distance's radius, and at exactly half it holds one at most, which
// has no area. Most of the raw pieces of such an offset cross most others, so this is also the
// offset that would take longest to find empty: a circle of 3,140 sides offset by its radius
// took seconds to trim away.
bool ErodedCompletely(const PrimitiveChain& source, double distance) {
    if (!source.closed) return false;
    double area = 0.0;
    BoundBlock2d bounds;
    for (const Primitive& piece : source.pieces) {
        area += piece.start.asVector().crossProduct(piece.end.asVector());
        if (piece.isArc) area += piece.radius * piece.radius * (piece.sweep - std::sin(piece.sweep));
        bounds.extend(piece.bounds());
    }
    // Left of a counter-clockwise chain is its inside.
    const bool inwards = area >= 0.0 ? distance > 0.0 : distance < 0.0;
    if (!inwards || bounds.isEmpty()) return false;
    const double narrowest =
        std::min(bounds.maxPoint().x - bounds.minPoint().x, bounds.maxPoint().y - bounds.minPoint().y);
    return narrowest <= 2.0 * std::fabs(distance);
}

}  // namespace

void OffsetChain(const PrimitiveChain& source, const OffsetSettings& settings,
                 const std::function<void(const PrimitiveChain&)>& take) {
    if (source.pieces.empty() || ErodedCompletely(source, settings.distance)) return;
    KeptLease<TrimWorkspace> lease;
    TrimWorkspace& work = lease.get();
    BuildRawOffsetPath(source, settings, work.raw);
    PathTrimmer(source, settings, work).run();
    for (size_t i = 0; i < work.resultCount; ++i) take(work.results[i]);
    if (work.bytes() > kKeptWorkspaceBytes) work = TrimWorkspace();
}

}  // namespace ge::detail
