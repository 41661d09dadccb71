// The batch frame buffer: its thresholds keep frames within 64 words, and a failed send loses
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controller/BatchFrame.h"
#include "controller/BoardOpcodes.h"

namespace {

using namespace kmx;

// Stands in for the board: it keeps each sent frame, or refuses with `answer` when that is not 0
// and records nothing. The callback holds `this`, so a Recorder must stay where it was built.
struct Recorder {
    std::vector<std::vector<int32_t>> frames;
    int answer = 0;
    BatchFrame frame{[this](std::span<const int32_t> words) {
        if (answer != 0) return answer;
        frames.emplace_back(words.begin(), words.end());
        return 0;
    }};
};

// Each line takes 4 words, so 15 lines make 60. The sixteenth Append finds the threshold reached,
// sends those 60 first and then stores its own 4.
TEST(BatchFrameTest, SixteenthLineOpensANewFrame) {
    Recorder r;
    for (int i = 0; i < 15; ++i) ASSERT_EQ(r.frame.Append(Line2Words(kOpConLine2, 2, i + 1, 3, 0), kSendAtSixty), 0);
    EXPECT_EQ(r.frame.count(), 60);
    EXPECT_TRUE(r.frames.empty());
    ASSERT_EQ(r.frame.Append(Line2Words(kOpConLine2, 2, 16, 3, 0), kSendAtSixty), 0);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].size(), 60u);
    EXPECT_EQ(r.frames[0][0], static_cast<int32_t>(kOpConLine2));
    // Both axes share one word: axis 2 in the low byte and axis 3 in the next, 0x0302.
    EXPECT_EQ(r.frames[0][1], 2 | (3 << 8));
    EXPECT_EQ(r.frame.count(), 4);
    EXPECT_EQ(r.frame.words()[2], 16);
}

TEST(BatchFrameTest, EveryThresholdKeepsFramesWithinSixtyFourWords) {
    struct Row {
        std::vector<int32_t> words;
        int sendAt;
    };
    const std::vector<Row> rows = {
        {{1, 2}, kSendAboveSixtyOne}, {{1, 2, 3, 4}, kSendAtSixty}, {{1, 2, 3}, kSendAboveSixty}};
    for (const Row& row : rows) {
        Recorder r;
        for (int i = 0; i < 500; ++i) ASSERT_EQ(r.frame.Append(row.words, row.sendAt), 0);
        // The last, partly filled frame goes out only through Flush; without it the total would
        // fall short.
        ASSERT_EQ(r.frame.Flush(), 0);
        size_t total = 0;
        for (const auto& f : r.frames) {
            EXPECT_LE(f.size(), static_cast<size_t>(kBatchFrameWords));
            total += f.size();
        }
        EXPECT_EQ(total, 500 * row.words.size());
    }
}

TEST(BatchFrameTest, EmptyFlushSendsNothingAndFailedSendKeepsWords) {
    Recorder r;
    EXPECT_EQ(r.frame.Flush(), 0);
    EXPECT_TRUE(r.frames.empty());
    for (int i = 0; i < 15; ++i) r.frame.Append(Line2Words(kOpFastLine2, 2, 1, 3, 1), kSendAtSixty);
    r.answer = -1;
    // The send comes before the new line is stored, so on failure that line is not taken in and
    // the count stays at 60. The caller has to append it again.
    EXPECT_EQ(r.frame.Append(Line2Words(kOpFastLine2, 2, 9, 3, 9), kSendAtSixty), -1);
    EXPECT_EQ(r.frame.Flush(), -1);
    EXPECT_EQ(r.frame.count(), 60);
    r.answer = 0;
    EXPECT_EQ(r.frame.Flush(), 0);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0].size(), 60u);
}

TEST(BatchFrameTest, InnerCommandWords) {
    EXPECT_EQ(DelayTimeWords(-5)[1], 0);
    EXPECT_EQ(DelayTimeWords(3)[1], 60);
    // The delay is cut to 0x0FFFFFFF before the factor of 20, and the unsigned product wraps at 32
    // bits to 1073741804.
    EXPECT_EQ(DelayTimeWords(0x7FFFFFFF)[1], static_cast<int32_t>(0x0FFFFFFFu * 20u));
    // Voltages are held within 0 to 10000.
    EXPECT_EQ(ChangeVoltageWords(12000)[1], 10000);
    EXPECT_EQ(ChangeVoltageWords(-1)[1], 0);
    EXPECT_EQ(LaserModeWords(9)[1], 9);
    EXPECT_EQ(OutportDataWords(0xC00090, 1)[0], static_cast<int32_t>(kOpOutportData));
}

}  // namespace
