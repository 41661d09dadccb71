/*
 * Drives a mechanism with a single axis: it reads and writes its settings, searches the datum
 * switch, jogs and moves. Its position is kept in pulses and is the last commanded target, set
 * before a move has ended; the card's register is read separately. Lengths become pulses through
 * ToPulses, so the pulse length has to be read before any position is derived. The homed flag
 * decides whether targets are clamped to the table and whether fast jogs are allowed. Jogs and
 * home searches hold the machine in the running state while they wait for the motion.
 */
#include "app/machine/coords/OneAxisCoordSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/coords/HomingWindow.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"

namespace machine {

namespace {

constexpr const char* kDefaultPulseLength = "0.000781000000000";
// The main face that cuts with a knife: its one-axis mechanism is the knife lift.
constexpr int kKnifeFace = 5;

}  // namespace

OneAxisCoordSystem::OneAxisCoordSystem() { type = technics::kOneAxisSystem; }

int OneAxisCoordSystem::ToPulses(double length) const { return LengthToPulses(length, pulseLength); }

int OneAxisCoordSystem::Init(Machine* owner) {
    CoordSystem::Init(owner);
    // Read first, since the start position below depends on both the origin position and the pulse
    // length; the section is chosen by the id, which must be set by now.
    ReadSettings();
    position = ToPulses(originPosition);
    homed = 0;
    logicOrigin = NO_LOGIC_ORIGIN;
    return 1;
}

// Fills the fields from one section; the numbered section and the factory section both pass
// through here, so their keys and default texts stay the same.
void OneAxisCoordSystem::ReadFrom(const std::string& section) {
    outputId1 = ReadShortSetting(section, "SysOutputIOOID_1", "-1");
    outputId2 = ReadShortSetting(section, "SysOutputIOOID_2", "-1");
    axisId = ReadIntSetting(section, "SysAxisOID", "0");
    const double pulse = ReadDoubleSetting(section, "OnePulseMoveLength", kDefaultPulseLength);
    // Every length is divided by it: zero, a negative or a non-number would wreck every move.
    pulseLength = pulse > 0.0 && std::isfinite(pulse) ? pulse : std::atof(kDefaultPulseLength);
    tableLength = ReadDoubleSetting(section, "TableLength", "50");
    tableMin = ReadDoubleSetting(section, "TableMinPosition", "0");
    tableMax = ReadDoubleSetting(section, "TableMaxPosition", "100");
    originDirector = ReadIntSetting(section, "OriginDirector", "1");
    originPosition = ReadDoubleSetting(section, "OriginPosition", "0");
    goOriginSpeed = ReadDoubleSetting(section, "GoOriginSpeed", "5");
    originOffsetLen = ReadDoubleSetting(section, "OriginOffsetLen", "1");
    startSpeed = ReadDoubleSetting(section, "StartSpeed", "2");
    workAcc = ReadDoubleSetting(section, "WorkAcc", "1200");
    spaceSpeed = ReadDoubleSetting(section, "SpaceSpeed", "100");
    needRevise = ReadIntSetting(section, "NeedRevise", "1");
    handFastSpeed = ReadDoubleSetting(section, "HandFastMoveSpeed", "50");
    handSlowSpeed = ReadDoubleSetting(section, "HandSlowMoveSpeed", "10");
    name = ReadTextSetting(section, "CoordSystem_Name", "单轴");
}

void OneAxisCoordSystem::ReadSettings() {
    ReadFrom(NumberedSection("ONEAXIS", id));
    const bool knife = ReadIntSetting("ApplicationSetting", "MainFaceType", "0") == kKnifeFace;
    // Replaces the name just read from the section with the program's own text for a knife lift or
    // a feeder.
    name = orvane::ProgramText(knife ? kKnifeText : kFeedingText);
}

void OneAxisCoordSystem::LoadDefaults() { ReadFrom("ONEAXIS_DEFAULT"); }

// Saves the values that can be edited; the name, the axis id and the output ids are read but not
// written back.
void OneAxisCoordSystem::WriteSettings() {
    const std::string section = NumberedSection("ONEAXIS", id);
    char pulseText[64];
    // Fifteen decimals, because rounding a pulse length distorts every move: 0.000781 cut to four
    // decimals would be 0.0008, over two percent too long.
    std::snprintf(pulseText, sizeof pulseText, "%.15f", pulseLength);
    orvane::WriteProfileString(section, "OnePulseMoveLength", pulseText);
    const std::pair<const char*, double> doubles[] = {
        {"TableLength", tableLength},
        {"TableMinPosition", tableMin},
        {"TableMaxPosition", tableMax},
        {"OriginPosition", originPosition},
        {"GoOriginSpeed", goOriginSpeed},
        {"StartSpeed", startSpeed},
        {"WorkAcc", workAcc},
        {"HandFastMoveSpeed", handFastSpeed},
        {"HandSlowMoveSpeed", handSlowSpeed},
        {"SpaceSpeed", spaceSpeed},
        {"OriginOffsetLen", originOffsetLen},
    };
    for (const auto& [key, value] : doubles) orvane::WriteProfileDouble(section, key, value);
    orvane::WriteProfileShort(section, "OriginDirector", static_cast<std::int16_t>(originDirector));
    orvane::WriteProfileShort(section, "NeedRevise", static_cast<std::int16_t>(needRevise));
}

int OneAxisCoordSystem::Start() {
    auto& hardware = machine->Hardware();
    // Whole pulses per length unit: 1 / 0.000781 is 1280.4, so the ratio is 1280.
    hardware.SetAxisRatio(AxisId(), std::trunc(1.0 / pulseLength));
    homed = 0;
    // The search runs at start only when the settings ask for it and nothing else is running;
    // otherwise the axis stays unhomed.
    if (needRevise != 0 && machine->GetState() == MACHINE_IDLE) GoHome(0);
    // Position and register are given the origin position whether or not a search ran, so the two
    // agree; homed alone tells whether the value rests on a datum.
    position = ToPulses(originPosition);
    hardware.SetPosition(AxisId(), position);
    return 1;
}

int OneAxisCoordSystem::Activate() {
    // Activation switches the outputs to 0 and deactivation to 1, the reverse of the two-axis
    // system.
    SwitchOutputsInTurn(outputId1, outputId2, 0);
    // Loads the register with the count that Deactivate kept, so the axis goes on from where it
    // was left.
    machine->Hardware().SetPosition(AxisId(), position);
    return 1;
}

int OneAxisCoordSystem::Deactivate() {
    // Read before the outputs switch, while the register still counts for this system.
    position = machine->Hardware().GetPosition(AxisId());
    SwitchOutputsInTurn(outputId1, outputId2, 1);
    return 1;
}

double OneAxisCoordSystem::Clamped(double target) const {
    // The upper limit is raised to the lower one if the settings cross them, since std::clamp is
    // undefined for crossed limits: with 10 and 5 every target becomes 10. Before the datum the
    // target passes unchanged, as positions do not yet relate to the table.
    return homed == 1 ? std::clamp(target, tableMin, std::max(tableMin, tableMax)) : target;
}

int OneAxisCoordSystem::ClampToTable(AxisPoint& point) {
    point[0] = Clamped(point[0]);
    return 1;
}

OneAxisCoordSystem::Settings OneAxisCoordSystem::GetSettings() const {
    // Filled by position, so the values must stay in the order in which Settings declares its
    // members.
    return {pulseLength,     tableLength,   startSpeed,    workAcc,
            handFastSpeed,   handSlowSpeed, goOriginSpeed, static_cast<std::int16_t>(originDirector),
            originOffsetLen, tableMax,      spaceSpeed};
}

OneAxisCoordSystem::PageFields OneAxisCoordSystem::GetPageFields() const {
    PageFields fields;
    fields.startSpeed = startSpeed;
    fields.workAcc = workAcc;
    fields.spaceSpeed = spaceSpeed;
    fields.handFastMoveSpeed = handFastSpeed;
    fields.handSlowMoveSpeed = handSlowSpeed;
    fields.onePulseMoveLength = pulseLength;
    // Also filled by position, in the member order of AxisSettings.
    fields.axis = {tableLength,    tableMin,      tableMax,       static_cast<std::int16_t>(originDirector),
                   originPosition, goOriginSpeed, originOffsetLen};
    fields.needRevise = needRevise;
    return fields;
}

void OneAxisCoordSystem::SetPageFields(const PageFields& fields) {
    startSpeed = fields.startSpeed;
    workAcc = fields.workAcc;
    spaceSpeed = fields.spaceSpeed;
    handFastSpeed = fields.handFastMoveSpeed;
    handSlowSpeed = fields.handSlowMoveSpeed;
    pulseLength = fields.onePulseMoveLength;
    tableLength = fields.axis.tableLength;
    tableMin = fields.axis.tableMin;
    tableMax = fields.axis.tableMax;
    originDirector = fields.axis.originDirector;
    originPosition = fields.axis.originPosition;
    goOriginSpeed = fields.axis.goOriginSpeed;
    originOffsetLen = fields.axis.originOffsetLen;
    needRevise = fields.needRevise;
}

int OneAxisCoordSystem::GetTableRange(double* firstRange, double*, int) {
    if (firstRange) {
        firstRange[0] = tableMin;
        firstRange[1] = tableMax;
    }
    return 1;
}

int OneAxisCoordSystem::SetProfile(double speed) {
    // Start speed, speed and acceleration all go out in pulses, with the start speed and
    // acceleration taken from the settings.
    return machine->Hardware().SetAxisProfile(AxisId(), ToPulses(startSpeed), ToPulses(speed), ToPulses(workAcc));
}

// Searches the switch, calls that place zero and backs off from it by the origin offset. With an
// offset of 1 and a pulse length of 0.000781 the offset is 1280 pulses, so a search in direction 1
// ends at -1280 and one in the other direction at 1280.
int OneAxisCoordSystem::RunHomeSearch() {
    auto& hardware = machine->Hardware();
    SetProfile(goOriginSpeed);
    const int offset = ToPulses(originOffsetLen);
    hardware.HomeAxis(AxisId(), static_cast<std::int16_t>(originDirector), offset);
    // After a stop nothing more may move, and the position stays what it was before the search.
    if (!machine->WaitMotionDone()) return 0;
    position = 0;
    hardware.SetPosition(AxisId(), 0);
    position = static_cast<std::int16_t>(originDirector) == 1 ? -offset : offset;
    hardware.MoveAxis(AxisId(), position);
    return machine->WaitMotionDone();
}

// Mode 0 shows the waiting window, and mode 1 runs even when the machine is not idle. The return
// value is 1 in every case, also for a refused or stopped run; the outcome is in homed.
int OneAxisCoordSystem::GoHome(int mode) {
    if (machine->GetState() != MACHINE_IDLE && mode != 1) return 1;
    // Held until the method returns, so the window stays up for the whole run.
    auto window = mode == 0 ? ShowHomingWindow() : nullptr;
    machine->SetState(MACHINE_RUNNING);
    const bool ranToEnd = RunHomeSearch() != 0;
    // Without an open card the search only seems to end at once: that is no home.
    homed = ranToEnd && machine->Hardware().IsAxisCardOpen(AxisId()) ? 1 : 0;
    machine->SetState(MACHINE_IDLE);
    if (ranToEnd) {
        // The place reached after backing off is given the origin position; until now the axis
        // counted from the switch. A stopped run skips this.
        position = ToPulses(originPosition);
        machine->Hardware().SetPosition(AxisId(), position);
    }
    return 1;
}

void OneAxisCoordSystem::GoLogicOrigin() {
    if (IsNoLogicOrigin(logicOrigin)) return;
    // The card would otherwise move with whatever profile the last job or jog left.
    SetSpeed(handFastSpeed);
    MoveTo(logicOrigin);
    machine->WaitMotionDone();
}

void OneAxisCoordSystem::SetLogicOrigin(const AxisPoint& point) { logicOrigin = point[0]; }
void OneAxisCoordSystem::GetLogicOrigin(AxisPoint& point) { point[0] = logicOrigin; }

int OneAxisCoordSystem::Jog(int fast, double step) {
    // A refused jog returns the machine's state instead of 1, and nothing changes.
    if (machine->GetState() != MACHINE_IDLE) return machine->GetState();
    // Steps from the last target, not from the register. At 1280 pulses of 0.000781 a step of 1
    // leads to 1.99968, which is 2560 pulses.
    position = ToPulses(Clamped(position * pulseLength + step));
    // Fast needs a datum, because without one the target is not clamped and the axis could run
    // into its end.
    const double speed = fast != 0 && homed == 1 ? handFastSpeed : handSlowSpeed;
    machine->SetState(MACHINE_RUNNING);
    SetProfile(speed);
    machine->Hardware().MoveAxis(AxisId(), position);
    machine->WaitMotionDone();
    machine->SetState(MACHINE_IDLE);
    return 1;
}

int OneAxisCoordSystem::JogAxis1Plus(int fast, double step) { return Jog(fast, step); }
int OneAxisCoordSystem::JogAxis1Minus(int fast, double step) { return Jog(fast, -step); }

// Reads the card's register, so it is right during a move too, whereas GetPosition gives the last
// target. The return value is the pulse count.
int OneAxisCoordSystem::ReadPosition(AxisPoint& point) {
    const int pulses = machine->Hardware().GetPosition(AxisId());
    point[0] = pulses * pulseLength;
    return pulses;
}

void OneAxisCoordSystem::GetPosition(AxisPoint& point) { point[0] = position * pulseLength; }

int OneAxisCoordSystem::SetSpeed(double speed) { return SetProfile(speed); }

int OneAxisCoordSystem::MoveTo(double x) {
    // The position becomes the target at once; a caller that needs the axis to be there has to
    // wait for the motion.
    position = ToPulses(Clamped(x));
    return machine->Hardware().MoveAxis(AxisId(), position);
}

// Counts from the last target, so several calls without waiting add up.
int OneAxisCoordSystem::MoveBy(double d) { return MoveTo(position * pulseLength + d); }

std::optional<technics::MotionRange> OneAxisCoordSystem::GetMotionRange() const { return MotionRangeFor(pulseLength); }

std::optional<technics::MotionRange> OneAxisCoordSystem::MotionRangeFor(double length) const {
    const auto pulses = CardPulseRange(AxisId());
    return pulses ? technics::RangeInMillimetres(*pulses, length) : std::nullopt;
}

}  // namespace machine
