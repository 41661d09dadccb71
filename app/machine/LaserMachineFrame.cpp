// Walking and cutting the job's frame: the rectangle of the job's extents, started at the corner
// nearest the logic origin and run counter-clockwise back to it.
#include <cstdio>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/FramePath.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
CutFrameOptionsDialog* g_cutFrameDialog = nullptr;

// Extents below this are no job at all.
constexpr double kEmptyExtent = 0.001;
// The frame of a job longer than a split table stops this short of the table's end.
constexpr double kSplitTableMargin = 5.0;
constexpr int kFrameContinuousPathMode = 2;
constexpr int kFrameTrapezoidMode = 1;
constexpr std::int16_t kPowerOutput = 1;
constexpr std::int16_t kLaserEnableOutput = 2;

// Text past 63 characters is cut off rather than overrunning the buffer; the format must take
// exactly one double.
std::string Formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Turns a length, speed or acceleration into pulse text for a record's parameters. SendFrameSetup
// passes the X axis's pulse length for all of them.
std::string Pulses(double value, double pulseLength) { return std::to_string(LengthToPulses(value, pulseLength)); }

}  // namespace

// The dialog is only borrowed: nothing here deletes it, so it must outlive its use or be replaced
// with null. While it is null, a cut ends before anything is sent.
void SetCutFrameOptionsDialog(CutFrameOptionsDialog* dialog) { g_cutFrameDialog = dialog; }
CutFrameOptionsDialog* GetCutFrameOptionsDialog() { return g_cutFrameDialog; }

// Working values of one walk or cut.
struct LaserMachineApp::FrameValues {
    double power = 0.0;
    double power2 = 0.0;
    double offset = 0.0;
    double speed = 0.0;
};

// Returns true only for the Cut answer. Closed leaves the stored values as they were; any other
// answer stores and saves the edited fields even though no cut follows.
bool LaserMachineApp::AskCutFrameValues() {
    auto* dialog = GetCutFrameOptionsDialog();
    if (!dialog) return false;
    // The fields carry rounded text and are read back from it, so an untouched value can still
    // change: an offset of 0.126 is shown as 0.13 and stored as 0.13.
    CutFrameFields fields{Formatted("%.1f", clipBoxPower), Formatted("%.1f", clipBoxPower2),
                          Formatted("%.2f", clipBoxOffsetLen), Formatted("%.1f", clipBoxSpeed)};
    const CutFrameAnswer answer = dialog->Run(fields);
    if (answer == CutFrameAnswer::Closed) return false;
    clipBoxPower = shell::ParseDouble(fields.power);
    clipBoxPower2 = shell::ParseDouble(fields.power2);
    clipBoxOffsetLen = shell::ParseDouble(fields.offsetLength);
    clipBoxSpeed = shell::ParseDouble(fields.speed);
    SaveWorkSettings();
    return answer == CutFrameAnswer::Cut;
}

// Sends the speeds, and for a cut also the laser power, ahead of the path. WalkFrame calls it
// after setting the move mode and before StartSending.
void LaserMachineApp::SendFrameSetup(TwoAxisCoordSystem& table, const FrameValues& values, bool cut) {
    auto& hardware = machine->Hardware();
    const double xp = table.GetXPulseLength();
    const auto fields = table.GetTwoAxisFields();
    hardware.ChangePower(0.0);
    hardware.ChangeSpeed(1.0);
    technics::OutputIntRecord pathSpeeds;
    pathSpeeds.value = technics::kSpeedChangeSet;
    pathSpeeds.params.SetParam(kLaserGroup, "CHANGSPEED_CFG_GWACC", Pulses(runBoxConnerAcc, xp));
    pathSpeeds.params.SetParam(kLaserGroup, "CHANGSPEED_CFG_MAXSPACESPEED", Pulses(fields.spaceSpeed, xp));
    pathSpeeds.params.SetParam(kLaserGroup, "CHANGSPEED_CFG_WORKACC", Pulses(fields.workAcc2, xp));
    pathSpeeds.params.SetParam(kLaserGroup, "CHANGSPEED_CFG_STARTSPEED", Pulses(fields.startSpeed, xp));
    hardware.BeginProcess(pathSpeeds);
    // A walk ends its setup here, with power at 0 and the enable output never switched on by it.
    if (!cut) return;
    technics::OutputCommandRecord power;
    power.code = kPowerOutput;
    power.value = 0;
    // Corner and work power get the same values, so the record asks for no lower power at the
    // corners.
    power.params.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER", Formatted("%.3f", values.power));
    power.params.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER2", Formatted("%.3f", values.power2));
    power.params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER", Formatted("%.3f", values.power));
    power.params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER2", Formatted("%.3f", values.power2));
    power.params.SetParam(kLaserGroup, "LASERPOWER_LSTARTSPEED", Pulses(fields.startSpeed, xp));
    power.params.SetParam(kLaserGroup, "LASERPOWER_LWORKSPEED", Pulses(values.speed, xp));
    hardware.WriteOutput(kPowerOutput, power);
    SwitchOutput(hardware, kLaserEnableOutput, kLaserEnableOutput, 1);
}

