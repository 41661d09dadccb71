/*
 * Turns machine commands into calls of the kmx40ra library, made through the Ra template on the
 * bound entries. Two shared values steer nearly everything: moveMode picks the kind of motion
 * call, and in mode 2 curveOpen tells whether an action joins the open path (the ra_c_ calls) or
 * goes out directly. Moves arrive as absolute targets, are sent as distances from the kept
 * positions, and update those positions even while the card is closed. A job runs Open,
 * SetMoveMode, a profile, then moves between StartSending and FinishPath. Pause and Resume work
 * beside that sequence and remember which laser outputs they darkened.
 */
#include "app/machine/cards/Step40LXCard.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include <QString>

#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"

namespace machine {

namespace {

using namespace step40;

// Open sets this ceiling on axes 2 to 4 and PulseRange derives its answer from the same value, so
// the two stay in step.
constexpr double kLXOpenMaxSpeed = 384000.0;
constexpr int kLoadErrorText = 135;
constexpr int kLoadErrorCaption = 174;
// Paths of this library name their axes: the scan axis and the Y axis.
constexpr int kPathAxisA = 4, kPathAxisB = 3;
// Below this a start speed is no start speed at all.
constexpr int kLeastStartSpeed = 5;

constexpr std::int16_t kLaserOutputBit = 4;
constexpr std::int16_t kSecondOutputBit = 1;

// Bits of ra_get_output that stand for output bits 1 and 4.
constexpr int kOutput1Mask = 1;
// Output 4 reads back in bit 16, not in bit 3, so a mask can't be worked out from the output
// number.
constexpr int kOutput4Mask = 1 << 16;

void ShowLoadError() {
    MessageBox(nullptr, QString::fromStdString(orvane::ProgramText(kLoadErrorText)),
               QString::fromStdString(orvane::ProgramText(kLoadErrorCaption)), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

Step40LXCard::Step40LXCard(std::string typeName)
    : Step40LXCard(std::move(typeName), win::ProgramFolder() / Kmx40RaBinding::kLibraryName) {}

Step40LXCard::Step40LXCard(std::string typeName, const std::filesystem::path& library)
    : Step40FamilyCard(std::move(typeName), "PCI 运动控制卡 Step40LX") {
    // A failed bind only shows the message; the object is still built, and LibraryBound tells the
    // two cases apart.
    if (binding.Bind(library) != 0) ShowLoadError();
}

// Settings are read before the mutex is taken; the guard covers only the reset of the remembered
// state. Nothing is sent to the card here.
int Step40LXCard::Init(std::int16_t index) {
    ReadCardSettings(index);
    Guard guard(mutex_);
    output4WasOn = output1WasOn = 0;
    ResetLocked(index);
    return 1;
}

// Values land in members only. Init uses this alone, while ReadSettings follows it with
// SendOpeningSettings when the card is open.
void Step40LXCard::ReadCardSettings(std::int16_t index) {
    const std::string section = ReadFamilySettings(index);
    testCardNumber = ReadIntSetting(section, "TestCardNumber", "1");
    supportArcMove = ReadIntSetting(section, "SupportArcMove", "0");
    supportBezierMove = ReadIntSetting(section, "SupportBezierMove", "0");
    conAccStartSpeed = ReadDoubleSetting(section, "ConAccStartSpeed", "200.0");
    maxTrackNumInBuffer = ReadIntSetting(section, "MaxTrackNumInBuffer", "500");
    laserIONumber = ReadIntSetting(section, "ChangLaserIONumber", "0");
    // The setting names the level of an idle input; the card waits for the other one.
    inputActiveLevel = validIOLevel == 0 ? 1 : 0;
}

int Step40LXCard::ReadSettings(std::int16_t index) {
    Guard guard;
    if (!TakeForCommand(guard)) return 0;
    ReadCardSettings(index);
    // A closed card gets these values later, since Open sends the same set itself.
    if (opened) SendOpeningSettings();
    return 1;
}

// Repeats Open's setup without zeroing positions or touching the speed ceiling, so settings can be
// read again without losing where the axes stand.
void Step40LXCard::SendOpeningSettings() {
    for (int axis = 2; axis <= 4; ++axis) {
        Ra<RaEntry::ra_set_outmode>(axis, axisPulseOutputMode, axisPulseOutputLogic);
        Ra<RaEntry::ra_set_home_mode>(axis, homeIOType);
        Ra<RaEntry::ra_set_level_in>(axis, validLimitLevel);
    }
    Ra<RaEntry::ra_set_power_mode>(laserPowerMode);
    Ra<RaEntry::ra_set_pwm_frq>(static_cast<double>(laserDefaultPulse));
    Ra<RaEntry::ra_set_pwm2_frq>(static_cast<double>(laserLowerPulse));
    Ra<RaEntry::ra_change_voltage2>(laserLowerPower * 100);
}

int Step40LXCard::Open() {
    Guard guard;
    if (!TakeForCommand(guard)) return 0;
    if (Ra<RaEntry::ra_init_board>() != 0) {
        // The lock is released before the message appears, so other callers aren't held up for as
        // long as it stays on screen.
        guard.unlock();
        ShowMachineMessage(kOpenCardErrorText);
        return 0;
    }
    for (int axis = 2; axis <= 4; ++axis) {
        Ra<RaEntry::ra_set_outmode>(axis, axisPulseOutputMode, axisPulseOutputLogic);
        Ra<RaEntry::ra_set_home_mode>(axis, homeIOType);
        Ra<RaEntry::ra_set_level_in>(axis, validLimitLevel);
        // The hardware counters start from 0 at each opening. SendOpeningSettings leaves this step
        // out on purpose of keeping the position.
        Ra<RaEntry::ra_set_abs_pos>(axis, 0);
    }
    Ra<RaEntry::ra_set_power_mode>(laserPowerMode);
    Ra<RaEntry::ra_set_pwm_frq>(static_cast<double>(laserDefaultPulse));
    Ra<RaEntry::ra_set_pwm2_frq>(static_cast<double>(laserLowerPulse));
    Ra<RaEntry::ra_change_voltage2>(laserLowerPower * 100);
    for (int axis = 2; axis <= 4; ++axis) Ra<RaEntry::ra_set_maxspeed>(axis, kLXOpenMaxSpeed);
    // Must come before the WriteOutputLocked call below, which returns at once while opened is 0.
    // The mode and path flag are set first too, because they decide which library call a write
    // uses.
    opened = 1;
    curveOpen = 0;
    moveMode = 1;
    // Inputs have to be seen inactive again after each opening before ReadInputLocked reports one
    // as active.
    inputLatch = 0;
    WriteOutputLocked(0, 0, technics::ParamList{});
    // Clears the scan data block with kScanWords zeros, so no earlier line's data stays in it.
    const std::vector<std::int32_t> blank(kScanWords, 0);
    Ra<RaEntry::ra_write_data_block>(kScanWords, blank.data());
    return 1;
}

// Answers 1 without sending when the card is closed, and -1 when the card can't be taken or the
// ratio is infinite or NaN.
int Step40LXCard::SetAxisRatio(std::int16_t axis, double pulsesPerUnit) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    if (!std::isfinite(pulsesPerUnit)) return -1;
    Ra<RaEntry::ra_set_axis_ratio>(axis, pulsesPerUnit);
    // The setting is in units, the library wants pulses, so it is scaled by the new ratio: the
    // default 200.0 at 50 pulses per unit sends 10000. It has to be sent again whenever axis 4's
    // ratio changes.
    if (axis == 4) Ra<RaEntry::ra_set_conacc_start_speed>(pulsesPerUnit * conAccStartSpeed);
    return 1;
}

// As the extended inputs of the PCI card: an input active from the moment the card opened reads
// inactive until it has once been seen inactive.
int Step40LXCard::ReadInputLocked(std::int16_t input) {
    if (!opened) return 0;
    int result = 1;
    // The input counts as active only if kInputReads reads in a row agree; the first differing
    // read ends the loop, which filters out short spikes.
    for (int read = 0; read < kInputReads && result; ++read)
        if (Ra<RaEntry::ra_checkin_bit>(0, static_cast<int>(input)) != inputActiveLevel) result = 0;
    // Until the latch is set the answer is 0 whatever was read. An input held active from the
    // start gives 0, 0, and so on; the first inactive read sets the latch and still gives 0; the
    // next active read gives 1.
    if (inputLatch) return result;
    if (!result) inputLatch = 1;
    return 0;
}

int Step40LXCard::WaitInput(std::int16_t input, int level, double timeoutSeconds) {
    return WaitForInput(input, input != -1, level == -1 ? inputActiveLevel : level, timeoutSeconds);
}

// Runs with the card already held by the caller. A closed card takes the write as done and answers
// 1; only the power case can answer -1, for values SendLaserPower refuses.
int Step40LXCard::WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) {
    if (!opened) return 1;
    switch (output) {
    case kLaserModeOutput:
        if (moveMode == 0 || moveMode == 1) {
            Ra<RaEntry::ra_c_set_power>(0, 0, 0.0, 0.0, 1);
            Ra<RaEntry::ra_set_laser_mode>(value);
        } else if (moveMode == 2) {
            // Inside an open path the laser mode becomes one of the path's own actions, so it
            // changes in order with the segments around it.
            curveOpen ? Ra<RaEntry::ra_c_set_laser_mode>(value) : Ra<RaEntry::ra_set_laser_mode>(value);
        } else if (moveMode == 3) {
            // Mode 3 sends laser mode 2 whatever the value is; the value still reaches output bit
            // 4 below.
            Ra<RaEntry::ra_set_laser_mode>(2);
        }
        // The setting works as a switch here: any non-zero number mirrors the laser state on
        // output bit 4, so 7 has the same effect as 1.
        if (laserIONumber != 0) SetOutputBit(kLaserOutputBit, value);
        return 1;
    case kLaserPowerOutput:
        return SendLaserPower(params);
    case kExtendedOutput:
        return SetOutputBit(kSecondOutputBit, value);
    default:
        // Output numbers of 0 or less that match no case above are accepted and do nothing.
        return output > 0 ? SetOutputBit(output, value) : 1;
    }
}

// A change made while a path is open is queued in it, otherwise it takes effect directly. A
// moveMode outside 0 to 3 sends nothing and still answers 1.
int Step40LXCard::SetOutputBit(int bit, std::int32_t value) {
    if (moveMode == 2 && curveOpen)
        Ra<RaEntry::ra_c_outport_bit>(bit, value);
    else if (moveMode >= 0 && moveMode <= 3)
        Ra<RaEntry::ra_outport_bit>(bit, value);
    return 1;
}

// Both laser outputs' powers; a layer without a second pair drives the second laser like the
// first.
int Step40LXCard::SendLaserPower(const technics::ParamList& params) {
    ProcessParams values(params);
    const double corner1 = LookupPower(values.Double("LASERPOWER_CONNERPOWER", "10"));
    const double work1 = LookupPower(values.Double("LASERPOWER_WORKPOWER", "60"));
    double corner2 = LookupPower(values.Double("LASERPOWER_CONNERPOWER2", "0"));
    double work2 = LookupPower(values.Double("LASERPOWER_WORKPOWER2", "0"));
    const int start = values.Int("LASERPOWER_LSTARTSPEED", "2560");
    const int speed = values.Int("LASERPOWER_LWORKSPEED", "38400");
    // Only the second work power decides. With a second corner power of 30 and a second work power
    // of 0, the 30 is dropped and both values come from the first pair.
    if (work2 == 0.0) {
        corner2 = corner1;
        work2 = work1;
    }
    // All four powers are checked after the copy and before any call, so a refused layer leaves
    // the lasers as they were.
    for (const double power : {corner1, work1, corner2, work2})
        if (!PowerIsSendable(power)) return -1;
    // Both speeds are checked in every mode, although only the path call in mode 2 uses them.
    if (start < 0 || speed <= 0) return -1;
    if (moveMode == 0 || moveMode == 1 || moveMode == 3) {
        // Outside mode 2 only the work powers are sent, followed by a delay of kPowerSettleMs for
        // the new power to settle.
        Ra<RaEntry::ra_change_multi_voltage>(PowerHundredths(work1), PowerHundredths(work2));
        Ra<RaEntry::ra_delay_time>(kPowerSettleMs);
    } else if (moveMode == 2) {
        // A path carries corner and work powers together with the start and work speeds they
        // belong to.
        Ra<RaEntry::ra_c_set_multi_power>(PowerHundredths(corner1), PowerHundredths(work1), PowerHundredths(corner2),
                                          PowerHundredths(work2), static_cast<double>(start),
                                          static_cast<double>(speed), 0);
    }
    return 1;
}

int Step40LXCard::SendGradeEngraving(const technics::ParamList& params) {
    const auto entries = GradePowers(params);
    // Both checks come before gradeMode is set and the table is written, so bad parameters leave
    // the grade state untouched. The powers are checked first, which means a bad table also stops
    // the scan settings from going out.
    if (!entries || SendScanSettings(params, gradeEngraveType) < 0) return -1;
    gradeMode = 1;
    Ra<RaEntry::ra_write_power_tab>(kGradePowerTable, static_cast<int>(entries->size()), entries->data());
    return 1;
}

void Step40LXCard::SendPwmFrequency(int frequency) { Ra<RaEntry::ra_set_pwm_frq>(static_cast<double>(frequency)); }

void Step40LXCard::SendScanStartPos(int pulses) { Ra<RaEntry::ra_set_scan_startpos>(pulses); }

// Extends the plain move profile by the acceleration limit for corners, which only paths have.
void Step40LXCard::SendPathProfile(int start, int maximum, int acceleration, int cornerAcceleration) {
    SendMoveProfile(start, maximum, acceleration);
    Ra<RaEntry::ra_c_set_max_accel>(static_cast<double>(cornerAcceleration));
}

technics::MotionRange Step40LXCard::PulseRange() const { return FamilyPulseRange(kLXOpenMaxSpeed); }

void Step40LXCard::SendMoveProfile(int start, int maximum, int acceleration) {
    Ra<RaEntry::ra_c_set_move_profile>(static_cast<double>(start), static_cast<double>(maximum),
                                       static_cast<double>(acceleration));
}

// A capped start speed that is too small to mean anything becomes 0.
int Step40LXCard::StartSpeed(int start, int maximum) const {
    // A start speed equal to the maximum already counts as too high and goes on to be capped. A
    // capped result of 4 becomes 0, while 5 stays 5.
    if (start < maximum) return start;
    const int half = CappedStartSpeed(start, maximum);
    return half < kLeastStartSpeed ? 0 : half;
}

// The parameters must pass KeepScanSettings before anything is sent, because the step and start
// position sent below are the kept members, not the parameters themselves.
int Step40LXCard::SendScanSettings(const technics::ParamList& params, int laserMode) {
    if (!KeepScanSettings(params)) return -1;
    Ra<RaEntry::ra_set_scan_step>(scanStep);
    Ra<RaEntry::ra_set_scan_startpos>(scanStartPos);
    Ra<RaEntry::ra_set_laser_mode>(laserMode);
    return 1;
}

// Entering mode 2 doesn't open a path; SetVectorProfile or the first two-axis move of SendLine3
// does that. While the card is closed the mode isn't stored, and Open starts with mode 1 anyway.
int Step40LXCard::SetMoveMode(int mode) {
    Guard guard(mutex_);
    if (!opened) return 1;
    // The path is closed before moveMode changes. Later code, FinishPath included, closes a path
    // only while the mode is still 2, so one left open here would stay open.
    if (moveMode == 2 && mode != 2 && curveOpen) CloseCurve();
    moveMode = mode;
    return 1;
}

// The axes are named once, here. The line segments that follow carry two bare distances, so their
// order depends on the order of these two arguments.
void Step40LXCard::OpenCurve() {
    Ra<RaEntry::ra_c_curve_begin>(kPathAxisA, kPathAxisB);
    curveOpen = 1;
}

void Step40LXCard::CloseCurve() {
    Ra<RaEntry::ra_c_curve_end>();
    curveOpen = 0;
}

// An unusable profile gives -1 before anything is sent, and a closed card answers 1 before the
// profile is even kept.
int Step40LXCard::SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = StartSpeed(startSpeed, maxSpeed);
    if (!KeepProfile(start, maxSpeed, acceleration)) return -1;
    if (moveMode == 2 && curveOpen) {
        CloseCurve();
        // The path has to run out before the axis gets a new profile. A wait result of 1 goes on,
        // 0 ends the call with 1 and without sending the profile, and anything else gives -1. The
        // path is not opened again here.
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
    }
    Ra<RaEntry::ra_set_profile>(axis, static_cast<double>(start), static_cast<double>(maxSpeed),
                                static_cast<double>(acceleration));
    return 1;
}

// MoveAxisWith supplies the distance d and the held guard. The callback returns nullopt to let it
// finish normally, or a value that ends the move early.
int Step40LXCard::MoveAxis(std::int16_t axis, int position) {
    return MoveAxisWith(axis, position, [&](Guard& guard, int d) -> std::optional<int> {
        if (moveMode == 0) {
            Ra<RaEntry::ra_con_pmove>(axis, d);
        } else if (moveMode == 1 || moveMode == 3) {
            Ra<RaEntry::ra_fast_pmove>(axis, d);
        } else if (moveMode == 2) {
            // A single-axis move leaves the path and runs alone; an open path is opened again after it.
            const bool reopen = curveOpen != 0;
            // The reopen flag is taken beforehand because CloseCurve clears curveOpen.
            if (reopen) CloseCurve();
            // In mode 2 SetVectorProfile sends its speeds to the path only, so the axis needs the
            // kept profile of its own before it moves alone.
            Ra<RaEntry::ra_set_profile>(axis, static_cast<double>(profileStart), static_cast<double>(profileMax),
                                        static_cast<double>(profileAccel));
            Ra<RaEntry::ra_fast_pmove>(axis, d);
            // Waiting here keeps the reopened path from being started while the single axis is
            // still moving. An interrupted wait leaves the path closed.
            if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
            if (reopen) OpenCurve();
        }
        return std::nullopt;
    });
}

int Step40LXCard::SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = StartSpeed(startSpeed, maxSpeed);
    if (!KeepProfile(start, maxSpeed, acceleration)) return -1;
    const auto s = static_cast<double>(start), m = static_cast<double>(maxSpeed), a = static_cast<double>(acceleration);
    if (moveMode == 0) {
        // Mode 0 runs at constant speed, so the start speed and acceleration are kept but not
        // sent.
        Ra<RaEntry::ra_set_vector_conspeed>(m);
    } else if (moveMode == 1 || moveMode == 3) {
        Ra<RaEntry::ra_set_vector_profile>(s, m, a);
    } else if (moveMode == 2) {
        // A new vector profile always starts a new path: any open one is ended first, and the
        // profile is then sent into the fresh one.
        if (curveOpen) CloseCurve();
        OpenCurve();
        Ra<RaEntry::ra_c_set_vector_profile>(s, m, a);
        SendLaserOffProfile(start, maxSpeed, acceleration);
    }
    return 1;
}

