/*
 * Runs a laser job on the table from the settings stored with the work. StartJob has
 * PrepareWorkOrigin read those settings and place the job, refuses it before anything moves when
 * it would leave a homed table, then sends blocks, repetitions and array cells through RunBlock
 * and RunCell to the output module. The placement travels in workOffsetX and workOffsetY, which
 * must be settled before logic origins and cell offsets are worked out from them. An idle machine
 * state is read as a stop, so it is tested between steps. Once BeginWork has run, EndWork must
 * follow, because it takes the corrections off the hardware again.
 */
#include "app/machine/LaserMachineApp.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/machine/output/StartWorkProgram.h"
#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
constexpr const char* kJobSection = "Technics_Laser_Data";
constexpr const char* kApplicationSection = "ApplicationSetting";
// Output records closing a job: the gas, the laser and the laser's enable, in this order.
constexpr std::int16_t kJobEndOutputs[] = {4, 0, 2};
constexpr std::int16_t kKnifeOutput = 8;
constexpr std::int16_t kEndWorkOutput = 7;
constexpr int kTrapezoidMode = 1;

void ShowJobMessage(int text, int caption, unsigned icon) {
    MessageBox(nullptr, QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(caption)), MB_OK | icon);
}
}  // namespace

// The texts CellText needs for each cell are looked up once here and kept; the static FinishedText
// looks its own up at every call.
LaserMachineApp::LaserMachineApp()
    : timeText(orvane::ProgramText(kTimeText)), countText(orvane::ProgramText(kCountText)),
      cellEndText(orvane::ProgramText(kCellEndText)), exceedsText(orvane::ProgramText(kDataExceedsTableText)) {}

LaserMachineApp::~LaserMachineApp() {
    // The hooks are cleared only while they still point here, so another application that has
    // installed itself since keeps its own. After Exit this finds nothing to do.
    if (&technics::GetMachineSideHooks() == this) technics::SetMachineSideHooks(nullptr);
}

int LaserMachineApp::Init(Machine* owner) {
    LaserApplicationBase::Init(owner);
    auto module = std::make_unique<LaserOutputModule>();
    module->Init(owner);
    // The module is initialised before ownership passes to the base; from here on it is reached
    // only through GetOutputModule.
    SetOutputModule(std::move(module));
    // Feeding needs a value above 0, so both the default -1 and 0, the first system, mean that
    // nothing is fed.
    feedCoordSystemOID = ReadShortSetting(kMachineControlSection, "FeedCoordSystemOID", "-1");
    perWorkTimesApplyHardHome = ReadShortSetting(kMachineControlSection, "PerWorkTimesApplyHardHome", "0");
    // With 0 each cell counts toward the periodic home search, with 1 each repetition; another
    // value never counts, and so never searches.
    loopAppylHomeType = ReadShortSetting(kMachineControlSection, "LoopAppylHomeType", "1");
    perWorkMustGoLogicHome = ReadIntSetting(kMachineControlSection, "PerWorkMustGoLogicHome", "1");
    ReadMachineSettings();
    // Installed last, so that planning finds the machine settings already read when it asks for
    // corrections.
    technics::SetMachineSideHooks(this);
    return 1;
}

int LaserMachineApp::Exit() {
    // The module is shut down while it is still owned; the next call gives it up.
    if (auto* module = GetOutputModule()) module->Exit();
    SetOutputModule(nullptr);
    SaveMachineSettings();
    if (&technics::GetMachineSideHooks() == this) technics::SetMachineSideHooks(nullptr);
    return 1;
}

void LaserMachineApp::ResetCorrections() {
    // The neutral pair: the power offset is a sum and the speed value a factor. EndWork sends the
    // hardware the same 0.0 and 1.0.
    offsetLaserPower = 0.0;
    offsetWorkSpeedPer = 1.0;
}

// ---- settings ----

int LaserMachineApp::ReadMachineSettings() {
    const auto* section = kMachineControlSection;
    testIsSlowSpeed = ReadIntSetting(section, "TestIsSlowSpeed", "0");
    testMoveLength = ReadDoubleSetting(section, "TestMoveLength", "10");
    testLaserPower = ReadDoubleSetting(section, "TestLaserPower", "20");
    needAlign = ReadIntSetting(section, "NeedAlign", "0");
    clipBoxPower = ReadDoubleSetting(section, "ClipBoxPower", "40");
    clipBoxPower2 = ReadDoubleSetting(section, "ClipBoxPower2", "40");
    clipBoxOffsetLen = ReadDoubleSetting(section, "ClipBoxOffsetLen", "2");
    clipBoxSpeed = ReadDoubleSetting(section, "ClipBoxSpeed", "5");
    // Hand moves take their step from the test length. The settings can also be read while no
    // machine is set.
    if (machine) machine->HandMove().SetStep(testMoveLength);
    runMustDatum = ReadIntSetting(section, "RunMustDatum", "0");
    alignMachineZPos = ReadDoubleSetting(section, "AlignMachineZPos", "0");
    supportSplitBlockOutPut = ReadIntSetting(section, "SupportSplitBlockOutPut", "0");
    routeLength = 0.0;
    routePointNumber = 0;
    return 1;
}

