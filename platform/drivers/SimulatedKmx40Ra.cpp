// The simulated kmx40ra library: every entry logs its call and answers what the test set. The
// few entries whose results the card reads keep a little state: the output bits 1 and 4, and the
// axis positions that ra_get_abs_pos writes.
//
// Built three ways: whole, without ra_init_board (KMX40RA_WITHOUT_INIT) and without the entries
// of on-the-fly changes and of the output word (KMX40RA_PARTIAL).
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "platform/drivers/SimulatedLibrary.h"
#include "platform/drivers/kmx40ra.h"

namespace {

// One instance serves the whole library, built on the first call from whichever thread comes
// first, so it needs no start-up order. The control entries work on the same instance, which is
// how a test's answers reach the calls.
drv::SimulatedLibrary& Lib() {
    static drv::SimulatedLibrary library;
    return library;
}

// Output bits 1 and 4 are kept as ra_get_output answers them: bit 0 and bit 16.
constexpr const char* kOutputWord = "outputs";
// Bounds how many words ra_write_data_block reads from the caller; the count itself is logged as
// given.
constexpr int kMaxBlockWords = 2048;
// The same bound for the bytes that ra_write_power_data sums.
constexpr int kMaxPowerBytes = 65536;

// Bit 1 switches mask 1 and bit 4 switches mask 65536, so both on give 65537. Another bit number
// gets mask 0: the call is logged but the word keeps its value. The word changes before the call
// is logged and whatever result the test set for the entry. The caller passes its own name, so
// both bit entries share the word yet log and answer separately.
int SwitchOutput(const char* entry, int bit, int on) {
    Lib().SwitchBits(kOutputWord, bit == 1 ? 1 : bit == 4 ? 1 << 16 : 0, on != 0);
    return Lib().Call(entry, bit, on);
}

}  // namespace

// Defines ra_sim_set_answer, ra_sim_log_count, ra_sim_log_line and ra_sim_reset as exported C
// functions. The output word and the axis positions live among the answers, so ra_sim_reset clears
// them along with the log.
SIMULATED_LIBRARY_CONTROL(ra_, Lib())

