// The laser, power and raster exports: what each sends, and what the board makes of it.
#include <cmath>
#include <limits>
#include <numeric>

#include "tests/controller/QueueFixture.h"

#include "controller/BoardFloat.h"
#include "controller/BoardOpcodes.h"
#include "controller/RasterPacking.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using kmx::testing::OpenBoardTest;
using Words = std::vector<uint32_t>;

// Batch flag off: each export's frames are on channel 2 when it returns.
class LaserExports : public OpenBoardTest {
protected:
    void SetUp() override {
        OpenBoardTest::SetUp();
        set_batch_flag(0);
    }
    // Returns the words of the frames traced so far, in order. The trace grows through a case, so
    // a second call is checked after ClearTrace.
    static std::vector<Words> Sent() {
        std::vector<Words> frames;
        for (const auto& record : Records(drv::TraceKind::Frame)) frames.push_back(record.words);
        return frames;
    }
};

// One call and the frame it should produce. The calls are lambdas without captures, which convert
// to plain function pointers.
struct SettingCase {
    const char* name;
    int (*call)();
    int result;
    Words frame;  // empty: nothing sent
};

class LaserSettings : public LaserExports, public ::testing::WithParamInterface<SettingCase> {};

// Each call must send exactly one frame or none. A refused value therefore has to leave the trace
// empty as well as return its error.
TEST_P(LaserSettings, SendTheirClampedWord) {
    EXPECT_EQ(GetParam().call(), GetParam().result);
    const auto sent = Sent();
    if (GetParam().frame.empty()) {
        EXPECT_TRUE(sent.empty());
    } else {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], GetParam().frame);
    }
}

using kmx::testing::kNaN;

// The PWM word is 60,000,000 divided by the frequency: 20000 gives 3000 (0xBB8) and 600000 gives
// 100. Out-of-range frequencies and NaN are refused, while the other settings are clamped and
// sent. A delay is multiplied by 20, so 3 becomes 60 (0x3C). A scan step is sent as one less and
// held within 0 to 255, so 5 becomes 4, 0 stays 0 and 1000 becomes 255. A backlash loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, LaserSettings,
    ::testing::Values(
        SettingCase{"PwmTwentyKilohertz", [] { return set_pwm_frq(20000.0); }, 0, {0x01000D06, 0x00000BB8}},
        SettingCase{"PwmTop", [] { return set_pwm_frq(600000.0); }, 0, {0x01000D06, 100}},
        SettingCase{"PwmAboveTop", [] { return set_pwm_frq(600000.5); }, -1, {}},
        SettingCase{"PwmFiveHertz", [] { return set_pwm_frq(5.0); }, -1, {}},
        SettingCase{"PwmNaN", [] { return set_pwm_frq(kNaN); }, -1, {}},
        SettingCase{"PwmBelowOne", [] { return set_pwm_frq(0.5); }, -1, {}},
        SettingCase{"DelayThree", [] { return delay_time(3); }, 0, {0x01000806, 0x0000003C}},
        SettingCase{"DelayNegative", [] { return delay_time(-7); }, 0, {0x01000806, 0}},
        SettingCase{"LaserModeHigh", [] { return set_laser_mode(9); }, 0, {0x01000606, 4}},
        SettingCase{"LaserModeNegative", [] { return set_laser_mode(-1); }, 0, {0x01000606, 0}},
        SettingCase{"PowerHigh", [] { return change_voltage(12000); }, 0, {0x01000706, 10000}},
        SettingCase{"PowerModeHigh", [] { return set_power_mode(7); }, 0, {0x01000C06, 3}},
        SettingCase{"ScanStepZero", [] { return set_scan_step(0); }, 0, {0x01000206, 0}},
        SettingCase{"ScanStepFive", [] { return set_scan_step(5); }, 0, {0x01000206, 4}},
        SettingCase{"ScanStepHuge", [] { return set_scan_step(1000); }, 0, {0x01000206, 255}},
        SettingCase{"ScanStartNegative", [] { return set_scan_startpos(-4); }, 0, {0x01000306, 0}},
        SettingCase{"ScanBacklash", [] { return set_scan_backlash(-12); }, 0, {0x01000406, 12}},
        SettingCase{"DataBlockNothing", [] { return write_data_block(0, nullptr); }, 0, {}},
        SettingCase{"PowerTabNull", [] { return write_power_tab(3, 2, nullptr); }, -1, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(LaserExports, PowerTableClampsAndAlwaysNamesTableOne) {
    const int entries[] = {-5, 12000, 500};
    EXPECT_EQ(write_power_tab(7, 3, entries), 0);
    ASSERT_EQ(Sent().size(), 1u);
    // The second word counts what follows: the table number and three entries make 4. Table 7 was
    // asked for, yet 1 is sent, and the entries are held within 0 to 10000.
    EXPECT_EQ(Sent()[0], (Words{0x80000B06, 4, 1, 0, 10000, 500}));
    std::vector<int> many(300, 42);
    SimulatedBoard::ClearTrace();
    // Only 256 entries fit. The cut table is still sent, with a count of 257 including the table
    // number, and -1 tells the caller that entries were dropped.
    EXPECT_EQ(write_power_tab(1, 300, many.data()), -1);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0][1], 257u);
    const auto laser = SimulatedBoard::Laser();
    EXPECT_EQ(laser.powerTableNumber, 1);
    EXPECT_EQ(laser.powerTable, std::vector<int32_t>(256, 42));
}

