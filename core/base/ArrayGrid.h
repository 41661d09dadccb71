#pragma once
// A grid of copies, as an entity's array output and the document's array both describe it: copy
// (row i, column j) lies (W + column gap) × j to the right, plus the stagger of odd rows, and
// (H + row gap) × i up, plus the stagger of odd columns, with W × H the bound of the original.
#include <algorithm>
#include <cstdint>

#include "platform/com/Types.h"

namespace ux {

// The most copies that the array of one entity makes where its copies are made: drawn in the
// view, turned into items for output. Every copy is drawn whole at each repaint, and a project
// file may hold any count up to 2^31 - 1 each way (written by another program, damaged, or made
// by hand), so that 2^31 x 2^31 copies would never finish drawing or fit in memory; ten thousand
// copies of a text draw in a few seconds. An entity keeps the counts it holds: only the copies
// made stop here, and every kind of entity stops at the same number.
inline constexpr std::int64_t kMostCopiesOfOneArray = 10000;

// The rows and columns of copies made of an array.
struct ArrayCopies {
    std::int32_t rows = 1;
    std::int32_t columns = 1;
};

// The copies made of an array of `rows` by `columns` (a count below 1 counts as 1): at most
// kMostCopiesOfOneArray, as many rows as that allows and, of each, the columns that the bound
// leaves room for.
inline ArrayCopies ArrayCopiesMade(std::int64_t rows, std::int64_t columns) {
    const std::int64_t madeRows = std::clamp<std::int64_t>(rows, 1, kMostCopiesOfOneArray);
    const std::int64_t madeColumns = std::clamp<std::int64_t>(columns, 1, kMostCopiesOfOneArray / madeRows);
    return {static_cast<std::int32_t>(madeRows), static_cast<std::int32_t>(madeColumns)};
}

// Whether an editor that bounds the copies it is asked for takes the counts `rows` by `columns`
// for an array that holds `heldRows` by `heldColumns` (counts below 1 count as 1): counts within
// kMostCopiesOfOneArray, and any change that asks for no more copies than the array holds, so
// that an array stored past the bound can always be brought down, one count at a time.
inline bool ArrayCountsTaken(std::int64_t heldRows, std::int64_t heldColumns, std::int64_t rows, std::int64_t columns) {
    const auto copies = [](std::int64_t r, std::int64_t c) {
        return std::max<std::int64_t>(r, 1) * std::max<std::int64_t>(c, 1);
    };
    const std::int64_t asked = copies(rows, columns);
    return asked <= kMostCopiesOfOneArray || asked <= copies(heldRows, heldColumns);
}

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
