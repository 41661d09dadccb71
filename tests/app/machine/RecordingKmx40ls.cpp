/*
 * Defines the controller library's C exports for tests. An export passes its own name and its
 * arguments, or a digest of the data it was handed, to the Record template. Record counts the
 * call, passes it to one shared SimulatedLibrary, copies the line logged there into a list the
 * test can read, and returns the library's answer. The functions in kmx40ls_recording are the
 * test's side: they preset answers, read or empty the list and switch logging. All this state
 * lives as long as the process, so a test calls Reset before relying on it.
 */
#include "tests/app/machine/RecordingKmx40ls.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedLibrary.h"

namespace kmx40ls_recording {

namespace {

// Built on first use, so a call made while another file's statics are still being set up finds it
// ready.
drv::SimulatedLibrary& Library() {
    static drv::SimulatedLibrary library;
    return library;
}

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

std::atomic<bool> logging{true};
std::atomic<long long> calls{0};

// The card's calls come from the test's threads one at a time, so the log needs no lock of its
// own beyond the library's.
template <class... Args>
int Record(const char* entry, Args... args) {
    // Counted before the switch is looked at, so CallCount also covers calls made with logging
    // off.
    ++calls;
    // With logging off the library is not asked at all: an answer preset with SetAnswer is ignored
    // and the caller gets 0.
    if (!logging) return 0;
    const int answer = Library().Call(entry, args...);
    const int count = Library().LogCount();
    std::string text(256, '\0');
    Library().LogLine(count - 1, text.data(), static_cast<int>(text.size()));
    // Going through c_str() ends the copy at the first zero; text itself would keep all 256
    // characters and never equal a short literal.
    Lines().emplace_back(text.c_str());
    return answer;
}

}  // namespace

// This is the live list, not a snapshot: later calls append to it and ClearLog empties it, so copy
// it to compare before and after.
const std::vector<std::string>& Log() { return Lines(); }
// Answers and the call count stay; use Reset to drop those too.
void ClearLog() { Lines().clear(); }
// The key for a return value is the export's exact name, since Record looks it up by __func__.
void SetAnswer(const std::string& entry, int value) { Library().SetAnswer(entry, value); }
void Reset() {
    Library().Reset();
    Lines().clear();
    logging = true;
    calls = 0;
}
void SetLogging(bool on) { logging = on; }
long long CallCount() { return calls; }

}  // namespace kmx40ls_recording

using kmx40ls_recording::Record;