// Queues the whole rectangle, starts it, then waits. Returns 0 when it gave up before sending
// anything and 1 once the path was started, even if the operator stopped it on the way.
int LaserMachineApp::WalkFrame(int cut) {
    // Both extents must be tiny to give up: a job that is a single straight line, 100 by 0, still
    // has a frame.
    if (std::fabs(arrayMaxX - arrayMinX) < kEmptyExtent && std::fabs(arrayMaxY - arrayMinY) < kEmptyExtent) return 0;
    // The frame is the table's: a machine whose main system is not a table has none.
    auto* table = dynamic_cast<TwoAxisCoordSystem*>(machine->CoordSystems().GetMainCoordSystem());
    if (!table) return 0;
    if (runMustDatum && table->IsHomed() != 1) {
        MessageBox(nullptr, QString::fromStdString(orvane::ProgramText(kDatumBeforeRunText)),
                   QString::fromStdString(orvane::ProgramText(technics::kOutputCaption)), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    double ox = 0.0, oy = 0.0, oz = 0.0;
    if (!PrepareWorkOrigin(ox, oy, oz)) return 0;
    // A walk runs at the table's space speed with no offset, so it follows the bare extents.
    FrameValues values{0.0, 0.0, 0.0, table->SpaceSpeed()};
    if (cut) {
        if (!AskCutFrameValues()) return 0;
        values = {clipBoxPower, clipBoxPower2, clipBoxOffsetLen, clipBoxSpeed};
    }
    AxisPoint origin{};
    table->GetLogicOrigin(origin);
    auto corners = FrameCorners({ox, oy}, {arrayMinX, arrayMaxX, arrayMinY, arrayMaxY}, values.offset);
    const double tableMaxY = table->GetTwoAxisFields().twoAxisTableMaxPosition;
    // Corners 2 and 3 share the far Y edge, so both move together to keep the frame a rectangle.
    // With a table end of 1000, an edge at 1200 is pulled back to 995, while one at 998 stays.
    if (supportSplitBlockOutPut && corners[2].y > tableMaxY)
        corners[2].y = corners[3].y = tableMaxY - kSplitTableMargin;
    const auto path = FramePathFrom(corners, {origin[0], origin[1]});

    auto& hardware = machine->Hardware();
    const auto xAxis = static_cast<std::int16_t>(table->GetTwoAxisFields().oneAxisSysOID);
    // Must come before the wait: WaitMotionDone takes an idle state for a stop and would halt the
    // card.
    machine->SetState(MACHINE_RUNNING);
    hardware.SetMoveMode(xAxis, kFrameContinuousPathMode);
    SendFrameSetup(*table, values, cut != 0);
    hardware.StartSending();
    table->SetSpeed(values.speed);
    // The approach to the first corner is queued before the laser's switching-on, so a cut burns
    // nothing on the way there.
    table->LineTo(path[0].x, path[0].y);
    if (cut) SwitchOutput(hardware, kLaserOutputId, kLaserOutputId, 1);
    table->SetSpeed(values.speed);
    for (std::size_t n = 1; n < path.size(); ++n) {
        // The vertex speed 0 asks for the table's start speed at each corner.
        table->SetVertexSpeed(0.0);
        table->MoveTo(path[n].x, path[n].y);
    }
    // Queued behind the last side, so the laser stays on until the frame is closed; the beam goes
    // off before its enable.
    if (cut) {
        SwitchOutput(hardware, kLaserOutputId, kLaserOutputId, 0);
        SwitchOutput(hardware, kLaserEnableOutput, kLaserEnableOutput, 0);
    }
    hardware.FinishPath();
    hardware.StartMove();
    const int done = machine->WaitMotionDone();
    // Restored after a stop as well as after a full run, and before the return to the logic
    // origin, which is not part of the continuous path.
    hardware.SetMoveMode(xAxis, kFrameTrapezoidMode);
    // Only a completed frame sends the head back to the logic origin; after a stop it stays where
    // it halted.
    if (done != 0) {
        machine->SetState(MACHINE_RUNNING);
        table->GoLogicOrigin();
        machine->WaitMotionDone();
    } else if (cut) {
        // The stop dropped what was queued, the laser's switching-off among it.
        SwitchOutput(hardware, kLaserEnableOutput, kLaserEnableOutput, 0);
    }
    machine->SetState(MACHINE_IDLE);
    // The position view takes this offset off the head's position, so one left over from the walk
    // would keep the mark shifted.
    workOffsetX = workOffsetY = 0.0;
    return 1;
}

}  // namespace machine
