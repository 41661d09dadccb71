/*
 * Plays an output data file on the motion card. Run has CheckFile read the file once without
 * sending; SendFile then opens it again and takes each list through SelectedMode, SelectXAxisFor
 * and RunList, which hands it to RunTrack or RunScan. Both of these make the list's coordinate
 * system current, set the card's move mode, send the records in file order and put the trapezoid
 * mode back. The machine state is asked between sends, so a stop set elsewhere ends the sending
 * loops, and WaitForCard then has the machine stop the motion. The file check is governed by
 * jobCheck_, which BeginJob and EndJob set around a job's runs.
 */
#include "app/machine/output/LaserOutputModule.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/machine/LaserApplicationBase.h"
#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/base/PollPause.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/OutputDataCheck.h"
#include "app/machine/output/ShotProgress.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/processes/PenCutTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/Archive.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/win/Clock.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

using technics::OutputRecordList;

// Cards above this type number are slow to queue: scanning waits for each move.
constexpr int kOutputBigCardTypes = 200000;
// Move modes of the card.
constexpr int kConstantSpeedMode = 0;
// The mode both RunTrack and RunScan leave behind, and the one SendPath borrows for a separate
// travel to a path's start.
constexpr int kOutputTrapezoidMode = 1;
constexpr int kOutputContinuousPathMode = 2;
constexpr int kScanMode = 3;

constexpr std::string_view kTrackMode = "OUTPUTMODE_XYTRACK";
constexpr std::string_view kScanModeName = "OUTPUTMODE_XYSCAN";
// A knife's lift record says whether it lowers the knife ("1") or raises it.
constexpr std::string_view kKnifeGroup = "TECHCODE";
constexpr std::string_view kKnifeDownKey = "PEN_CONTROL_TYPE";

// The speed factors of a path held on its table while the path is sent.
class HeldSpeedFactors {
public:
    // Holds nothing yet: SendPath sets the factors itself with HoldSpeedFactor once this guard
    // exists.
    explicit HeldSpeedFactors(TwoAxisCoordSystem& system) : system_(system) {}
    // Runs on each way out of SendPath, the early returns after a stop included, so one path's
    // factor does not slow the next path or a later travel.
    ~HeldSpeedFactors() { system_.ReleaseSpeedFactor(); }
    HeldSpeedFactors(const HeldSpeedFactors&) = delete;
    HeldSpeedFactors& operator=(const HeldSpeedFactors&) = delete;

private:
    TwoAxisCoordSystem& system_;
};

// Engraving wants the first X axis of a machine with two; every other process the second. The
// mode is named in any case, as the technics factory takes it.
std::int16_t XAxisWantedBy(std::string_view technicsMode) {
    // The answer is the carriage number SelectXAxisFor compares with ActiveXCarriage: 0 for the
    // two engraving processes, 1 for the rest.
    const bool engraving = SameTextIgnoringCase(technicsMode, "TECHNICS_LASERENGRAVE") ||
                           SameTextIgnoringCase(technicsMode, "TECHNICS_LASERGRADEENGRAVE");
    return engraving ? 0 : 1;
}

}  // namespace

double NumberParam(technics::ParamList& params, std::string_view group, std::string_view key,
                   std::string_view defaultValue) {
    // The default is text as well, so a stored value and a missing one go through the same parser.
    return shell::ParseDouble(params.GetParam(group, key, defaultValue));
}

std::int32_t IntParam(technics::ParamList& params, std::string_view group, std::string_view key,
                      std::string_view defaultValue) {
    return shell::ParseInt(params.GetParam(group, key, defaultValue));
}

// Only a missing parameter counts as tracking. A stored text that matches neither name gives
// Unknown, which RunList refuses with a message rather than guessing a way to send the list.
OutputMode OutputModeOf(const OutputRecordList& list) {
    const std::string* stored = StoredParam(list.header, kLaserGroup, "TECHPATH_OUTPUTMODE");
    const std::string_view mode = stored ? std::string_view(*stored) : kTrackMode;
    if (SameTextIgnoringCase(mode, kTrackMode)) return OutputMode::Track;
    if (SameTextIgnoringCase(mode, kScanModeName)) return OutputMode::Scan;
    return OutputMode::Unknown;
}

LaserOutputModule::LaserOutputModule() {
    // Handed to OutputDataStream::Open beside the file name wherever this module opens the file.
    name = "Laser";
    caption = "激光输出";
}

int LaserOutputModule::Init(Machine* owner) {
    // The base's result is not passed on: Init answers 1 in every case.
    ApplicationModule::Init(owner);
    needOutput530 = ReadIntSetting(kMachineControlSection, "NeedOutput530", "0");
    return 1;
}

// ---- the file ----