// Writes back only part of what ReadMachineSettings reads: NeedAlign, RunMustDatum and
// SupportSplitBlockOutPut are left alone, so the runMustDatum that StartJob forces for a split
// table does not reach the settings file from here.
int LaserMachineApp::SaveMachineSettings() {
    const auto* section = kMachineControlSection;
    orvane::WriteProfileInt(section, "TestIsSlowSpeed", testIsSlowSpeed);
    orvane::WriteProfileDouble(section, "TestMoveLength", testMoveLength);
    orvane::WriteProfileDouble(section, "TestLaserPower", testLaserPower);
    orvane::WriteProfileDouble(section, "ClipBoxPower", clipBoxPower);
    orvane::WriteProfileDouble(section, "ClipBoxPower2", clipBoxPower2);
    orvane::WriteProfileDouble(section, "ClipBoxOffsetLen", clipBoxOffsetLen);
    orvane::WriteProfileDouble(section, "ClipBoxSpeed", clipBoxSpeed);
    orvane::WriteProfileDouble(section, "AlignMachineZPos", alignMachineZPos);
    return 1;
}

// An empty section means the job's own; LogicOriginOf passes a numbered section for each
// coordinate system instead.
std::string LaserMachineApp::ReadJob(const char* key, const char* defaultValue, const std::string& section) const {
    return shell::ReadIniString(GetSettingsFileName(), section.empty() ? kJobSection : section, key, defaultValue);
}
double LaserMachineApp::ReadJobDouble(const char* key, const char* defaultValue) const {
    return shell::ParseDouble(ReadJob(key, defaultValue));
}
std::int32_t LaserMachineApp::ReadJobInt(const char* key, const char* defaultValue) const {
    return shell::ParseInt(ReadJob(key, defaultValue));
}

// Replaces the job members with what the twin holds. Placing a job, the table check, the
// stand-alone program and the hooks' reload all come through here, so a value changed in memory is
// lost unless it is saved first.
int LaserMachineApp::ReadWorkSettings() {
    // The defaults are those the data side writes: a job it never placed runs where the head is
    // only when asked, and has no extent.
    logicOrgPositionX = ReadJobDouble("LogicOrgPositionX", "0.0");
    logicOrgPositionY = ReadJobDouble("LogicOrgPositionY", "0.0");
    atOnceExport = ReadJobInt("AtOnceExport", "0");
    tableZeroPositionX = ReadJobDouble("TableZeroPositionX", "0.0");
    tableZeroPositionY = ReadJobDouble("TableZeroPositionY", "0.0");
    outputTimes = ReadJobInt("OutputTimes", "1");
    delayTime = ReadJobInt("DelayTime", "0.0");
    feedLength = ReadJobDouble("FeedLength", "0.0");
    feedSpeed = ReadJobDouble("FeedSpeed", "3.5");
    feedDelayTime = ReadJobInt("FeedDelayTime", "0.0");
    arrayMinX = ReadJobDouble("ArrayMinX", "0.0");
    arrayMaxX = ReadJobDouble("ArrayMaxX", "0.0");
    arrayMinY = ReadJobDouble("ArrayMinY", "0.0");
    arrayMaxY = ReadJobDouble("ArrayMaxY", "0.0");
    clipBoxPower = ReadJobDouble("ClipBoxPower", "0");
    clipBoxPower2 = ReadJobDouble("ClipBoxPower2", "0");
    clipBoxOffsetLen = ReadJobDouble("ClipBoxOffsetLen", "-1");
    clipBoxSpeed = ReadJobDouble("ClipBoxSpeed", "0");
    offsetLaserPower = ReadJobDouble("OffsetLaserPower", "0");
    offsetWorkSpeedPer = ReadJobDouble("OffsetWorkSpeedPer", "1");
    const double align = ReadJobDouble("AlignMachineZPos", "-1.0");
    // The default -1 marks a job without a height, which leaves the machine's value in place. A
    // stored height of exactly -1 therefore counts as absent too.
    if (align != -1.0) alignMachineZPos = align;
    routeLength = ReadJobDouble("RouteLength", "0");
    routePointNumber = ReadJobInt("RoutePointNumber", "0");
    // A job without cut values takes the machine's, with the machine's own defaults.
    const auto* machineSection = kMachineControlSection;
    // Zero means "not set" for the powers and the speed, but an offset length of 0 is a real
    // choice, so that one uses -1. With ClipBoxPower 0 in the twin and 35 in the machine section,
    // the job gets 35.
    if (clipBoxPower == 0.0) clipBoxPower = ReadDoubleSetting(machineSection, "ClipBoxPower", "40");
    if (clipBoxPower2 == 0.0) clipBoxPower2 = ReadDoubleSetting(machineSection, "ClipBoxPower2", "40");
    if (clipBoxOffsetLen == -1.0) clipBoxOffsetLen = ReadDoubleSetting(machineSection, "ClipBoxOffsetLen", "2");
    if (clipBoxSpeed == 0.0) clipBoxSpeed = ReadDoubleSetting(machineSection, "ClipBoxSpeed", "5");
    runBoxConnerAcc = ReadDoubleSetting(machineSection, "RunBoxConnerAcc", "100");
    zHeightForLaserFocus = ReadJobDouble("ZHeightForLaserFocus", "0");
    ReadArrayExportSettings();
    oneWorkNeedTimes = ReadJobInt("OneWorkNeedTimes", "0");
    totalWorkTimes = ReadJobInt("TotalWorkTimes", "0");
    ReadSplitBounds();
    return 1;
}

