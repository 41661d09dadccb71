// The exports that move the axes, set their parameters and stop them.
#include "controller/ArcGeometry.h"
#include "controller/CutPacking.h"
#include "controller/ExportChecks.h"
#include "controller/PausedLaser.h"
#include "controller/kmx40ls.h"

using namespace kmx;

namespace {

constexpr int kBacklashOn = 2;
constexpr int kBacklashOff = 0;
constexpr int kAllLevels = 15;
constexpr int kLevelMask = 15;
constexpr int kSignalMask = 31;

// Posts one axis and its value as two data words. An axis that AxesUsable refuses answers -1 and
// nothing is posted.
int Move1(board_opcode opcode, int axis, int value) {
    if (!AxesUsable({axis})) return -1;
    return PostCommand(opcode, {axis, value});
}

// The data words alternate axis and value. Both axes are checked before the single post, so a bad
// second axis never leaves the first one moving alone.
int Move2(board_opcode opcode, int a, int va, int b, int vb) {
    if (!AxesUsable({a, b})) return -1;
    return PostCommand(opcode, {a, va, b, vb});
}

int Move3(board_opcode opcode, int a, int va, int b, int vb, int c, int vc) {
    if (!AxesUsable({a, b, c})) return -1;
    return PostCommand(opcode, {a, va, b, vb, c, vc});
}

// A two-axis line after the vector speed it runs at; in cut-packing mode both go into the frame.
int Line2(bool fast, int a, int da, int b, int db) {
    // A line of no length succeeds before any check, so it answers 0 whatever the axes or the
    // state of the board, and no speed command goes out for it.
    if (da == 0 && db == 0) return 0;
    if (!AxesUsable({a, b})) return -1;
    const LibraryState& state = State();
    const double profile[] = {state.vector_profile[0], state.vector_profile[1], state.vector_profile[2]};
    if (CutPackingActive()) {
        const int speed = fast ? mc_set_vector_profile(profile[0], profile[1], profile[2])
                               : mc_set_vector_conspeed(state.vector_conspeed);
        // A line whose speed was not accepted is left out, so that it cannot run at the speed of
        // an earlier line.
        if (speed != 0) return speed;
        return fast ? mc_fast_line2(a, da, b, db) : mc_con_line2(a, da, b, db);
    }
    // The speed goes out again before each line, which is why set_vector_conspeed and
    // set_vector_profile only need to store their values. It must be posted ahead of the line it
    // applies to.
    const int speed = fast ? PostCommand(kOpSetVectorProfile, {}, {profile[0], profile[1], profile[2]})
                           : PostCommand(kOpSetVectorConspeed, {}, {state.vector_conspeed});
    if (speed != 0) return speed;
    return PostCommand(fast ? kOpFastLine2 : kOpConLine2, {a, da, b, db});
}

// Shared by arc_center and fast_arc_center, which differ only in the opcode. The axes and centre
// travel as integers and the angle as a double; a NaN or infinite angle is refused before the axes
// are looked at.
int Arc(board_opcode opcode, int a, int b, int centreA, int centreB, double angle) {
    if (!std::isfinite(angle)) return -1;
    if (!AxesUsable({a, b})) return -1;
    return PostCommand(opcode, {a, b, centreA, centreB}, {angle});
}

// A per-axis setting of integers.
int AxisSetting(board_opcode opcode, std::initializer_list<int32_t> integers) {
    // The first integer must be the axis, since that is the one checked. The list is read without
    // a size test, so it must not be empty.
    if (!AxesUsable({*integers.begin()})) return -1;
    return PostCommand(opcode, integers);
}

// A setting that names its axis in a data word but checks only axis 2.
int BoardSetting(board_opcode opcode, std::initializer_list<int32_t> integers,
                 std::initializer_list<double> doubles = {}) {
    if (check_axis(2) != 0) return -1;
    return PostCommand(opcode, integers, doubles);
}

// Stops: the host queue goes first, so that nothing queued runs after the stop.
int Stop(board_opcode opcode, std::initializer_list<int> axes) {
    // The check comes before the flush, so a refused stop leaves the queued commands where they
    // are.
    if (!AxesUsable(axes)) return -1;
    // The flush takes no axis: stopping one axis clears the queue without regard to which axes its
    // commands name.
    flush_before_stops();
    board_command command = MakeBoardCommand(opcode, {});
    int word = kFirstIntegerWord;
    // The axes fill consecutive words from kFirstIntegerWord on, with no values between them: a
    // stop of axes 2 and 3 carries just 2, 3.
    for (const int axis : axes) command.w(word++) = axis;
    return post_command(&command);
}

}  // namespace

