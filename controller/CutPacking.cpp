// Cut packing and the batch frame exports.
#include "controller/CutPacking.h"

#include <algorithm>
#include <mutex>

#include "controller/BatchFrame.h"
#include "controller/ExportChecks.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

// One frame shared by every packing export. Whatever it sends through SendBatchWords during Append
// or Flush goes out with the mutex held, so nothing on the posting path may lock this mutex again:
// std::mutex is not recursive.
struct CutFrame {
    std::mutex mutex;
    BatchFrame frame{SendBatchWords};
};

CutFrame& Cut() {
    static CutFrame cut;
    return cut;
}

// Appends an inner command; with the board closed nothing is packed, so nothing waits to go
// out when it opens again.
int Pack(std::span<const int32_t> words, int sendAt) {
    if (check_axis(2) != 0) return -1;
    CutFrame& cut = Cut();
    std::lock_guard lock(cut.mutex);
    return cut.frame.Append(words, sendAt);
}

int PackLine(board_opcode opcode, int axisA, int distanceA, int axisB, int distanceB) {
    // A line that moves neither axis succeeds without being packed or counted.
    if (distanceA == 0 && distanceB == 0) return 0;
    if (Pack(Line2Words(opcode, axisA, distanceA, axisB, distanceB), kSendAtSixty) != 0) return -1;
    // Counted per line, not per frame, since the frame later goes out under a single opcode. A
    // line that failed to pack is not counted.
    ++State().batch_counter;
    return 0;
}

}  // namespace

namespace kmx {

int SendBatchWords(std::span<const int32_t> words) {
    if (check_axis(2) != 0) return -1;
    board_command command;
    command.opcode = kOpBatchFrame;
    // Held to the frame size: a span of 70 words goes out as its first 64, with 64 in w(8).
    const int count = std::min(static_cast<int>(words.size()), kBatchFrameWords);
    command.w(8) = count;
    std::copy_n(words.begin(), count, command.integers.begin() + 1);
    return post_command(&command);
}

bool CutPackingActive() { return State().cut_packing; }

// Leaves batch_counter alone, unlike DiscardCutPackingWords, because post_command zeroes it when
// the stop itself is posted.
void EndCutPacking() {
    State().cut_packing = false;
    CutFrame& cut = Cut();
    std::lock_guard lock(cut.mutex);
    cut.frame.Discard();
}

void DiscardCutPackingWords() {
    CutFrame& cut = Cut();
    std::lock_guard lock(cut.mutex);
    // The dropped lines were counted as batch work; left in the count, the board would never
    // be seen to finish.
    const auto words = cut.frame.words();
    int lines = 0;
    // Steps from opcode to opcode: one word for the opcode plus its data words, so an opcode with
    // 4 data words puts the next one 5 further on. This holds only while the frame starts with an
    // opcode and contains whole commands.
    for (size_t i = 0; i < words.size(); i += 1 + FixedDataWords(static_cast<board_opcode>(words[i]))) {
        const auto opcode = static_cast<board_opcode>(words[i]);
        if (opcode == kOpConLine2 || opcode == kOpFastLine2) ++lines;
    }
    State().batch_counter -= lines;
    cut.frame.Discard();
}

}  // namespace kmx

extern "C" {

int mc_begin_cut(void) {
    State().cut_packing = true;
    return 0;
}

// Sends what is left in a partly filled frame; the result is that of this last flush, and the mode
// is off even when it fails.
int mc_end_cut(void) {
    State().cut_packing = false;
    CutFrame& cut = Cut();
    std::lock_guard lock(cut.mutex);
    return cut.frame.Flush();
}

int send_batch_frame(const int* words, int count) {
    if (check_axis(2) != 0) return -1;
    if (!words || count < 0) return -1;
    // Goes around the cut frame, so words still waiting there are not sent first. A negative count
    // was refused above, as the cast would turn it into a huge size.
    return SendBatchWords({words, static_cast<size_t>(std::min(count, kBatchFrameWords))});
}

int mc_set_vector_conspeed(double speed) {
    if (!UsableSpeed(speed)) return -1;
    return Pack(VectorConspeedWords(speed), kSendAboveSixtyOne);
}

int mc_con_line2(int axis1, int distance1, int axis2, int distance2) {
    return PackLine(kOpConLine2, axis1, distance1, axis2, distance2);
}

int mc_fast_line2(int axis1, int distance1, int axis2, int distance2) {
    return PackLine(kOpFastLine2, axis1, distance1, axis2, distance2);
}

int mc_set_vector_profile(double start, double maximum, double acceleration) {
    if (!UsableProfile(start, maximum, acceleration)) return -1;
    return Pack(VectorProfileWords(start, maximum, acceleration), kSendAtSixty);
}

int mc_set_laser_mode(int mode) { return Pack(LaserModeWords(mode), kSendAboveSixtyOne); }

int mc_set_ramp_flag(int flag) { return Pack(RampFlagWords(flag), kSendAboveSixtyOne); }

int mc_change_voltage(int power) { return Pack(ChangeVoltageWords(power), kSendAboveSixtyOne); }

int mc_delay_time(int t) { return Pack(DelayTimeWords(t), kSendAboveSixtyOne); }

int mc_outport_data(int port, int value) { return Pack(OutportDataWords(port, value), kSendAboveSixty); }

}  // extern "C"
