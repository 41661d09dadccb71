// The board processor's float format, by hand-worked values and against Python's struct.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controller/BoardFloat.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

using kmx::dsp_to_ieee_float;
using kmx::ieee_to_dsp_float;

// The top byte of word is a signed exponent, the low 24 bits are sign and fraction. 180.0 is
// 1.40625 times 2^7, so the exponent byte is 07 and 0.40625 times 2^23 gives 0x340000, together
// 0x07340000.
struct FloatCase {
    double value;
    uint32_t word;
};

// The values are exact in both formats, so plain equality works in both directions. Zero needs a
// word of its own, 0x81000000, because the all-zero word already means 1.0.
TEST(BoardFloat, ConvertsWorkedValues) {
    const FloatCase cases[] = {{1.0, 0x00000000}, {2.0, 0x01000000},       {0.5, 0xFF000000},  {-1.0, 0x00FFFFFF},
                               {0.0, 0x81000000}, {7500000.0, 0x1664E1C0}, {180.0, 0x07340000}};
    for (const FloatCase& c : cases) {
        EXPECT_EQ(static_cast<uint32_t>(ieee_to_dsp_float(c.value)), c.word) << c.value;
        EXPECT_EQ(dsp_to_ieee_float(static_cast<int32_t>(c.word)), c.value) << c.value;
    }
}

// This word reads as zero, but zero converts to 0x81000000, so it cannot join the table above,
// which checks both directions.
TEST(BoardFloat, ReadsTheBoardsZero) { EXPECT_EQ(dsp_to_ieee_float(static_cast<int32_t>(0x80000000u)), 0.0); }

// Doubles of every magnitude a single can hold, both signs, most not exactly representable.
std::vector<double> RandomDoubles(size_t count) {
    std::mt19937_64 random(20240521);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-120, 120);
    std::vector<double> values;
    for (size_t i = 0; i < count; ++i) {
        // Magnitudes run from 2^-120 to about 2^121, inside a single's normal range, so zero,
        // subnormals and infinity do not come up.
        const double value = std::ldexp(mantissa(random), exponent(random));
        values.push_back(i % 2 ? -value : value);
    }
    return values;
}

TEST(BoardFloat, RoundTripMatchesPythonsSingle) {
    const std::vector<double> values = RandomDoubles(10000);
    testing_support::TempFolder folder;
    const auto input = folder.path() / "doubles.txt";
    {
        // The enclosing block closes the stream, so the file is complete before the oracle reads
        // it.
        std::ofstream out(input);
        char line[64];
        for (double value : values) {
            // %a writes the double exactly, so both sides convert the same value.
            std::snprintf(line, sizeof line, "%a\n", value);
            out << line;
        }
    }
    const auto output = testing_support::RunCommand(
        "/usr/bin/python3 " +
        testing_support::Quoted(std::string(ORVANE_SOURCE_DIR) + "/tests/controller/board_float_oracle.py") + " " +
        testing_support::Quoted(input));
    ASSERT_TRUE(output) << "the oracle did not run";
    std::istringstream answers(*output);
    size_t mismatches = 0;
    for (double value : values) {
        std::string board, single;
        ASSERT_TRUE(answers >> board >> single);
        const int32_t word = ieee_to_dsp_float(value);
        const float back = static_cast<float>(dsp_to_ieee_float(word));
        if (static_cast<uint32_t>(word) != std::stoul(board, nullptr, 16) ||
            std::bit_cast<uint32_t>(back) != std::stoul(single, nullptr, 16)) {
            // Counting goes on after the fifth message, so the final check still reports the full
            // number.
            if (++mismatches <= 5)
                ADD_FAILURE() << std::hexfloat << value << ": board " << board << ", single " << single;
        }
    }
    EXPECT_EQ(mismatches, 0u);
}

}  // namespace
