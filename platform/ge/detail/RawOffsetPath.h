#pragma once
// The raw offset path of a chain of line and arc pieces: every piece offset exactly, joined
// into one path. Where the chain turns away from the offset side the corner type's pieces fill
// the gap; where it turns towards it the two offsets are cut back to their crossing, or, when
// they do not cross, joined through the corner (round corners) or by a closing segment across
// it (chamfered and extended corners, as GEOS's buffer does). An arc whose offset radius would
// reach zero has no offset; its chord stands in and is marked never to survive.
#include <optional>
#include <vector>

#include "platform/ge/detail/PrimitiveChain.h"
#include "platform/ge/detail/TrimmedOffset.h"

namespace ge::detail {

struct RawPiece {
    Primitive geom;
    int origin = -1;        // the source piece it offsets; -1 for corner and connector pieces
    int exemptA = -1;       // source pieces a corner piece may come close to
    int exemptB = -1;
    bool mustDrop = false;  // the chord of a collapsed arc
};

struct RawOffsetPath {
    std::vector<RawPiece> pieces;               // exactly connected; closed when the source is
    std::vector<std::vector<Point2d>> corners;  // polygons closed off by chamfer and mitre pieces
};

RawOffsetPath BuildRawOffsetPath(const PrimitiveChain& source, const OffsetSettings& settings);

}  // namespace ge::detail