// The bounds are the edges between blocks, so n of them make n - 1 blocks: 0, 500 and 900 give one
// block starting at 0 and one starting at 500.
void LaserMachineApp::ReadSplitBounds() {
    splitBounds.clear();
    const std::int32_t count = ReadJobInt("SPLITBLOCK_NUMBER", "0");
    for (std::int32_t n = 0; n < count; ++n)
        splitBounds.push_back(ReadJobDouble(("SPLITBLOCK_NUMBER_" + std::to_string(n)).c_str(), "0.0"));
    // A job that is not split still needs two edges, or StartJob's loop over pairs would run
    // nothing.
    if (count <= 0) splitBounds = {0.0, kWholeTableBlockEnd};
}

int LaserMachineApp::SaveWorkSettings() {
    const std::string twin = GetSettingsFileName();
    // A work without a twin has nowhere to keep its values; that is not an error.
    if (twin.empty()) return 1;
    shell::WriteIniDouble(twin, kJobSection, "ClipBoxPower", clipBoxPower);
    shell::WriteIniDouble(twin, kJobSection, "ClipBoxPower2", clipBoxPower2);
    shell::WriteIniDouble(twin, kJobSection, "ClipBoxOffsetLen", clipBoxOffsetLen);
    shell::WriteIniDouble(twin, kJobSection, "ClipBoxSpeed", clipBoxSpeed);
    // Once stored, this height takes precedence over the machine's at the next ReadWorkSettings,
    // unless it is -1.
    shell::WriteIniDouble(twin, kJobSection, "AlignMachineZPos", alignMachineZPos);
    shell::WriteIniDouble(twin, kJobSection, "RouteLength", routeLength);
    shell::WriteIniInt(twin, kJobSection, "RoutePointNumber", routePointNumber);
    shell::WriteIniDouble(twin, kJobSection, "OffsetLaserPower", offsetLaserPower);
    shell::WriteIniDouble(twin, kJobSection, "OffsetWorkSpeedPer", offsetWorkSpeedPer);
    shell::WriteIniDouble(twin, kJobSection, "ZHeightForLaserFocus", zHeightForLaserFocus);
    return 1;
}

int LaserMachineApp::ReadArrayExportSettings() {
    // Fewer than one row or column would never end the serpentine walk: one is the least.
    const std::int32_t rows = std::max<std::int32_t>(1, ReadJobInt("ExportRows", "1"));
    const std::int32_t columns = std::max<std::int32_t>(1, ReadJobInt("ExportColumns", "1"));
    const double rowSpace = ReadJobDouble("ExportRowSpace", "1");
    const double columnSpace = ReadJobDouble("ExportColumnSpace", "1");
    const double rowCW = ReadJobDouble("ExportRowCW", "1");
    const double columnCW = ReadJobDouble("ExportColumnCW", "1");
    for (const char* unused : {"DrawArrayDataType", "ArrayExportOrder", "ArrayExportXOrder", "ArrayExportYOrder"})
        ReadJob(unused, "1");
    // The pitch is the job's extent plus the gap. ExportRowSpace widens the X pitch and
    // ExportColumnSpace the Y pitch: with MinX 0, MaxX 50 and a row space of 10, stepX is 60.
    const double stepX = (ReadJobDouble("MaxX", "0.0") - ReadJobDouble("MinX", "0.0")) + rowSpace;
    const double stepY = (ReadJobDouble("MaxY", "0.0") - ReadJobDouble("MinY", "0.0")) + columnSpace;
    arrayCells.clear();
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t n = 0; n < columns; ++n) {
            // Odd rows run backwards, so the head goes on from the column where the last row ended
            // instead of crossing the whole array.
            const std::int32_t c = r % 2 == 0 ? n : columns - 1 - n;
            // Odd rows are shifted in X by columnCW and odd columns in Y by rowCW. With 2 rows, 3
            // columns, steps 60 and 40 and both shifts 1, the cells are (0,0), (60,1), (120,0),
            // then (121,40), (61,41), (1,40).
            arrayCells.push_back({c * stepX + (r % 2 != 0 ? columnCW : 0.0), r * stepY + (c % 2 != 0 ? rowCW : 0.0)});
        }
    }
    return 1;
}