int LaserOutputModule::Run() {
    // In a job of three cells the first Run finds Pending, checks the file and sets Passed; the
    // second and third go straight to SendFile. Outside a job the state stays EachRun, so the
    // check is repeated every time.
    if (jobCheck_ != JobCheck::Passed) {
        if (CheckFile() == Checked::Refused) {
            // A job whose file is refused does not start: it ends as a stopped one, so that nothing
            // moves after the message (not even the return to the logic origin).
            if (jobCheck_ == JobCheck::Pending) machine->SetState(MACHINE_IDLE);
            return 0;
        }
        // Pending alone moves on to Passed. EachRun has to stay as it is, or a later Run outside a
        // job would send a file nobody checked.
        if (jobCheck_ == JobCheck::Pending) jobCheck_ = JobCheck::Passed;
    }
    return SendFile();
}

void LaserOutputModule::BeginJob() { jobCheck_ = JobCheck::Pending; }

// Must follow the last cell: while Passed stands, a Run sends whatever fileName names without
// checking it.
void LaserOutputModule::EndJob() { jobCheck_ = JobCheck::EachRun; }

// Reads list by list until the first refusal; refusal holds the message text to show, 0 meaning
// none so far. A stream error thrown in mid-file counts as a damaged file, the same as a bad
// opening.
LaserOutputModule::Checked LaserOutputModule::CheckFile() {
    technics::OutputDataStream stream;
    const auto opened = stream.Open(fileName, name);
    // Left before the message step below, so this method itself says nothing about a file that did
    // not open.
    if (opened == technics::OutputReadResult::NotOpened) return Checked::Refused;
    int refusal = 0;
    std::optional<std::int32_t> penLayer;
    if (opened != technics::OutputReadResult::Read) refusal = technics::kInvalidFileText;
    try {
        while (refusal == 0) {
            const auto list = stream.Next();
            if (!list) break;
            const OutputListCheck check = CheckOutputList(*list);
            if (check == OutputListCheck::UnknownMode) refusal = technics::kInvalidFileText;
            if (check == OutputListCheck::BadValue) refusal = kUnrunnableValueText;
            // Asked only when the list passed the checks above. The layer is therefore set
            // together with kPenToolUnwiredText and no other text, which lets the message below
            // decide by penLayer alone whether to add the layer number.
            if (refusal == 0 && (penLayer = PenLayerWithoutTool(*list))) refusal = kPenToolUnwiredText;
        }
    } catch (const technics::ArchiveError&) {
        refusal = technics::kInvalidFileText;
    }
    if (refusal == 0) return Checked::Runnable;
    if (penLayer)
        ShowMachineMessage(refusal, std::to_string(*penLayer));
    else
        ShowMachineMessage(refusal);
    return Checked::Refused;
}

// Goes through OutputLayerMode first, so a pen layer switched off in the settings never refuses
// the file.
std::optional<std::int32_t> LaserOutputModule::PenLayerWithoutTool(OutputRecordList& list) {
    const auto mode = OutputLayerMode(list);
    if (!mode || !SameTextIgnoringCase(*mode, technics::kTechnicsPenCut)) return std::nullopt;
    // One command that writes a value other than 0 to the tool's output is enough. A list that
    // only raises the tool needs no wired output.
    const bool lowersTool = std::any_of(list.records.begin(), list.records.end(), [](const auto& record) {
        // The type number is what makes the cast below valid; it must be tested first.
        if (record->typeId != technics::kCommandRecord) return false;
        const auto& command = static_cast<const technics::OutputCommandRecord&>(*record);
        return command.code == technics::kPenToolOutput && command.value != 0;
    });
    if (!lowersTool || machine->Hardware().ReachesOutput(technics::kPenToolOutput)) return std::nullopt;
    // Not -1 here: OutputLayerMode has already turned away a list without a layer colour.
    return IntParam(list.header, kLaserGroup, "TECHPATH_LAYERCOLORKEY", "-1");
}

// The first list that fails ends the loop, while a list that is not selected is merely passed over
// and leaves the result at 1.
int LaserOutputModule::SendFile() {
    technics::OutputDataStream stream;
    bool failed = stream.Open(fileName, name) != technics::OutputReadResult::Read;
    try {
        while (!failed) {
            const auto list = stream.Next();
            if (!list) break;
            const auto technicsMode = SelectedMode(*list);
            if (!technicsMode) continue;
            // The carriage is put in place before anything of the list is queued. If the operator
            // stops during that wait, the short circuit keeps RunList from being called.
            failed = !SelectXAxisFor(*technicsMode) || RunList(*list) == 0;
        }
    } catch (const technics::ArchiveError&) {
        // The file changed under the run after it was checked.
        ShowMachineMessage(technics::kInvalidFileText);
        failed = true;
    }
    // Waited for after a failure too: lists sent earlier may still be playing, and after a stop
    // this is the call that reaches StopMotion.
    if (WaitForCard() == 0) failed = true;
    return failed ? 0 : 1;
}

