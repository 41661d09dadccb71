/*
 * Turns a command record into the words sent to the board. pack_command writes the opcode, then
 * either copies the counted data of a variable-length record or finds the opcode in a constant
 * table, whose entry says how each data word is made from the record. A new fixed-length opcode
 * therefore needs a table entry, and a compile-time check holds each entry to the word count in
 * the opcode's top byte. There is no mutable shared state, so calls do not depend on each other.
 */
#include "controller/BoardCommand.h"

#include <algorithm>

#include "controller/BoardFloat.h"

namespace kmx {

namespace {

// How one packed data word is made from the record.
struct PackedField {
    // Missing marks the unused places of a layout.
    enum Kind : uint8_t { Missing, Word, Float, Direction, AxisBytes, Zero } kind = Missing;
    // Record words (Word, Direction, AxisBytes: up to three, 0 for none) or the double's number.
    uint8_t a = 0, b = 0, c = 0;
};

constexpr PackedField W(uint8_t word) { return {PackedField::Word, word}; }
// n counts doubles from 1, not record words; a double fills two words of the record but only one
// on the wire.
constexpr PackedField D(uint8_t n) { return {PackedField::Float, n}; }
constexpr PackedField Dir(uint8_t word) { return {PackedField::Direction, word}; }
// Words a | b << 8 | c << 16: the axes of a command that names several, or an axis with its
// small settings.
constexpr PackedField Bytes(uint8_t a, uint8_t b, uint8_t c = 0) { return {PackedField::AxisBytes, a, b, c}; }
// Unlike Missing, this counts as a used field, so its word is sent.
constexpr PackedField Zero() { return {PackedField::Zero}; }

// Set by the longest layout, kOpSystemTest with its ten data words.
constexpr int kMaxFixedFields = 10;

struct PackedLayout {
    board_opcode opcode;
    std::array<PackedField, kMaxFixedFields> fields;
};

// Two- and three-axis records lie as axis, value, axis, value, ...: axes in w8, w10, w12.
constexpr std::array<PackedField, kMaxFixedFields> TwoAxes(PackedField (*value)(uint8_t)) {
    return {Bytes(8, 10), value(9), value(11)};
}
// With axes 2, 3 and 4 the first word is 2 | 3 << 8 | 4 << 16 = 0x00040302; w9, w11 and w13 follow
// as a word each, which makes four data words.
constexpr std::array<PackedField, kMaxFixedFields> ThreeAxes(PackedField (*value)(uint8_t)) {
    return {Bytes(8, 10, 12), value(9), value(11), value(13)};
}

// Entries are found by opcode, so their order is free; the order of the fields inside an entry is
// the order on the wire.
constexpr PackedLayout kLayouts[] = {
    {kOpSetVectorConspeed, {D(1)}},
    {kOpSetScanStep, {W(8)}},
    {kOpSetScanStartpos, {W(8)}},
    {kOpSetScanBacklash, {W(8)}},
    {kOpSetLaserMode, {W(8)}},
    {kOpChangeVoltage, {W(8)}},
    {kOpDelayTime, {W(8)}},
    {kOpSetPowerMode, {W(8)}},
    {kOpSetPwmFrq, {W(8)}},
    {kOpSetEllipseRatio, {D(1)}},
    {kOpSetRampFlag, {W(8)}},
    {kOpSetSCurve, {Bytes(8, 9)}},
    {kOpSwitchBacklash, {Bytes(8, 9)}},
    {kOpSuddenStop, {W(8)}},
    {kOpMoveResume, {W(8)}},
    {kOpDecelStop, {W(8)}},
    {kOpMovePause, {W(8)}},
    {kOpSetHomeMode, {Bytes(8, 9)}},
    {kOpSetOutmode, {Bytes(8, 9, 10)}},
    {kOpSetGetposMode, {Bytes(8, 9)}},
    {kOpSetLevelSprt, {Bytes(8, 9)}},
    {kOpSetSignalIn, {Bytes(8, 9)}},
    {kOpSuddenStop2, {Bytes(8, 9)}},
    {kOpDecelStop2, {Bytes(8, 9)}},
    {kOpSuddenStop3, {Bytes(8, 9, 10)}},
    {kOpDecelStop3, {Bytes(8, 9, 10)}},
    {kOpTrigPosition, {Bytes(8, 10), W(9)}},
    {kOpWriteData, {W(8), W(9)}},
    {kOpOutportData, {W(8), W(9)}},
    {kOpSetAxisRatio, {W(8), D(1)}},
    {kOpSetBacklash, {W(8), W(9)}},
    {kOpSetCmdCounter, {W(8), W(9)}},
    {kOpConPmove, {W(8), W(9)}},
    {kOpSetConspeed, {W(8), D(1)}},
    {kOpConVmove, {W(8), Dir(9)}},
    {kOpConHmove, {W(8), Dir(9)}},
    {kOpFastPmove, {W(8), W(9)}},
    {kOpFastVmove, {W(8), Dir(9)}},
    {kOpFastHmove, {W(8), Dir(9)}},
    {kOpSetEncoderMode, {Bytes(8, 9), Bytes(10, 0, 11)}},  // the second word is w10 | w11 << 16
    {kOpSetMaxspeed, {W(8), D(1)}},
    {kOpSetAbsPos, {W(8), W(9)}},
    {kOpSetVectorProfile, {D(1), D(2), D(3)}},
    {kOpSetSSection, {W(8), D(1), D(2)}},
    {kOpConPmove2, TwoAxes(W)},
    {kOpConVmove2, TwoAxes(Dir)},
    {kOpConHmove2, TwoAxes(Dir)},
    {kOpConLine2, TwoAxes(W)},
    {kOpFastPmove2, TwoAxes(W)},
    {kOpFastVmove2, TwoAxes(Dir)},
    {kOpFastHmove2, TwoAxes(Dir)},
    {kOpFastLine2, TwoAxes(W)},
    {kOpSetProfile, {W(8), D(1), D(2), D(3)}},
    {kOpArcCenter, {Bytes(8, 9), W(10), W(11), D(1)}},
    {kOpFastArcCenter, {Bytes(8, 9), W(10), W(11), D(1)}},
    {kOpConPmove3, ThreeAxes(W)},
    {kOpConVmove3, ThreeAxes(Dir)},
    {kOpConHmove3, ThreeAxes(Dir)},
    {kOpConLine3, ThreeAxes(W)},
    {kOpFastPmove3, ThreeAxes(W)},
    {kOpFastVmove3, ThreeAxes(Dir)},
    {kOpFastHmove3, ThreeAxes(Dir)},
    {kOpFastLine3, ThreeAxes(W)},
    {kOpCSetPower, {W(8), W(9), D(1), D(2), W(10)}},
    // The board reads ten words but the command has nine values; the tenth goes as 0.
    {kOpSystemTest, {W(8), W(9), W(10), W(11), W(12), W(13), W(14), W(15), W(16), Zero()}},
};

// Each layout fills exactly the data words that its opcode announces.
constexpr bool LayoutsMatchOpcodes() {
    for (const PackedLayout& layout : kLayouts) {
        int used = 0;
        while (used < kMaxFixedFields && layout.fields[used].kind != PackedField::Missing) ++used;
        // A field behind a gap would not be counted above, so it is refused here rather than
        // silently lost.
        for (int i = used; i < kMaxFixedFields; ++i)
            if (layout.fields[i].kind != PackedField::Missing) return false;
        // kOpSetProfile, 0x04010101, announces 4 words in its top byte, and W(8), D(1), D(2), D(3)
        // fill 4.
        if (used != FixedDataWords(layout.opcode)) return false;
    }
    return true;
}
static_assert(LayoutsMatchOpcodes());

const PackedLayout* FindLayout(board_opcode opcode) {
    for (const PackedLayout& layout : kLayouts)
        if (layout.opcode == opcode) return &layout;
    return nullptr;
}

// Word 0 means that the byte is absent. The value is not masked, so it has to lie in 0..255: a
// larger or negative one would run into the neighbouring bytes.
uint32_t Byte(const board_command& command, uint8_t word, int shift) {
    return word == 0 ? 0 : static_cast<uint32_t>(command.w(word)) << shift;
}

int32_t PackField(const board_command& command, const PackedField& field) {
    switch (field.kind) {
    case PackedField::Word:
        return command.w(field.a);
    case PackedField::Float:
        return ieee_to_dsp_float(command.D(field.a));
    case PackedField::Direction:
        // Only the sign counts: -5 goes as -1, while 0 and 7 both go as 1.
        return command.w(field.a) < 0 ? -1 : 1;
    case PackedField::AxisBytes:
        return static_cast<int32_t>(Byte(command, field.a, 0) | Byte(command, field.b, 8) | Byte(command, field.c, 16));
    case PackedField::Zero:
    case PackedField::Missing:
        return 0;
    }
    return 0;
}

}  // namespace

// Arguments beyond the record's room are dropped, and places without an argument stay 0. The
// integers {2, 1, 0} become w8 = 2, w9 = 1, w10 = 0.
board_command MakeBoardCommand(board_opcode opcode, std::initializer_list<int32_t> integers,
                               std::initializer_list<double> doubles) {
    board_command command;
    command.opcode = opcode;
    std::copy_n(integers.begin(), std::min(integers.size(), command.integers.size()), command.integers.begin());
    std::copy_n(doubles.begin(), std::min(doubles.size(), command.doubles.size()), command.doubles.begin());
    return command;
}

std::optional<PackedFrame> pack_command(const board_command& command, bool batchFlag) {
    PackedFrame frame;
    // The batch bit enters the frame alone: 0x02010000 goes out as 0x02010040. The lookup below
    // needs the record's plain opcode, since the table holds no opcode with that bit.
    frame.words[0] = static_cast<int32_t>(command.opcode | (batchFlag ? kBatchBit : 0));
    // Has to come before FixedDataWords, which would take the variable-length mark for 128 data
    // words.
    if (IsVariableLength(command.opcode)) {
        // All four variable-length commands carry their count in w8 and the data from w9.
        const board_opcode known[] = {kOpWriteDataBlock, kOpBatchFrame, kOpWritePowerData, kOpWritePowerTab};
        if (std::find(std::begin(known), std::end(known), command.opcode) == std::end(known)) return std::nullopt;
        const int32_t count = command.w(8);
        // At the limit of 512 the opcode, the count and the data fill the frame's 514 words
        // exactly.
        if (count < 0 || count > kMaxVariableDataWords) return std::nullopt;
        frame.words[1] = count;
        std::copy_n(command.integers.begin() + 1, count, frame.words.begin() + 2);
        frame.size = count + 2;
        return frame;
    }
    const PackedLayout* layout = FindLayout(command.opcode);
    if (!layout) return std::nullopt;
    const int dataWords = FixedDataWords(command.opcode);
    // The compile-time check guarantees a field for each announced word, so the index stays inside
    // the layout.
    for (int i = 0; i < dataWords; ++i) frame.words[1 + i] = PackField(command, layout->fields[i]);
    frame.size = 1 + dataWords;
    return frame;
}

}  // namespace kmx
