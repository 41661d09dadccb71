// The exports that read positions, status bits, inputs and data words, and set the outputs.
#include <algorithm>
#include <atomic>

#include "controller/BoardChannel.h"
#include "controller/BoardFloat.h"
#include "controller/CutPacking.h"
#include "controller/ExportChecks.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

// Selectors and ports are passed on unchanged as the index of a register read or the port word of
// an output command.
constexpr int kInputSelector = 0xA00000;
constexpr int kExtendedInputSelector = 0xC00000;
constexpr int kOutputPort = 0x900000;
constexpr int kMiStatusAxis = 4;
constexpr int kMiInputMask = 0x3F;
constexpr int kSelfTestValues = 8;
constexpr int kSelfTestMaximum = 10000;

// The cast to unsigned keeps later right shifts free of sign bits: 0x84000000 >> 24 gives 0x84,
// not a negative number.
uint32_t StatusWord(int axis) { return static_cast<uint32_t>(read_board_register(kRegStatus, axis)); }
int Bit(uint32_t word, int bit) { return static_cast<int>((word >> bit) & 1u); }

int ReadPosition(int reg, int axis, int* pos) {
    // A null pointer is refused before anything is written. After that the target is zeroed ahead
    // of the axis check, so a failed call leaves 0 there and not an old position.
    if (!pos) return -1;
    *pos = 0;
    if (check_axis(axis) != 0) return -1;
    *pos = read_board_register(reg, axis);
    return 0;
}

// A status bit as 1 or 0; `failed` for a closed board or a bad axis.
int StatusBit(int axis, int bit, int failed = -1) {
    if (check_axis(axis) != 0) return failed;
    return Bit(StatusWord(axis), bit);
}

// Two status bits as the pair rule gives it: both, only the high one, only the low one, none.
int StatusPair(int axis, int lowBit, int both, int highOnly, int lowOnly, int failed) {
    if (check_axis(axis) != 0) return failed;
    // The word is read once and both bits are taken from it, so the pair belongs to one moment;
    // two reads could mix an old bit with a new one.
    const uint32_t word = StatusWord(axis);
    const bool low = Bit(word, lowBit) != 0, high = Bit(word, lowBit + 1) != 0;
    if (low && high) return both;
    if (high) return highOnly;
    return low ? lowOnly : 0;
}

int InputBit(int selectorReg, int selector, int bit, int lastBit) {
    // Axis 2 is a valid axis, so this check fails only for the state of the board. Bits are
    // numbered from 1, and bit 1 is tested as bit 0 of the register.
    if (check_axis(2) != 0 || bit < 1 || bit > lastBit) return -1;
    return Bit(static_cast<uint32_t>(read_board_register(selectorReg, selector)), bit - 1);
}

int InputWord(int selectorReg, int selector) {
    if (check_axis(2) != 0) return -1;
    return read_board_register(selectorReg, selector) & kWordMask;
}

// Sets or clears a bit of an output shadow.
int ShadowBit(std::atomic<int>& shadow, int bit, int on) {
    // Here the bit counts from 0; the callers have already taken 1 off their argument.
    const int mask = 1 << bit;
    // The fetch calls return the value from before the change, so the mask is applied again to get
    // the new word: shadow 5 with bit 1 switched on returns 5 | 2 = 7. Being atomic, two threads
    // changing different bits do not lose each other's change in the shadow.
    return (on != 0 ? shadow.fetch_or(mask) | mask : shadow.fetch_and(~mask) & ~mask) & kWordMask;
}

int SendExtendedOutputs(int value) {
    // While a cut is being packed the change goes into the batch frame, so that it keeps its place
    // among the packed lines; sent directly it would not be tied to them.
    return CutPackingActive() ? mc_outport_data(kExtendedOutputPort, value) : outport_data(kExtendedOutputPort, value);
}

}  // namespace

