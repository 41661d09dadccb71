// The screen's fast decision (a comparison of the depth with a threshold per grey) against the
// height measured with the square root, for every grey and every dot of a patch.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/DotScreen.h"

namespace {

TEST(DotScreen, ThresholdsDecideEveryDotAsTheHeightDoes) {
    constexpr int kSide = 48;
    for (const float resolution : {4.0f, 11.811f, 20.0f, 313.0f}) {
        for (int dotSize = 1; dotSize <= 3; ++dotSize) {
            const halftone::DotScreen screen(resolution, resolution * 1.5f, dotSize);
            for (int grey = 0; grey < 256; ++grey) {
                const std::vector<std::uint8_t> line(kSide, static_cast<std::uint8_t>(grey));
                for (std::int64_t row : {0, 1, 7, 1000, 123457}) {
                    std::vector<std::uint8_t> packed(kSide / 8, 0);
                    screen.screen_row(row, line, 1, packed);
                    for (int column = 0; column < kSide; ++column) {
                        const bool black = packed[column / 8] & (0x80 >> (column % 8));
                        ASSERT_EQ(black, screen.dot_threshold(row, column) > grey)
                            << resolution << " dot size " << dotSize << " grey " << grey << " at " << row << ","
                            << column;
                    }
                }
            }
        }
    }
}

}  // namespace