// The block is compared before anything is changed, so a list of another block leaves the pen
// offsets alone. A list without a block number belongs to block 0.
std::optional<std::string> LaserOutputModule::SelectedMode(OutputRecordList& list) {
    auto& header = list.header;
    if (IntParam(header, "SPLITBLOCK", "BLOCKNUMBER", "0") != blockNumber) return std::nullopt;
    if (auto* application = machine->Application()) {
        application->penOffsetX = NumberParam(header, kLaserGroup, "TECHPATH_PENOFFSETX", "0");
        application->penOffsetY = NumberParam(header, kLaserGroup, "TECHPATH_PENOFFSETY", "0");
    }
    return OutputLayerMode(list);
}

// Shared by the check, the table test and the sending, so that all three agree on which layers are
// output. Colour 5, for example, is looked up in the settings section numbered 5; if that section
// lacks the keys, the layer is output as TECHNICS_ORVANE.
std::optional<std::string> LaserOutputModule::OutputLayerMode(OutputRecordList& list) {
    auto& header = list.header;
    const std::int32_t colour = IntParam(header, kLaserGroup, "TECHPATH_LAYERCOLORKEY", "-1");
    // -1 is also the default given above, so a list without a colour key is treated as having no
    // layer and is not output.
    if (colour == -1) return std::nullopt;
    const std::string twin = SettingsTwin();
    const std::string section = NumberedSection("TechnicsLayers", colour);
    const std::string needOutput = shell::ReadIniString(twin, section, "TechnicsNeedOutput", "1");
    std::string technicsMode = shell::ReadIniString(twin, section, "TechnicsMode", "TECHNICS_ORVANE");
    if (shell::ParseInt(needOutput) == 0) return std::nullopt;
    return technicsMode;
}

std::string LaserOutputModule::SettingsTwin() const {
    return fileName.empty() ? std::string() : orvane::WorkNameWithExtension(fileName, orvane::kSettingsFileExtension);
}

// Looks at the first coordinate system only; if it is not a two-axis one, or has a single X axis,
// there is nothing to choose and the answer is true.
bool LaserOutputModule::SelectXAxisFor(std::string_view technicsMode) {
    auto* first = dynamic_cast<TwoAxisCoordSystem*>(machine->CoordSystems().At(0));
    if (!first || !first->GetTwoAxisFields().supportTwoXAxis) return true;
    const std::int16_t wanted = XAxisWantedBy(technicsMode);
    // Moves already queued belong to the carriage now active and must finish before the change.
    // With carriage 1 active and an engraving list next, the machine is waited for and carriage 0
    // chosen; a second engraving list then needs no wait.
    if (wanted != first->ActiveXCarriage() && machine->WaitMotionDone() == 0) return false;
    first->SelectXCarriage(wanted, true);
    return true;
}

int LaserOutputModule::RunList(OutputRecordList& list) {
    switch (OutputModeOf(list)) {
    case OutputMode::Track:
        return RunTrack(list);
    case OutputMode::Scan: {
        const int result = RunScan(list);
        machine->PumpMessages();
        return result;
    }
    case OutputMode::Unknown:
        break;
    }
    // A list the file check did not see (a caller's own): a damaged list runs nothing.
    ShowMachineMessage(technics::kInvalidFileText);
    return 0;
}