extern "C" {

int get_abs_pos(int axis, int* pos) { return ReadPosition(kRegAbsolutePosition, axis, pos); }
int get_rel_pos(int axis, int* pos) { return ReadPosition(kRegRelativePosition, axis, pos); }
int get_encoder(int axis, int* pos) { return ReadPosition(kRegEncoder, axis, pos); }

double get_rate(int axis) {
    if (check_axis(axis) != 0) return -1.0;
    return dsp_to_ieee_float(read_board_register(kRegRate, axis));
}

int get_status(int axis) {
    if (check_axis(axis) != 0) return 0;
    // Bits 24 to 31 move down to 0 to 7. A result of 0x45 thus means moving (bit 30), home (bit
    // 26) and the negative limit (bit 24).
    return static_cast<int>(StatusWord(axis) >> 24);
}
int check_status(int axis) { return get_status(axis); }

int check_status32(int axis) {
    if (check_axis(axis) != 0) return 0;
    return static_cast<int>(StatusWord(axis));
}

int check_alarm(int axis) { return StatusBit(axis, 15); }
int check_home(int axis) { return StatusBit(axis, 26); }
// Bit 24 alone gives -1 and bit 25 alone gives 1. As -1 is a real answer here, a failed check has
// -2 for itself.
int check_limit(int axis) { return StatusPair(axis, 24, 2, 1, -1, -2); }
int check_SD(int axis) { return StatusPair(axis, 2, 2, 1, -1, -1); }
int check_EncA(int axis) { return StatusBit(axis, 22); }
int check_EncB(int axis) { return StatusBit(axis, 23); }
int check_EncZ(int axis) { return StatusBit(axis, 20); }

int checkin_bit(int, int bit) { return InputBit(kRegInputs, kInputSelector, bit, 16); }
int checkin_byte(int) { return InputWord(kRegInputs, kInputSelector); }
int checkin_bit_ex(int, int bit) { return InputBit(kRegExtendedInputs, kExtendedInputSelector, bit, 8); }
int checkin_byte_ex(int) { return InputWord(kRegExtendedInputs, kExtendedInputSelector); }

int mi_checkin_bit(int bit) {
    // These inputs count from 0, unlike those of checkin_bit, and they are the low six bits of
    // axis 4's status word.
    if (check_axis(2) != 0 || bit < 0 || bit > 5) return -1;
    return Bit(StatusWord(kMiStatusAxis), bit);
}

int mi_checkin_byte(void) {
    if (check_axis(2) != 0) return -1;
    return static_cast<int>(StatusWord(kMiStatusAxis)) & kMiInputMask;
}

int outport_bit(int, int bit, int on) {
    if (check_axis(2) != 0 || bit < 1 || bit > 16) return -1;
    // The port takes a whole word, so the other fifteen bits come from the shadow. Bit 16 becomes
    // shift 15.
    return outport_data(kOutputPort, ShadowBit(State().output_shadow, bit - 1, on));
}

int outport_byte(int, int value) {
    if (check_axis(2) != 0) return -1;
    // Replacing the shadow makes this word the base for the next outport_bit call.
    State().output_shadow = value & kWordMask;
    return outport_data(kOutputPort, value & kWordMask);
}

int outport_bit_ex(int, int bit, int on) {
    if (check_axis(2) != 0 || bit != 1) return -1;
    return SendExtendedOutputs(ShadowBit(State().extended_output_shadow, 0, on));
}

int outport_byte_ex(int, int value) {
    if (check_axis(2) != 0) return -1;
    State().extended_output_shadow = value & kWordMask;
    return SendExtendedOutputs(value & kWordMask);
}

// Sends the value as given and leaves both shadows untouched, so a later outport_bit builds its
// word from the shadow and not from what was sent here.
int outport_data(int port, int value) {
    if (check_axis(2) != 0) return -1;
    return PostCommand(kOpOutportData, {port, value});
}

int read_data(int index) {
    if (check_axis(2) != 0) return -1;
    return read_board_register(kRegDataWord, index);
}

int write_data(int index, int value) {
    if (check_axis(2) != 0) return -1;
    return PostCommand(kOpWriteData, {index, value});
}

int system_test(int parameter, const int* values) {
    if (check_axis(2) != 0 || !values) return -1;
    board_command command = MakeBoardCommand(kOpSystemTest, {std::clamp(parameter, 0, kSelfTestMaximum)});
    // The caller must supply eight readable words; they land in command words 9 to 16.
    for (int i = 0; i < kSelfTestValues; ++i) command.w(9 + i) = values[i];
    return post_command(&command);
}

}  // extern "C"