TEST_F(LaserExports, DataBlocksStopAfterTheLastWord) {
    std::vector<int> words(600);
    std::iota(words.begin(), words.end(), 1);
    EXPECT_EQ(write_data_block(600, words.data()), 0);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& frame : sent) {
        // A frame is an opcode, a count and 512 data words, 514 in all, even when the data runs
        // out earlier.
        ASSERT_EQ(frame.size(), 514u);
        EXPECT_EQ(frame[0], 0x80000106u);
        EXPECT_EQ(frame[1], 512u);
    }
    EXPECT_EQ(sent[1][2], 513u);
    // The second block carries the remaining 600 - 512 = 88 words at indexes 2 to 89. The rest is
    // zero filled.
    EXPECT_EQ(sent[1][89], 600u);
    EXPECT_EQ(sent[1][90], 0u);
    EXPECT_EQ(sent[1][513], 0u);
    const auto bitmap = SimulatedBoard::Laser().bitmapWords;
    ASSERT_EQ(bitmap.size(), 1024u);
    EXPECT_TRUE(std::equal(words.begin(), words.end(), bitmap.begin()));
    // A line longer than the buffer: its first 2048 words go, in four blocks.
    std::vector<int> longLine(3000, 1);
    SimulatedBoard::ClearTrace();
    EXPECT_EQ(write_data_block(3000, longLine.data()), -1);
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(LaserExports, PowerDataStartsWithItsRuns) {
    const unsigned char bytes[] = {7, 7, 7, 9};
    EXPECT_EQ(write_power_data(4, bytes), 0);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 514u);
    // Each run takes two bytes, the value and then its length, packed from the low byte up. Three
    // 7s and one 9 give 07 03 09 01, which reads as 0x01090307.
    EXPECT_EQ((Words{sent[0][0], sent[0][1], sent[0][2], sent[0][3]}), (Words{0x80000A06, 0x200, 0x01090307, 0}));
}

// One line of power bytes, the expected return code and the number of frames it should take.
struct PowerLineCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
    size_t blocks;
};

class PowerLines : public LaserExports, public ::testing::WithParamInterface<PowerLineCase> {};

// No two neighbours are equal, so each byte becomes a run of its own and the packed line is twice
// as long as the input.
std::vector<uint8_t> Alternating(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i % 2 == 0 ? 10 : 200);
    return bytes;
}

// Builds nine runs of 1, 38, 75 and so on up to 297 bytes. The last two are longer than the 255 a
// length byte can hold, so they must be split.
std::vector<uint8_t> Mixed() {
    std::vector<uint8_t> bytes;
    for (int run = 1; run < 300; run += 37)
        bytes.insert(bytes.end(), static_cast<size_t>(run), static_cast<uint8_t>(run));
    // The runs add up to 1341 bytes; this cuts them to 1340, a whole number of words.
    bytes.resize(bytes.size() / 4 * 4, 3);
    return bytes;
}