// Walks the file as a run would, without sending. With an X range of 0 to 500 and offsets (0, 0)
// and (300, 0), a point at x 250 passes in the first cell and is returned as x 550 for the second.
std::optional<std::array<double, 2>> LaserOutputModule::FirstPointOffTable(
    const std::vector<std::array<double, 2>>& offsets, const std::array<double, 2>& xRange,
    const std::optional<std::array<double, 2>>& yRange) {
    // Sums of a point and its offsets differ from the table's ends in their last bits.
    constexpr double kEdgeSlack = 1e-6;
    // On a range ending at 500, a sum of 500.0000005 still counts as on the table and 500.00001
    // does not.
    const auto within = [](double value, const std::array<double, 2>& range) {
        return value >= range[0] - kEdgeSlack && value <= range[1] + kEdgeSlack;
    };
    std::optional<std::array<double, 2>> found;
    const auto look = [&](double x, double y) {
        // Testing found first keeps the earliest point: later ones in the same list are still
        // visited but cannot replace it.
        if (!found && (!within(x, xRange) || (yRange && !within(y, *yRange)))) found = std::array<double, 2>{x, y};
    };
    technics::OutputDataStream stream;
    if (stream.Open(fileName, name) != technics::OutputReadResult::Read) return std::nullopt;
    // FromHead reads travelFromHead, so the flag is set below for each cell in turn. The caller's
    // value is kept here and put back at the end, also after a stream error, since the next run
    // depends on it.
    const bool copies = travelFromHead;
    try {
        while (!found) {
            const auto list = stream.Next();
            if (!list) break;
            if (!OutputLayerMode(*list)) continue;
            const bool track = OutputModeOf(*list) == OutputMode::Track;
            for (std::size_t cell = 0; cell < offsets.size() && !found; ++cell) {
                const auto [x, y] = offsets[cell];
                travelFromHead = cell > 0;
                bool firstPath = true;
                for (const auto& record : list->records) {
                    if (record->typeId == technics::kPolylineRecord) {
                        const auto& path = static_cast<const technics::OutputPolylineRecord&>(*record);
                        // Leaves out the same point RunTrack would: the start of the first travel
                        // in a later copy. Scan lists have no such exception, because SendScanMove
                        // sends every point.
                        const int first = track && FromHead(path, firstPath) ? 1 : 0;
                        firstPath = false;
                        if (!path.polyline) continue;
                        for (int n = first; n < path.polyline->numFitPoints(); ++n) {
                            const auto point = path.polyline->fitPointAt(n);
                            look(point.x + x, point.y + y);
                        }
                    } else if (record->typeId == technics::kPointListRecord && !track) {
                        // A scan line's end point is taken from d4 and d2, the same two values
                        // SendScanLine records as the position afterwards. The pixels in between
                        // are not looked at.
                        const auto& line = static_cast<const technics::OutputPointListRecord&>(*record);
                        look(line.d4 + x, line.d2 + y);
                    }
                }
            }
        }
    } catch (const technics::ArchiveError&) {
        found.reset();
    }
    travelFromHead = copies;
    return found;
}

// ---- shared by both ways of sending ----

bool LaserOutputModule::Stopped() const { return machine->GetState() == MACHINE_IDLE; }

// The list's system stays current afterwards, even when it turns out not to be a two-axis one.
// Callers get null once the message is shown and must end the list with 0.
TwoAxisCoordSystem* LaserOutputModule::TwoAxisSystemOf(const OutputRecordList& list) {
    auto& systems = machine->CoordSystems();
    systems.SetCurrent(list.coordSystemId);
    auto* system = dynamic_cast<TwoAxisCoordSystem*>(systems.GetCurrent());
    if (!system) ShowMachineMessage(kFrameMismatchText);
    return system;
}

int LaserOutputModule::WaitForCard() {
    // The state is asked again after the wait because a stop can arrive while it runs, and a
    // finished wait alone would then pass for success.
    if (!Stopped() && machine->WaitMotionDone() == 0) return 0;
    if (!Stopped()) return 1;
    // Stopped while sending, or just as the card finished (the wait then saw it done): the laser
    // goes off and the positions are read back all the same.
    return machine->StopMotion();
}

// The state is read after the hold rather than before it, so a stop given during a pause is seen
// at once.
bool LaserOutputModule::HoldWhilePaused() {
    if (machine->GetState() == MACHINE_PAUSED) machine->HoldWhilePaused();
    return !Stopped();
}

int LaserOutputModule::RetryWait() {
    // RunTrack sets started back to 0 for each list, so this start is given once per list at most.
    // A card that refuses because its queue is full could not make room without being started.
    if (started == 0 && !Stopped()) {
        machine->Hardware().StartMove();
        started = 1;
    }
    HoldWhilePaused();
    machine->PumpMessages();
    return 1;
}

// The command is a callable that answers 0 when refused. It may be called many times, so it should
// do nothing but the card call and must give the same command at each try. The state is asked
// before the first try too, so after a stop it is not called at all.
template <class Command>
bool LaserOutputModule::SendUnlessStopped(Command&& command) {
    PollPause pause;
    while (!Stopped()) {
        if (command() != 0) return true;
        RetryWait();
        pause.Wait();
    }
    return false;
}

// ---- tracking ----

namespace {

// Two looks at the head this far apart at the least: the card's position is read at each.
constexpr std::uint32_t kHoleLookMilliseconds = 20;
// A head within this many pulses of a hole stands at it.
constexpr double kHolePulses = 2.0;

}  // namespace

