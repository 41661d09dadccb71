#pragma once
// The raw offset path of a chain of line and arc pieces: every piece offset exactly, joined
// into one path. Where the chain turns away from the offset side the corner type's pieces fill
// the gap (a mitre's sides lengthen the offsets of lines instead); where it turns towards it the
// two offsets are cut back to their crossing, or, when they do not cross, joined through the
// corner (round corners) or by a closing segment across it (chamfered and extended corners, as
// GEOS's buffer does). An arc whose offset radius would reach zero has no offset; its chord
// stands in and is marked never to survive.
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/ge/detail/PrimitiveChain.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge::detail {

struct RawPiece {
    Primitive geom;
    int origin = -1;        // the source piece it offsets; -1 for corner and connector pieces
    int exemptA = -1;       // source pieces a corner piece, or an offset lengthened to a mitre's tip,
    int exemptB = -1;       // may come close to
    bool mustDrop = false;  // the chord of a collapsed arc
    int vertexIn = -1;      // a connector through a vertex: the source pieces that meet there
    int vertexOut = -1;
};

// Polygons of a few points each, kept end to end in one list.
class PolygonList {
public:
    void clear() {
        points_.clear();
        ends_.clear();
    }
    void add(std::initializer_list<Point2d> polygon) {
        points_.insert(points_.end(), polygon);
        ends_.push_back(static_cast<int>(points_.size()));
    }
    int size() const { return static_cast<int>(ends_.size()); }
    std::span<const Point2d> operator[](int k) const {
        const int first = k == 0 ? 0 : ends_[k - 1];
        return std::span<const Point2d>(points_).subspan(first, ends_[k] - first);
    }

private:
    std::vector<Point2d> points_;
    std::vector<int> ends_;  // one past each polygon's last point
};

struct RawOffsetPath {
    std::vector<RawPiece> pieces;  // exactly connected; closed when the source is
    PolygonList corners;           // polygons closed off by chamfer and mitre pieces
    // Per source piece: an arc there collapsed, or the chain turns towards the offset side at its
    // end and the offsets do not meet, so that they are joined through the vertex and a tool there
    // would cut into it. A sharp such corner of an open chain, chamfered or extended, gets the
    // closing segment's triangle as its corner polygon instead.
    std::vector<char> reachedVertex;
    std::vector<int> cornerAfter;  // per source piece: its corner polygon at its end, or -1
};

// Builds the path into `path`, whose lists are emptied first and keep their memory.
void BuildRawOffsetPath(const PrimitiveChain& source, const OffsetSettings& settings, RawOffsetPath& path);

}  // namespace ge::detail
