/*
 * Turns card operations into controller-library calls, picked by the current move mode. Init has
 * to read the settings before Open, which sends them to the board. On a continuous path
 * SetVectorProfile opens a curve, lines join it, FinishPath ends it and StartMove sets it running.
 * An operation that cannot join the curve closes and starts it, then waits with the lock released.
 * The family base keeps the shared bookkeeping and reaches the board through the overrides here.
 */
#include "app/machine/cards/Step40Card.h"

#include <cmath>
#include <limits>

#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "controller/kmx40ls.h"
#include "platform/win/Clock.h"

namespace machine {

namespace {

using namespace step40;

// Opening: the pulse rate every axis may reach, and the blank engraving block sent last.
constexpr double kOpenMaxSpeed = 192000.0;

// The id is the number callers use; input 8, for example, is bit 22 of axis 2's status word,
// counted from the lowest bit.
struct AxisInput {
    std::int16_t id;
    int axis;
    int bit;
};
// Switch inputs: bits of the axes' status words.
constexpr AxisInput kAxisInputs[] = {{8, 2, 22},  {10, 2, 23}, {12, 2, 20}, {36, 3, 22}, {38, 3, 23},
                                     {40, 3, 20}, {42, 4, 22}, {44, 4, 23}, {46, 4, 20}};
// These are read one bit at a time through the extended port, not from an axis's status word.
struct ExtendedInput {
    std::int16_t id;
    int bit;
};
constexpr ExtendedInput kExtendedInputs[] = {{27, 4}, {29, 2}, {31, 3}, {33, 1}};

}  // namespace

Step40Card::Step40Card(std::string typeName) : Step40FamilyCard(std::move(typeName), "PCI 运动控制卡 Step40") {}

int Step40Card::Init(std::int16_t index) {
    ReadCardSettings(index);
    Guard guard(mutex_);
    ResetLocked(index);
    return 1;
}

void Step40Card::ReadCardSettings(std::int16_t index) {
    const std::string section = ReadFamilySettings(index);
    // A missing key counts as "LV" and gives 0; "HV", "LX" and any other text give 1.
    extendedIO = ReadTextSetting(section, "CardVer", kStep40VariantCodes[0]) == kStep40VariantCodes[0] ? 0 : 1;
    cardMinVer = ReadIntSetting(section, "CardMinVer", "0");
    laserPowerRepairPower = ReadDoubleSetting(section, "LaserPowerRepairPower", "0");
    for (std::size_t i = 0; i < servoValues.size(); ++i)
        servoValues[i] = ReadDoubleSetting(section, kServoKeys[i][0], kServoKeys[i][1]);
}

// The settings change while the card is held, so a command on another thread cannot run with half
// of them replaced.
int Step40Card::ReadSettings(std::int16_t index) {
    Guard guard;
    if (!TakeForCommand(guard)) return 0;
    ReadCardSettings(index);
    if (opened) SendOpeningSettings();
    return 1;
}

// Open sends these same values in its own loop, together with the position reset, so a setting
// added here belongs there too. The position reset stays out of this method because it would lose
// the coordinates of a machine in use.
void Step40Card::SendOpeningSettings() {
    for (int axis = 2; axis <= 4; ++axis) {
        set_outmode(axis, axisPulseOutputMode, axisPulseOutputLogic);
        set_home_mode(axis, homeIOType);
        set_level_in(axis, validLimitLevel);
    }
    set_power_mode(laserPowerMode);
    set_pwm_frq(static_cast<double>(laserDefaultPulse));
}

int Step40Card::Open() {
    if (ReadIntSetting("ApplicationSetting", "OutPutWorkFile", "0") != 0) return 1;
    Guard guard;
    if (!TakeForCommand(guard)) return 0;
    show_err(openCardTipMsg);
    if (init_board() != 0) {
        // The lock is released first, so the card is not held while the message is out.
        guard.unlock();
        ShowMachineMessage(kOpenCardErrorText);
        return 0;
    }
    for (int axis = 2; axis <= 4; ++axis) {
        set_outmode(axis, axisPulseOutputMode, axisPulseOutputLogic);
        set_home_mode(axis, homeIOType);
        set_level_in(axis, validLimitLevel);
        set_abs_pos(axis, 0);
    }
    set_power_mode(laserPowerMode);
    set_pwm_frq(static_cast<double>(laserDefaultPulse));
    for (int axis = 2; axis <= 4; ++axis) set_maxspeed(axis, kOpenMaxSpeed);
    opened = 1;
    curveOpen = 0;
    curveHasSegments = 0;
    // The board starts in trapezoid mode, with no curve open, until SetMoveMode says otherwise.
    moveMode = 1;
    // Each opening starts the check afresh: extended inputs read inactive until one of these reads
    // has found an inactive level.
    inputLatch = 0;
    // The laser output is off: id 0 switches nothing on this card.
    WriteOutputLocked(0, 0, technics::ParamList{});
    const std::vector<std::int32_t> blank(kScanWords, 0);
    write_data_block(kScanWords, blank.data());
    return 1;
}

// Active means that all kInputReads reads in a row show validIOLevel. A single differing read
// answers 0 at once, so a short disturbance cannot pass for a pressed switch. With validIOLevel 0
// the input is active while its bit is clear.
int Step40Card::ReadAxisInput(int axis, int bit) {
    for (int read = 0; read < kInputReads; ++read) {
        const auto status = static_cast<std::uint32_t>(check_status32(axis));
        if (static_cast<int>((status >> bit) & 1u) != validIOLevel) return 0;
    }
    return 1;
}

// An extended input that is active from the moment the card opened reads inactive until it has
// once been seen inactive: a switch stuck on at power-up must not start anything.
int Step40Card::ReadExtendedInput(int bit) {
    if (extendedIO != 1) return 0;
    int result = 1;
    for (int read = 0; read < kInputReads && result; ++read)
        if (checkin_bit_ex(1, bit) != validIOLevel) result = 0;
    if (inputLatch) return result;
    // The read that sets the latch still answers 0, because it found the input inactive; an active
    // level counts from the next read on.
    if (!result) inputLatch = 1;
    return 0;
}

// Kept apart from reading, where 0 can mean an inactive input, a closed board or an unknown id.
// WaitInput needs to tell a missing input from one that is merely inactive.
bool Step40Card::HasInput(std::int16_t input) const {
    for (const auto& entry : kAxisInputs)
        if (entry.id == input) return true;
    for (const auto& entry : kExtendedInputs)
        if (entry.id == input) return extendedIO == 1;
    return false;
}

int Step40Card::ReadInputLocked(std::int16_t input) {
    if (!opened) return 0;
    for (const auto& entry : kAxisInputs)
        if (entry.id == input) return ReadAxisInput(entry.axis, entry.bit);
    for (const auto& entry : kExtendedInputs)
        if (entry.id == input) return ReadExtendedInput(entry.bit);
    return 0;
}

int Step40Card::WaitInput(std::int16_t input, int level, double timeoutSeconds) {
    // The read methods have already compared with validIOLevel and answer 1 for active, so -1
    // becomes 1 whatever the electrical level is.
    return WaitForInput(input, HasInput(input), level == -1 ? 1 : level, timeoutSeconds);
}

// Names the ids that WriteOutputLocked acts on; a new case there needs its id here as well.
bool Step40Card::DrivesOutput(std::int16_t output) const {
    if (output == kLaserModeOutput || output == kLaserPowerOutput) return true;
    return output == kExtendedOutput && extendedIO == 1;
}

// A closed board and an unknown id both return 1, so the result does not show whether anything was
// switched; DrivesOutput answers that for an id. The caller already holds the card, as Open does.
int Step40Card::WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) {
    if (!opened) return 1;
    switch (output) {
    case kLaserModeOutput:
        if (moveMode == 0 || moveMode == 1) {
            // The call that gives a continuous path its powers, here with zeros for both powers
            // and both speeds, before the laser is switched directly.
            c_set_power(0, 0, 0.0, 0.0, 1);
            set_laser_mode(value);
        } else if (moveMode == 2) {
            // With a curve open the switch is queued as one of its actions and keeps its place
            // between the segments; a direct call would not wait for them.
            curveOpen ? c_set_laser_mode(value) : set_laser_mode(value);
        } else if (moveMode == 3) {
            set_laser_mode(2);
        }
        return 1;
    case kLaserPowerOutput:
        return SendLaserPower(params);
    case kExtendedOutput:
        if (extendedIO != 1 || moveMode < 0 || moveMode > 3) return 1;
        (moveMode == 2 && curveOpen) ? c_outport_bit_ex(1, 1, value) : outport_bit_ex(1, 1, value);
        return 1;
    default:
        return 1;
    }
}