// The hole count of the machine's application (the Holes pane) while a list of shots plays: the
// card tells no shot apart inside a list, so the shots played are read from its head's place
// (ShotProgress.h), and the count goes up with them, never past what the board played.
class LaserOutputModule::HoleCountWatch {
public:
    // Without shots, or without an application, application_ stays null and the whole watch does
    // nothing. The reach of a hole follows the coarser axis: with pulse lengths of 0.005 and 0.01
    // it is 2 * 0.01 = 0.02.
    HoleCountWatch(Machine& machine, TwoAxisCoordSystem& system, bool shots)
        : machine_(machine), system_(system), application_(shots ? machine.Application() : nullptr),
          before_(application_ ? application_->holeCount : 0),
          progress_(kHolePulses * std::max(system.GetXPulseLength(), system.GetYPulseLength())) {
        // The machine keeps a callback that points at this object, hence the ban on copying and
        // the reset in the destructor.
        if (application_) machine_.SetWaitWatch([this] { Look(); });
    }
    ~HoleCountWatch() {
        if (application_) machine_.SetWaitWatch({});
    }
    HoleCountWatch(const HoleCountWatch&) = delete;
    HoleCountWatch& operator=(const HoleCountWatch&) = delete;

    // The shot just handed to the card, at the place the list's last move ends.
    void AddShot() {
        // GetPosition serves here because the head has usually not arrived yet when the shot is
        // queued; Look compares these places with ReadPosition, which asks where the head is now.
        AxisPoint at{};
        system_.GetPosition(at);
        progress_.Add(at[0], at[1]);
    }
    void AllPlayed() {
        // Computed from the count at the start, not added to the shown one: with 40 before and 12
        // holes the result is 52, however many Look had already counted.
        if (application_) application_->holeCount = before_ + static_cast<std::int32_t>(progress_.Holes());
    }

private:
    void Look() {
        const std::uint32_t now = win::GetTickCount();
        // The unsigned difference survives the tick counter's wrap: a last look at 4294967291 and
        // a tick of 5 give 10 ms, so this look is skipped. looked_ lets the first one through,
        // when lastLook_ holds no real time.
        if (looked_ && now - lastLook_ < kHoleLookMilliseconds) return;
        looked_ = true;
        lastLook_ = now;
        AxisPoint at{};
        system_.ReadPosition(at);
        application_->holeCount = before_ + static_cast<std::int32_t>(progress_.Take(at[0], at[1]));
    }

    Machine& machine_;
    TwoAxisCoordSystem& system_;
    LaserApplicationBase* application_;
    // Must stay declared after application_, since members are initialised in this order and this
    // one reads the application's count.
    std::int32_t before_;
    ShotProgress progress_;
    bool looked_ = false;
    std::uint32_t lastLook_ = 0;
};

// Laser-off commands carry the value 0 and are not counted, so three on and off pairs give 3.
// RunTrack needs only to know whether the result is above 0.
std::int32_t ShotsOf(const OutputRecordList& list) {
    const std::string* mode = StoredParam(list.header, kLaserGroup, "TECHPATH_OUTPUTMODE_EX");
    if (!mode || *mode != kTrackPointMode) return 0;
    std::int32_t shots = 0;
    for (const auto& record : list.records)
        if (record->typeId == technics::kCommandRecord) {
            const auto& command = static_cast<const technics::OutputCommandRecord&>(*record);
            shots += command.code == kLaserOutputId && command.value != 0 ? 1 : 0;
        }
    return shots;
}

