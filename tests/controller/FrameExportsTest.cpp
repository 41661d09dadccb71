// The information exports of the library frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"

namespace {

using kmx::State;

// Checks the exports that report on the library itself: its version, counters and debug text. No
// board is opened; cases write the shared library state directly and read it back through the
// exports. The state is reset before and after each case so that counters and flags do not carry
// over.
class FrameExportsTest : public testing::Test {
protected:
    void SetUp() override { kmx::ResetLibraryState(); }
    void TearDown() override { kmx::ResetLibraryState(); }
};

// 50332690 is 0x03000412, one byte for each part, with 0x12 giving 18.
TEST_F(FrameExportsTest, LibraryVersionIs3_0_4_18) { EXPECT_EQ(get_lib_ver(), 50332690); }

TEST_F(FrameExportsTest, XyRatioChangesNothing) {
    State().board_open = 1;
    EXPECT_EQ(set_xy_ratio(2.5), 0);
    EXPECT_EQ(get_last_err(), 0);
    EXPECT_EQ(kmx::check_axis(2), 0);
}

TEST_F(FrameExportsTest, DllInfoCopiesTheCounters) {
    kmx::SetCounter(7, -5.0);
    kmx::CountCounter(0);
    double counters[10];
    // Bytes of 0xFF make each double a NaN, so a counter that was not copied cannot pass as 0.0.
    std::memset(counters, 0xFF, sizeof counters);
    EXPECT_EQ(get_dll_info(counters), 0);
    EXPECT_EQ(counters[0], 1.0);
    EXPECT_EQ(counters[7], -5.0);
    EXPECT_EQ(counters[9], 0.0);
}

TEST_F(FrameExportsTest, DebugInfoLaysOutWordsAndCounters) {
    const int info[10] = {0, 1, -2, 3, 4, 5, 6, 7, 8, 2147483647};
    for (int i = 0; i < 10; ++i) State().board_info[i] = info[i];
    // Values print with one decimal: 0.04 becomes 0.0 and 123456.75 becomes 123456.8.
    const double counters[10] = {1.5, 1000001.0, 0.04, -3.0, 0, 0, 0, 0, 0, 123456.75};
    for (int i = 0; i < 10; ++i) kmx::SetCounter(i, counters[i]);

    std::vector<char> buffer(2048, 'x');
    EXPECT_EQ(get_debug_info(buffer.data()), 0);
    const std::string expected =
        "             0              1             -2              3              4\r\n"
        "             5              6              7              8     2147483647\r\n\r\n"
        "           1.5      1000001.0            0.0           -3.0            0.0\r\n"
        "           0.0            0.0            0.0            0.0       123456.8";
    EXPECT_EQ(std::string(buffer.data()), expected);
    // The text is followed by two zero bytes, and the byte after them is untouched.
    EXPECT_EQ(buffer[expected.size() + 1], '\0');
    EXPECT_EQ(buffer[expected.size() + 2], 'x');
}

TEST_F(FrameExportsTest, NullBuffersAreRefused) {
    EXPECT_EQ(get_debug_info(nullptr), -1);
    EXPECT_EQ(get_dll_info(nullptr), -1);
}

}  // namespace
