#pragma once
// The C interface of kmx40ra, the client library of the variant PCI controller, as this system's
// simulated copy gives it. The card binds every entry by name at run time (none is linked), so
// the list below is also the binding's table, in its order.
//
// The simulated library answers every entry from a table of settable answers (0 unless set) and
// logs each call as one line "name(arguments)"; the ra_sim_ entries set the answers and read the
// log. Output bits 1 and 4 are kept: ra_get_output answers them as bits 0 and 16.
#define KMX40RA_API extern "C" __attribute__((visibility("default")))

// The 100 entries in the order of the binding's table (laid out by hand: the formatter breaks
// the list inside its names).
// clang-format off
#define KMX40RA_ENTRIES(X)                                                                                       \
    X(ra_init_board) X(ra_reset_pos) X(ra_change_voltage) X(ra_change_voltage2) X(ra_change_multi_voltage)      \
    X(ra_c_set_lkh_step) X(ra_c_set_lkh_lenth) X(ra_c_set_laser_mode) X(ra_c_set_max_accel)                     \
    X(ra_c_set_move_profile) X(ra_c_set_power) X(ra_c_set_multi_power) X(ra_set_conacc_start_speed)             \
    X(ra_set_conspeed) X(ra_c_set_vector_profile) X(ra_set_home_mode) X(ra_set_laser_mode) X(ra_set_level_in)   \
    X(ra_set_level_sprt) X(ra_set_maxspeed) X(ra_set_outmode) X(ra_set_power_mode) X(ra_set_profile)            \
    X(ra_set_pwm_frq) X(ra_set_pwm2_frq) X(ra_set_scan_step) X(ra_set_scan_startpos) X(ra_set_vector_conspeed)  \
    X(ra_set_vector_profile) X(ra_con_hmove) X(ra_con_hmove2) X(ra_con_line2) X(ra_con_pmove) X(ra_con_pmove2)  \
    X(ra_con_vmove) X(ra_con_vmove2) X(ra_c_curve_begin) X(ra_c_curve_end) X(ra_c_fast_line2)                   \
    X(ra_c_bzerve_curve) X(ra_c_arc_curve) X(ra_fast_arc_center) X(ra_fast_hmove) X(ra_fast_hmove2)             \
    X(ra_fast_line2) X(ra_fast_pmove) X(ra_fast_pmove2) X(ra_fast_vmove) X(ra_fast_vmove2) X(ra_decel_stop)     \
    X(ra_decel_stop2) X(ra_decel_stop3) X(ra_sudden_stop) X(ra_sudden_stop2) X(ra_sudden_stop3)                 \
    X(ra_move_pause) X(ra_move_resume) X(ra_c_change_voltage) X(ra_c_change_multi_voltage)                      \
    X(ra_change_speed_ontime) X(ra_change_power_ontime) X(ra_end_backlash) X(ra_set_abs_pos)                    \
    X(ra_set_axis_ratio) X(ra_set_backlash) X(ra_set_batch_flag) X(ra_start_backlash) X(ra_check_batch_done)    \
    X(ra_check_done) X(ra_check_home) X(ra_check_limit) X(ra_check_SD) X(ra_check_status)                       \
    X(ra_check_status32) X(ra_get_abs_pos) X(ra_get_rate) X(ra_checkin_bit) X(ra_checkin_byte)                  \
    X(ra_c_outport_bit) X(ra_c_outport_byte) X(ra_outport_bit) X(ra_outport_byte) X(ra_read_data)               \
    X(ra_set_signal_in) X(ra_c_delay_time) X(ra_delay_time) X(ra_write_data) X(ra_c_write_data)                 \
    X(ra_write_data_block) X(ra_write_power_data) X(ra_write_power_tab) X(ra_get_fmw_ver) X(ra_get_hdw_ver)     \
    X(ra_get_lib_ver) X(ra_get_sn) X(ra_show_err) X(ra_get_cmd_counter_excute) X(ra_get_cmd_counter_sent)       \
    X(ra_set_cmd_counter) X(ra_get_output)