// ---- placing the job ----

CoordSystem* LaserMachineApp::First() const { return machine->CoordSystems().At(0); }
bool LaserMachineApp::FirstHomed() const { return First() && First()->IsHomed() == 1; }
// A stop shows only as long as the state stays idle. Code that sets the state back to running must
// test for a stop first, or keep the answer as StartJob and EndWork do.
bool LaserMachineApp::Stopped() const { return machine->GetState() == MACHINE_IDLE; }

// Each result depends on its own coordinate alone, which LogicOriginOf relies on. JobLiesOffTable
// divides by the same scales to get back to the table.
AxisPoint LaserMachineApp::StoredPosition(double x, double y) const {
    return {(x - tableZeroPositionX - workOffsetX) * kStoredXScale,
            (y - tableZeroPositionY - workOffsetY) * kStoredYScale, NO_LOGIC_ORIGIN};
}

AxisPoint LaserMachineApp::LogicOriginOf(std::int32_t n) const {
    CoordSystem* system = machine->CoordSystems().At(n);
    const std::string section = NumberedSection("CoordSystem", n);
    // Only as many values are read as the system has axes; the rest keep the none value they start
    // with.
    const int values = system->GetType() == technics::kTwoAxisSystem   ? 2
                       : system->GetType() == technics::kOneAxisSystem ? 1
                                                                       : 3;
    AxisPoint point{NO_LOGIC_ORIGIN, NO_LOGIC_ORIGIN, NO_LOGIC_ORIGIN};
    const char* keys[] = {"LogicOrgPosition1", "LogicOrgPosition2", "LogicOrgPosition3"};
    for (int k = 0; k < values; ++k) point[k] = shell::ParseDouble(ReadJob(keys[k], "-9999999", section));
    // Only two-axis origins are drawing points that move with the job. The other systems keep the
    // numbers as read.
    if (values == 2) {
        // A missing value stays the none value, so that the return to it does nothing.
        if (!IsNoLogicOrigin(point[0])) point[0] = StoredPosition(point[0], point[1])[0];
        // The first value is already scaled by now, which does not matter: the Y result does not
        // use it.
        if (!IsNoLogicOrigin(point[1])) point[1] = StoredPosition(point[0], point[1])[1];
    }
    return point;
}

// Must run after workOffsetX and workOffsetY are settled, because the two-axis origins are
// computed from them.
bool LaserMachineApp::HandLogicOrigins() {
    auto& systems = machine->CoordSystems();
    bool firstHasOrigin = false;
    for (std::int32_t n = 0; n < systems.Count(); ++n) {
        const AxisPoint point = LogicOriginOf(n);
        // An origin with only one of its two values counts as none for the table check, though it
        // is still handed to the system.
        if (n == 0) firstHasOrigin = !IsNoLogicOrigin(point[0]) && !IsNoLogicOrigin(point[1]);
        systems.At(n)->SetLogicOrigin(point);
    }
    return firstHasOrigin;
}

bool LaserMachineApp::JobOutsideTable(double x, double y, const AxisPoint* firstOrigin) const {
    double xRange[2] = {0.0, 0.0};
    double yRange[2] = {0.0, 0.0};
    First()->GetTableRange(xRange, yRange, 0);
    // Both limits belong to the table: a point exactly on the edge is inside.
    const auto within = [](double value, const double* range) { return value >= range[0] && value <= range[1]; };
    // The job's extent is relative to its origin. With x = 100, arrayMaxX = 950 and a table ending
    // at 1000, the right edge falls at 1050 and the job is outside.
    bool outside = x + arrayMinX < xRange[0] || x + arrayMaxX > xRange[1];
    // A split job is longer than the table and gets fed along Y, so its Y extent is not held
    // against the range. The logic origin below is still checked in both directions.
    if (!supportSplitBlockOutPut) outside = outside || y + arrayMinY < yRange[0] || y + arrayMaxY > yRange[1];
    if (firstOrigin) outside = outside || !within((*firstOrigin)[0], xRange) || !within((*firstOrigin)[1], yRange);
    return outside;
}

bool LaserMachineApp::JobLiesOffTable() {
    ReadWorkSettings();
    if (!First() || atOnceExport) return false;
    // The first system's origin on the table, as its GetLogicOrigin gives back the stored form.
    const AxisPoint stored = LogicOriginOf(0);
    const bool hasOrigin = !IsNoLogicOrigin(stored[0]) && !IsNoLogicOrigin(stored[1]);
    // Without an origin these quotients mean nothing, so hasOrigin is decided on the stored values
    // and the point is passed on only when it holds.
    const AxisPoint origin{stored[0] / kStoredXScale, stored[1] / kStoredYScale, stored[2]};
    return JobOutsideTable(-workOffsetX - tableZeroPositionX, -workOffsetY - tableZeroPositionY,
                           hasOrigin ? &origin : nullptr);
}