extern "C" {

void show_err(int flag) { Record(__func__, flag); }
int init_board(void) { return Record(__func__); }
int set_outmode(int axis, int mode, int logic) { return Record(__func__, axis, mode, logic); }
int set_home_mode(int axis, int mode) { return Record(__func__, axis, mode); }
int set_level_in(int axis, int level) { return Record(__func__, axis, level); }
int set_abs_pos(int axis, int position) { return Record(__func__, axis, position); }
int set_power_mode(int mode) { return Record(__func__, mode); }
int set_pwm_frq(double frequency) { return Record(__func__, frequency); }
int set_maxspeed(int axis, double speed) { return Record(__func__, axis, speed); }
int fast_hmove(int axis, int dir) { return Record(__func__, axis, dir); }
int check_status32(int axis) { return Record(__func__, axis); }
int check_alarm(int axis) { return Record(__func__, axis); }
int checkin_bit_ex(int card, int bit) { return Record(__func__, card, bit); }
int c_set_power(int low, int high, double low_speed, double high_speed, int mode) {
    return Record(__func__, low, high, low_speed, high_speed, mode);
}
int set_laser_mode(int mode) { return Record(__func__, mode); }
int c_set_laser_mode(int mode) { return Record(__func__, mode); }
int change_voltage(int power) { return Record(__func__, power); }
int delay_time(int t) { return Record(__func__, t); }
int c_delay_time(int t) { return Record(__func__, t); }
int c_outport_bit_ex(int card, int bit, int on) { return Record(__func__, card, bit, on); }
int outport_bit_ex(int card, int bit, int on) { return Record(__func__, card, bit, on); }
int c_set_move_profile(double unused, double maximum, double acceleration) {
    return Record(__func__, unused, maximum, acceleration);
}
int c_set_max_accel(double acceleration) { return Record(__func__, acceleration); }
int set_scan_step(int step) { return Record(__func__, step); }
int set_scan_startpos(int position) { return Record(__func__, position); }
int c_curve_end(void) { return Record(__func__); }
int c_curve_begin(void) { return Record(__func__); }
int set_profile(int axis, double start, double maximum, double acceleration) {
    return Record(__func__, axis, start, maximum, acceleration);
}
int con_pmove(int axis, int distance) { return Record(__func__, axis, distance); }
int fast_pmove(int axis, int distance) { return Record(__func__, axis, distance); }
int set_vector_conspeed(double speed) { return Record(__func__, speed); }
int set_vector_profile(double start, double maximum, double acceleration) {
    return Record(__func__, start, maximum, acceleration);
}
int c_set_vector_profile(double start, double maximum, double acceleration) {
    return Record(__func__, start, maximum, acceleration);
}
int con_line2(int axis1, int distance1, int axis2, int distance2) {
    return Record(__func__, axis1, distance1, axis2, distance2);
}
int fast_line2(int axis1, int distance1, int axis2, int distance2) {
    return Record(__func__, axis1, distance1, axis2, distance2);
}
int c_fast_line2(int axis1, int distance1, int axis2, int distance2) {
    return Record(__func__, axis1, distance1, axis2, distance2);
}
int set_backlash(int axis, int amount) { return Record(__func__, axis, amount); }
int start_backlash(int axis) { return Record(__func__, axis); }
int end_backlash(int axis) { return Record(__func__, axis); }
int move_pause(void) { return Record(__func__); }
int c_move_pause(void) { return Record(__func__); }
int move_resume(void) { return Record(__func__); }
int m_move_resume(void) { return Record(__func__); }
int c_move_resume(void) { return Record(__func__); }
int decel_stop3(int axis1, int axis2, int axis3) { return Record(__func__, axis1, axis2, axis3); }
int set_batch_flag(int flag) { return Record(__func__, flag); }
int set_senddata_flag(int flag) { return Record(__func__, flag); }
int c_move_start(void) { return Record(__func__); }
int check_batch_done(void) { return Record(__func__); }

// The position and the return value are two separate answers: for axis 2, "position_2" goes to
// *pos and "get_abs_pos" is returned. The position is written even with logging off, and a null
// pos skips only that write.
int get_abs_pos(int axis, int* pos) {
    if (pos) *pos = kmx40ls_recording::Library().Answer("position_" + std::to_string(axis));
    return Record(__func__, axis);
}

// The count is logged as given, but at most 2048 words are read: 3000 is logged as 3000 with the
// bits of the first 2048. The limit is applied while the count is unsigned, so a huge one cannot
// turn negative in the cast.
int write_data_block(unsigned count, const int* words) {
    return Record(__func__, count, drv::CountSetBits(words, static_cast<int>(std::min(count, 2048u))));
}

int write_power_data(unsigned length, const unsigned char* bytes) {
    return Record(__func__, length, drv::SumOfBytes(bytes, static_cast<int>(std::min(length, 65536u))));
}

// Entries are joined with semicolons, which keeps them apart from the commas between arguments: 1,
// 2, 3 becomes "1;2;3". A null table gives an empty text, and entries past the 256th are not read.
int write_power_tab(int table, unsigned count, const int* entries) {
    std::ostringstream values;
    for (unsigned i = 0; entries && i < std::min(count, 256u); ++i) values << (i ? ";" : "") << entries[i];
    return Record(__func__, table, count, values.str());
}

}  // extern "C"
