#include "commands/edit/arrays/ArrayCover.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using kestrix::CoverInput;
using kestrix::CoverMaterial;

TEST(ArrayCover, CountsTheCellsThatFitStrictlyInside) {
    // Cells 10 x 10 with gaps 2, one row high material unless said.
    const struct {
        double materialWidth, materialHeight, shiftX;
        int columns, rows;
    } cases[] = {
        {35, 5, 0, 3, 1},   // 10 + 12 + 12 = 34 < 35
        {34, 5, 0, 2, 1},   // 34 is not inside 34
        {10, 5, 0, 1, 1},   // the first cell is always there
        {35, 35, 0, 3, 3},  // more than one row fits
        {35, 35, 5, 2, 3},  // the shift after the second cell costs the third
        {35, 10, 5, 3, 1},  // one row only: no shift
    };
    for (const auto& c : cases) {
        CoverInput input{10, 10, 2, 2, c.shiftX, 0, c.materialWidth, c.materialHeight};
        const auto counts = CoverMaterial(input);
        ASSERT_TRUE(counts) << c.materialWidth;
        EXPECT_EQ(counts->columns, c.columns) << c.materialWidth << " " << c.shiftX;
        EXPECT_EQ(counts->rows, c.rows) << c.materialHeight;
    }
}

TEST(ArrayCover, RefusesCellsThatDoNotAdvance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const CoverInput refused[] = {
        {10, 10, -10, 2, 0, 0, 35, 35},                                   // cell + gap = 0 across
        {10, 10, 2, -10, 0, 0, 35, 35},                                   // and down
        {10, 10, -12, 2, 0, 0, 35, 35}, {1e-9, 10, 0, 2, 0, 0, 1e9, 35},  // would take too many cells
        {10, 10, 2, 2, nan, 0, 35, 35},
    };
    for (const auto& input : refused) EXPECT_FALSE(CoverMaterial(input)) << input.columnGap;
}

}  // namespace