int LaserMachineApp::PrepareWorkOrigin(double& x, double& y, double& z) {
    ReadWorkSettings();
    if (!First()) return 0;
    const bool homed = FirstHomed();
    // Without a home search the table coordinates are not established, so the job can only be
    // placed relative to the head.
    if (!homed) atOnceExport = 1;
    // Comes after the line above on purpose: a split table works from fixed table positions and
    // never starts at the head, and StartJob has insisted on a home search for it.
    if (supportSplitBlockOutPut) atOnceExport = 0;
    zValue = needAlign ? alignMachineZPos : 0.0;
    if (atOnceExport) {
        AxisPoint head{};
        First()->ReadPosition(head);
        // Chosen so that the job's logic origin lands on the head. With the head at 300, a table
        // zero of 20 and an origin of 50, the offset is 50 - 320 = -270; x below becomes 270 - 20
        // = 250, and drawing point 50 falls on 250 + 50 = 300.
        workOffsetX = logicOrgPositionX - (head[0] + tableZeroPositionX);
        workOffsetY = logicOrgPositionY - (head[1] + tableZeroPositionY);
    }
    const bool firstHasOrigin = HandLogicOrigins();
    x = -workOffsetX - tableZeroPositionX;
    y = -workOffsetY - tableZeroPositionY;
    z = zValue;
    AxisPoint origin{};
    if (firstHasOrigin) First()->GetLogicOrigin(origin);
    // An unhomed table has no range to hold the job against, so the job passes unchecked.
    if (!homed || !JobOutsideTable(x, y, firstHasOrigin ? &origin : nullptr)) return 1;
    ShowJobMessage(kDataExceedsTableText, technics::kOutputCaption, MB_ICONERROR);
    // A refused job leaves no offset behind to shift what comes next.
    workOffsetX = workOffsetY = 0.0;
    return 0;
}

// A job placed on a homed table sends the head nowhere off it, travel included: the first point
// of its copies that would leave the table refuses it before anything moves. The output module's
// own check of the file comes at the first cell.
bool LaserMachineApp::MovesOffTable() {
    auto* laser = dynamic_cast<LaserOutputModule*>(GetOutputModule());
    if (!laser || !FirstHomed()) return false;
    double xRange[2] = {0.0, 0.0};
    double yRange[2] = {0.0, 0.0};
    First()->GetTableRange(xRange, yRange, 0);
    std::vector<std::array<double, 2>> offsets;
    const double start = splitBounds.empty() ? 0.0 : splitBounds.front();
    // The same sums RunCell hands to the output module, with the first block's start; a change to
    // one has to be made in the other, or the check covers different moves from those that run.
    for (const ArrayCell& cell : arrayCells)
        offsets.push_back(
            {cell.x - workOffsetX - tableZeroPositionX, cell.y - workOffsetY - tableZeroPositionY - start});
    // A table shorter than the job is fed along Y: only X is bound, as for the job's extent.
    std::optional<std::array<double, 2>> y;
    if (!supportSplitBlockOutPut) y = std::array<double, 2>{yRange[0], yRange[1]};
    const auto off = laser->FirstPointOffTable(offsets, {xRange[0], xRange[1]}, y);
    if (!off) return false;
    ShowMachineMessage(kMoveOffTableText,
                       "X " + shell::FormatFixed((*off)[0], 3) + ", Y " + shell::FormatFixed((*off)[1], 3));
    return true;
}

// ---- the job ----

bool LaserMachineApp::KnifeMachine() const {
    // Read from the settings at every start instead of being kept from Init, so a change takes
    // effect with the next job.
    return shell::ParseInt(orvane::ReadProfileString(kApplicationSection, "MainFaceType", "0")) == kKnifeMachineFace;
}

void LaserMachineApp::LowerKnife() {
    auto& systems = machine->CoordSystems();
    for (std::int32_t n = 0; n < systems.Count(); ++n) {
        // The first one-axis system in the list is taken as the knife, so the order of the
        // coordinate systems matters on a knife machine.
        auto* knife = dynamic_cast<OneAxisCoordSystem*>(systems.At(n));
        if (!knife) continue;
        knife->SetSpeed(shell::ParseDouble(orvane::ReadProfileString("TECHNICS_KNIFECUT", "KnifeCutDownSpeed", "0")));
        knife->MoveTo(0.0);
        break;
    }
    // Switched off even when no one-axis system was found to move.
    SwitchOutput(machine->Hardware(), kKnifeOutput, kKnifeOutput, 0);
}