int LaserOutputModule::RunTrack(OutputRecordList& list) {
    // Queues the whole list between StartSending and FinishPath, then starts the card and waits.
    // After a stop the loop still runs through the remaining records, but SendUnlessStopped and
    // SendLift let none of their commands out.
    auto& hardware = machine->Hardware();
    const bool bigCard = hardware.GetCardType() > kOutputBigCardTypes;
    TwoAxisCoordSystem* system = TwoAxisSystemOf(list);
    if (!system) return 0;
    const auto fields = system->GetTwoAxisFields();
    const auto xAxis = static_cast<std::int16_t>(fields.oneAxisSysOID);
    const auto yAxis = static_cast<std::int16_t>(fields.twoAxisSysOID);

    bool travelToStart = false;
    // Lists of single shots never take the separate travel. For others the reference speed
    // decides: the default of 100 against a constantSpeed of 150 gives true, so the list runs in
    // constant speed mode and SendPath travels to each start; 150 or more keeps the continuous
    // path mode.
    if (list.header.GetParam(kLaserGroup, "TECHPATH_OUTPUTMODE_EX", "") != kTrackPointMode)
        travelToStart =
            !bigCard && NumberParam(list.header, kLaserGroup, "TECHPATH_REF_FSPEED", "100") < fields.constantSpeed;
    hardware.SetMoveMode(xAxis, travelToStart ? kConstantSpeedMode : kOutputContinuousPathMode);
    started = 0;
    hardware.StartSending();
    // Has to outlive WaitForCard below, because the count is raised from inside the machine's
    // waits.
    HoleCountWatch holes(*machine, *system, ShotsOf(list) > 0);
    bool firstPath = true;

    for (const auto& record : list.records) {
        switch (record->typeId) {
        case technics::kValueRecord: {
            const double seconds = static_cast<technics::OutputValueRecord&>(*record).value;
            SendUnlessStopped([&] { return hardware.Delay(seconds); });
            break;
        }
        case technics::kCommandRecord: {
            auto& command = static_cast<technics::OutputCommandRecord&>(*record);
            // Set once per record, outside the retried write.
            if (command.code == technics::kPenToolOutput) hardware.SetToolDown(command.value != 0);
            // A shot is noted only after the card took the command. One dropped by a stop was
            // never queued and must not be expected at its place.
            if (SendUnlessStopped([&] { return hardware.WriteOutput(command.code, command); }) &&
                command.code == kLaserOutputId && command.value != 0)
                holes.AddShot();
            break;
        }
        case technics::kCommand2Record: {
            auto& wait = static_cast<technics::OutputCommand2Record&>(*record);
            SendUnlessStopped([&] { return hardware.WaitInput(wait.code, wait.value1, wait.value2); });
            break;
        }
        case technics::kIntRecord: {
            auto& process = static_cast<technics::OutputIntRecord&>(*record);
            if (process.value == technics::kBacklashSet) {
                // Settings, not motion: they go even after a stop.
                hardware.SetBacklash(xAxis, IntParam(process.params, kLaserGroup, "BACKLASH_ONEAXIS", "0"));
                hardware.SetBacklash(yAxis, IntParam(process.params, kLaserGroup, "BACKLASH_TWOAXIS", "0"));
            } else {
                SendUnlessStopped([&] { return hardware.BeginProcess(process); });
            }
            break;
        }
        case technics::kPointRecord: {
            auto& point = static_cast<technics::OutputPointRecord&>(*record);
            // A lift record without the key leaves the tool state as the records before it set it.
            if (const std::string* knife = StoredParam(point.params, kKnifeGroup, kKnifeDownKey))
                hardware.SetToolDown(*knife == "1");
            SendLift(point);
            break;
        }
        case technics::kPolylineRecord: {
            auto& path = static_cast<technics::OutputPolylineRecord&>(*record);
            SendPath(*system, path, travelToStart, xAxis, FromHead(path, firstPath) ? 1 : 0);
            // Cleared by the first polyline record even if it has no polyline, just as
            // FirstPointOffTable does; the two must agree on which path leaves from the head.
            firstPath = false;
            break;
        }
        default:
            break;
        }
    }
    // Whatever the last record said, the tool counts as up before the path is closed, so its state
    // does not carry into the next list.
    hardware.SetToolDown(false);
    hardware.FinishPath();
    // After a stop the queue is dropped by the stop itself; starting it would move the machine.
    // A list started early (a refused command) is started again at its end all the same: the
    // card takes that start as the end of the list, after which the next job's paths wait for
    // their own start.
    if (!Stopped()) hardware.StartMove();
    const int result = WaitForCard();
    hardware.SetMoveMode(xAxis, kOutputTrapezoidMode);
    // A list played to its end has played every shot; a stopped one those the watch saw played.
    if (result == 1 && !Stopped()) holes.AllPlayed();
    return result;
}

// The record's x is the speed and its y the target, given in one of three forms told apart below.
// The first one-axis system that is a lift takes the move; a machine without one skips it.
void LaserOutputModule::SendLift(technics::OutputPointRecord& record) {
    if (Stopped()) return;
    auto& systems = machine->CoordSystems();
    OneAxisCoordSystem* lift = nullptr;
    for (std::int32_t n = 0; n < systems.Count() && !lift; ++n)
        if (systems.At(n)->GetType() == technics::kOneAxisSystem)
            lift = dynamic_cast<OneAxisCoordSystem*>(systems.At(n));
    if (!lift) return;
    lift->SetSpeed(record.x);
    double target = record.y;
    // An exact comparison is sound here: the marker is a whole number that a double holds exactly.
    // With an align height of 80 and an UPLEN of 5 the target is 75.
    if (record.y == kWorkingHeight) {
        const double height = machine->Application() ? machine->Application()->alignMachineZPos : 0.0;
        target = height - NumberParam(record.params, kLaserGroup, "UPLEN", "0");
    } else if (IntParam(record.params, "Orvane", "UpLen", "0") != 0) {
        // Here y is a distance from where the lift stands now, not a height: at 80 with y 5 it
        // goes to 75. Without UpLen, y is used as the height itself.
        AxisPoint position{};
        lift->ReadPosition(position);
        target = position[0] - record.y;
    }
    // The lift clamps the target to its table once homed.
    lift->MoveTo(target);
}

