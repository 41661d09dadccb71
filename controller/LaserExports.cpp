// The exports that set the laser and stream raster data: laser mode, power, delays, the PWM,
// power tables, the bitmap and power words of a scan line and the scan settings.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controller/BatchFrame.h"
#include "controller/CutPacking.h"
#include "controller/ExportChecks.h"
#include "controller/RasterPacking.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

constexpr int kMaxLaserMode = 4;
constexpr int kMaxPowerMode = 3;
constexpr double kPwmClock = 60000000.0;
constexpr double kMaxPwmFrequency = 600000.0;
constexpr int32_t kMaxPwmPeriod = 0x800000;
constexpr unsigned kMaxPowerTableEntries = 256;
constexpr int32_t kPowerTableNumber = 1;
constexpr unsigned kMaxBitmapWords = 2048;
constexpr int kBlockWords = 512;
constexpr int kMaxScanStep = 256;

int Setting(board_opcode opcode, int32_t value) {
    if (check_axis(2) != 0) return -1;
    return PostCommand(opcode, {value});
}

// A variable-length command of up to 512 data words after its count word.
int PostBlock(board_opcode opcode, std::span<const int32_t> data) {
    board_command command;
    command.opcode = opcode;
    command.w(8) = static_cast<int32_t>(data.size());
    std::copy(data.begin(), data.end(), command.integers.begin() + 1);
    return post_command(&command);
}

// Words in blocks of 512, the last padded with zeros; every block is sent even after one failed.
int PostBlocks(board_opcode opcode, std::span<const int32_t> words) {
    int result = 0;
    for (size_t first = 0; first < words.size(); first += kBlockWords) {
        std::array<int32_t, kBlockWords> block{};
        const size_t count = std::min<size_t>(kBlockWords, words.size() - first);
        std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(first), count, block.begin());
        if (PostBlock(opcode, block) != 0) result = -1;
    }
    return result;
}

}  // namespace

extern "C" {

int set_laser_mode(int mode) {
    if (CutPackingActive()) return mc_set_laser_mode(mode);
    return Setting(kOpSetLaserMode, std::clamp(mode, 0, kMaxLaserMode));
}

int change_voltage(int power) {
    if (CutPackingActive()) return mc_change_voltage(power);
    return Setting(kOpChangeVoltage, std::clamp(power, 0, kMaxPower));
}

int delay_time(int t) {
    if (CutPackingActive()) return mc_delay_time(t);
    return Setting(kOpDelayTime, DelayTimeWords(t)[1]);
}

int set_power_mode(int mode) { return Setting(kOpSetPowerMode, std::clamp(mode, 0, kMaxPowerMode)); }

int set_pwm_frq(double frequency) {
    if (check_axis(2) != 0) return -1;
    if (!(frequency >= 1.0) || frequency > kMaxPwmFrequency) return -1;
    const auto period = static_cast<int32_t>(kPwmClock / frequency);
    if (period <= 0 || period >= kMaxPwmPeriod) return -1;
    return PostCommand(kOpSetPwmFrq, {period});
}

int write_power_tab(int, unsigned count, const int* entries) {
    if (check_axis(2) != 0) return -1;
    if (!entries && count > 0) return -1;
    const int result = count > kMaxPowerTableEntries ? -1 : 0;
    count = std::min(count, kMaxPowerTableEntries);
    std::array<int32_t, kMaxPowerTableEntries + 1> data{};
    data[0] = kPowerTableNumber;
    for (unsigned i = 0; i < count; ++i) data[1 + i] = std::clamp(entries[i], 0, kMaxPower);
    if (PostBlock(kOpWritePowerTab, {data.data(), count + 1}) != 0) return -1;
    return result;
}

int write_data_block(unsigned count, const int* words) {
    if (check_axis(2) != 0) return -1;
    // Nothing to send: an empty line would only put blocks of zeros into the board's buffer.
    if (count == 0) return 0;
    if (!words) return -1;
    const int result = count > kMaxBitmapWords ? -1 : 0;
    count = std::min(count, kMaxBitmapWords);
    if (PostBlocks(kOpWriteDataBlock, {words, count}) != 0) return -1;
    return result;
}

int write_power_data(unsigned length, const unsigned char* bytes) {
    if (check_axis(2) != 0) return -1;
    if (!bytes && length > 0) return -1;
    int result = length > static_cast<unsigned>(kMaxPowerBytes) ? -1 : 0;
    length = std::min(length, static_cast<unsigned>(kMaxPowerBytes));
    const PackedPowerLine line = PackPowerRuns({bytes, length});
    // A line the packed words cannot hold: what fits goes out, and the caller learns it was cut.
    if (!line.complete) result = -1;
    if (PostBlocks(kOpWritePowerData, line.words) != 0) return -1;
    return result;
}

int set_scan_step(int step) {
    step = std::max(step, 1);
    return Setting(kOpSetScanStep, step <= kMaxScanStep ? step - 1 : kMaxScanStep - 1);
}

int set_scan_startpos(int position) { return Setting(kOpSetScanStartpos, std::max(position, 0)); }

int set_scan_backlash(int backlash) {
    // The most negative value has no absolute value in an int; the largest one stands for it.
    return Setting(kOpSetScanBacklash, backlash == INT32_MIN ? INT32_MAX : std::abs(backlash));
}

}  // extern "C"
