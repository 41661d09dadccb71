/*
 * Counts the cells on each axis by walking the far edge of the last cell outwards until it meets
 * the sheet's edge. CoverMaterial first turns away input that would keep this walk from ending or
 * make it very long, then runs it once per axis.
 */
#include "commands/edit/arrays/ArrayCover.h"

#include <cmath>

namespace kestrix {

namespace {

// Cells along one axis; the caller has checked that cell + gap advances.
int CoverAxis(double cell, double gap, double shift, double material, bool shiftAfterSecond) {
    // A cell as large as the sheet still counts as 1, so no count falls below 1.
    if (cell >= material) return 1;
    double reach = cell;
    int count = 1;
    for (;;) {
        // With cell 10, gap 2 and material 34 the edge goes 10, 22, 34; 34 is not inside, so the
        // count is 2.
        reach += cell + gap;
        if (reach >= material) break;
        ++count;
        if (shiftAfterSecond && count == 2) {
            reach += shift;
            if (reach >= material) break;
        }
    }
    return count;
}

bool AxisAcceptable(double cell, double gap, double material) {
    const double step = cell + gap;
    return step > 0 && material / step <= kMaxCoverCount;
}

}  // namespace

std::optional<CoverCounts> CoverMaterial(const CoverInput& in) {
    for (double value : {in.cellWidth, in.cellHeight, in.columnGap, in.rowGap, in.shiftX, in.shiftY, in.materialWidth,
                         in.materialHeight})
        if (!std::isfinite(value)) return std::nullopt;
    if (!AxisAcceptable(in.cellWidth, in.columnGap, in.materialWidth) ||
        !AxisAcceptable(in.cellHeight, in.rowGap, in.materialHeight))
        return std::nullopt;
    // The checks above make the divisor positive. The answer, taken from the rows, decides the
    // shift on both axes.
    const bool severalRows = std::trunc((in.materialHeight - in.shiftY) / (in.cellHeight + in.rowGap)) > 1;
    CoverCounts counts;
    counts.columns = CoverAxis(in.cellWidth, in.columnGap, in.shiftX, in.materialWidth, severalRows);
    counts.rows = CoverAxis(in.cellHeight, in.rowGap, in.shiftY, in.materialHeight, severalRows);
    return counts;
}

}  // namespace kestrix
