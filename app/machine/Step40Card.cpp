/*
 * Drives a motion and laser card through the kmx40ls library, turning absolute targets into the
 * relative moves the library calls take. Init reads the settings and resets the state, Open brings
 * the board up with them, and until Open has set `opened` the commands send nothing. The state is
 * shared under one mutex: `moveMode` picks the family of library calls, `curveOpen` tells whether
 * a continuous path is being built, and the kept positions are the base of the next distance. In
 * mode 2 SetVectorProfile opens the path, two-axis lines join it, and FinishPath ends it. Methods
 * whose names end in Locked expect the caller to hold the mutex.
 */
#include "app/machine/Step40Card.h"

#include <cmath>
#include <limits>

#include "app/machine/MachineMessages.h"
#include "app/machine/MachineSettings.h"
#include "controller/kmx40ls.h"
#include "platform/win/Clock.h"

namespace machine {

namespace {

// Opening: the pulse rate every axis may reach, and the blank engraving block sent last.
constexpr double kOpenMaxSpeed = 192000.0;
constexpr int kOpenCardErrorText = 117;
// Homing: the counter starts far out, so the search never meets a software limit.
constexpr int kHomeSearchStart = -1000000;
// The library's settling pause after a power change, milliseconds.
constexpr int kPowerSettleMs = 20;
constexpr int kGradePowerTable = 3;

// Output ids that WriteOutputLocked acts on. Another id is accepted with 1 and sends nothing, so a
// wrong id shows no error.
constexpr std::int16_t kLaserModeOutput = 15;
constexpr std::int16_t kLaserPowerOutput = 18;
constexpr std::int16_t kExtendedOutput = 150;

// Process ids that BeginProcess tells apart; an id outside these four is answered with 1 and
// changes nothing.
constexpr int kPwmSet = 11001;
constexpr int kSpeedChangeSet = 11002;
constexpr int kEngraveSet = 12001;
constexpr int kGradeEngraveSet = 12002;

// Ties an input id to one bit of the word that check_status32 gives for an axis: input 8 is bit 22
// of axis 2.
struct AxisInput {
    std::int16_t id;
    int axis;
    int bit;
};
// Switch inputs: bits of the axes' status words.
constexpr AxisInput kAxisInputs[] = {{8, 2, 22},  {10, 2, 23}, {12, 2, 20}, {36, 3, 22}, {38, 3, 23},
                                     {40, 3, 20}, {42, 4, 22}, {44, 4, 23}, {46, 4, 20}};
// These inputs are read with checkin_bit_ex instead of the axis status words, and exist only when
// `extendedIO` is 1.
struct ExtendedInput {
    std::int16_t id;
    int bit;
};
constexpr ExtendedInput kExtendedInputs[] = {{27, 4}, {29, 2}, {31, 3}, {33, 1}};
// Inputs are read three times and count only when all three agree.
constexpr int kInputReads = 3;

// Setting keys with their default texts. The order is part of the contract: Init stores row i in
// servoValues[i], so servoValues[4] is YScaleCtrl, 5 by default. Reordering the rows would
// silently give the values other meanings, and `servoValues` may not grow beyond the rows here.
constexpr const char* kServoKeys[18][2] = {
    {"YEncodeRate", "10000.000000"}, {"YSpdIncrease", "300.000000"}, {"XEncodeRate", "10000.000000"},
    {"XSpdIncrease", "300.000000"},  {"YScaleCtrl", "5.000000"},     {"YIntegralCtrl", "0.011500"},
    {"YDiffCtrl", "0.002875"},       {"XScaleCtrl", "5.000000"},     {"XIntegralCtrl", "0.011500"},
    {"XDiffCtrl", "0.002875"},       {"YScaleCtrlii", "5.000000"},   {"XScaleCtrlii", "5.000000"},
    {"YZero", "0.0"},                {"XZero", "0.0"},               {"YIntegralUpLev", "100"},
    {"XIntegralUpLev", "100"},       {"DaLimY", "1.0"},              {"DaLimX", "1.0"},
};

}  // namespace

Step40Card::Step40Card(std::string typeName) : Step40FamilyCard(std::move(typeName), "PCI 运动控制卡 Step40") {}

// Sends nothing to the board: it only fills the members from the card's numbered settings section
// and puts the state back to its start. `opened` ends at 0, so an Init on an open card makes the
// commands inactive until Open runs again.
int Step40Card::Init(std::int16_t index) {
    MotionCard::Init(index);
    const std::string section = NumberedSection(typeName, index);
    name = ReadTextSetting(section, "MotionCardName", "");
    validIOLevel = ReadShortSetting(section, "ValidIOLevel", "0");
    validLimitLevel = ReadShortSetting(section, "ValidLimitLevel", "0");
    laserPowerMode = ReadShortSetting(section, "LaserPowerMode", "1");
    laserDefaultPulse = ReadIntSetting(section, "LaserDefaultPulse", "20000");
    axisPulseOutputMode = ReadShortSetting(section, "AxisPulseOutputMode", "1");
    axisPulseOutputLogic = ReadShortSetting(section, "AxisPulseOutputLogic", "0");
    homeIOType = ReadShortSetting(section, "ChecHomeIOType", "0");
    // Only the exact text "LV", which is also the default, turns the extended inputs and output
    // 150 off; every other text turns them on.
    extendedIO = ReadTextSetting(section, "CardVer", "LV") == "LV" ? 0 : 1;
    openCardTipMsg = ReadShortSetting(section, "OpenCardTipMsg", "0");
    gradeEngraveType = ReadIntSetting(section, "GradeEngraveType", "3");
    cardMinVer = ReadIntSetting(section, "CardMinVer", "0");
    laserLowerPulse = ReadIntSetting(section, "LaserLowerPulse", "0");
    laserLowerPower = ReadIntSetting(section, "LaserLowerPower", "0");
    laserPowerRepairPower = ReadDoubleSetting(section, "LaserPowerRepairPower", "0");
    for (std::size_t i = 0; i < servoValues.size(); ++i)
        servoValues[i] = ReadDoubleSetting(section, kServoKeys[i][0], kServoKeys[i][1]);
    // The settings are read before the lock is taken; the lock covers only the reset of the
    // working state.
    Guard guard(mutex_);
    opened = 0;
    cardIndex = index;
    scanStartPos = 200;
    scanStep = 2;
    curveOpen = 0;
    gradeMode = 0;
    moveMode = 1;
    positions.fill(0);
    return 1;
}

// Answers 1 on success and 0 on failure. With OutPutWorkFile other than 0 it also answers 1 but
// never touches the board and leaves `opened` as it was, so after an Init the moves only update
// the kept positions.
int Step40Card::Open() {
    if (ReadIntSetting("ApplicationSetting", "OutPutWorkFile", "0") != 0) return 1;
    Guard guard;
    if (!TakeForCommand(guard)) return 0;
    show_err(openCardTipMsg);
    if (init_board() != 0) {
        // The lock is given up before the message, so that other callers of the card do not wait
        // for the mutex while the message is shown.
        guard.unlock();
        ShowMachineMessage(kOpenCardErrorText);
        return 0;
    }
    // These are the values Init read, so Init has to run first. The position counters start at 0,
    // as the kept positions do after Init.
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
    moveMode = 1;
    // Arms the start-up rule of ReadExtendedInput again for this opening.
    inputLatch = 0;
    // The laser output is off: id 0 switches nothing on this card.
    WriteOutputLocked(0, 0, technics::ParamList{});
    const std::vector<std::int32_t> blank(kScanWords, 0);
    write_data_block(kScanWords, blank.data());
    return 1;
}

// Only clears the flag; no library call is made. Later commands then take their not-opened branch,
// and IsDoneLocked answers 1, so a wait on the card does not hang.
int Step40Card::Close() {
    Guard guard(mutex_);
    opened = 0;
    return 1;
}

// Starts the search and adds no wait of its own; the last argument is not used. The kept position
// is not changed here, while the board's counter is now far off it. SetPosition writes both and so
// brings them together again; moves made before that would count from the old kept position.
int Step40Card::HomeAxis(std::int16_t axis, std::int16_t direction, int) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    set_abs_pos(axis, kHomeSearchStart);
    fast_hmove(axis, direction);
    return 1;
}

