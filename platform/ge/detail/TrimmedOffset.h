#pragma once
// The trimmed offset of a chain of line and arc pieces.
//
// 1. The raw offset path (RawOffsetPath.h): every piece offset exactly and joined into one path
//    with the corner type's pieces where the chain turns away from the offset side.
// 2. The path is cut wherever it crosses itself (and, for an open chain, where it crosses the
//    circles of radius |distance| about the chain's ends and the area's edge on the chain's
//    other side, FarSideEdge.h).
// 3. Raw pieces that lie wholly inside the offset area are marked (OffsetCoverage.h): their
//    crossings with one another are not looked for, and no stretch with one of them is kept.
//    A closed chain offset inwards by more than half its narrower extent leaves nothing.
//    The stretches between cuts are kept or dropped. Round a closed chain the raw path encloses
//    the offset area once and its cut-off loops otherwise; a stretch stays where the path's
//    winding number changes from the area's to none across it (the rule of GEOS's buffer).
//    Along an open chain a stretch stays when no point of it lies closer to the chain than the
//    distance (round corners), or when it lies on the edge of the area that the pieces' bands,
//    the corner polygons and the disks about the vertices that the offsets are joined through
//    sweep (chamfered and extended corners; SweptRegion.h).
// 4. Kept stretches that meet end to end are joined again, into closed loops where they come
//    round; stretches that run along one another are kept once, or not at all where they run
//    against each other; bits of one raw piece are merged.
#include <functional>
#include <vector>

#include "platform/ge/Curve2d.h"
#include "platform/ge/detail/PrimitiveChain.h"

namespace ge::detail {

struct OffsetSettings {
    double distance = 0.0;  // positive: left of the direction of travel
    OffsetCrvExtType corner = OffsetCrvExtType::kFillet;
    double eps = 1e-10;  // coincidence distance
};

// Where a corner offset of the kExtend type is squared off: beyond this many times the distance
// from the corner, across the corner's bisector, as GEOS does with its default mitre limit. The
// sharp corners of a noisy contour would otherwise grow long spikes, which cross many other
// pieces and make the trimming slow.
inline constexpr double kMitreLimit = 5.0;

// Calls take(chain) for every chain of the offset, in order. The chains live in memory that the
// thread keeps for its next offset: take copies what it keeps.
void OffsetChain(const PrimitiveChain& source, const OffsetSettings& settings,
                 const std::function<void(const PrimitiveChain&)>& take);

}  // namespace ge::detail
