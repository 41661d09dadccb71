// Packing of the command record into the board's wire form, one case per opcode family.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "controller/BoardCommand.h"

namespace {

using kmx::board_command;
using kmx::MakeBoardCommand;
using kmx::pack_command;

// A refused command gives an empty list, which differs from the expected words of each case. The
// words are copied out because the view refers to the local frame, which ends with this function.
std::vector<uint32_t> Packed(const board_command& command, bool batch) {
    const auto frame = pack_command(command, batch);
    if (!frame) return {};
    return {frame->view().begin(), frame->view().end()};
}

// One command and the words expected for it when not batching. The first word is the packed
// opcode; the data words follow in the order in which they are sent.
struct PackCase {
    const char* name;
    board_command command;
    std::vector<uint32_t> words;
};

std::string CaseName(const testing::TestParamInfo<PackCase>& info) { return info.param.name; }

// Each entry of the table below runs through both tests, so a new opcode needs only one new row.
class PackCommand : public testing::TestWithParam<PackCase> {};

TEST_P(PackCommand, WritesTheBoardsLayout) { EXPECT_EQ(Packed(GetParam().command, false), GetParam().words); }

// The batch bit goes into the packed opcode only; the data words are the same.
TEST_P(PackCommand, MarksTheOpcodeWhileBatching) {
    // For con_pmove the first word 0x02010000 becomes 0x02010040.
    std::vector<uint32_t> expected = GetParam().words;
    expected[0] |= 0x40;
    EXPECT_EQ(Packed(GetParam().command, true), expected);
    // The opcode in the record must have the bit clear; if it were already set there, the
    // comparison above would prove nothing about batching.
    EXPECT_EQ(GetParam().command.opcode & 0x40, 0u);
}

// In fixed layouts the top byte of the first word is the number of data words: con_line2 has 0x03
// and three words after it. Variable layouts have 0x80 there and carry a count word instead.
// Folded axes go from the low byte up, so axes 2, 3, 4 give 0x00040302. Moves without a distance
// reduce their value to a direction: -7 becomes -1, while 9 and 0 become 1. Board floats hold the
// power of two in the top byte: 1.0 is 0x00000000, 2.0 is 0x01000000 and 0.5 is 0xFF000000.
INSTANTIATE_TEST_SUITE_P(
    Families, PackCommand,
    testing::Values(
        // Moves on one axis: axis, then distance or direction.
        PackCase{"con_pmove", MakeBoardCommand(kmx::kOpConPmove, {2, 100}), {0x02010000, 0x00000002, 0x00000064}},
        PackCase{"fast_vmove_direction", MakeBoardCommand(kmx::kOpFastVmove, {3, -7}), {0x02014100, 3, 0xFFFFFFFF}},
        PackCase{"con_hmove_zero_goes_forward", MakeBoardCommand(kmx::kOpConHmove, {4, 0}), {0x02010200, 4, 1}},
        // Two and three axes: the axes folded into one word, then their values.
        PackCase{"con_line2",
                 MakeBoardCommand(kmx::kOpConLine2, {2, 100, 3, -50}),
                 {0x03022000, 0x00000302, 0x00000064, 0xFFFFFFCE}},
        PackCase{
            "fast_vmove2", MakeBoardCommand(kmx::kOpFastVmove2, {3, 9, 2, -9}), {0x03024100, 0x0203, 1, 0xFFFFFFFF}},
        PackCase{"con_line3",
                 MakeBoardCommand(kmx::kOpConLine3, {2, 10, 3, -20, 4, 30}),
                 {0x04032000, 0x00040302, 10, 0xFFFFFFEC, 30}},
        PackCase{"fast_hmove3",
                 MakeBoardCommand(kmx::kOpFastHmove3, {4, -1, 3, 5, 2, 0}),
                 {0x04034200, 0x00020304, 0xFFFFFFFF, 1, 1}},
        PackCase{"arc_center",
                 MakeBoardCommand(kmx::kOpArcCenter, {2, 3, 500, -500}, {180.0}),
                 {0x04020300, 0x0302, 500, 0xFFFFFE0C, 0x07340000}},
        // Settings: axis with its small values in bytes, or axis and board floats.
        PackCase{"set_outmode", MakeBoardCommand(kmx::kOpSetOutmode, {4, 1, 0}), {0x01014101, 0x00000104}},
        PackCase{"set_home_mode", MakeBoardCommand(kmx::kOpSetHomeMode, {3, 2}), {0x01014001, 0x0203}},
        PackCase{"set_encoder_mode",
                 MakeBoardCommand(kmx::kOpSetEncoderMode, {2, 1, 3, 4}),
                 {0x02014201, 0x0102, 0x00040003}},
        PackCase{"set_maxspeed", MakeBoardCommand(kmx::kOpSetMaxspeed, {2}, {7500000.0}), {0x02014301, 2, 0x1664E1C0}},
        PackCase{"set_profile",
                 MakeBoardCommand(kmx::kOpSetProfile, {3}, {1.0, 2.0, 0.5}),
                 {0x04010101, 3, 0x00000000, 0x01000000, 0xFF000000}},
        PackCase{"set_vector_profile",
                 MakeBoardCommand(kmx::kOpSetVectorProfile, {}, {2.0, -1.0, 0.0}),
                 {0x03000301, 0x01000000, 0x00FFFFFF, 0x81000000}},
        PackCase{"set_s_section",
                 MakeBoardCommand(kmx::kOpSetSSection, {4}, {1.0, 2.0}),
                 {0x03004901, 4, 0x00000000, 0x01000000}},
        PackCase{
            "set_vector_conspeed", MakeBoardCommand(kmx::kOpSetVectorConspeed, {}, {2.0}), {0x01000201, 0x01000000}},
        PackCase{"trig_position", MakeBoardCommand(kmx::kOpTrigPosition, {2, 12345, 1}), {0x02000004, 0x0102, 12345}},
        // Stops name their axes in bytes.
        PackCase{"decel_stop", MakeBoardCommand(kmx::kOpDecelStop, {3}), {0x01010102, 3}},
        PackCase{"sudden_stop2", MakeBoardCommand(kmx::kOpSuddenStop2, {2, 4}), {0x01020002, 0x0402}},
        PackCase{"decel_stop3", MakeBoardCommand(kmx::kOpDecelStop3, {2, 3, 4}), {0x01030102, 0x00040302}},
        // Laser, output and self test.
        PackCase{"change_voltage", MakeBoardCommand(kmx::kOpChangeVoltage, {7500}), {0x01000706, 7500}},
        PackCase{"outport_data", MakeBoardCommand(kmx::kOpOutportData, {1, 0xFF}), {0x02000305, 1, 0xFF}},
        PackCase{"c_set_power",
                 MakeBoardCommand(kmx::kOpCSetPower, {1000, 9000, 1}, {1.0, 2.0}),
                 {0x05000E06, 1000, 9000, 0x00000000, 0x01000000, 1}},
        PackCase{"system_test",
                 MakeBoardCommand(kmx::kOpSystemTest, {7, 1, 2, 3, 4, 5, 6, 7, 8}),
                 {0x0A000107, 7, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
        // Variable length: the count word, then that many words.
        PackCase{
            "write_power_tab", MakeBoardCommand(kmx::kOpWritePowerTab, {3, 1, 0, 10000}), {0x80000B06, 3, 1, 0, 10000}},
        PackCase{"batch_frame", MakeBoardCommand(kmx::kOpBatchFrame, {2, 0x11, 0x22}), {0x80000906, 2, 0x11, 0x22}},
        PackCase{"empty_data_block", MakeBoardCommand(kmx::kOpWriteDataBlock, {0}), {0x80000106, 0}}),
    CaseName);

// All 512 data words are filled with 1 to 512 whatever the count says, so the tests vary the count
// alone. The data begins at index 9 of the record.
board_command DataBlock(int32_t count) {
    board_command command = MakeBoardCommand(kmx::kOpWriteDataBlock, {count});
    for (int i = 0; i < 512; ++i) command.w(9 + i) = i + 1;
    return command;
}

// The opcode, the count and 512 data words make 514. Checking the first and the last data word
// reveals a block that is shifted by one or cut short.
TEST(PackCommandFrame, FullDataBlockFillsTheLargestFrame) {
    const std::vector<uint32_t> words = Packed(DataBlock(512), false);
    ASSERT_EQ(words.size(), 514u);
    EXPECT_EQ(words[0], 0x80000106u);
    EXPECT_EQ(words[1], 512u);
    EXPECT_EQ(words[2], 1u);
    EXPECT_EQ(words[513], 512u);
}

TEST(PackCommandFrame, RefusesWhatNoFrameCanCarry) {
    // 513 is one more than the data block holds. Negative counts have to be refused before they
    // are used as a length, since as unsigned values they would be huge; INT32_MIN is included
    // because negating it overflows.
    for (const int32_t count : {513, -1, INT32_MIN}) EXPECT_FALSE(pack_command(DataBlock(count), false)) << count;
    // Neither this opcode nor the next is in the table of cases. The second has the 0x80 top byte
    // of the variable layouts, so that mark alone must not be enough for a command to be packed.
    EXPECT_FALSE(pack_command(MakeBoardCommand(0x01FF0001, {2}), false));
    EXPECT_FALSE(pack_command(MakeBoardCommand(0x80000206, {0}), false));
}

}  // namespace
