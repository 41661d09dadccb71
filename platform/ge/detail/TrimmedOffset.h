#pragma once
// The trimmed offset of a chain of line and arc pieces.
//
// 1. Every piece is offset exactly (a line moves along its left normal, an arc changes its
//    radius); an arc whose radius would drop to zero or below has no offset.
// 2. The raw offsets are joined into one path: where the curve turns away from the offset side
//    the corner piece of the corner type fills the gap; elsewhere (and next to a collapsed arc)
//    the path runs through the curve's own vertex, which marks that stretch for removal.
// 3. The path is cut wherever it crosses itself (and, for an open chain, where it crosses the
//    circles of radius |distance| about the chain's ends).
// 4. A stretch between two cuts survives when no point of it lies closer to the chain than the
//    distance; the corner pieces may come close to the two pieces that meet at their corner.
// 5. Surviving stretches that meet end to end are joined again, into closed loops where they
//    come round, and collinear line or co-circular arc bits of one raw piece are merged.
#include <vector>

#include "platform/ge/Curve2d.h"
#include "platform/ge/detail/PrimitiveChain.h"

namespace ge::detail {

struct OffsetSettings {
    double distance = 0.0;                                 // positive: left of the direction of travel
    OffsetCrvExtType corner = OffsetCrvExtType::kFillet;
    double eps = 1e-10;                                    // coincidence distance
};

// Where a corner offset of the kExtend type is cut off: its tip never lies farther from the
// corner than this many times the distance (a near-reversal would otherwise run away).
inline constexpr double kMitreLimit = 100.0;

std::vector<PrimitiveChain> OffsetChain(const PrimitiveChain& source, const OffsetSettings& settings);

}  // namespace ge::detail