// The board decodes each line back to the bytes sent; bytes that do not fill a whole word come
// back followed by zeros.
TEST_P(PowerLines, DecodeBackToTheBytes) {
    const PowerLineCase& c = GetParam();
    EXPECT_EQ(write_power_data(static_cast<unsigned>(c.bytes.size()), c.bytes.data()), c.result);
    EXPECT_EQ(Sent().size(), c.blocks);
    const auto lines = SimulatedBoard::Laser().powerLines;
    // A line that did not fit is checked by its result and block count only, since its end was not
    // sent.
    if (c.result != 0) return;
    ASSERT_EQ(lines.size(), 1u);
    std::vector<uint8_t> expected = c.bytes;
    // Rounds up to whole words, so five bytes are expected back as eight, the last three being
    // zero.
    expected.resize((expected.size() + 3) / 4 * 4, 0);
    EXPECT_EQ(lines[0], expected);
}

// The block counts follow from two bytes per run and 2048 bytes per block. 1200 alternating bytes
// pack to 2400 and need two blocks; 8192 pack to 16384 and fill eight exactly. Four bytes more no
// longer fit, so eight blocks still go out but the result is -1.
INSTANTIATE_TEST_SUITE_P(Table, PowerLines,
                         ::testing::Values(PowerLineCase{"SixHundredEqual", std::vector<uint8_t>(600, 77), 0, 1},
                                           PowerLineCase{"LengthFive", {1, 2, 3, 4, 5}, 0, 1},
                                           PowerLineCase{"Mixed", Mixed(), 0, 1},
                                           PowerLineCase{"AlternatingTwoBlocks", Alternating(1200), 0, 2},
                                           PowerLineCase{"AlternatingFull", Alternating(8192), 0, 8},
                                           PowerLineCase{"AlternatingBeyondFull", Alternating(8196), -1, 8}),
                         [](const auto& info) { return info.param.name; });

TEST(PowerPacking, SixHundredEqualBytesMakeThreeRuns) {
    const std::vector<uint8_t> bytes(600, 0x33);
    const PackedPowerLine line = PackPowerRuns(bytes);
    EXPECT_TRUE(line.complete);
    // A run length is one byte, so 600 splits into 255, 255 and 90 (0x5A). The odd third run
    // leaves the upper half of the last word zero.
    EXPECT_EQ(line.words, (std::vector<int32_t>{static_cast<int32_t>(0xFF33FF33u), 0x5A33}));
}

// Powers clamped and put in order, speeds put in order, the mode 0 or 1.
TEST_F(LaserExports, SpeedPowerIsOrdered) {
    EXPECT_EQ(c_set_power(12000, -5, 300.0, 100.0, 5), 0);
    ASSERT_EQ(Sent().size(), 1u);
    const Words frame = Sent()[0];
    ASSERT_EQ(frame.size(), 6u);
    EXPECT_EQ((Words{frame[0], frame[1], frame[2], frame[5]}), (Words{0x05000E06, 0, 10000, 1}));
    // The speeds travel in the board's own float format, so they are converted back before the
    // comparison.
    EXPECT_EQ(dsp_to_ieee_float(static_cast<int32_t>(frame[3])), 100.0);
    EXPECT_EQ(dsp_to_ieee_float(static_cast<int32_t>(frame[4])), 300.0);
    EXPECT_EQ(SimulatedBoard::Laser().speedPower[1], 10000);
}

// In cut packing the laser settings go into the frame unclamped (the power is clamped there).
TEST_F(LaserExports, CutPackingTakesTheLaserSettings) {
    set_batch_flag(1);
    mc_begin_cut();
    EXPECT_EQ(set_laser_mode(9), 0);
    EXPECT_EQ(change_voltage(-3), 0);
    EXPECT_EQ(delay_time(2), 0);
    // The settings are only collected while the cut is open; mc_end_cut sends them together.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(mc_end_cut(), 0);
    // Waits for the frame and also for the board to go idle, because the laser state read below
    // changes only when the board carries out the commands.
    ASSERT_TRUE(WaitFor([] { return !FramesOf(1, kOpBatchFrame | kBatchBit).empty() && !SimulatedBoard::Busy(); }));
    EXPECT_EQ(FramesOf(1, kOpBatchFrame | kBatchBit)[0].words,
              (Words{0x80000946, 6, 0x01000606, 9, 0x01000706, 0, 0x01000806, 40}));
    const auto laser = SimulatedBoard::Laser();
    EXPECT_EQ(laser.mode, 9);
    EXPECT_EQ(laser.delayTicks, 40u);
}

}  // namespace