extern "C" {

// A distance of zero counts as done and answers 0 without checking the axis or the board.
int con_pmove(int axis, int distance) { return distance == 0 ? 0 : Move1(kOpConPmove, axis, distance); }
int fast_pmove(int axis, int distance) { return distance == 0 ? 0 : Move1(kOpFastPmove, axis, distance); }

int con_pmove2(int axis1, int distance1, int axis2, int distance2) {
    // Only a move with both distances zero is skipped. With 0 and 500 the command still goes out
    // and names both axes.
    if (distance1 == 0 && distance2 == 0) return 0;
    return Move2(kOpConPmove2, axis1, distance1, axis2, distance2);
}
int fast_pmove2(int axis1, int distance1, int axis2, int distance2) {
    if (distance1 == 0 && distance2 == 0) return 0;
    return Move2(kOpFastPmove2, axis1, distance1, axis2, distance2);
}
int con_pmove3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3) {
    if (distance1 == 0 && distance2 == 0 && distance3 == 0) return 0;
    return Move3(kOpConPmove3, axis1, distance1, axis2, distance2, axis3, distance3);
}
int fast_pmove3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3) {
    if (distance1 == 0 && distance2 == 0 && distance3 == 0) return 0;
    return Move3(kOpFastPmove3, axis1, distance1, axis2, distance2, axis3, distance3);
}

// The direction is passed on unchanged. Unlike a distance, a direction of 0 has no shortcut here
// and is posted like any other value.
int con_vmove(int axis, int dir) { return Move1(kOpConVmove, axis, dir); }
int fast_vmove(int axis, int dir) { return Move1(kOpFastVmove, axis, dir); }
int con_vmove2(int axis1, int dir1, int axis2, int dir2) { return Move2(kOpConVmove2, axis1, dir1, axis2, dir2); }
int fast_vmove2(int axis1, int dir1, int axis2, int dir2) { return Move2(kOpFastVmove2, axis1, dir1, axis2, dir2); }
int con_vmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3) {
    return Move3(kOpConVmove3, axis1, dir1, axis2, dir2, axis3, dir3);
}
int fast_vmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3) {
    return Move3(kOpFastVmove3, axis1, dir1, axis2, dir2, axis3, dir3);
}

// These moves also hand the direction on as given and share the axis checks of Move1, Move2 and
// Move3.
int con_hmove(int axis, int dir) { return Move1(kOpConHmove, axis, dir); }
int fast_hmove(int axis, int dir) { return Move1(kOpFastHmove, axis, dir); }
int con_hmove2(int axis1, int dir1, int axis2, int dir2) { return Move2(kOpConHmove2, axis1, dir1, axis2, dir2); }
int fast_hmove2(int axis1, int dir1, int axis2, int dir2) { return Move2(kOpFastHmove2, axis1, dir1, axis2, dir2); }
int con_hmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3) {
    return Move3(kOpConHmove3, axis1, dir1, axis2, dir2, axis3, dir3);
}
int fast_hmove3(int axis1, int dir1, int axis2, int dir2, int axis3, int dir3) {
    return Move3(kOpFastHmove3, axis1, dir1, axis2, dir2, axis3, dir3);
}