// Active means that the bit equals `validIOLevel` in every read. With level 0, the reads 0, 0, 0
// give 1, while 0, 1, 0 give 0, so a short disturbance can hide an active input for one call but
// does not fake one unless it lasts through all the reads.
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
    // The read that first finds the input inactive sets the latch but still answers 0. Polling one
    // input that is active, inactive, then active again therefore gives 0, 0, 1.
    if (inputLatch) return result;
    if (!result) inputLatch = 1;
    return 0;
}

// Tells an input this card lacks from one that is merely inactive, which ReadInput cannot do as it
// answers 0 for both. WaitInput needs the difference, or it would wait for an input that can never
// become active.
bool Step40Card::HasInput(std::int16_t input) const {
    for (const auto& entry : kAxisInputs)
        if (entry.id == input) return true;
    for (const auto& entry : kExtendedInputs)
        if (entry.id == input) return extendedIO == 1;
    return false;
}

// The caller holds the mutex. 0 stands for inactive, unknown id and card not open alike.
int Step40Card::ReadInputLocked(std::int16_t input) {
    if (!opened) return 0;
    for (const auto& entry : kAxisInputs)
        if (entry.id == input) return ReadAxisInput(entry.axis, entry.bit);
    for (const auto& entry : kExtendedInputs)
        if (entry.id == input) return ReadExtendedInput(entry.bit);
    return 0;
}