bool LaserOutputModule::FromHead(const technics::OutputPolylineRecord& record, bool firstPath) const {
    // A speed of 0 or less marks a travel; SendPath makes the same distinction when it picks
    // LineTo over MoveTo.
    return travelFromHead && firstPath && record.value <= 0.0;
}

// Sends the optional travel, then the speed, then the points from first on. A stop at any step
// ends it, leaving positionX and positionY at the last point the card took.
void LaserOutputModule::SendPath(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool travelToStart,
                                 std::int16_t xAxis, int first) {
    if (!record.polyline) return;
    const auto& path = *record.polyline;
    const int count = path.numFitPoints();
    const auto fields = system.GetTwoAxisFields();
    auto& hardware = machine->Hardware();
    // The count is compared first so that the start point exists. The travel runs in trapezoid
    // mode, and the constant speed mode must be back before the path itself is sent.
    if (travelToStart && count > first) {
        const auto start = path.fitPointAt(first);
        hardware.SetMoveMode(xAxis, kOutputTrapezoidMode);
        if (SendUnlessStopped([&] { return system.SetSpeed(fields.spaceSpeed); }))
            SendUnlessStopped([&] { return system.MoveTo(start.x + offsetX, start.y + offsetY); });
        hardware.SetMoveMode(xAxis, kConstantSpeedMode);
    }
    const double circleAcc = NumberParam(record.params, kCodeGroup, "CIR_ACC", "0");
    // Must be called after HoldSpeedFactor: a new factor takes effect on the path with the speed
    // sent after it. A CIR_ACC above 0 sends a full profile with that acceleration, otherwise the
    // speed alone goes out.
    const auto sendSpeed = [&] {
        return SendUnlessStopped([&] {
            return circleAcc > 0.0 ? system.SetVectorProfile(fields.startSpeed, record.value, circleAcc)
                                   : system.SetSpeed(record.value);
        });
    };
    // Each stretch of the path between its corners runs at its own factor of the path's speed.
    std::vector<std::array<double, 2>> targets;
    // An empty path entered at first 1 gives 0 - 1; without the lower bound of 0, the cast would
    // turn that into an enormous size.
    targets.reserve(static_cast<std::size_t>(std::max(count - first, 0)));
    for (int n = first; n < count; ++n) {
        const auto point = path.fitPointAt(n);
        targets.push_back({point.x + offsetX, point.y + offsetY});
    }
    // The loop below reads one factor per target by the same index. An empty path has none, so 1.0
    // is held in its place.
    const std::vector<double> factors = system.PathSpeedFactors(targets);
    HeldSpeedFactors held(system);
    system.HoldSpeedFactor(factors.empty() ? 1.0 : factors.front());
    if (!sendSpeed()) return;
    for (std::size_t n = 0; n < targets.size(); ++n) {
        // The speed is sent again only where the factor changes: with 1, 1, 0.5, 0.5, 1 it goes
        // out at the start and before the third and fifth targets.
        if (n > 0 && factors[n] != factors[n - 1]) {
            system.HoldSpeedFactor(factors[n]);
            if (!sendSpeed()) return;
        }
        const double x = targets[n][0];
        const double y = targets[n][1];
        bool sent = false;
        if (record.value > 0.0) {
            // Vertex speeds are stored by the path's own point number, while targets begin at
            // first, so first is added back. A point without a stored value gets 0.
            const std::size_t vertex = n + static_cast<std::size_t>(first);
            const double vertexSpeed = vertex < record.vertexValues.size() ? record.vertexValues[vertex] : 0.0;
            sent = SendUnlessStopped([&] { return system.SetVertexSpeed(vertexSpeed); }) &&
                   SendUnlessStopped([&] { return system.MoveTo(x, y); });
        } else {
            sent = SendUnlessStopped([&] { return system.LineTo(x, y); });
        }
        if (!sent) return;
        positionX = x;
        positionY = y;
    }
}

// ---- scanning ----