void LaserMachineApp::SwitchJobOutputsOff() {
    for (const std::int16_t output : kJobEndOutputs) SwitchOutput(machine->Hardware(), output, output, 0);
}

// Only starts the moves; a caller that needs the heads in place has to wait afterwards, as
// StartJob does.
void LaserMachineApp::GoAllLogicOrigins() {
    auto& systems = machine->CoordSystems();
    for (std::int32_t n = 0; n < systems.Count(); ++n) systems.At(n)->GoLogicOrigin();
}

int LaserMachineApp::StartJob() {
    if (supportSplitBlockOutPut) {
        // A split table needs a home search whatever the settings say, so this is forced before
        // the check below reads it.
        runMustDatum = 1;
        atOnceExport = 0;
    }
    auto* main = machine->CoordSystems().GetMainCoordSystem();
    if (!main) return 0;
    if (runMustDatum && main->IsHomed() != 1) {
        ShowJobMessage(kDatumBeforeRunText, technics::kOutputCaption, MB_ICONINFORMATION);
        return 0;
    }
    double x = 0.0, y = 0.0, z = 0.0;
    // Up to BeginWork a refusal can simply return. After it the loop is left by break, so that
    // EndJob and EndWork still run.
    if (!PrepareWorkOrigin(x, y, z)) return 0;
    if (MovesOffTable()) return 0;
    BeginWork();
    auto* laser = dynamic_cast<LaserOutputModule*>(GetOutputModule());
    if (laser) laser->BeginJob();
    const bool knife = KnifeMachine();
    if (knife) LowerKnife();
    // Each pair of neighbouring bounds is one block. The first needs no feed; a later one runs
    // only after AdvanceSplitBlock has brought the material forward.
    for (std::size_t i = 0; i + 1 < splitBounds.size(); ++i) {
        if (i > 0 && AdvanceSplitBlock(i) == 0) break;
        if (RunBlock(static_cast<std::int32_t>(i), splitBounds[i]) == 0) break;
        if (Stopped()) break;
    }
    // Kept now, because the return to the logic origins below sets the state to running and would
    // hide the stop.
    const bool stopped = Stopped();
    if (stopped) {
        // A stopped card may still be in the continuous-path mode of the list it was sending.
        const auto xAxis = static_cast<std::int16_t>(main->GetTwoAxisFields().oneAxisSysOID);
        machine->Hardware().SetMoveMode(xAxis, kTrapezoidMode);
    }
    // After a stop the knife axis must not move either, so a stopped knife machine takes the other
    // branch and only has its outputs switched off.
    if (knife && !stopped)
        LowerKnife();
    else
        SwitchJobOutputsOff();
    // Waits for the last block's motion before sending the heads home to their origins; a wait
    // that answers 0 cancels the return.
    if (perWorkMustGoLogicHome && !stopped && machine->WaitMotionDone() != 0) {
        machine->SetState(MACHINE_RUNNING);
        GoAllLogicOrigins();
        machine->WaitMotionDone();
    }
    if (laser) laser->EndJob();
    EndWork();
    return 1;
}

int LaserMachineApp::AdvanceSplitBlock(std::size_t block) {
    auto& systems = machine->CoordSystems();
    auto* feed = systems.At(feedCoordSystemOID);
    // Without split mode or a usable feed system there is nothing to advance, and 1 lets the block
    // run where the material lies.
    if (!supportSplitBlockOutPut || feedCoordSystemOID <= 0 || systems.Count() <= 1 || !feed) return 1;
    // The length between two block starts: with bounds 0, 500 and 900, going to block 2 gives 900
    // - 500 = 400. The head moves to Y 400, then the feed runs by -400.
    const double d = splitBounds[block] - splitBounds[block - 1];
    auto& hardware = machine->Hardware();
    machine->SetState(MACHINE_RUNNING);
    hardware.StartSending();
    First()->SetSpeed(First()->GetSpaceSpeed());
    First()->MoveTo(logicOrgPositionX, d);
    hardware.FinishPath();
    hardware.StartMove();
    if (machine->WaitMotionDone() == 0) return 0;
    ShowJobMessage(kSplitTableContinueText, kSplitTableCaption, MB_ICONINFORMATION);
    // The operator can stop the machine while the message is open, so this is tested before the
    // material moves.
    if (Stopped()) return 0;
    if (FeedBy(-d, true) == 0) return 0;
    blockStart = splitBounds[block];
    if (feedDelayTime > 0) {
        hardware.Delay(feedDelayTime);
        if (machine->WaitMotionDone() == 0) return 0;
    }
    return 1;
}

