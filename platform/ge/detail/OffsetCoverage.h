#pragma once
// Raw offset pieces that lie wholly inside the offset area: every point of them strictly nearer
// than the distance to a source piece other than their own (round corners), or strictly inside
// the band of one (chamfered and extended corners: on a closed chain the band on the offset side
// only), a corner polygon or, on an open chain, the disk about a vertex that the offsets are
// joined through (SweptRegion.h). No such piece can belong to the trimmed
// offset, so its crossings with other such pieces need not be found. Where the tool is large
// beside the contour, or the contour is jagged, nearly every raw piece crosses nearly every other
// one, and those crossings were most of the work and of the memory of the whole offset.
//
// The test is conservative: a piece counts as covered only when a few source pieces near it
// (nearest first) cover it between them; anything else is left to the trimming.
#include <utility>
#include <vector>

#include "platform/ge/detail/BoxTree.h"
#include "platform/ge/detail/ConvexStretches.h"
#include "platform/ge/detail/RawOffsetPath.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge::detail {

// Working lists, kept with the offset's other lists.
struct CoverageWork {
    BoxTree tree;  // of the source pieces
    std::vector<BoundBlock2d> boxes;
    std::vector<std::pair<double, int>> heap;
    std::vector<std::pair<double, double>> spans;
    struct Stretch {
        int piece;
        double from;  // fractions along it
        double to;
    };
    std::vector<Stretch> stretches;  // covered stretches of lines not covered whole, by piece
    std::vector<RawPiece> pieces;    // the split path, before it replaces the path's own

    size_t bytes() const {
        return boxes.capacity() * sizeof(BoundBlock2d) + heap.capacity() * sizeof(std::pair<double, int>) +
               spans.capacity() * sizeof(std::pair<double, double>) + stretches.capacity() * sizeof(Stretch) +
               pieces.capacity() * sizeof(RawPiece);
    }
};

// Sets covered[k] for every raw piece k that is covered (and leaves it 0 otherwise); returns how
// many are. The chords of collapsed arcs are never counted covered (they are dropped anyway).
int MarkCoveredPieces(const std::vector<Primitive>& source, bool closed, const RawOffsetPath& path,
                      const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered);

// As MarkCoveredPieces, and a piece that is covered only in stretches is split there: each
// covered stretch, a little shorter than the shapes hold (of an arc: whole slices of it), becomes
// a raw piece of its own, marked covered, between the uncovered ones. The sharp corners' tips of
// a jagged contour lie across a hundred others and over the next tips, which cover all of them
// but a bit: only those bits need their crossings found. The chain's neighbours of a piece's own
// source piece are tried before the nearest ones. Not done round a closed chain with chamfered
// corners. parent[k] is the raw piece that piece k was cut from. Given the stretches of an open
// chain, the pieces of a raw piece's own stretch are not tried on it.
int MarkAndSplitCoveredPieces(const std::vector<Primitive>& source, bool closed, RawOffsetPath& path,
                              const OffsetSettings& settings, CoverageWork& work, std::vector<char>& covered,
                              std::vector<int>& parent, const ConvexStretches* stretches = nullptr);

}  // namespace ge::detail