// Runs at the speed last stored by set_vector_conspeed, or at 2000 if none was stored since the
// state was reset.
int con_line2(int axis1, int distance1, int axis2, int distance2) {
    return Line2(false, axis1, distance1, axis2, distance2);
}
int fast_line2(int axis1, int distance1, int axis2, int distance2) {
    return Line2(true, axis1, distance1, axis2, distance2);
}
// Goes straight to Move3: no vector speed is sent ahead of it, and it is posted as a command of
// its own even in cut-packing mode.
int con_line3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3) {
    if (distance1 == 0 && distance2 == 0 && distance3 == 0) return 0;
    return Move3(kOpConLine3, axis1, distance1, axis2, distance2, axis3, distance3);
}
int fast_line3(int axis1, int distance1, int axis2, int distance2, int axis3, int distance3) {
    if (distance1 == 0 && distance2 == 0 && distance3 == 0) return 0;
    return Move3(kOpFastLine3, axis1, distance1, axis2, distance2, axis3, distance3);
}

int arc_center(int axis1, int axis2, int centre1, int centre2, double angle) {
    return Arc(kOpArcCenter, axis1, axis2, centre1, centre2, angle);
}
int fast_arc_center(int axis1, int axis2, int centre1, int centre2, double angle) {
    return Arc(kOpFastArcCenter, axis1, axis2, centre1, centre2, angle);
}

// Has no opcode of its own: the end point, radius and direction are turned into a centre and a
// sweep in degrees, and arc_center posts those.
int arc_final(int axis1, int axis2, int direction, int end1, int end2, int radius) {
    if (!AxesUsable({axis1, axis2})) return -1;
    const auto arc = ArcCentreFromEnd(end1, end2, radius, direction);
    // No centre came out of these values, so there is nothing to post.
    if (!arc) return -1;
    return arc_center(axis1, axis2, arc->centreA, arc->centreB, arc->sweepDegrees);
}

// The speed is judged first, so an unusable one answers -1 without a look at the axis. Unlike the
// vector speed, this one is posted at once for its axis.
int set_conspeed(int axis, double speed) {
    if (!UsableSpeed(speed) || !AxesUsable({axis})) return -1;
    return PostCommand(kOpSetConspeed, {axis}, {speed});
}

int set_maxspeed(int axis, double speed) {
    if (!UsableLimit(speed) || !AxesUsable({axis})) return -1;
    return PostCommand(kOpSetMaxspeed, {axis}, {speed});
}

// The three values are judged together and travel in one command, in the order start, maximum,
// acceleration.
int set_profile(int axis, double start, double maximum, double acceleration) {
    if (!UsableProfile(start, maximum, acceleration) || !AxesUsable({axis})) return -1;
    return PostCommand(kOpSetProfile, {axis}, {start, maximum, acceleration});
}

// Sends nothing: the value waits in the library state until Line2 puts it ahead of the next
// con_line2. A refused speed leaves the earlier one in force.
int set_vector_conspeed(double speed) {
    if (check_axis(2) != 0 || !UsableSpeed(speed)) return -1;
    State().vector_conspeed = speed;
    return 0;
}

// Stored for fast_line2 in the order Line2 reads them: start, maximum, acceleration. All three are
// checked before the first store, so a refused profile changes nothing.
int set_vector_profile(double start, double maximum, double acceleration) {
    if (check_axis(2) != 0 || !UsableProfile(start, maximum, acceleration)) return -1;
    State().vector_profile[0] = start;
    State().vector_profile[1] = maximum;
    State().vector_profile[2] = acceleration;
    return 0;
}

int set_s_curve(int axis, int value) { return BoardSetting(kOpSetSCurve, {axis, value}); }

// Both values must be finite; this is tested before the board is checked.
int set_s_section(int axis, double first, double second) {
    if (!std::isfinite(first) || !std::isfinite(second)) return -1;
    return BoardSetting(kOpSetSSection, {axis}, {first, second});
}

int set_ramp_flag(int flag) { return BoardSetting(kOpSetRampFlag, {flag}); }