#ifndef KMX40RA_WITHOUT_INIT
int ra_init_board(void) { return Lib().Call(__func__); }
#endif
// In this and the entries below, __func__ is both the name in the log line and the key of the
// answer, so renaming a function changes what a test must set and look for. The kept position of
// the axis stays as it was; only ra_set_abs_pos writes it here.
int ra_reset_pos(int axis) { return Lib().Call(__func__, axis); }
int ra_change_voltage(int power) { return Lib().Call(__func__, power); }
int ra_change_voltage2(int power) { return Lib().Call(__func__, power); }
int ra_change_multi_voltage(int power1, int power2) { return Lib().Call(__func__, power1, power2); }
int ra_c_set_lkh_step(int step) { return Lib().Call(__func__, step); }
int ra_c_set_lkh_lenth(int length) { return Lib().Call(__func__, length); }
int ra_c_set_laser_mode(int mode) { return Lib().Call(__func__, mode); }
int ra_c_set_max_accel(double acceleration) { return Lib().Call(__func__, acceleration); }
// Doubles go through a default stream, which keeps six significant digits: 100.0 is logged as 100
// and 1234567.0 as 1.23457e+06. A test that compares log lines has to expect that form.
int ra_c_set_move_profile(double start, double maximum, double acceleration) {
    return Lib().Call(__func__, start, maximum, acceleration);
}
int ra_c_set_power(int low, int high, double lowSpeed, double highSpeed, int flag) {
    return Lib().Call(__func__, low, high, lowSpeed, highSpeed, flag);
}
int ra_c_set_multi_power(int corner1, int work1, int corner2, int work2, double start, double speed, int flag) {
    return Lib().Call(__func__, corner1, work1, corner2, work2, start, speed, flag);
}
int ra_set_conacc_start_speed(double speed) { return Lib().Call(__func__, speed); }
int ra_set_conspeed(int axis, double speed) { return Lib().Call(__func__, axis, speed); }
int ra_c_set_vector_profile(double start, double maximum, double acceleration) {
    return Lib().Call(__func__, start, maximum, acceleration);
}
int ra_set_home_mode(int axis, int mode) { return Lib().Call(__func__, axis, mode); }
int ra_set_laser_mode(int mode) { return Lib().Call(__func__, mode); }
int ra_set_level_in(int axis, int level) { return Lib().Call(__func__, axis, level); }
int ra_set_level_sprt(int axis, int value) { return Lib().Call(__func__, axis, value); }
int ra_set_maxspeed(int axis, double speed) { return Lib().Call(__func__, axis, speed); }
int ra_set_outmode(int axis, int mode, int logic) { return Lib().Call(__func__, axis, mode, logic); }
int ra_set_power_mode(int mode) { return Lib().Call(__func__, mode); }
int ra_set_profile(int axis, double start, double maximum, double acceleration) {
    return Lib().Call(__func__, axis, start, maximum, acceleration);
}
int ra_set_pwm_frq(double frequency) { return Lib().Call(__func__, frequency); }
int ra_set_pwm2_frq(double frequency) { return Lib().Call(__func__, frequency); }
int ra_set_scan_step(int step) { return Lib().Call(__func__, step); }
int ra_set_scan_startpos(int position) { return Lib().Call(__func__, position); }
int ra_set_vector_conspeed(double speed) { return Lib().Call(__func__, speed); }
int ra_set_vector_profile(double start, double maximum, double acceleration) {
    return Lib().Call(__func__, start, maximum, acceleration);
}
int ra_con_hmove(int axis, int dir) { return Lib().Call(__func__, axis, dir); }
int ra_con_hmove2(int axis1, int dir1, int axis2, int dir2) { return Lib().Call(__func__, axis1, dir1, axis2, dir2); }
int ra_con_line2(int axis1, int distance1, int axis2, int distance2) {
    return Lib().Call(__func__, axis1, distance1, axis2, distance2);
}
// Motion entries only log. They leave the kept position alone, so ra_get_abs_pos reads the same
// before and after a move.
int ra_con_pmove(int axis, int distance) { return Lib().Call(__func__, axis, distance); }
int ra_con_pmove2(int axis1, int distance1, int axis2, int distance2) {
    return Lib().Call(__func__, axis1, distance1, axis2, distance2);
}
int ra_con_vmove(int axis, int dir) { return Lib().Call(__func__, axis, dir); }
int ra_con_vmove2(int axis1, int dir1, int axis2, int dir2) { return Lib().Call(__func__, axis1, dir1, axis2, dir2); }
int ra_c_curve_begin(int axis1, int axis2) { return Lib().Call(__func__, axis1, axis2); }
// Without arguments the line still carries its parentheses: "ra_c_curve_end()".
int ra_c_curve_end(void) { return Lib().Call(__func__); }
int ra_c_fast_line2(int distance1, int distance2) { return Lib().Call(__func__, distance1, distance2); }
int ra_c_bzerve_curve(int a0, int b0, int a1, int b1, int a2, int b2, int a3, int b3) {
    return Lib().Call(__func__, a0, b0, a1, b1, a2, b2, a3, b3);
}
int ra_c_arc_curve(int centre1, int centre2, double angle) { return Lib().Call(__func__, centre1, centre2, angle); }
int ra_fast_arc_center(int axis1, int axis2, int centre1, int centre2, double angle) {
    return Lib().Call(__func__, axis1, axis2, centre1, centre2, angle);
}
int ra_fast_hmove(int axis, int dir) { return Lib().Call(__func__, axis, dir); }
int ra_fast_hmove2(int axis1, int dir1, int axis2, int dir2) { return Lib().Call(__func__, axis1, dir1, axis2, dir2); }
int ra_fast_line2(int axis1, int distance1, int axis2, int distance2) {
    return Lib().Call(__func__, axis1, distance1, axis2, distance2);
}
int ra_fast_pmove(int axis, int distance) { return Lib().Call(__func__, axis, distance); }
int ra_fast_pmove2(int axis1, int distance1, int axis2, int distance2) {
    return Lib().Call(__func__, axis1, distance1, axis2, distance2);
}
int ra_fast_vmove(int axis, int dir) { return Lib().Call(__func__, axis, dir); }
int ra_fast_vmove2(int axis1, int dir1, int axis2, int dir2) { return Lib().Call(__func__, axis1, dir1, axis2, dir2); }
int ra_decel_stop(int axis) { return Lib().Call(__func__, axis); }
int ra_decel_stop2(int axis1, int axis2) { return Lib().Call(__func__, axis1, axis2); }
int ra_decel_stop3(int axis1, int axis2, int axis3) { return Lib().Call(__func__, axis1, axis2, axis3); }
int ra_sudden_stop(int axis) { return Lib().Call(__func__, axis); }
int ra_sudden_stop2(int axis1, int axis2) { return Lib().Call(__func__, axis1, axis2); }
int ra_sudden_stop3(int axis1, int axis2, int axis3) { return Lib().Call(__func__, axis1, axis2, axis3); }
int ra_move_pause(void) { return Lib().Call(__func__); }
int ra_move_resume(void) { return Lib().Call(__func__); }
int ra_c_change_voltage(int power) { return Lib().Call(__func__, power); }
int ra_c_change_multi_voltage(int power1, int power2) { return Lib().Call(__func__, power1, power2); }
#ifndef KMX40RA_PARTIAL
// With KMX40RA_PARTIAL the function is not defined at all, which differs from an entry that is
// there and answers an error.
int ra_change_speed_ontime(double ratio) { return Lib().Call(__func__, ratio); }
#endif
int ra_change_power_ontime(int power) { return Lib().Call(__func__, power); }
int ra_end_backlash(int axis) { return Lib().Call(__func__, axis); }
// The position is stored under a key made from the axis, "position_2" for axis 2, even when the
// test has set a nonzero result for this entry. A test can set the same key directly through
// ra_sim_set_answer.
int ra_set_abs_pos(int axis, int position) {
    Lib().SetAnswer("position_" + std::to_string(axis), position);
    return Lib().Call(__func__, axis, position);
}
int ra_set_axis_ratio(int axis, double ratio) { return Lib().Call(__func__, axis, ratio); }
int ra_set_backlash(int axis, int amount) { return Lib().Call(__func__, axis, amount); }
int ra_set_batch_flag(int flag) { return Lib().Call(__func__, flag); }
int ra_start_backlash(int axis) { return Lib().Call(__func__, axis); }
int ra_check_batch_done(void) { return Lib().Call(__func__); }
// The answer is kept per entry, not per axis: a value set for "ra_check_done" comes back for
// whichever axis is asked, and the axis shows only in the log. The status entries below work
// alike.
int ra_check_done(int axis) { return Lib().Call(__func__, axis); }
int ra_check_home(int axis) { return Lib().Call(__func__, axis); }
int ra_check_limit(int axis) { return Lib().Call(__func__, axis); }
int ra_check_SD(int axis) { return Lib().Call(__func__, axis); }
int ra_check_status(int axis) { return Lib().Call(__func__, axis); }
int ra_check_status32(int axis) { return Lib().Call(__func__, axis); }
// An axis that was never set reads 0. The result comes from a separate answer under the entry's
// own name, so a test can make the call fail while the position is still written. A null pointer
// skips the write, but the call is logged.
int ra_get_abs_pos(int axis, int* position) {
    if (position) *position = Lib().Answer("position_" + std::to_string(axis));
    return Lib().Call(__func__, axis);
}
// The rate written is a fixed 0.0; a test can change only the returned result.
int ra_get_rate(int axis, double* rate) {
    if (rate) *rate = 0.0;
    return Lib().Call(__func__, axis);
}
int ra_checkin_bit(int card, int bit) { return Lib().Call(__func__, card, bit); }
int ra_checkin_byte(int card) { return Lib().Call(__func__, card); }
int ra_c_outport_bit(int bit, int on) { return SwitchOutput(__func__, bit, on); }
// Logs the byte without touching the kept output word, so ra_get_output answers as before.
int ra_c_outport_byte(int value) { return Lib().Call(__func__, value); }
int ra_outport_bit(int bit, int on) { return SwitchOutput(__func__, bit, on); }
int ra_outport_byte(int value) { return Lib().Call(__func__, value); }
int ra_read_data(int index) { return Lib().Call(__func__, index); }
int ra_set_signal_in(int axis, int value) { return Lib().Call(__func__, axis, value); }
int ra_c_delay_time(int t) { return Lib().Call(__func__, t); }
int ra_delay_time(int t) { return Lib().Call(__func__, t); }
// The value goes to the log only; ra_read_data does not find it again but answers what was set
// under its own name.
int ra_write_data(int index, int value) { return Lib().Call(__func__, index, value); }
int ra_c_write_data(int index, int value) { return Lib().Call(__func__, index, value); }
// The log holds the count and, as a witness of the content, the set bits of the words sent.
int ra_write_data_block(int count, const int* words) {
    // Words 3 and 8 with count 2 log "ra_write_data_block(2,3)". A negative count reads nothing
    // and null words count as 0 bits.
    return Lib().Call(__func__, count, drv::CountSetBits(words, std::clamp(count, 0, kMaxBlockWords)));
}
// Bytes 10, 20 and 250 log "ra_write_power_data(3,280)". The sum does not show the order of the
// bytes.
int ra_write_power_data(int count, const unsigned char* bytes) {
    return Lib().Call(__func__, count, drv::SumOfBytes(bytes, std::clamp(count, 0, kMaxPowerBytes)));
}
int ra_write_power_tab(int table, int count, const int* entries) {
    // The entries are joined with semicolons so that they stay one argument between the commas:
    // table 1 with 5 and 10 logs "ra_write_power_tab(1,2,5;10)". At most 256 are read; null
    // entries or a count of 0 or less leave the last field empty.
    std::ostringstream values;
    for (int i = 0; entries && i < std::clamp(count, 0, 256); ++i) values << (i ? ";" : "") << entries[i];
    return Lib().Call(__func__, table, count, values.str());
}
int ra_get_fmw_ver(void) { return Lib().Call(__func__); }
int ra_get_hdw_ver(void) { return Lib().Call(__func__); }
int ra_get_lib_ver(void) { return Lib().Call(__func__); }
int ra_get_sn(char* serial) {
    // The caller's buffer must hold at least 16 bytes; all of them become zero, which reads as an
    // empty string.
    if (serial) std::memset(serial, 0, 16);
    return Lib().Call(__func__);
}
int ra_show_err(int flag) { return Lib().Call(__func__, flag); }
// Nothing is counted here: both counters answer what the test set, and ra_set_cmd_counter does not
// change them.
int ra_get_cmd_counter_excute(void) { return Lib().Call(__func__); }
int ra_get_cmd_counter_sent(void) { return Lib().Call(__func__); }
int ra_set_cmd_counter(int index, int value) { return Lib().Call(__func__, index, value); }
#ifndef KMX40RA_PARTIAL
int ra_get_output(void) {
    // The result of this call is dropped, since it would be the answer set for "ra_get_output".
    // The kept word is returned instead, so a test presets the outputs under "outputs".
    Lib().Call(__func__);
    return Lib().Answer(kOutputWord);
}
#endif
