#pragma once
// The exported C interface of kmx40ls, the client library of the PCI motion-controller family.
//
// Axis numbers are 2, 3 and 4; positions and distances are pulses, speeds pulses per second,
// powers hundredths of a percent (0 to 10000). A result of 0 means done; -1 means the board is not
// open, sending stopped for good after a failed transfer, an axis outside 2..4 or an argument out
// of range. Every name is plain: the Linux linker cannot give the "_name@4" forms (a "@" in an ELF
// symbol is a version tag), so callers that bind by name use these names too.
#define KMX40LS_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Library frame, errors and information.

// Fatal errors are shown in message boxes while flag is nonzero (the start value); they always
// go to the error history.
KMX40LS_API void show_err(int flag);
// The n-th newest code of the ten-entry error history; n is taken into 1..10.
KMX40LS_API int get_err(int n);
KMX40LS_API int get_last_err(void);
KMX40LS_API int reset_err(void);
// 0x03000412: library version 3.0.4.18.
KMX40LS_API int get_lib_ver(void);
// Copies the ten library counters into counters[0..9]; -1 for a null pointer.
KMX40LS_API int get_dll_info(double* counters);
// Writes the board information words and the library counters as text into a buffer of at least
// 2048 bytes; -1 for a null pointer.
KMX40LS_API int get_debug_info(char* text);
// Kept for old callers: has no effect.
KMX40LS_API int set_xy_ratio(double ratio);

// Board opening and identity.

// Opens board 0, resets it and sends the start settings: 0 done, -1 no board, no answer or a
// board version the library does not serve.
KMX40LS_API int init_board(void);
// The board version from its flash (major in the high byte); -1 for a closed board.
KMX40LS_API int get_board_ver(void);
// 16 bytes of serial number; 16 zeros and -1 for a closed board.
KMX40LS_API int get_sn(char* sn);
// The 10-word board information block; 10 zeros and -1 for a closed board.
KMX40LS_API int get_board_info(int* info);

// Flash: 1 write (three words), 2 read the word at block[0] into block[0], 3 second write (two
// words), 4 and 5 unlock writing when block[0] matches the key. -3 for a write while locked,
// -1 for a failed write, an unknown type or a closed board, else 0.
KMX40LS_API int access_flash(int type, int* block);

// Host queue, batch flag and command counters.

// Batch flag on: commands go into the host queue, which the sender thread feeds to the board;
// off: each goes to the board at once.
KMX40LS_API int set_batch_flag(int flag);
// 0 the sender thread holds its commands; 1 it sends them (and starts); 2 it sends them.
KMX40LS_API int set_senddata_flag(int flag);
// 0 all batch work executed, 1 still running, -2 closed board.
KMX40LS_API int check_batch_done(void);
// 0 the axis's direct motion is done, -1 still running, -2 closed board or an axis outside 2..4.
KMX40LS_API int check_done(int axis);
// Board buffer 0 (batch FIFO) or 1 (data buffer): 0 full, 1 partly full, 2 empty; -1 failed.
KMX40LS_API int check_buffer(int index);
KMX40LS_API int get_cmd_counter(void);
// Index 0 sets the direct motion counter, 1 the batch counter, on the host and on the board.
KMX40LS_API int set_cmd_counter(int index, int value);
KMX40LS_API int reset_cmd_counter(void);

// Moves. Distances and positions are relative pulses; a "dir" argument counts by its sign. A
// position move or line whose distances are all 0 returns 0 without any check.

KMX40LS_API int con_pmove(int axis, int distance);
KMX40LS_API int fast_pmove(int axis, int distance);
KMX40LS_API int con_pmove2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int fast_pmove2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int con_pmove3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3);
KMX40LS_API int fast_pmove3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3);
KMX40LS_API int con_vmove(int axis, int dir);
KMX40LS_API int fast_vmove(int axis, int dir);
KMX40LS_API int con_vmove2(int axis1, int dir1, int axis2, int dir2);
KMX40LS_API int fast_vmove2(int axis1, int dir1, int axis2, int dir2);
KMX40LS_API int con_vmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3);
KMX40LS_API int fast_vmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3);
KMX40LS_API int con_hmove(int axis, int dir);
KMX40LS_API int fast_hmove(int axis, int dir);
KMX40LS_API int con_hmove2(int axis1, int dir1, int axis2, int dir2);
KMX40LS_API int fast_hmove2(int axis1, int dir1, int axis2, int dir2);
KMX40LS_API int con_hmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3);
KMX40LS_API int fast_hmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3);
KMX40LS_API int con_line2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int fast_line2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int con_line3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3);
KMX40LS_API int fast_line3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3);
// The centre relative to the start; a positive angle (degrees) turns counter-clockwise.
KMX40LS_API int arc_center(int axis1, int axis2, int centre1, int centre2, double angle);
KMX40LS_API int fast_arc_center(int axis1, int axis2, int centre1, int centre2, double angle);
// The arc to the end point (relative) with the given radius; direction 1 or -1. -1 for a radius
// below half the chord, a zero chord or another direction.
KMX40LS_API int arc_final(int axis1, int axis2, int direction, int end1, int end2, int radius);