// In mode 2 with no path open this falls through to the direct line call, whereas MoveTwo opens a
// path in that case.
int Step40LXCard::SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLineWith(axisA, positionA, axisB, positionB, [&](int da, int db) {
        if (moveMode == 0)
            Ra<RaEntry::ra_con_line2>(axisA, da, axisB, db);
        else if (moveMode == 2 && curveOpen)
            Ra<RaEntry::ra_c_fast_line2>(da, db);
        else if (moveMode >= 1 && moveMode <= 3)
            Ra<RaEntry::ra_fast_line2>(axisA, da, axisB, db);
    });
}

int Step40LXCard::MoveLine3(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                            int positionC) {
    return SendLine3(axisA, positionA, axisB, positionB, axisC, positionC);
}

// Does exactly what MoveLine3 does; both entry points share SendLine3.
int Step40LXCard::MoveLine3Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                               int positionC) {
    return SendLine3(axisA, positionA, axisB, positionB, axisC, positionC);
}

// Axes whose target is kNoTarget keep their place; the third axis moves alone only when the
// first two stay, and otherwise is not sent (its kept position follows the target all the same).
int Step40LXCard::SendLine3(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, std::int16_t axisC,
                            int positionC) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axisA) || !DrivenAxis(axisB) || !DrivenAxis(axisC)) return -1;
    // An axis told to stay gets distance 0. For the others an empty result means the distance
    // can't be used, which is a different case from 0.
    const auto distanceTo = [this](std::int16_t axis, int target) {
        return target == kNoTarget ? std::optional<int>(0) : Distance(target, Kept(axis));
    };
    const auto da = distanceTo(axisA, positionA);
    const auto db = distanceTo(axisB, positionB);
    const auto dc = distanceTo(axisC, positionC);
    // All three distances are checked before a kept position changes, so a refused move leaves
    // every axis where it was recorded.
    if (!da || !db || !dc) return -1;
    for (const auto& [axis, target] : {std::pair{axisA, positionA}, {axisB, positionB}, {axisC, positionC}})
        if (target != kNoTarget) Kept(axis) = target;
    // The kept positions have already moved on, so a closed card still tracks the job's
    // coordinates.
    if (!opened) return 1;
    // With the first two axes staying and the third kept at 1000 with target 1500, MoveSingle gets
    // 500. If either of the first two also moves, MoveTwo runs instead.
    if (*da != 0 || *db != 0) return MoveTwo(axisA, *da, axisB, *db);
    return *dc != 0 ? MoveSingle(guard, axisC, *dc) : 1;
}