// clang-format on

KMX40RA_API int ra_init_board(void);
KMX40RA_API int ra_reset_pos(int axis);
KMX40RA_API int ra_change_voltage(int power);
KMX40RA_API int ra_change_voltage2(int power);
KMX40RA_API int ra_change_multi_voltage(int power1, int power2);
KMX40RA_API int ra_c_set_lkh_step(int step);
KMX40RA_API int ra_c_set_lkh_lenth(int length);
KMX40RA_API int ra_c_set_laser_mode(int mode);
KMX40RA_API int ra_c_set_max_accel(double acceleration);
KMX40RA_API int ra_c_set_move_profile(double start, double maximum, double acceleration);
KMX40RA_API int ra_c_set_power(int low, int high, double lowSpeed, double highSpeed, int flag);
KMX40RA_API int ra_c_set_multi_power(int corner1, int work1, int corner2, int work2, double start, double speed,
                                     int flag);
KMX40RA_API int ra_set_conacc_start_speed(double speed);
KMX40RA_API int ra_set_conspeed(int axis, double speed);
KMX40RA_API int ra_c_set_vector_profile(double start, double maximum, double acceleration);
KMX40RA_API int ra_set_home_mode(int axis, int mode);
KMX40RA_API int ra_set_laser_mode(int mode);
KMX40RA_API int ra_set_level_in(int axis, int level);
KMX40RA_API int ra_set_level_sprt(int axis, int value);
KMX40RA_API int ra_set_maxspeed(int axis, double speed);
KMX40RA_API int ra_set_outmode(int axis, int mode, int logic);
KMX40RA_API int ra_set_power_mode(int mode);
KMX40RA_API int ra_set_profile(int axis, double start, double maximum, double acceleration);
KMX40RA_API int ra_set_pwm_frq(double frequency);
KMX40RA_API int ra_set_pwm2_frq(double frequency);
KMX40RA_API int ra_set_scan_step(int step);
KMX40RA_API int ra_set_scan_startpos(int position);
KMX40RA_API int ra_set_vector_conspeed(double speed);
KMX40RA_API int ra_set_vector_profile(double start, double maximum, double acceleration);
KMX40RA_API int ra_con_hmove(int axis, int dir);
KMX40RA_API int ra_con_hmove2(int axis1, int dir1, int axis2, int dir2);
KMX40RA_API int ra_con_line2(int axis1, int distance1, int axis2, int distance2);
KMX40RA_API int ra_con_pmove(int axis, int distance);
KMX40RA_API int ra_con_pmove2(int axis1, int distance1, int axis2, int distance2);
KMX40RA_API int ra_con_vmove(int axis, int dir);
KMX40RA_API int ra_con_vmove2(int axis1, int dir1, int axis2, int dir2);
// A path over the two named axes.
KMX40RA_API int ra_c_curve_begin(int axis1, int axis2);
KMX40RA_API int ra_c_curve_end(void);
// A relative segment on the open path's two axes.
KMX40RA_API int ra_c_fast_line2(int distance1, int distance2);
// A cubic Bezier segment through four absolute control points.
KMX40RA_API int ra_c_bzerve_curve(int a0, int b0, int a1, int b1, int a2, int b2, int a3, int b3);
// An arc about the centre (relative to the start), turning by the angle in degrees.
KMX40RA_API int ra_c_arc_curve(int centre1, int centre2, double angle);
KMX40RA_API int ra_fast_arc_center(int axis1, int axis2, int centre1, int centre2, double angle);
KMX40RA_API int ra_fast_hmove(int axis, int dir);
KMX40RA_API int ra_fast_hmove2(int axis1, int dir1, int axis2, int dir2);
KMX40RA_API int ra_fast_line2(int axis1, int distance1, int axis2, int distance2);
KMX40RA_API int ra_fast_pmove(int axis, int distance);
KMX40RA_API int ra_fast_pmove2(int axis1, int distance1, int axis2, int distance2);
KMX40RA_API int ra_fast_vmove(int axis, int dir);
KMX40RA_API int ra_fast_vmove2(int axis1, int dir1, int axis2, int dir2);
KMX40RA_API int ra_decel_stop(int axis);
KMX40RA_API int ra_decel_stop2(int axis1, int axis2);
KMX40RA_API int ra_decel_stop3(int axis1, int axis2, int axis3);
KMX40RA_API int ra_sudden_stop(int axis);
KMX40RA_API int ra_sudden_stop2(int axis1, int axis2);
KMX40RA_API int ra_sudden_stop3(int axis1, int axis2, int axis3);
KMX40RA_API int ra_move_pause(void);
KMX40RA_API int ra_move_resume(void);
KMX40RA_API int ra_c_change_voltage(int power);
KMX40RA_API int ra_c_change_multi_voltage(int power1, int power2);
KMX40RA_API int ra_change_speed_ontime(double ratio);
KMX40RA_API int ra_change_power_ontime(int power);
KMX40RA_API int ra_end_backlash(int axis);
KMX40RA_API int ra_set_abs_pos(int axis, int position);
KMX40RA_API int ra_set_axis_ratio(int axis, double ratio);
KMX40RA_API int ra_set_backlash(int axis, int amount);
KMX40RA_API int ra_set_batch_flag(int flag);
KMX40RA_API int ra_start_backlash(int axis);
KMX40RA_API int ra_check_batch_done(void);
KMX40RA_API int ra_check_done(int axis);
KMX40RA_API int ra_check_home(int axis);
KMX40RA_API int ra_check_limit(int axis);
KMX40RA_API int ra_check_SD(int axis);
KMX40RA_API int ra_check_status(int axis);
KMX40RA_API int ra_check_status32(int axis);
KMX40RA_API int ra_get_abs_pos(int axis, int* position);
KMX40RA_API int ra_get_rate(int axis, double* rate);
KMX40RA_API int ra_checkin_bit(int card, int bit);
KMX40RA_API int ra_checkin_byte(int card);
KMX40RA_API int ra_c_outport_bit(int bit, int on);
KMX40RA_API int ra_c_outport_byte(int value);
KMX40RA_API int ra_outport_bit(int bit, int on);
KMX40RA_API int ra_outport_byte(int value);
KMX40RA_API int ra_read_data(int index);
KMX40RA_API int ra_set_signal_in(int axis, int value);
KMX40RA_API int ra_c_delay_time(int t);
KMX40RA_API int ra_delay_time(int t);
KMX40RA_API int ra_write_data(int index, int value);
KMX40RA_API int ra_c_write_data(int index, int value);
KMX40RA_API int ra_write_data_block(int count, const int* words);
KMX40RA_API int ra_write_power_data(int count, const unsigned char* bytes);
KMX40RA_API int ra_write_power_tab(int table, int count, const int* entries);
KMX40RA_API int ra_get_fmw_ver(void);
KMX40RA_API int ra_get_hdw_ver(void);
KMX40RA_API int ra_get_lib_ver(void);
KMX40RA_API int ra_get_sn(char* serial);
KMX40RA_API int ra_show_err(int flag);
KMX40RA_API int ra_get_cmd_counter_excute(void);
KMX40RA_API int ra_get_cmd_counter_sent(void);
KMX40RA_API int ra_set_cmd_counter(int index, int value);
KMX40RA_API int ra_get_output(void);

// The simulated library's own entries (tests only).
// Sets the answer of an entry ("ra_checkin_bit", ...); "position_<axis>" sets what
// ra_get_abs_pos writes.
KMX40RA_API void ra_sim_set_answer(const char* entry, int value);
// The number of logged calls, and line i copied into text (at most size bytes, terminated).
KMX40RA_API int ra_sim_log_count(void);
KMX40RA_API void ra_sim_log_line(int index, char* text, int size);
// Empties the log, the answers and the outputs.
KMX40RA_API void ra_sim_reset(void);
