#pragma once
// How many cells of an array output fit on a sheet of material ("Auto-cover Calculation"): along
// one axis the first cell, then a cell and a gap each while the far edge stays inside the sheet
// (strictly), the shift added after the second cell when more than one row fits.
#include <optional>

namespace kestrix {

struct CoverInput {
    double cellWidth = 0, cellHeight = 0;
    double columnGap = 0, rowGap = 0;
    double shiftX = 0, shiftY = 0;  // magnitudes of the odd rows' and columns' shifts
    double materialWidth = 0, materialHeight = 0;
};

struct CoverCounts {
    int columns = 1;
    int rows = 1;
};

// The counts; nothing when a value is not finite, when a cell and its gap do not advance (cell +
// gap at most 0), or when the sheet would take more than kMaxCoverCount cells along an axis.
std::optional<CoverCounts> CoverMaterial(const CoverInput& input);

inline constexpr double kMaxCoverCount = 1000000;

}  // namespace kestrix