int Step40Card::ReadInput(std::int16_t input) {
    Guard guard(mutex_);
    return ReadInputLocked(input);
}

// A card that is not open answers 1 at once, as if the level had been reached. A level of -1 means
// 1, that is, active. An unknown input or a timeout that is infinite or not a number is reported
// and answered with 0 before any waiting starts.
int Step40Card::WaitInput(std::int16_t input, int level, double timeoutSeconds) {
    {
        // The lock is held for this check only. During the wait each poll takes it anew through
        // ReadInput, so other calls, a pause among them, can get in between polls.
        Guard guard(mutex_);
        if (!opened) return 1;
    }
    if (!HasInput(input) || !std::isfinite(timeoutSeconds)) {
        ShowMachineMessage(kInputNotConfiguredText);
        return 0;
    }
    return WaitForInputLevel([&] { return ReadInput(input); }, level == -1 ? 1 : level, timeoutSeconds);
}

int Step40Card::WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    return WriteOutputLocked(output, command.value, command.params);
}

// The caller holds the mutex. Each output picks its library call by `moveMode`, since a switch
// made while a path is open has to go into that path.
int Step40Card::WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) {
    if (!opened) return 1;
    switch (output) {
    case kLaserModeOutput:
        if (moveMode == 0 || moveMode == 1) {
            c_set_power(0, 0, 0.0, 0.0, 1);
            set_laser_mode(value);
        } else if (moveMode == 2) {
            // With a path open the switch is queued among its segments and takes effect at that
            // point of the path; without one it goes out through the plain call.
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
    // Parameters missing from the layer take the defaults given here. The powers pass through
    // LookupPower first, and it is the looked-up values that are checked; a refused one returns -1
    // before anything is sent, so the board keeps its former power.
    ProcessParams values(params);
    const double corner = LookupPower(values.Double("LASERPOWER_CONNERPOWER", "10"));
    const double work = LookupPower(values.Double("LASERPOWER_WORKPOWER", "60"));
    const int start = values.Int("LASERPOWER_LSTARTSPEED", "2560");
    const int speed = values.Int("LASERPOWER_LWORKSPEED", "38400");
    if (!PowerIsSendable(corner) || !PowerIsSendable(work) || start < 0 || speed <= 0) return -1;
    if (moveMode == 0 || moveMode == 1 || moveMode == 3) {
        change_voltage(PowerHundredths(work));
        delay_time(kPowerSettleMs);
    } else if (moveMode == 2) {
        c_set_power(PowerHundredths(corner), PowerHundredths(work), start, speed, 0);
    }
    return 1;
}

// Sends one group of process parameters. Values out of range answer -1, an id it does not know and
// a closed card answer 1.
int Step40Card::BeginProcess(const technics::OutputIntRecord& process) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    ProcessParams values(process.params);
    switch (process.value) {
    case kPwmSet: {
        const int frequency = values.Int("LASERPOWER_PWMFRQ", "25000");
        if (frequency <= 0) return -1;
        set_pwm_frq(frequency);
        return 1;
    }
    case kSpeedChangeSet: {
        // The speed-change settings concern the continuous path only, so the other modes accept
        // them without sending.
        if (moveMode != 2) return 1;
        const int cornerAccel = values.Int("CHANGSPEED_CFG_GWACC", "200");
        const int maximum = values.Int("CHANGSPEED_CFG_MAXSPACESPEED", "60");
        const int accel = values.Int("CHANGSPEED_CFG_WORKACC", "1200");
        const int start = CappedStartSpeed(values.Int("CHANGSPEED_CFG_STARTSPEED", "10"), maximum);
        if (!ProfileIsSendable(start, maximum, accel) || cornerAccel <= 0) return -1;
        c_set_move_profile(start, maximum, accel);
        c_set_max_accel(cornerAccel);
        return 1;
    }
    case kEngraveSet:
        // `gradeMode` changes only after the scan settings were accepted; a refused set leaves
        // WriteScanLine encoding as before.
        if (SendScanSettings(process.params, 2) < 0) return -1;
        gradeMode = 0;
        return 1;
    case kGradeEngraveSet:
        if (SendScanSettings(process.params, gradeEngraveType) < 0) return -1;
        gradeMode = 1;
        return SendGradeTable(process.params);
    default:
        return 1;
    }
}

// Both values are checked before either is stored or sent. The stored copies must stay equal to
// what the board was told, because WriteScanLine computes its line geometry from them.
int Step40Card::SendScanSettings(const technics::ParamList& params, int laserMode) {
    ProcessParams values(params);
    const int step = ScanStepFor(values.Int("ENGRAVE_CFG_SCANMAXLENGTH", "100000"));
    const int startPos = values.Int("ENGRAVE_CFG_SCANBufferLen", "100");
    if (step < 1 || startPos < 0) return -1;
    scanStep = step;
    scanStartPos = startPos;
    set_scan_step(scanStep);
    set_scan_startpos(scanStartPos);
    set_laser_mode(laserMode);
    return 1;
}

// Builds the table from the corner and work power with the same lookup as SendLaserPower. Without
// entries it returns -1 and the board's table stays as it was.
int Step40Card::SendGradeTable(const technics::ParamList& params) {
    ProcessParams values(params);
    const auto entries = GradePowerEntries(values.Double("LASERPOWER_CONNERPOWER", "10"),
                                           values.Double("LASERPOWER_WORKPOWER", "60"),
                                           [this](double p) { return LookupPower(p); });
    if (!entries) return -1;
    write_power_tab(kGradePowerTable, static_cast<unsigned>(entries->size()), entries->data());
    return 1;
}

// Leaving mode 2 does not end an open path here. FinishPath does that, but only while the mode is
// still 2, so it has to be called before the change.
int Step40Card::SetMoveMode(int mode) {
    Guard guard(mutex_);
    if (moveMode == 3 && gradeMode == 0 && curveOpen) CloseCurve();
    moveMode = mode;
    return 1;
}

// The caller holds the mutex and has checked `curveOpen`. `curveHasSegments` is left alone;
// SetVectorProfile clears it when it begins the next path.
void Step40Card::CloseCurve() {
    c_curve_end();
    curveOpen = 0;
}

// Sets the board's counter and the kept position together without moving anything. On a closed
// card only the kept position changes. The DrivenAxis check comes first because the axis selects
// the kept value.
int Step40Card::SetPosition(std::int16_t axis, int position) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axis)) return -1;
    if (opened) set_abs_pos(axis, position);
    Kept(axis) = position;
    return 1;
}