// The layer's power: fixed in the trapezoid modes, following the path speed between the corner
// and the work power on a continuous path.
int Step40Card::SendLaserPower(const technics::ParamList& params) {
    ProcessParams values(params);
    const double corner = LookupPower(values.Double("LASERPOWER_CONNERPOWER", "10"));
    const double work = LookupPower(values.Double("LASERPOWER_WORKPOWER", "60"));
    const int start = values.Int("LASERPOWER_LSTARTSPEED", "2560");
    const int speed = values.Int("LASERPOWER_LWORKSPEED", "38400");
    // All four values are checked before the first library call, so a bad one leaves the board's
    // power unchanged. This holds in the trapezoid modes too, where a bad corner power refuses the
    // command although only the work power is sent. A start speed of 0 is accepted, a work speed
    // of 0 is not.
    if (!PowerIsSendable(corner) || !PowerIsSendable(work) || start < 0 || speed <= 0) return -1;
    if (moveMode == 0 || moveMode == 1 || moveMode == 3) {
        change_voltage(PowerHundredths(work));
        // Gives the new power time to settle before the next move. The continuous path has no such
        // wait, since its power varies with speed all along.
        delay_time(kPowerSettleMs);
    } else if (moveMode == 2) {
        c_set_power(PowerHundredths(corner), PowerHundredths(work), start, speed, 0);
    }
    return 1;
}