// Speeds and axis settings. Speeds must be finite and not negative; maximum speeds and
// accelerations above 0.

KMX40LS_API int set_conspeed(int axis, double speed);
KMX40LS_API int set_maxspeed(int axis, double speed);
KMX40LS_API int set_profile(int axis, double start, double maximum, double acceleration);
KMX40LS_API int set_vector_conspeed(double speed);
KMX40LS_API int set_vector_profile(double start, double maximum, double acceleration);
KMX40LS_API int set_s_curve(int axis, int value);
KMX40LS_API int set_s_section(int axis, double first, double second);
KMX40LS_API int set_ramp_flag(int flag);
KMX40LS_API int set_ellipse_ratio(float ratio);
KMX40LS_API int set_axis_ratio(int axis, double ratio);
KMX40LS_API int set_encoder_mode(int axis, int mode, int multiplier, int count);
KMX40LS_API int set_getpos_mode(int axis, int mode);
KMX40LS_API int set_home_mode(int axis, int mode);
KMX40LS_API int set_outmode(int axis, int mode, int logic);
KMX40LS_API int set_level_sprt(int axis, int value);
KMX40LS_API int set_level_in(int axis, int level);
KMX40LS_API int set_signal_in(int axis, int value);
KMX40LS_API int set_abs_pos(int axis, int position);
KMX40LS_API int reset_pos(int axis);
KMX40LS_API int set_backlash(int axis, int amount);
KMX40LS_API int start_backlash(int axis);
KMX40LS_API int end_backlash(int axis);
// A trigger: it and the command after it go on the trigger channel.
KMX40LS_API int trig_position(int axis, int position, int mode);

// Stops, pause and resume: the host queue is emptied first; -1 when the stop could not be sent
// or the board buffers did not empty within 2 seconds. A pause switches off the laser the board
// has on, and the resume switches it on again before the board goes on.

KMX40LS_API int decel_stop(int axis);
KMX40LS_API int decel_stop2(int axis1, int axis2);
KMX40LS_API int decel_stop3(int axis1, int axis2, int axis3);
KMX40LS_API int sudden_stop(int axis);
KMX40LS_API int sudden_stop2(int axis1, int axis2);
KMX40LS_API int sudden_stop3(int axis1, int axis2, int axis3);
KMX40LS_API int move_pause(void);
KMX40LS_API int move_resume(void);

// Positions and status.

KMX40LS_API int get_abs_pos(int axis, int* pos);
KMX40LS_API int get_rel_pos(int axis, int* pos);
KMX40LS_API int get_encoder(int axis, int* pos);
KMX40LS_API double get_rate(int axis);
KMX40LS_API int get_status(int axis);
KMX40LS_API int check_status(int axis);
KMX40LS_API int check_status32(int axis);
KMX40LS_API int check_alarm(int axis);
KMX40LS_API int check_home(int axis);
// 2 both limits, -1 the negative, 1 the positive, 0 none; -2 closed board or a bad axis.
KMX40LS_API int check_limit(int axis);
KMX40LS_API int check_SD(int axis);
KMX40LS_API int check_EncA(int axis);
KMX40LS_API int check_EncB(int axis);
KMX40LS_API int check_EncZ(int axis);

// Inputs, outputs and data words (the card argument is not used).

KMX40LS_API int checkin_bit(int card, int bit);
KMX40LS_API int checkin_byte(int card);
KMX40LS_API int checkin_bit_ex(int card, int bit);
KMX40LS_API int checkin_byte_ex(int card);
KMX40LS_API int mi_checkin_bit(int bit);
KMX40LS_API int mi_checkin_byte(void);
KMX40LS_API int outport_bit(int card, int bit, int on);
KMX40LS_API int outport_byte(int card, int value);
KMX40LS_API int outport_bit_ex(int card, int bit, int on);
KMX40LS_API int outport_byte_ex(int card, int value);
KMX40LS_API int outport_data(int port, int value);
KMX40LS_API int read_data(int index);
KMX40LS_API int write_data(int index, int value);
// values: eight words.
KMX40LS_API int system_test(int parameter, const int* values);

// Laser, power and raster. Outside cut packing the laser mode is taken into 0..4, powers into
// 0..10000 and delays (in 1/20 ms steps on the board: t × 20 ticks of 50 µs) into 0..0x0FFFFFFF.

