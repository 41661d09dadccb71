#pragma once
// A grid of copies, as an entity's array output and the document's array both describe it: copy
// (row i, column j) lies (W + column gap) × j to the right, plus the stagger of odd rows, and
// (H + row gap) × i up, plus the stagger of odd columns, with W × H the bound of the original.
#include "platform/com/Types.h"

namespace ux {

struct ArrayGrid {
    LONG rows = 1;
    LONG columns = 1;
    double rowOffset = 0;
    double columnOffset = 0;
    // Shift along x of every odd row, along y of every odd column.
    double offsetCWRow = 0;
    double offsetCWCol = 0;

    struct Offset {
        double dx = 0;
        double dy = 0;
    };

    Offset CopyOffset(double width, double height, LONG row, LONG column) const {
        return {column * (width + columnOffset) + (row % 2 != 0 ? offsetCWRow : 0),
                row * (height + rowOffset) + (column % 2 != 0 ? offsetCWCol : 0)};
    }

    // Widens the original's bound to take in every copy. The counts are used as they stand: a
    // count of 0 shrinks the bound by one copy, as the copies are drawn.
    void Widen(double& xmin, double& xmax, double& ymin, double& ymax) const {
        const double fx = (xmax - xmin) + columnOffset;
        (fx > 0 ? xmax : xmin) += fx * (columns - 1);
        if (rows > 1) (offsetCWRow >= 0 ? xmax : xmin) += offsetCWRow;
        const double fy = (ymax - ymin) + rowOffset;
        (fy > 0 ? ymax : ymin) += fy * (rows - 1);
        if (columns > 1) {
            if (offsetCWCol < 0) ymin += offsetCWCol;
            if (offsetCWCol > 0) ymax += offsetCWCol;
        }
    }
};

}  // namespace ux
