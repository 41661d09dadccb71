#pragma once
// Grouping the curve entities of a drawing into chains whose curves meet end to start within a
// tolerance, reversing curves where needed. The drawing is not changed: the chains come back as
// object ids with a reverse flag, for the calling command to join or close.
#include <cstdint>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "shell/progress/CProcessingDlg.h"

namespace kestrix {

struct ChainLink {
    int32_t objectId = 0;
    int32_t reversed = 0;  // 1: walk the curve from its end point to its start point
    friend bool operator==(const ChainLink&, const ChainLink&) = default;
};
using Chain = std::vector<ChainLink>;

// Candidates are the ids' geometry and machine-engrave entities whose geometry is a curve, in the
// ids' order, on the layer of the first one taken (ids that find nothing and other entities are
// passed over). Each unused candidate seeds a chain, which grows at both ends: of a candidate's
// four end distances the start-to-start one is chosen first, start-to-end replaces it when not
// larger, and end-to-start and end-to-end only when strictly smaller; the candidate joins when that
// distance is strictly below the tolerance, and the scan starts again. The progress window (may be
// null) shows string 147 once per seed; its cancel returns the chains completed so far.
// A failed core call raises the wrapper's error.
std::vector<Chain>& ChainCurvesByEndPoints(std::vector<Chain>& result, IZvApplication* app, const IdList& ids,
                                           double tolerance, shell::CProcessingDlg* progress);

}  // namespace kestrix