KMX40LS_API int set_laser_mode(int mode);
KMX40LS_API int change_voltage(int power);
KMX40LS_API int delay_time(int t);
KMX40LS_API int set_power_mode(int mode);
// 1..600000 Hz (the board's period 60000000 / f must stay below 0x800000); -1 otherwise.
KMX40LS_API int set_pwm_frq(double frequency);
// The table number is always 1; entries taken into 0..10000; more than 256 entries: the first
// 256 are sent and the result is -1.
KMX40LS_API int write_power_tab(int table, unsigned count, const int* entries);
// The bitmap words of a scan line (at most 2048) in blocks of 512; 0 words send nothing.
KMX40LS_API int write_data_block(unsigned count, const int* words);
// The powers of a scan line (at most 65536 bytes), run-length packed into at most 4096 words;
// -1 when they do not fit (what fits is sent).
KMX40LS_API int write_power_data(unsigned length, const unsigned char* bytes);
KMX40LS_API int set_scan_step(int step);
KMX40LS_API int set_scan_startpos(int position);
KMX40LS_API int set_scan_backlash(int backlash);

// Cut packing: between mc_begin_cut and mc_end_cut, lines, their speeds, laser changes and the
// extended outputs are packed into batch frames of at most 64 words.

KMX40LS_API int mc_begin_cut(void);
// Sends what the frame holds; -1 when that failed (the words are kept).
KMX40LS_API int mc_end_cut(void);
// A batch frame of up to 64 words (more are cut off); -1 closed board or a failed send.
KMX40LS_API int send_batch_frame(const int* words, int count);
KMX40LS_API int mc_set_vector_conspeed(double speed);
KMX40LS_API int mc_con_line2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int mc_fast_line2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int mc_set_vector_profile(double start, double maximum, double acceleration);
KMX40LS_API int mc_set_laser_mode(int mode);
KMX40LS_API int mc_set_ramp_flag(int flag);
KMX40LS_API int mc_change_voltage(int power);
KMX40LS_API int mc_delay_time(int t);
KMX40LS_API int mc_outport_data(int port, int value);

// Continuous paths: polylines of relative two-axis segments with in-path actions, grouped into
// curves that run without stopping, each with a trapezoid speed profile; c_move_start has the
// sender thread play them. Speeds and accelerations must be finite, accelerations and maxima
// above 0 (-1 otherwise).

KMX40LS_API int c_set_vector_profile(double start, double maximum, double acceleration);
// The first value is not used.
KMX40LS_API int c_set_move_profile(double unused, double maximum, double acceleration);
// The acceleration that limits the speed at corners.
KMX40LS_API int c_set_max_accel(double acceleration);
KMX40LS_API int c_set_period(double period);
// Power between low and high (0..10000) by the speed between the two speeds; mode 1 when > 0.
KMX40LS_API int c_set_power(int low, int high, double low_speed, double high_speed, int mode);
KMX40LS_API int c_set_laser_mode(int mode);
KMX40LS_API int c_curve_begin(void);
// -1 without c_curve_begin (nothing is added).
KMX40LS_API int c_fast_line2(int axis1, int distance1, int axis2, int distance2);
// Closes the open curve: one with neither segment nor action leaves nothing, one with actions
// alone plays them where the head stands.
KMX40LS_API int c_curve_end(void);
KMX40LS_API int c_curve_vertex(int vertex);
KMX40LS_API int c_move_start(void);
KMX40LS_API int c_move_stop(void);
KMX40LS_API int c_move_pause(void);
KMX40LS_API int c_move_resume(void);
// In-path actions while a curve is open; outside a path the two outputs are set at once.
KMX40LS_API int c_delay_time(int t);
KMX40LS_API int c_change_voltage(int power);
KMX40LS_API int c_outport_bit_ex(int card, int bit, int on);
KMX40LS_API int c_outport_byte_ex(int card, int value);

// The older face of the planner; those without a comment do nothing.
KMX40LS_API int m_set_power(int low, int high);
KMX40LS_API int m_set_period(double period);
KMX40LS_API int m_set_vector_profile(double start, double maximum, double acceleration);
KMX40LS_API int m_set_vector_profile2(double a, double b, double c, double d, double e);
KMX40LS_API int m_fast_line2(int axis1, int distance1, int axis2, int distance2);
KMX40LS_API int m_curve_begin(void);
KMX40LS_API int m_curve_vertex(void);
KMX40LS_API int m_curve_end(void);
KMX40LS_API int m_move_start(void);
// As the c_ exports.
KMX40LS_API int m_move_stop(void);
KMX40LS_API int m_move_pause(void);
KMX40LS_API int m_move_resume(void);
// In-path actions: laser mode (0 or 1), delay, power.
KMX40LS_API int m_set_laser_mode(int mode);
KMX40LS_API int m_delay_time(int t);
KMX40LS_API int m_change_voltage(int power);

#ifdef __cplusplus
}
#endif