int Step40Card::SetAxisProfile(std::int16_t axis, int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = CappedStartSpeed(startSpeed, maxSpeed);
    if (!ProfileIsSendable(start, maxSpeed, acceleration)) return -1;
    // Kept for MoveAxis, which has to send the profile again after it has closed a path.
    profileStart = start;
    profileMax = maxSpeed;
    profileAccel = acceleration;
    if (curveOpen) {
        CloseCurve();
        // The ended path has to run out before the axis gets its new profile. The lock is released
        // while waiting. An answer of 0 ends the call with 1 and without sending the profile; any
        // other answer but 1 becomes -1.
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
    }
    set_profile(axis, start, maxSpeed, acceleration);
    return 1;
}

// `position` is an absolute target, while the board gets the distance from the kept position: kept
// 1000 and target 1500 send 500. The kept position is written last, so a refused move does not
// shift the base of the next one. A target already reached sends nothing.
int Step40Card::MoveAxis(std::int16_t axis, int position) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axis)) return -1;
    if (!opened) {
        Kept(axis) = position;
        return 1;
    }
    const auto d = Distance(position, Kept(axis));
    if (!d) return -1;
    if (*d == 0) return 1;
    if (moveMode == 0) {
        con_pmove(axis, *d);
    } else if (moveMode == 1 || moveMode == 3) {
        fast_pmove(axis, *d);
    } else if (moveMode == 2) {
        // A single-axis move cannot join a path: the path runs out first.
        if (curveOpen) {
            CloseCurve();
            if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
            // The path ran with its own profile, so the last one kept by SetAxisProfile or
            // SetVectorProfile is set for this axis before the move.
            set_profile(axis, profileStart, profileMax, profileAccel);
        }
        fast_pmove(axis, *d);
        // In mode 2 the move is also waited for, so that a path begun afterwards starts from where
        // this move ended.
        if (const int waited = WaitOutsideLock(guard); waited != 1) return waited == 0 ? 1 : -1;
    }
    Kept(axis) = position;
    return 1;
}