int LaserMachineApp::FeedBy(double length, bool framed) {
    auto& systems = machine->CoordSystems();
    auto* feed = dynamic_cast<OneAxisCoordSystem*>(systems.At(feedCoordSystemOID));
    auto* main = systems.GetMainCoordSystem();
    // Without a one-axis feed system the step is skipped and reported as done, so the job goes on.
    if (!feed || !main) return 1;
    auto& hardware = machine->Hardware();
    machine->SetState(MACHINE_RUNNING);
    if (framed) hardware.StartSending();
    systems.SetCurrent(feed->GetId());
    feed->SetSpeed(feedSpeed);
    feed->MoveBy(length);
    if (framed) {
        hardware.FinishPath();
        hardware.StartMove();
    }
    // The result is held so that the main system becomes current again even when the wait failed;
    // later moves count on that.
    const int done = machine->WaitMotionDone();
    systems.SetCurrent(main->GetId());
    return done;
}

int LaserMachineApp::RunCell(std::int32_t block, double start, std::int32_t repetition, std::size_t cell) {
    // Both counters start at 0 inside and at 1 on screen: repetition 1 and cell 4 show as time 2,
    // count 5.
    cellText = CellText(repetition + 1, static_cast<std::int64_t>(cell) + 1);
    auto* module = GetOutputModule();
    // The first cell of every repetition has this off and the following ones have it on.
    if (auto* laser = dynamic_cast<LaserOutputModule*>(module)) laser->travelFromHead = cell > 0;
    const ArrayCell& at = arrayCells[cell];
    // Cell position plus job placement, less the block's start. With a cell at 60, an offset of
    // -270, a table zero of 20 and logicOrgPositionX at 50, X is 60 + 270 - 20 = 310.
    module->SetOffsetAndPosition(at.x - workOffsetX - tableZeroPositionX,
                                 at.y - workOffsetY - tableZeroPositionY - start, zValue, logicOrgPositionX,
                                 logicOrgPositionY, 0.0);
    module->blockNumber = block;
    if (module->Run() == 0) {
        // Motion already sent may still be under way when the run fails, so it is waited out
        // before the job ends.
        if (machine->GetState() == MACHINE_RUNNING) machine->WaitMotionDone();
        return 0;
    }
    const double zero = 0.0;
    module->SetPosition(&logicOrgPositionX, &logicOrgPositionY, &zero);
    // Counts finished cells, not whole jobs: two repetitions of six cells add 12 to the figure in
    // the status text.
    ++totalWorkTimes;
    return 1;
}

void LaserMachineApp::CountTowardHome(bool thenGoLogicOrigin) {
    // Counts even when no search is due or possible. With perWorkTimesApplyHardHome at 3 the
    // search falls on counts 3, 6 and 9; one missed on an unhomed table waits for the next
    // multiple.
    ++hardHomeCount;
    if (perWorkTimesApplyHardHome <= 0 || !FirstHomed() || hardHomeCount % perWorkTimesApplyHardHome != 0) return;
    // Must stand before the state is set to running below, or a stopped job would start moving
    // again.
    if (Stopped()) return;
    First()->GoHome(1);
    machine->SetState(MACHINE_RUNNING);
    // Asked for after a repetition only; between cells the next cell makes its own way.
    if (thenGoLogicOrigin) First()->GoLogicOrigin();
}

int LaserMachineApp::RunBlock(std::int32_t block, double start) {
    if (!GetOutputModule()) return 0;
    for (std::int32_t k = 0; k < outputTimes; ++k) {
        // The steps that prepare another repetition are left out after the last one; StartJob does
        // its own return to the origins.
        const bool last = k == outputTimes - 1;
        for (std::size_t j = 0; j < arrayCells.size(); ++j) {
            if (RunCell(block, start, k, j) == 0 || Stopped()) return 0;
            if (loopAppylHomeType == 0) CountTowardHome(false);
        }
        if (Stopped()) return 0;
        if (perWorkMustGoLogicHome && !last) GoAllLogicOrigins();
        // A split table is fed between blocks by AdvanceSplitBlock, never here. Otherwise three
        // repetitions with a feed of 200 move the material twice, 400 in all.
        const bool feeds = !supportSplitBlockOutPut && feedLength != 0.0 && feedCoordSystemOID > 0 && !last &&
                           machine->CoordSystems().Count() > 1;
        if (feeds) {
            if (feedDelayTime > 0) {
                machine->Hardware().Delay(feedDelayTime);
                if (machine->WaitMotionDone() == 0) return 0;
            }
            if (FeedBy(feedLength, false) == 0) return 0;
        }
        // Not tied to another repetition following: the last one counts too, since the count runs
        // on across jobs.
        if (loopAppylHomeType == 1) CountTowardHome(true);
        if (delayTime > 0 && !last) {
            machine->Hardware().Delay(delayTime);
            if (machine->WaitMotionDone() == 0) return 0;
        }
    }
    // Motion still under way decides the answer; in another state there is nothing to wait for,
    // and StartJob tests for a stop itself.
    if (machine->GetState() == MACHINE_RUNNING) return machine->WaitMotionDone();
    return 1;
}