// The guard is passed in so that the waits in mode 2 can let go of the lock and take it back.
int Step40LXCard::MoveSingle(Guard& guard, std::int16_t axis, int distance) {
    if (moveMode == 0) {
        Ra<RaEntry::ra_con_pmove>(axis, distance);
    } else if (moveMode == 1) {
        Ra<RaEntry::ra_fast_pmove>(axis, distance);
    } else if (moveMode == 2) {
        // The open path is ended and waited for before the profile changes. Unlike in MoveAxis it
        // isn't opened again; the next MoveTwo does that when needed.
        if (curveOpen) CloseCurve();
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
        Ra<RaEntry::ra_set_profile>(axis, static_cast<double>(profileStart), static_cast<double>(profileMax),
                                    static_cast<double>(profileAccel));
        Ra<RaEntry::ra_fast_pmove>(axis, distance);
        // The axis has to arrive before the call returns, or a following path segment could start
        // during this move.
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
    }
    return 1;
}

int Step40LXCard::MoveTwo(std::int16_t axisA, int distanceA, std::int16_t axisB, int distanceB) {
    if (moveMode == 0) {
        Ra<RaEntry::ra_con_line2>(axisA, distanceA, axisB, distanceB);
    } else if (moveMode == 1) {
        Ra<RaEntry::ra_fast_line2>(axisA, distanceA, axisB, distanceB);
    } else if (moveMode == 2) {
        // Opens the path on demand, for instance after MoveSingle has closed it.
        if (!curveOpen) OpenCurve();
        Ra<RaEntry::ra_c_fast_line2>(distanceA, distanceB);
    }
    return 1;
}

