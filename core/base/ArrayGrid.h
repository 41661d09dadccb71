#pragma once
// A grid of copies, as an entity's array output and the document's array both describe it: copy
// (row i, column j) lies (W + column gap) × j to the right, plus the stagger of odd rows, and
// (H + row gap) × i up, plus the stagger of odd columns, with W × H the bound of the original.
#include <algorithm>
#include <cstdint>

#include "platform/com/Types.h"

namespace ux {

// The most copies that a whole drawing makes, where its copies are made: drawn in the view,
// turned into items for output. Counted over nested arrays (a group's array times the copies each
// of its cells makes) and the map's own array, as the output side bounds the job's array. Every
// copy is drawn at each repaint, and a project file may hold any count up to 2^31 - 1 each way
// (written by another program, damaged, or made by hand): 2^31 x 2^31 copies would never finish
// drawing or fit in memory. An entity keeps the counts it holds; below the bound every copy is
// drawn and output, past it the view draws the array's outline and the output refuses the drawing.
inline constexpr std::int64_t kMostDrawingCopies = 1000000;
// What a count of copies saturates at: one past the bound, so that products never overflow.
inline constexpr std::int64_t kPastTheBound = kMostDrawingCopies + 1;

// a x b, or kPastTheBound when that is past the bound (counts below 0 count as 0).
inline std::int64_t CopiesTimes(std::int64_t a, std::int64_t b) {
    a = std::clamp<std::int64_t>(a, 0, kPastTheBound);
    b = std::clamp<std::int64_t>(b, 0, kPastTheBound);
    return std::min(a * b, kPastTheBound);
}
// a + b, saturating as CopiesTimes.
inline std::int64_t CopiesPlus(std::int64_t a, std::int64_t b) {
    return std::min(std::clamp<std::int64_t>(a, 0, kPastTheBound) + std::clamp<std::int64_t>(b, 0, kPastTheBound),
                    kPastTheBound);
}
// The cells of an array of `rows` by `columns` (a count below 1 counts as 1), saturating.
inline std::int64_t ArrayCells(std::int64_t rows, std::int64_t columns) {
    return CopiesTimes(std::max<std::int64_t>(rows, 1), std::max<std::int64_t>(columns, 1));
}

// The rows and columns of copies made of an array; `outlined` when they would be past the bound,
// and then only the original is made and the array is shown by its outline.
struct ArrayCopies {
    std::int32_t rows = 1;
    std::int32_t columns = 1;
    bool outlined = false;
};

// The copies made of an array of `rows` by `columns` whose every cell makes `cellCopies` copies
// (the nested arrays of a group's members): all of them while the product stays within
// kMostDrawingCopies, else none but the original.
inline ArrayCopies ArrayCopiesMade(std::int64_t rows, std::int64_t columns, std::int64_t cellCopies = 1) {
    if (CopiesTimes(ArrayCells(rows, columns), cellCopies) > kMostDrawingCopies) return {1, 1, true};
    return {static_cast<std::int32_t>(std::max<std::int64_t>(rows, 1)),
            static_cast<std::int32_t>(std::max<std::int64_t>(columns, 1)), false};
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