int Step40Card::SetVectorProfile(int startSpeed, int maxSpeed, int acceleration) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const int start = CappedStartSpeed(startSpeed, maxSpeed);
    if (!ProfileIsSendable(start, maxSpeed, acceleration)) return -1;
    profileStart = start;
    profileMax = maxSpeed;
    profileAccel = acceleration;
    if (moveMode == 0) {
        set_vector_conspeed(maxSpeed);
    } else if (moveMode == 1 || moveMode == 3) {
        set_vector_profile(start, maxSpeed, acceleration);
    } else if (moveMode == 2) {
        // A path that already has lines is ended and a new one begun for the new speed; an empty
        // one is reused. Two calls in a row thus open one path, while a line sent between them
        // makes two.
        if (curveOpen && curveHasSegments) CloseCurve();
        if (!curveOpen) {
            c_curve_begin();
            curveOpen = 1;
            curveHasSegments = 0;
        }
        c_set_vector_profile(start, maxSpeed, acceleration);
    }
    return 1;
}

int Step40Card::MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLine2(axisA, positionA, axisB, positionB);
}

int Step40Card::MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLine2(axisA, positionA, axisB, positionB);
}

// Serves both line calls. Targets are absolute and are sent as distances: from 1000 and 2000 to
// 1500 and 1800 goes out as 500 and -200. On a closed card only the kept positions follow the
// targets.
int Step40Card::SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!DrivenAxis(axisA) || !DrivenAxis(axisB)) return -1;
    auto& keptA = Kept(axisA);
    auto& keptB = Kept(axisB);
    if (opened) {
        const auto da = Distance(positionA, keptA);
        const auto db = Distance(positionB, keptB);
        if (!da || !db) return -1;
        // Only a line without any travel is dropped; when one axis stands still the line is sent
        // with 0 for it. A dropped line does not set `curveHasSegments`, so the path still counts
        // as empty.
        if (*da == 0 && *db == 0) return 1;
        if (moveMode == 0) {
            con_line2(axisA, *da, axisB, *db);
        } else if (moveMode == 2 && curveOpen) {
            c_fast_line2(axisA, *da, axisB, *db);
            // Makes the next SetVectorProfile end this path instead of reusing it.
            curveHasSegments = 1;
        } else if (moveMode >= 1 && moveMode <= 3) {
            fast_line2(axisA, *da, axisB, *db);
        }
    }
    keptA = positionA;
    keptB = positionB;
    return 1;
}