// Sends the four control points as A, B pairs: A {0, 10, 20, 30} with B {0, 5, 5, 0} goes out as
// 0,0, 10,5, 20,5, 30,0, and the kept position becomes 30, 0. In other modes or on a closed card
// only the kept position changes.
int Step40LXCard::MoveBezier(std::int16_t axisA, const int controlA[4], std::int16_t axisB, const int controlB[4]) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axisA) || !DrivenAxis(axisB)) return -1;
    if (opened && moveMode == 2)
        Ra<RaEntry::ra_c_bzerve_curve>(controlA[0], controlB[0], controlA[1], controlB[1], controlA[2], controlB[2],
                                       controlA[3], controlB[3]);
    Kept(axisA) = controlA[3];
    Kept(axisB) = controlB[3];
    return 1;
}

// Works out the end point itself so the kept position can follow the arc. From 100, 0 around
// centre 0, 0 by 90 degrees: radius 100, start angle 0, end point 0, 100.
int Step40LXCard::MoveArc(std::int16_t axisA, int centreA, std::int16_t axisB, int centreB, double angleDegrees) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axisA) || !DrivenAxis(axisB) || !std::isfinite(angleDegrees)) return -1;
    // Converting to double before subtracting keeps far-apart coordinates from overflowing int.
    const double dx = static_cast<double>(Kept(axisA)) - centreA;
    const double dy = static_cast<double>(Kept(axisB)) - centreB;
    const double radius = std::hypot(dx, dy);
    // An arc about its own start point has no circle to follow.
    if (radius == 0.0) return 1;
    double start = std::atan2(dy, dx);
    if (start < 0) start += 2 * std::numbers::pi;
    const double angle = start + angleDegrees * (std::numbers::pi / 180.0);
    // The end is cut toward zero, not rounded: 45 degrees in the example above gives 70.71 on both
    // axes and keeps 70.
    const double endA = std::trunc(centreA + radius * std::cos(angle));
    const double endB = std::trunc(centreB + radius * std::sin(angle));
    constexpr double kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
    // Must precede the casts below, since converting a double outside int's range is undefined.
    // Written as a negated test, it also turns NaN away.
    if (!(endA >= kLow && endA <= kHigh && endB >= kLow && endB <= kHigh)) return -1;
    // Has to run before the kept position is updated: the centre is sent relative to the arc's
    // start, which is -100, 0 in the example above.
    if (opened && moveMode == 2)
        Ra<RaEntry::ra_c_arc_curve>(centreA - Kept(axisA), centreB - Kept(axisB), angleDegrees);
    Kept(axisA) = static_cast<int>(endA);
    Kept(axisB) = static_cast<int>(endB);
    return 1;
}

