/*
 * Finds the boxes near a given box without comparing it with all of them. The constructor lays a
 * uniform grid over the common extent and enters each box index in every cell the box touches;
 * Near visits the cells under the query box and tests the boxes listed there. Near is const but
 * updates the shared marks seen_ and stamp_, so a grid serves one query at a time.
 */
#include "commands/machining/ContourGrid.h"

#include <algorithm>
#include <cmath>

namespace kestrix {

namespace {

// About this many boxes share a cell on average; the side of a cell follows from it.
constexpr double kBoxesPerCell = 2.0;
// The grid never gets more cells a side than this, whatever the spread of the boxes.
constexpr int32_t kMostCellsPerSide = 2048;

}  // namespace

ContourGrid::ContourGrid(const std::vector<ContourBox>& boxes) : boxes_(boxes), seen_(boxes.size(), 0) {
    if (boxes_.empty()) {
        cells_.resize(1);
        return;
    }
    ContourBox all = boxes_.front();
    for (const ContourBox& b : boxes_) {
        all.minX = std::min(all.minX, b.minX);
        all.minY = std::min(all.minY, b.minY);
        all.maxX = std::max(all.maxX, b.maxX);
        all.maxY = std::max(all.maxY, b.maxY);
    }
    // Keeps the cell size above zero when all boxes lie on one line or point.
    const double width = std::max(all.maxX - all.minX, 1e-9);
    const double height = std::max(all.maxY - all.minY, 1e-9);
    // For example, 100 boxes over 100 by 50 give sqrt(5000 * 2 / 100) = 10, so 11 columns and 6
    // rows.
    cell_ = std::sqrt(width * height * kBoxesPerCell / static_cast<double>(boxes_.size()));
    // Limits a long, thin extent, where the area alone would give tiny cells and a huge number of
    // columns.
    cell_ = std::max({cell_, width / kMostCellsPerSide, height / kMostCellsPerSide});
    if (!std::isfinite(cell_) || cell_ <= 0.0) cell_ = 1.0;
    originX_ = all.minX;
    originY_ = all.minY;
    columns_ = std::clamp(static_cast<int32_t>(width / cell_) + 1, 1, kMostCellsPerSide + 1);
    rows_ = std::clamp(static_cast<int32_t>(height / cell_) + 1, 1, kMostCellsPerSide + 1);
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    for (size_t k = 0; k < boxes_.size(); ++k) {
        const ContourBox& b = boxes_[k];
        for (int32_t row = Row(b.minY); row <= Row(b.maxY); ++row)
            for (int32_t column = Column(b.minX); column <= Column(b.maxX); ++column)
                cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)]
                    .push_back(static_cast<int32_t>(k));
    }
}

int32_t ContourGrid::Column(double x) const {
    const double cell = std::floor((x - originX_) / cell_);
    // Coordinates outside the grid fall into its border cells, so a query beyond the extent stays
    // within the array.
    if (!(cell > 0.0)) return 0;  // also a coordinate that is not finite
    return cell >= columns_ - 1 ? columns_ - 1 : static_cast<int32_t>(cell);
}

int32_t ContourGrid::Row(double y) const {
    const double cell = std::floor((y - originY_) / cell_);
    if (!(cell > 0.0)) return 0;
    return cell >= rows_ - 1 ? rows_ - 1 : static_cast<int32_t>(cell);
}

void ContourGrid::Near(const ContourBox& box, std::vector<int32_t>& hits) const {
    hits.clear();
    if (boxes_.empty()) return;
    // A new stamp makes all old marks invalid without clearing them. When it wraps to 0, the value
    // of an unmarked box, the marks are reset once.
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    for (int32_t row = Row(box.minY); row <= Row(box.maxY); ++row)
        for (int32_t column = Column(box.minX); column <= Column(box.maxX); ++column)
            for (int32_t k :
                 cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)]) {
                if (seen_[static_cast<size_t>(k)] == stamp_) continue;
                seen_[static_cast<size_t>(k)] = stamp_;
                // Sharing a cell does not mean meeting, so the boxes themselves decide.
                if (boxes_[static_cast<size_t>(k)].Meets(box)) hits.push_back(k);
            }
    // Gives ascending indexes, independent of the order in which cells were visited.
    std::sort(hits.begin(), hits.end());
}

}  // namespace kestrix