// Sends the laser data of one scan line and moves nothing: the line runs from the kept position of
// axis 4 to `endPosition`. It has to be called before the move that updates that position, or the
// start of the line is lost. A line the encoder skips counts as success.
int Step40Card::WriteScanLine(int endPosition, const std::vector<technics::ScanPoint>& pairs) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const ScanLineGeometry line{positions[4], endPosition, scanStartPos, scanStep};
    const bool grade = gradeMode == 1;
    const auto encoded = grade ? EncodeGradeLine(line, pairs, GradeBitmap::ClearWhereBlank) : EncodePlainLine(line, pairs);
    switch (encoded.outcome) {
    case EncodedScanLine::Outcome::Refuse: return -1;
    case EncodedScanLine::Outcome::Skip: return 1;
    case EncodedScanLine::Outcome::Send: break;
    }
    // Grade type 4 drives the power alone, without an on/off bitmap.
    if (!grade || gradeEngraveType != 4)
        write_data_block(static_cast<unsigned>(encoded.wordCount), encoded.words.data());
    if (grade) write_power_data(static_cast<unsigned>(encoded.pixelCount), encoded.powers.data());
    return 1;
}

int Step40Card::Delay(double seconds) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    // Fractions of a millisecond are cut off: 0.0125 s becomes 12 ms.
    const double ms = std::trunc(seconds * 1000.0);
    // Written as a negated range so that a time that is not a number fails it too. The upper bound
    // keeps the conversion to int below defined.
    if (!(ms >= 0.0 && ms <= std::numeric_limits<int>::max())) return -1;
    const int t = static_cast<int>(ms);
    if (moveMode == 2 && curveOpen) {
        // The pause is put between two paths: the open one is ended, the delay sent and another
        // begun, so lines sent later still find a path to join.
        CloseCurve();
        delay_time(t);
        c_curve_begin();
        curveOpen = 1;
    } else {
        delay_time(t);
    }
    return 1;
}

int Step40Card::SetBacklash(std::int16_t axis, int amount) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    set_backlash(axis, amount);
    // The amount is set before compensation is switched on; an amount of 0 switches it off.
    amount != 0 ? start_backlash(axis) : end_backlash(axis);
    return 1;
}

// Locks the mutex directly instead of going through TakeForCommand, so it has no refusal to
// report. The call must fit the mode: a continuous path is paused by its own function.
void Step40Card::Pause() {
    Guard guard(mutex_);
    if (!opened || moveMode < 0 || moveMode > 3) return;
    moveMode == 2 ? c_move_pause() : move_pause();
}

// The call is chosen from the mode at this moment, so the mode must not change between Pause and
// Resume.
void Step40Card::Resume() {
    Guard guard(mutex_);
    if (!opened || moveMode < 0 || moveMode > 3) return;
    if (moveMode == 0)
        m_move_resume();
    else if (moveMode == 2)
        c_move_resume();
    else
        move_resume();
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

// Acts in modes 1 and 3 only, as StartMove and FinishPath act in mode 2 only; a caller may call
// them in any mode. Being void, they do not report a refused TakeForCommand.
void Step40Card::StartSending() {
    Guard guard;
    if (!TakeForCommand(guard) || !opened) return;
    if (moveMode == 1 || moveMode == 3) set_senddata_flag(1);
}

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

// 1 is done, 0 still busy or an unknown mode, -1 a failed query. The library's answer is turned
// round, since its 0 means that the batch has finished.
int Step40Card::IsDoneLocked() {
    if (!opened) return 1;
    if (moveMode < 0 || moveMode > 3) return 0;
    const int answer = check_batch_done();
    if (answer < 0) return -1;
    return answer == 0 ? 1 : 0;
}

// Reads the board's own counter, not the kept position, so the two can differ while a move runs. A
// failed read gives 0, which looks the same as standing at position 0.
int Step40Card::PositionLocked(std::int16_t axis) {
    if (!opened) return 0;
    int position = 0;
    if (get_abs_pos(axis, &position) != 0) return 0;
    return position;
}

}  // namespace machine