// The line building is done by WriteScanLineWith; this card adds its grey-bitmap rule and the two
// calls that upload the words and the power bytes.
int Step40LXCard::WriteScanLine(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs) {
    return WriteScanLineWith(
        axis, endPosition, pairs, GradeBitmap::SetWhereGrey,
        [this](int count, const std::int32_t* words) { Ra<RaEntry::ra_write_data_block>(count, words); },
        [this](int count, const std::uint8_t* powers) { Ra<RaEntry::ra_write_power_data>(count, powers); });
}

int Step40LXCard::ChangeSpeed(double ratio) {
    // std::clamp lets NaN through, so it is refused first. Infinity is fine and ends up at 5.
    if (std::isnan(ratio)) return -1;
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (opened) Ra<RaEntry::ra_change_speed_ontime>(std::clamp(ratio, 0.01, 5.0));
    return 1;
}

int Step40LXCard::ChangePower(double power) {
    if (std::isnan(power)) return -1;
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    // With TestCardNumber other than 1 the change is accepted with 1 but not sent. Clamping before
    // the cast keeps infinity convertible, and the cast drops the fraction, so 12.7 sends 12.
    if (opened && testCardNumber == 1)
        Ra<RaEntry::ra_change_power_ontime>(static_cast<int>(std::clamp(power, -100.0, 100.0)));
    return 1;
}