int Step40Card::SendScanSettings(const technics::ParamList& params, int laserMode) {
    // The values are checked and kept first; scanStep and scanStartPos below are the kept results,
    // not the raw parameters.
    if (!KeepScanSettings(params)) return -1;
    set_scan_step(scanStep);
    set_scan_startpos(scanStartPos);
    set_laser_mode(laserMode);
    return 1;
}

int Step40Card::SendGradeEngraving(const technics::ParamList& params) {
    if (SendScanSettings(params, gradeEngraveType) < 0) return -1;
    // SetMoveMode reads this flag: while it is set, leaving mode 3 does not close an open curve.
    gradeMode = 1;
    const auto entries = GradePowers(params);
    if (!entries) return -1;
    write_power_tab(kGradePowerTable, static_cast<unsigned>(entries->size()), entries->data());
    return 1;
}

void Step40Card::SendPwmFrequency(int frequency) { set_pwm_frq(frequency); }

void Step40Card::SendScanStartPos(int pulses) { set_scan_startpos(pulses); }

void Step40Card::SendPathProfile(int start, int maximum, int acceleration, int cornerAcceleration) {
    SendMoveProfile(start, maximum, acceleration);
    c_set_max_accel(cornerAcceleration);
}

// Uses the same constant that Open sends as each axis's maximum speed, so the accepted range and
// the board's limit change together.
technics::MotionRange Step40Card::PulseRange() const { return FamilyPulseRange(kOpenMaxSpeed); }