int LaserMachineApp::BeginWork() {
    LaserApplicationBase::BeginWork();
    // The operator's corrections act in the hardware for the length of the job; EndWork sets them
    // back to neutral.
    machine->Hardware().ChangePower(offsetLaserPower);
    machine->Hardware().ChangeSpeed(offsetWorkSpeedPer);
    machine->SetInWork(1);
    return 1;
}

int LaserMachineApp::EndWork() {
    // Taken before the base class and the steps below can change the state.
    const bool stopped = Stopped();
    LaserApplicationBase::EndWork();
    auto& hardware = machine->Hardware();
    SwitchOutput(hardware, kEndWorkOutput, kEndWorkOutput, 0);
    hardware.ChangePower(0.0);
    hardware.ChangeSpeed(1.0);
    // Both backlash values go to the hardware as 0 in one record, so the compensation does not
    // last beyond the job.
    technics::OutputIntRecord backlashOff;
    backlashOff.value = technics::kBacklashSet;
    backlashOff.params.SetParam(kLaserGroup, "BACKLASH_ONEAXIS", "0");
    backlashOff.params.SetParam(kLaserGroup, "BACKLASH_TWOAXIS", "0");
    hardware.BeginProcess(backlashOff);
    zValue = 0.0;
    const std::string twin = GetSettingsFileName();
    // The corrections are stored with the work so that the next ReadWorkSettings finds those the
    // job ran with.
    if (!twin.empty()) {
        shell::WriteIniDouble(twin, kJobSection, "OffsetLaserPower", offsetLaserPower);
        shell::WriteIniDouble(twin, kJobSection, "OffsetWorkSpeedPer", offsetWorkSpeedPer);
    }
    // The second X carriage goes back to its place, unless the operator stopped: then nothing moves.
    auto* table = dynamic_cast<TwoAxisCoordSystem*>(First());
    if (!stopped && table && table->GetTwoAxisFields().supportTwoXAxis) {
        // The state is running just for the carriage's move and idle again afterwards.
        machine->SetState(MACHINE_RUNNING);
        table->SelectXCarriage(1, true);
        machine->SetState(MACHINE_IDLE);
    }
    machine->SetInWork(0);
    return 1;
}

// ---- the stand-alone work program ----

int LaserMachineApp::RunStartWorkSequence(shell::TextFile& file) {
    ReadWorkSettings();
    // Cleared before the module is tested, so the offset is 0 on the fallback to the base class as
    // well.
    workOffsetX = workOffsetY = 0.0;
    auto* module = GetOutputModule();
    if (!module) return LaserApplicationBase::RunStartWorkSequence(file);
    // The writer gets a copy of the job values just read, array cells included, so it needs
    // nothing from this object.
    StartWorkJob job;
    job.settingsFile = GetSettingsFileName();
    job.atOnceExport = atOnceExport;
    job.tableZeroPositionX = tableZeroPositionX;
    job.tableZeroPositionY = tableZeroPositionY;
    job.arrayMinX = arrayMinX;
    job.arrayMaxX = arrayMaxX;
    job.arrayMinY = arrayMinY;
    job.arrayMaxY = arrayMaxY;
    job.clipBoxPower = clipBoxPower;
    job.clipBoxPower2 = clipBoxPower2;
    job.clipBoxOffsetLen = clipBoxOffsetLen;
    job.clipBoxSpeed = clipBoxSpeed;
    job.feedLength = feedLength;
    job.feedSpeed = feedSpeed;
    job.feedDelayTime = feedDelayTime;
    job.zHeightForLaserFocus = zHeightForLaserFocus;
    for (const ArrayCell& cell : arrayCells) job.arrayCells.push_back({cell.x, cell.y});
    return WriteStartWorkProgram(*machine, *module, job, file);
}

// The repetition and the array cell a job works at: apart, "[Time:2 count:5.]", not one word.
std::string LaserMachineApp::CellText(std::int64_t repetition, std::int64_t cell) const {
    return "[" + timeText + std::to_string(repetition) + " " + countText + std::to_string(cell) + cellEndText + "]";
}

std::string LaserMachineApp::FinishedText(std::int64_t jobs) {
    return "[" + orvane::ProgramText(kFinishedText) + std::to_string(jobs) + " " + orvane::ProgramText(kTimesText) +
           "]";
}

std::string LaserMachineApp::GetStatusText() {
    // Rebuilt at each call from the current count, while cellText stays as RunCell last set it,
    // also after the job has ended.
    finishedText = FinishedText(totalWorkTimes);
    return cellText + finishedText;
}

// The counts of a long day: tens of repetitions of an array of hundreds of cells, hundreds of
// jobs. A count past these still shows whole, its pane only wider.
std::string LaserMachineApp::WidestStatusText() const { return CellText(88, 888) + FinishedText(888); }

}  // namespace machine