// The ratio arrives as a float and is widened, because the command carries its fractions as
// doubles.
int set_ellipse_ratio(float ratio) {
    if (!std::isfinite(ratio)) return -1;
    return BoardSetting(kOpSetEllipseRatio, {}, {static_cast<double>(ratio)});
}

// Only NaN and the infinities are refused here; the axis must pass the full check, unlike in
// set_s_curve.
int set_axis_ratio(int axis, double ratio) {
    if (!std::isfinite(ratio) || !AxesUsable({axis})) return -1;
    return PostCommand(kOpSetAxisRatio, {axis}, {ratio});
}

int set_encoder_mode(int axis, int mode, int multiplier, int count) {
    return AxisSetting(kOpSetEncoderMode, {axis, mode, multiplier, count});
}
int set_getpos_mode(int axis, int mode) { return AxisSetting(kOpSetGetposMode, {axis, mode}); }
int set_home_mode(int axis, int mode) { return AxisSetting(kOpSetHomeMode, {axis, mode}); }
int set_outmode(int axis, int mode, int logic) { return AxisSetting(kOpSetOutmode, {axis, mode, logic}); }
// Only the low four bits count: 18 is sent as 2, and -1 as 15.
int set_level_sprt(int axis, int value) { return AxisSetting(kOpSetLevelSprt, {axis, value & kLevelMask}); }
// Any level other than 0 sets all four bits, so a level of 1 sends 15 here, while set_level_sprt
// would send 1.
int set_level_in(int axis, int level) { return set_level_sprt(axis, level != 0 ? kAllLevels : 0); }
// Keeps the low five bits: 33 is sent as 1.
int set_signal_in(int axis, int value) { return AxisSetting(kOpSetSignalIn, {axis, value & kSignalMask}); }
int set_abs_pos(int axis, int position) { return AxisSetting(kOpSetAbsPos, {axis, position}); }
int reset_pos(int axis) { return set_abs_pos(axis, 0); }
int set_backlash(int axis, int amount) { return AxisSetting(kOpSetBacklash, {axis, amount}); }
// Start and end share one opcode; the second word, 2 or 0, tells them apart. The amount is set
// separately by set_backlash.
int start_backlash(int axis) { return AxisSetting(kOpSwitchBacklash, {axis, kBacklashOn}); }
int end_backlash(int axis) { return AxisSetting(kOpSwitchBacklash, {axis, kBacklashOff}); }
int trig_position(int axis, int position, int mode) { return AxisSetting(kOpTrigPosition, {axis, position, mode}); }

int decel_stop(int axis) { return Stop(kOpDecelStop, {axis}); }
// One flush and one command cover both axes; two calls of decel_stop would flush and post twice.
int decel_stop2(int axis1, int axis2) { return Stop(kOpDecelStop2, {axis1, axis2}); }
int decel_stop3(int axis1, int axis2, int axis3) { return Stop(kOpDecelStop3, {axis1, axis2, axis3}); }
// c_move_stop calls this for axes 2, 3 and 4 in turn to end a path.
int sudden_stop(int axis) { return Stop(kOpSuddenStop, {axis}); }
int sudden_stop2(int axis1, int axis2) { return Stop(kOpSuddenStop2, {axis1, axis2}); }
int sudden_stop3(int axis1, int axis2, int axis3) { return Stop(kOpSuddenStop3, {axis1, axis2, axis3}); }

// The planner takes the pause too (c_move_pause).
int move_pause(void) { return c_move_pause(); }
// c_move_resume calls this and then marks the planner resumed; called directly, it leaves the
// planner's state as it is.
int move_resume(void) {
    // With the board closed or sending failed, the laser's hold is not released, so the pause
    // stays as it was.
    if (check_axis(2) != 0) return -1;
    // The hold ends before the resume command is posted, so the laser is dealt with ahead of the
    // motion.
    ReleaseLaserForResume();
    return PostCommand(kOpMoveResume, {2});
}

}  // extern "C"