void Step40Card::SendMoveProfile(int start, int maximum, int acceleration) {
    c_set_move_profile(start, maximum, acceleration);
}

int Step40Card::StartSpeed(int start, int maximum) const { return CappedStartSpeed(start, maximum); }

// A curve opened in mode 2 is not closed when the mode changes to another one; only leaving mode 3
// outside grade engraving closes it here. Other methods therefore test curveOpen as well as the
// mode.
int Step40Card::SetMoveMode(int mode) {
    Guard guard(mutex_);
    if (moveMode == 3 && gradeMode == 0 && curveOpen) CloseCurve();
    moveMode = mode;
    return 1;
}

// Ends the curve without starting it and leaves curveHasSegments as it was; whoever opens the next
// curve resets that flag.
void Step40Card::CloseCurve() {
    c_curve_end();
    curveOpen = 0;
}

// The job's own start follows later all the same; the library takes it as the same run.
void Step40Card::RunOutCurve() {
    CloseCurve();
    c_move_start();
}

int Step40Card::SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = StartSpeed(startSpeed, maxSpeed);
    // The profile is kept before any waiting, and a refused one returns while an open curve is
    // still untouched.
    if (!KeepProfile(start, maxSpeed, acceleration)) return -1;
    if (curveOpen) {
        RunOutCurve();
        // The wait gives up the lock so that a stop can get in. A result of 0 means the machine
        // was stopped: the command then counts as done and sends no more. Results other than 0 and
        // 1 become -1.
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
    }
    set_profile(axis, start, maxSpeed, acceleration);
    return 1;
}

int Step40Card::MoveAxis(std::int16_t axis, int position) {
    // The base passes d, the distance from the kept position: from 1000 to 1500 it is 500. A
    // returned number ends the operation early with that result, while nullopt says the move went
    // out.
    return MoveAxisWith(axis, position, [&](Guard& guard, int d) -> std::optional<int> {
        if (moveMode == 0) {
            con_pmove(axis, d);
        } else if (moveMode == 1 || moveMode == 3) {
            fast_pmove(axis, d);
        } else if (moveMode == 2) {
            // A single-axis move cannot join a path: the path runs out first.
            if (curveOpen) {
                RunOutCurve();
                if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
                // In mode 2 the speeds were given to the curve, not to this axis, so the kept
                // profile has to be sent before the axis moves alone.
                set_profile(axis, profileStart, profileMax, profileAccel);
            }
            fast_pmove(axis, d);
            // Waiting here keeps a following path from starting before the axis has arrived.
            if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
        }
        return std::nullopt;
    });
}

int Step40Card::SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = StartSpeed(startSpeed, maxSpeed);
    if (!KeepProfile(start, maxSpeed, acceleration)) return -1;
    if (moveMode == 0) {
        // Constant speed has no ramp, so the start speed and acceleration are checked but not
        // sent.
        set_vector_conspeed(maxSpeed);
    } else if (moveMode == 1 || moveMode == 3) {
        set_vector_profile(start, maxSpeed, acceleration);
    } else if (moveMode == 2) {
        // A profile applies to a whole curve. Profile, line, profile thus makes two curves, while
        // two profiles in a row reuse the one still empty. Closing does not start the finished
        // curve; that is left to StartMove.
        if (curveOpen && curveHasSegments) CloseCurve();
        if (!curveOpen) {
            c_curve_begin();
            curveOpen = 1;
            curveHasSegments = 0;
        }
        c_set_vector_profile(start, maxSpeed, acceleration);
        // The library runs a path's stretches with the laser off on its move profile.
        SendLaserOffProfile(start, maxSpeed, acceleration);
    }
    return 1;
}