// As on the PCI card: inside a path the dwell is one of its actions.
void Step40LXCard::SendDelay(int milliseconds) {
    if (moveMode == 2 && curveOpen)
        Ra<RaEntry::ra_c_delay_time>(milliseconds);
    else
        Ra<RaEntry::ra_delay_time>(milliseconds);
}

// Does nothing for an output that wasn't on at the pause. Otherwise the batch flag is lowered for
// the write and is left at 1 afterwards.
void Step40LXCard::SwitchPausedOutputs(std::int32_t value) {
    for (const auto& [wasOn, bit] : {std::pair{output4WasOn, kLaserOutputBit}, {output1WasOn, kSecondOutputBit}}) {
        if (!wasOn) continue;
        Ra<RaEntry::ra_set_batch_flag>(0);
        WriteOutputLocked(bit, value, technics::ParamList{});
        Ra<RaEntry::ra_set_batch_flag>(1);
    }
}

// The lasers go dark while the job stands: a pause can be long and the head does not move.
void Step40LXCard::Pause() {
    Guard guard(mutex_);
    if (!opened) return;
    if (moveMode >= 0 && moveMode <= 3) Ra<RaEntry::ra_move_pause>();
    // A failed read answers -1, which has every bit set and would make both outputs look on.
    // Raising it to 0 makes a failure count as both off.
    const int outputs = std::max(0, Ra<RaEntry::ra_get_output>());
    output4WasOn = (outputs & kOutput4Mask) != 0;
    output1WasOn = (outputs & kOutput1Mask) != 0;
    // Comes after the outputs were read and remembered, otherwise Resume would find nothing to
    // switch back on.
    SwitchPausedOutputs(0);
    stillWatch_.Hold();
}

