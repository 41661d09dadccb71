/*
 * Packs short board commands into one frame and hands it to a sender callback. The word builders
 * lay out an opcode with its data, Append copies the result behind the words already held, and
 * Flush passes everything on. A caller must end with Flush, because Append sends only when a later
 * command finds the count at its limit.
 */
#include "controller/BatchFrame.h"

#include <algorithm>

#include "controller/BoardFloat.h"
#include "controller/BoardOpcodes.h"

namespace kmx {

int BatchFrame::Append(std::span<const int32_t> command, int sendAt) {
    // With a limit of 62, a count of 61 still takes a two-word command and becomes 63, while a
    // count of 62 is sent first.
    if (count_ >= sendAt && Flush() != 0) return -1;
    if (count_ + static_cast<int>(command.size()) > kBatchFrameWords) return -1;
    std::copy(command.begin(), command.end(), words_.begin() + count_);
    count_ += static_cast<int>(command.size());
    return 0;
}

int BatchFrame::Flush() {
    if (count_ == 0) return 0;
    if (sender_(words()) != 0) return -1;
    count_ = 0;
    return 0;
}

std::array<int32_t, 2> VectorConspeedWords(double speed) {
    return {static_cast<int32_t>(kOpSetVectorConspeed), ieee_to_dsp_float(speed)};
}

std::array<int32_t, 4> Line2Words(uint32_t opcode, int axisA, int distanceA, int axisB, int distanceB) {
    // Both axes share one word, axisB in the second byte: axes 2 and 3 give 0x302.
    return {static_cast<int32_t>(opcode), axisA | (axisB << 8), distanceA, distanceB};
}

std::array<int32_t, 4> VectorProfileWords(double start, double maximum, double acceleration) {
    return {static_cast<int32_t>(kOpSetVectorProfile), ieee_to_dsp_float(start), ieee_to_dsp_float(maximum),
            ieee_to_dsp_float(acceleration)};
}

std::array<int32_t, 2> LaserModeWords(int mode) { return {static_cast<int32_t>(kOpSetLaserMode), mode}; }

std::array<int32_t, 2> RampFlagWords(int flag) { return {static_cast<int32_t>(kOpSetRampFlag), flag}; }

std::array<int32_t, 2> ChangeVoltageWords(int power) {
    return {static_cast<int32_t>(kOpChangeVoltage), std::clamp(power, 0, 10000)};
}

std::array<int32_t, 2> DelayTimeWords(int t) {
    // The top of the range times 20 passes 32 bits; the board takes the word as it wraps.
    const uint32_t ticks = static_cast<uint32_t>(std::clamp(t, 0, 0x0FFFFFFF)) * 20u;
    return {static_cast<int32_t>(kOpDelayTime), static_cast<int32_t>(ticks)};
}

std::array<int32_t, 3> OutportDataWords(int port, int value) {
    return {static_cast<int32_t>(kOpOutportData), port, value};
}

}  // namespace kmx