int Step40Card::SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLineWith(axisA, positionA, axisB, positionB, [&](int da, int db) {
        if (moveMode == 0) {
            con_line2(axisA, da, axisB, db);
        } else if (moveMode == 2 && curveOpen) {
            c_fast_line2(axisA, da, axisB, db);
            // Tells the next SetVectorProfile that this curve is in use and that a new one is
            // needed.
            curveHasSegments = 1;
        } else if (moveMode >= 1 && moveMode <= 3) {
            fast_line2(axisA, da, axisB, db);
        }
    });
}

int Step40Card::WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) {
    // The base does the work common to the family and calls back with finished data: the first
    // function sends 32-bit bitmap words, the second one byte per grade power.
    return WriteScanLineWith(
        axis, endPosition, pairs, GradeBitmap::ClearWhereBlank,
        [](int count, const std::int32_t* words) { write_data_block(static_cast<unsigned>(count), words); },
        [](int count, const std::uint8_t* powers) { write_power_data(static_cast<unsigned>(count), powers); });
}

// Inside a path the dwell is one of its actions: it runs where the path has brought the head,
// between the laser switches around it. Sent straight to the board it would run at once, ahead of
// every path still waiting for the move start.
void Step40Card::SendDelay(int milliseconds) {
    moveMode == 2 && curveOpen ? c_delay_time(milliseconds) : delay_time(milliseconds);
}

void Step40Card::Pause() {
    Guard guard(mutex_);
    if (!opened || moveMode < 0 || moveMode > 3) return;
    moveMode == 2 ? c_move_pause() : move_pause();
    // The standstill of a pause must not be taken for a movement that has ended, so the watch is
    // held until Resume restarts it from the current tick.
    stillWatch_.Hold();
}

void Step40Card::Resume() {
    Guard guard(mutex_);
    if (!opened || moveMode < 0 || moveMode > 3) return;
    if (moveMode == 0)
        m_move_resume();
    else if (moveMode == 2)
        c_move_resume();
    else
        move_resume();
    stillWatch_.Resume(win::GetTickCount());
}

// The stop drops the queue, and with it a laser-off queued inside the open path (the machine
// switches the laser off just before it stops the card): the laser goes off after the stop, sent
// at once so that nothing is left queued behind the stop. The batch flag is on from the opening.
void Step40Card::SendStop() {
    decel_stop3(2, 3, 4);
    set_batch_flag(0);
    set_laser_mode(0);
    set_batch_flag(1);
}

void Step40Card::StartSending() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    // Constant-speed moves need no release, and a continuous path is released by StartMove
    // instead.
    if (moveMode == 1 || moveMode == 3) set_senddata_flag(1);
}

// Comes before StartMove: this only closes the curve and the head does not move yet. Without an
// open curve it does nothing, so a second call is harmless.
void Step40Card::FinishPath() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    if (moveMode == 2 && curveOpen) {
        CloseCurve();
        curveHasSegments = 0;
    }
}

void Step40Card::StartMove() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    if (moveMode == 2) c_move_start();
}

void Step40Card::SendAbsolutePosition(std::int16_t axis, int position) { set_abs_pos(axis, position); }

void Step40Card::SendHomeSearch(std::int16_t axis, std::int16_t direction) { fast_hmove(axis, direction); }

void Step40Card::SendBacklash(std::int16_t axis, int amount) {
    set_backlash(axis, amount);
    // The amount is set first, then compensation is switched: 0 ends it, and any other value,
    // negative ones included, starts it.
    amount != 0 ? start_backlash(axis) : end_backlash(axis);
}

int Step40Card::CheckBatchDone() { return check_batch_done(); }

int Step40Card::StoppedByLimit() {
    Guard guard(mutex_);
    if (!opened) return 0;
    // One axis with the alarm is enough, and the remaining axes are then not asked.
    for (int axis = 2; axis <= 4; ++axis)
        if (check_alarm(axis) == 1) return 1;
    return 0;
}

int Step40Card::ReadAbsolutePosition(std::int16_t axis, int* position) { return get_abs_pos(axis, position); }

}  // namespace machine