int LaserOutputModule::RunScan(OutputRecordList& list) {
    // Here a record's command is given once and not repeated as in tracking. A big card is waited
    // for after each move or line; on others, the moves follow one another without waiting.
    if (Stopped()) return 0;
    auto& hardware = machine->Hardware();
    const bool bigCard = hardware.GetCardType() > kOutputBigCardTypes;
    TwoAxisCoordSystem* system = TwoAxisSystemOf(list);
    if (!system) return 0;
    const auto xAxis = static_cast<std::int16_t>(system->GetTwoAxisFields().oneAxisSysOID);
    hardware.SetMoveMode(xAxis, kScanMode);

    int result = 1;
    for (const auto& record : list.records) {
        // A stop that ends a pause sends nothing more.
        bool going = HoldWhilePaused();
        if (going) {
            switch (record->typeId) {
            case technics::kCommandRecord: {
                auto& command = static_cast<technics::OutputCommandRecord&>(*record);
                hardware.WriteOutput(command.code, command);
                break;
            }
            case technics::kIntRecord:
                SendScanProcess(*system, static_cast<technics::OutputIntRecord&>(*record));
                break;
            case technics::kPolylineRecord:
                going = SendScanMove(*system, static_cast<technics::OutputPolylineRecord&>(*record), bigCard);
                break;
            case technics::kPointListRecord:
                going = SendScanLine(*system, static_cast<technics::OutputPointListRecord&>(*record), bigCard);
                break;
            default:
                break;
            }
        }
        if (!going) {
            result = 0;
            break;
        }
    }
    // Other cards are not waited for here, so the next list can follow while they still scan;
    // SendFile waits at the end of the file.
    if (bigCard && result != 0) result = WaitForCard();
    // Covers a stop that came after the last record, when the loop itself ended normally.
    if (Stopped()) result = 0;
    hardware.SetMoveMode(xAxis, kOutputTrapezoidMode);
    return result;
}

// Scan settings are sent ahead of the process itself; any other process goes to the hardware
// unchanged.
void LaserOutputModule::SendScanProcess(TwoAxisCoordSystem& system, technics::OutputIntRecord& record) {
    if (record.value == technics::kEngraveScanSet || record.value == technics::kGradeEngraveScanSet) {
        auto& params = record.params;
        const double speed = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANSPEED", "200");
        const double acceleration = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANACC", "12000");
        const double startSpeed = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANSTARTSPEED", "15");
        system.SetXProfile(startSpeed, speed, acceleration);
        // The card takes the scan lengths in X pulses.
        const double pulseLength = system.GetXPulseLength();
        // The pulses overwrite the lengths in the record, so a record may pass here once only: a
        // second time the pulses would be converted again. At a pulse length of 0.005 the defaults
        // 200 and 10 become 40000 and 2000.
        for (const auto& [key, defaultValue] :
             {std::pair{"ENGRAVE_CFG_SCANMAXLENGTH", "200"}, std::pair{"ENGRAVE_CFG_SCANBufferLen", "10"}}) {
            const int pulses = LengthToPulses(NumberParam(params, kLaserGroup, key, defaultValue), pulseLength);
            params.SetParam(kLaserGroup, key, std::to_string(pulses));
        }
    }
    machine->Hardware().BeginProcess(record);
}

bool LaserOutputModule::SendScanMove(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool bigCard) {
    const auto fields = system.GetTwoAxisFields();
    double acceleration = NumberParam(record.params, kLaserGroup, "TECHPATH_ENGRAVE_YACC", "1000");
    // A stored 0 means no acceleration of its own, and the system's working acceleration takes
    // over.
    if (acceleration == 0.0) acceleration = fields.workAcc;
    system.SetVectorProfile(fields.startSpeed, record.value, acceleration);
    if (!record.polyline) return true;
    for (int n = 0; n < record.polyline->numFitPoints(); ++n) {
        // Asked before each point because these moves go to the system directly, without
        // SendUnlessStopped.
        if (Stopped()) return false;
        const auto point = record.polyline->fitPointAt(n);
        positionX = point.x + offsetX;
        positionY = point.y + offsetY;
        system.MoveTo(positionX, positionY);
        if (bigCard && machine->WaitMotionDone() == 0) return false;
    }
    return true;
}

bool LaserOutputModule::SendScanLine(TwoAxisCoordSystem& system, const technics::OutputPointListRecord& record,
                                     bool bigCard) {
    // A copy, so the job offset is added to the pixels without touching the record. With offsetX
    // 100, a pixel at 10 and an end d4 of 50 go out as 110 and 150.
    std::vector<technics::ScanPoint> points = record.pairs.ToVector();
    for (auto& point : points) point.x += offsetX;
    if (system.ScanX(record.d4 + offsetX, points) < 0) {
        // The card sends nothing of a line it cannot take: the work would go on without it.
        ShowMachineMessage(kScanLineRefusedText);
        // Setting the state to idle makes the refusal act as a stop: RunScan ends with 0 and
        // WaitForCard in SendFile goes on to StopMotion.
        machine->SetState(MACHINE_IDLE);
        return false;
    }
    positionX = record.d4 + offsetX;
    // ScanX is given X values only. The line's Y is noted here as the position and is not sent.
    positionY = record.d2 + offsetY;
    return !bigCard || machine->WaitMotionDone() != 0;
}

}  // namespace machine