void Step40LXCard::Resume() {
    Guard guard(mutex_);
    if (!opened) return;
    // The lasers come back before the motion does, so the job doesn't move on with them dark.
    SwitchPausedOutputs(1);
    // Cleared so that a second Resume without a Pause between them doesn't switch the outputs on
    // again.
    output4WasOn = output1WasOn = 0;
    if (moveMode >= 0 && moveMode <= 3) Ra<RaEntry::ra_move_resume>();
    stillWatch_.Resume(win::GetTickCount());
}

// As on the PCI card: the laser-off queued inside an open path goes with the stop.
void Step40LXCard::SendStop() {
    // Axes 2, 3 and 4 are slowed down together in one call, before the laser mode goes to 0.
    Ra<RaEntry::ra_decel_stop3>(2, 3, 4);
    Ra<RaEntry::ra_set_laser_mode>(0);
}

// Raises the batch flag that FinishPath lowers again; the commands of a job belong between the
// two.
void Step40LXCard::StartSending() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    Ra<RaEntry::ra_set_batch_flag>(1);
}

void Step40LXCard::FinishPath() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    // The path is ended while the batch flag is still 1, so its end belongs to the same batch as
    // its segments.
    if (moveMode == 2 && curveOpen) CloseCurve();
    Ra<RaEntry::ra_set_batch_flag>(0);
}

void Step40LXCard::SendAbsolutePosition(std::int16_t axis, int position) {
    Ra<RaEntry::ra_set_abs_pos>(axis, position);
}

void Step40LXCard::SendHomeSearch(std::int16_t axis, std::int16_t direction) {
    Ra<RaEntry::ra_fast_hmove>(axis, direction);
}

void Step40LXCard::SendBacklash(std::int16_t axis, int amount) {
    Ra<RaEntry::ra_set_backlash>(axis, amount);
    // The amount is stored first, then compensation is started for a non-zero amount or ended for
    // 0.
    amount != 0 ? Ra<RaEntry::ra_start_backlash>(axis) : Ra<RaEntry::ra_end_backlash>(axis);
}

int Step40LXCard::CheckBatchDone() { return Ra<RaEntry::ra_check_batch_done>(); }

int Step40LXCard::ReadAbsolutePosition(std::int16_t axis, int* position) {
    return Ra<RaEntry::ra_get_abs_pos>(static_cast<int>(axis), position);
}

}  // namespace machine
