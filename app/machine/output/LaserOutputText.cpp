// The output module's second way out: the output data file as controller command text.
#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/cards/Step40Card.h"
#include "app/machine/cards/Step40Family.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/machine/output/OutputDataCheck.h"
#include "app/shell/commandtext/CommandTextWriters.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/records/Archive.h"
#include "app/technics/records/OutputDataFile.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"

namespace machine {

namespace {

using shell::TextFile;
using technics::OutputRecordList;

// A text resource number, not a limit: ShowProgress looks it up through ProgramText and combines
// the result with the list counter.
constexpr int kCalculatingText = 128;
// The window's text is refreshed every this many lists.
constexpr int kProgressEvery = 80;
// Output codes of the data, and the controller output ports they switch.
constexpr std::int16_t kLaserCode = 0;
constexpr std::int16_t kPowerCode = 1;
constexpr std::int16_t kGasCode = 2;
constexpr std::int16_t kMoveCutCode = 4;
constexpr std::int16_t kToolCode = 8;
constexpr std::int32_t kLaserPort = 1;
constexpr std::int32_t kGasPort = 2;
constexpr std::int32_t kToolPort = 3;
// NeedOutput530 follows laser-on with this word's argument.
constexpr std::int32_t kOutput530 = 3;
// Controller axes.
constexpr std::int32_t kScanXAxis = 1;
constexpr std::int32_t kScanYAxis = 2;
constexpr std::int32_t kLiftAxis = 3;
// CMD101 modes.
constexpr std::int32_t kContinuousPath = 0;
constexpr std::int32_t kConstantSpeed = 1;
constexpr std::int32_t kOnOffScan = 2;
constexpr std::int32_t kGradeScan = 3;
// A start speed above the speed it starts towards becomes a tenth of that speed.
constexpr double kStartSpeedShare = 0.1;
// Powers leave as whole hundredths of a percent, so a looked-up 80 percent is written as 8000.
constexpr double kTextHundredthsPerPercent = 100.0;
constexpr double kMillisecondsPerSecond = 1000.0;
// Scan geometry: bits per divisor step of SCANMAXLENGTH, and the board's line.
constexpr double kScanBitsPerLine = 65536.0;
// One level byte stands for one scan bit, so the power encoder's byte limit also bounds the bits
// of a line and sizes scanLevels_.
constexpr std::int32_t kMaxScanBits = ScanPowerEncoder::kMaxPowerBytes;
// Grey levels: 255 is the full level 15, others a seventeenth of the grey.
constexpr double kFullGrey = 255.0;
constexpr std::uint8_t kFullLevel = 15;
constexpr double kGreyPerLevel = 17.0;
// The grade power table: 16 steps of a sixteenth from the corner towards the work power, behind
// the table's own head "18,0".
constexpr int kGradeSteps = 16;
// The step index runs from 0 to 15, so the last entry lies at 15/16 of the way. With corner 10 and
// work 60 the entries are 3.125 apart and end at 56.875 percent, before the card's lookup.
constexpr double kGradeStep = 0.0625;
constexpr const char* kGradeTableHead = "18,0";

// A pulse length of 1.0 turns the length conversion into plain rounding, so powers, times and
// speeds become integers by the same rule as coordinates.
int Whole(double value) { return LengthToPulses(value, 1.0); }

// Numbers have at least three digits: 1 gives SUB001 and 1000 gives SUB1000. Sixteen characters
// hold the prefix, any int and the terminator.
std::string SubroutineWord(std::size_t number) {
    char word[16];
    std::snprintf(word, sizeof word, "SUB%.3d", static_cast<int>(number));
    return word;
}

// Sets the half-open range from..to, so equal ends set nothing. From 30 to 35 it takes two passes:
// bits 30 and 31 of word 0, then bits 0 to 2 of word 1. Bits are only added, so the caller clears
// the words first and provides enough of them.
void SetBitRange(std::vector<std::uint32_t>& words, std::int32_t from, std::int32_t to) {
    for (std::int32_t bit = from; bit < to;) {
        const std::int32_t inWord = bit % 32;
        const std::int32_t count = std::min(32 - inWord, to - bit);
        // A full word gets its own case because shifting a 32-bit value by 32 is undefined in C++.
        const std::uint32_t mask = count == 32 ? ~0U : ((1U << count) - 1U) << inWord;
        words[static_cast<std::size_t>(bit / 32)] |= mask;
        bit += count;
    }
}

// The window of a long conversion, when the program has its resources.
std::unique_ptr<shell::CProcessingDlg> ShowProgressWindow() {
    // Without resources there is no window, and the conversion runs on without one; ShowProgress
    // and the cancel test both accept a null dialog.
    if (!::g_ResourceManager) return nullptr;
    auto dialog = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
    if (dialog->Create()) dialog->show();
    return dialog;
}

void ShowProgress(shell::CProcessingDlg* dialog, int counter) {
    if (!dialog) return;
    dialog->m_text = shell::MakeProgressText(orvane::ProgramText(kCalculatingText), counter);
    dialog->Pump();
}

}  // namespace

// What a list's text is written for: its two-axis system and the card whose power table and
// line form apply.
struct LaserOutputModule::TextTarget {
    technics::TwoAxisFields fields;
    double xPulse = 0.0;
    double yPulse = 0.0;
    const MotionCard* card = nullptr;
    // A Step40 board of the first firmware takes scan bits word by word only.
    bool plainBits = false;

    // Speeds and accelerations pass through here as well as coordinates, so profile commands are
    // in x pulses even for moves that also run along y.
    int X(double value) const { return LengthToPulses(value, xPulse); }
    int Y(double value) const { return LengthToPulses(value, yPulse); }
    int Power(double percent) const { return Whole(card->LookupPower(percent) * kTextHundredthsPerPercent); }
    // The start speed for travel moves. A start of 30 against a space speed of 20 becomes 2; equal
    // speeds are left as they are.
    double TravelStart() const {
        return fields.startSpeed > fields.spaceSpeed ? fields.spaceSpeed * kStartSpeedShare : fields.startSpeed;
    }
};

// What one track list keeps from record to record.
struct LaserOutputModule::TrackTextState {
    // Holds the value of the last laser command; WritePathText uses it to choose between the two
    // line words.
    std::int32_t laserOn = 0;
    bool zProfileWritten = false;
    // Set by the first record at working height and never cleared within the list. From then on
    // cutUp and upLength are frozen.
    bool lifted = false;
    bool cutUp = false;
    bool penMode = false;
    // The lift length kept for cut-up moves, taken from the last point record up to and including
    // the first at working height.
    double upLength = 0.0;
};

// The result is always 0, so a caller can show the message and refuse in one expression; Convert
// compares it with 0 to get its refused flag.
int LaserOutputModule::RefuseText(int text) {
    ShowMachineMessage(text);
    return 0;
}

std::optional<LaserOutputModule::TextTarget> LaserOutputModule::TextTargetOf(const OutputRecordList& list) {
    // The cast yields null both for an id that finds no system and for a system of another kind,
    // so the two end in the same frame mismatch message. That message also wins when the card is
    // missing too.
    const auto* system = dynamic_cast<const TwoAxisCoordSystem*>(machine->CoordSystems().Find(list.coordSystemId));
    const MotionCard* card = machine->Hardware().CurrentCard();
    if (!system || !card) {
        RefuseText(system ? kNoCardText : kFrameMismatchText);
        return std::nullopt;
    }
    TextTarget target;
    target.fields = system->GetTwoAxisFields();
    // The pulse lengths are also kept in the module, because CloseSubroutine has no target at hand
    // and must convert the last position with the scale of the latest list.
    target.xPulse = textXPulse_ = system->GetXPulseLength();
    target.yPulse = textYPulse_ = system->GetYPulseLength();
    target.card = card;
    const auto* step40 = dynamic_cast<const Step40Card*>(card);
    target.plainBits = step40 && step40->CardMinVer() == 0;
    return target;
}

// ---- the file ----

int LaserOutputModule::Convert(TextFile& file) {
    // These members outlive a call, so each conversion resets them; otherwise a second file would
    // continue the colours, run-in and scan state of the first. The run-in set here holds until a
    // scan process record brings its own.
    bufferPulses = textRunInPulses_ = 51200;
    pulseDivisor = 1;
    lastWasScan = 0;
    subroutineColours.clear();
    cutUpMove_ = ReadIntSetting(kMachineControlSection, "CutUpMove", "0");
    // Both buffers get their full size once per conversion. Scan lines then clear and fill just
    // the front part they need.
    scanWords_.assign(ScanBitmapEncoder::kMaxBitmapWords, 0U);
    scanLevels_.assign(kMaxScanBits, 0U);

    technics::OutputDataStream stream;
    const auto opened = stream.Open(fileName, name);
    // A file that can't be opened ends quietly with 0, while one that opens but can't be read also
    // shows a message. Neither has written any text yet.
    if (opened == technics::OutputReadResult::NotOpened) return 0;
    if (opened != technics::OutputReadResult::Read) {
        ShowMachineMessage(technics::kInvalidFileText);
        return 0;
    }
    auto dialog = ShowProgressWindow();
    ShowProgress(dialog.get(), 1);
    bool refused = false;
    try {
        for (int i = 0; !refused; ++i) {
            if (i % kProgressEvery == 0) ShowProgress(dialog.get(), i);
            const auto list = stream.Next();
            // An empty result marks the end of the data. Damaged data surfaces as ArchiveError
            // instead and is handled below.
            if (!list) break;
            // What a card cannot run no controller can: the values are checked as Run checks them.
            if (OutputLayerMode(*list)) {
                // Both branches reduce to "was it refused": RefuseText returns 0, and ConvertList
                // returns 0 after showing its own message. A true value ends the loop through its
                // condition.
                refused = CheckOutputList(*list) == OutputListCheck::BadValue ? RefuseText(kUnrunnableValueText) == 0
                                                                              : ConvertList(*list, file) == 0;
            }
            // Cancelling leaves refused false, so the lists converted so far are still closed and
            // counted below.
            if (dialog && dialog->m_cancel) break;
        }
    } catch (const technics::ArchiveError&) {
        // Half a job is no program.
        refused = RefuseText(technics::kInvalidFileText) == 0;
    }
    dialog.reset();
    // Text already written to the file is not taken back here; the return value is what tells the
    // caller that the conversion was refused.
    if (refused) return kConvertRefused;
    // When no list opened a subroutine there is nothing to close, and closing would write a
    // SUB000.
    if (subroutineColours.empty()) return 0;
    CloseSubroutine(file);
    orvane::WriteCommandLine(file, "");
    return static_cast<int>(subroutineColours.size());
}

// The same SUB word opens and closes a subroutine. Its number is the count of colours so far, so
// this has to run before the next colour is pushed.
void LaserOutputModule::CloseSubroutine(TextFile& file) {
    // A scan ends on commands for single axes, x by CMD005 and y by CMD006, so both coordinates of
    // the last position are written together before the subroutine ends.
    if (lastWasScan != 0)
        orvane::WriteCommandLine2(file, "CMD002", LengthToPulses(positionX, textXPulse_),
                                  LengthToPulses(positionY, textYPulse_));
    orvane::WriteCommandLine(file, SubroutineWord(subroutineColours.size()));
}

int LaserOutputModule::ConvertList(OutputRecordList& list, TextFile& file) {
    // A list without a colour key counts as colour -1, so neighbouring lists without one share a
    // subroutine.
    const std::int32_t colour = IntParam(list.header, kLaserGroup, "TECHPATH_LAYERCOLORKEY", "-1");
    // Only the latest colour is compared. Lists coloured A, A, B, A therefore give three
    // subroutines, the last A getting one of its own instead of rejoining the first.
    if (subroutineColours.empty() || colour != subroutineColours.back()) {
        if (!subroutineColours.empty()) {
            CloseSubroutine(file);
            // With the flag down, a scan list at the start of the new subroutine writes its powers
            // and two-axis moves again instead of relying on those of the previous one.
            lastWasScan = 0;
        }
        orvane::WriteCommandLine(file, "");
        subroutineColours.push_back(colour);
        orvane::WriteCommandLine(file, SubroutineWord(subroutineColours.size()));
    }
    switch (OutputModeOf(list)) {
    case OutputMode::Track:
        if (WriteTrackText(list, file) == 0) return 0;
        lastWasScan = 0;
        break;
    case OutputMode::Scan:
        if (WriteScanText(list, file) == 0) return 0;
        // Set after the whole list, so the first scan list runs to its end with the flag still
        // down. A following scan list of the same colour then skips powers and moves y alone,
        // unless a scan process record lowers the flag again.
        lastWasScan = 1;
        break;
    // A list of unknown mode writes no commands, but it is no refusal: a new colour has already
    // opened its subroutine above.
    case OutputMode::Unknown:
        break;
    }
    return 1;
}

// ---- tracking ----

int LaserOutputModule::WriteTrackText(OutputRecordList& list, TextFile& file) {
    const auto target = TextTargetOf(list);
    if (!target) return 0;
    bool constantSpeed = false;
    WriteTrackMode(list, *target, file, constantSpeed);
    TrackTextState state;
    for (const auto& record : list.records) {
        switch (record->typeId) {
        case technics::kValueRecord:
            // The value is scaled by a thousand and rounded: 0.5 goes out as 500.
            orvane::WriteCommandLine1(
                file, "CMD051",
                Whole(static_cast<technics::OutputValueRecord&>(*record).value * kMillisecondsPerSecond));
            break;
        case technics::kCommandRecord: {
            auto& command = static_cast<technics::OutputCommandRecord&>(*record);
            if (command.code == kPowerCode) {
                WriteTrackPowers(command, *target, file);
            } else if (command.code == kLaserCode) {
                orvane::WriteCommandLine2(file, "CMD050", kLaserPort, command.value);
                // Records are handled in file order, so this value applies to the polylines after
                // it until the next laser command.
                state.laserOn = command.value;
                if (needOutput530 != 0 && command.value == 1) orvane::WriteCommandLine1(file, "CMD053", kOutput530);
            } else if (command.code == kGasCode) {
                orvane::WriteCommandLine2(file, "CMD050", kGasPort, command.value);
            } else if (command.code == kToolCode || command.code == kMoveCutCode) {
                orvane::WriteCommandLine2(file, "CMD050", kToolPort, command.value);
            }
            break;
        }
        case technics::kIntRecord:
            WriteTrackProcess(static_cast<technics::OutputIntRecord&>(*record), file);
            break;
        case technics::kPointRecord:
            WriteLiftText(static_cast<technics::OutputPointRecord&>(*record), state, file);
            break;
        case technics::kPolylineRecord:
            WritePathText(static_cast<technics::OutputPolylineRecord&>(*record), *target, constantSpeed, state.laserOn,
                          file);
            break;
        default:
            break;
        }
    }
    return 1;
}

void LaserOutputModule::WriteTrackMode(OutputRecordList& list, const TextTarget& target, TextFile& file,
                                       bool& constantSpeed) {
    // Point mode also runs at constant speed, but its profile is written once here and
    // constantSpeed stays false, so WritePathText adds no separate travel move before each path.
    if (list.header.GetParam(kLaserGroup, "TECHPATH_OUTPUTMODE_EX", "") == kTrackPointMode) {
        orvane::WriteCommandLine1(file, "CMD101", kConstantSpeed);
        orvane::WriteCommandLine3(file, "CMD103", target.X(target.TravelStart()), target.X(target.fields.spaceSpeed),
                                  target.X(target.fields.workAcc));
    } else if (NumberParam(list.header, kLaserGroup, "TECHPATH_REF_FSPEED", "100") < target.fields.constantSpeed) {
        orvane::WriteCommandLine1(file, "CMD101", kConstantSpeed);
        constantSpeed = true;
    } else {
        orvane::WriteCommandLine1(file, "CMD101", kContinuousPath);
    }
}

void LaserOutputModule::WriteTrackPowers(technics::OutputCommandRecord& record, const TextTarget& target,
                                         TextFile& file) {
    auto& params = record.params;
    // Powers pass through the card's lookup before they are written, while the two speeds below go
    // out as the whole numbers in the record, not as pulses.
    const int corner = target.Power(NumberParam(params, kLaserGroup, "LASERPOWER_CONNERPOWER", "10"));
    const int work = target.Power(NumberParam(params, kLaserGroup, "LASERPOWER_WORKPOWER", "80"));
    const int corner2 = target.Power(NumberParam(params, kLaserGroup, "LASERPOWER_CONNERPOWER2", "10"));
    const int work2 = target.Power(NumberParam(params, kLaserGroup, "LASERPOWER_WORKPOWER2", "60"));
    std::int32_t startSpeed = IntParam(params, kLaserGroup, "LASERPOWER_LSTARTSPEED", "10");
    const std::int32_t workSpeed = IntParam(params, kLaserGroup, "LASERPOWER_LWORKSPEED", "50");
    // A start of 60 against a work speed of 50 is written as 5.
    if (startSpeed > workSpeed) startSpeed = Whole(workSpeed * kStartSpeedShare);
    // Speeds are paired with powers: the start speed with the corner power, the work speed with
    // the work power. CMD409 and CMD408 carry the same values with the second pair of powers
    // added.
    orvane::WriteCommandLine4(file, "CMD401", startSpeed, corner, workSpeed, work);
    orvane::WriteCommandLine1(file, "CMD402", work);
    orvane::WriteCommandLine6(file, "CMD409", startSpeed, corner, corner2, workSpeed, work, work2);
    orvane::WriteCommandLine2(file, "CMD408", work, work2);
}

// Each record value selects one group of settings, and other values write nothing. WriteScanText
// also calls this, but for the PWM frequency alone.
void LaserOutputModule::WriteTrackProcess(technics::OutputIntRecord& record, TextFile& file) {
    auto& params = record.params;
    if (record.value == technics::kPwmFrequencySet) {
        orvane::WriteCommandLine1(file, "SET002", IntParam(params, kLaserGroup, "LASERPOWER_PWMFRQ", "25000"));
    } else if (record.value == technics::kSpeedChangeSet) {
        const std::int32_t cornerAcc = IntParam(params, kLaserGroup, "CHANGSPEED_CFG_GWACC", "12200");
        const std::int32_t maxSpeed = IntParam(params, kLaserGroup, "CHANGSPEED_CFG_MAXSPACESPEED", "8200");
        const std::int32_t workAcc = IntParam(params, kLaserGroup, "CHANGSPEED_CFG_WORKACC", "51200");
        std::int32_t startSpeed = IntParam(params, kLaserGroup, "CHANGSPEED_CFG_STARTSPEED", "1200");
        // With a maximum of 8200, a start of 9000 is written as 820. These numbers come from the
        // record as integers and are not converted to pulses.
        if (startSpeed > maxSpeed) startSpeed = Whole(maxSpeed * kStartSpeedShare);
        orvane::WriteCommandLine3(file, "CMD102", startSpeed, maxSpeed, workAcc);
        orvane::WriteCommandLine1(file, "CMD104", cornerAcc);
    } else if (record.value == technics::kBacklashSet) {
        const std::int32_t x = IntParam(params, kLaserGroup, "BACKLASH_ONEAXIS", "0");
        const std::int32_t y = IntParam(params, kLaserGroup, "BACKLASH_TWOAXIS", "0");
        orvane::WriteCommandLine4(file, "SET014", 1, x, 2, y);
        // One non-zero axis is enough to switch it on: x 0 and y 5 give 1, and only two zeros give
        // 0.
        orvane::WriteCommandLine1(file, "CMD109", x == 0 && y == 0 ? 0 : 1);
    }
}

void LaserOutputModule::WriteLiftText(technics::OutputPointRecord& record, TrackTextState& state, TextFile& file) {
    // The first one-axis system of the machine serves as the lift. A machine without one gets no
    // lift commands, and its track list still converts.
    const OneAxisCoordSystem* lift = nullptr;
    auto& systems = machine->CoordSystems();
    for (std::int32_t n = 0; n < systems.Count() && !lift; ++n)
        if (systems.At(n)->GetType() == technics::kOneAxisSystem)
            lift = dynamic_cast<OneAxisCoordSystem*>(systems.At(n));
    if (!lift) return;
    const auto z = lift->GetSettings();
    const auto Z = [&z](double value) { return LengthToPulses(value, z.pulseLength); };
    // The lift's speed profile is written once per track list, so the speed of the first point
    // record holds for the later ones too.
    if (!state.zProfileWritten) {
        orvane::WriteCommandLine4(file, "CMD107", kLiftAxis, Z(z.startSpeed), Z(record.x), Z(z.workAcc));
        state.zProfileWritten = true;
    }
    const double upLength = NumberParam(record.params, kLaserGroup, "UPLEN", "0");
    // Until the first record at working height, each point record refreshes the stored length;
    // after that the length stays, whatever later records carry.
    if (cutUpMove_ != 0 && !state.lifted) {
        state.cutUp = true;
        state.upLength = upLength;
    }
    const std::int32_t pen = IntParam(record.params, "TECHCODE", "PEN_CONTROL_TYPE", "0") == 1 ? -1 : 1;
    // An exact match on purpose of selection: the working height is a marker value in the record,
    // and a height merely close to it is treated as an ordinary one.
    const bool working = record.y == kWorkingHeight;
    if (working && !state.lifted) {
        state.lifted = true;
        // Without cut-up moves the lift length is set once, ahead of the first CMD052. With them
        // it is set around each upward move below.
        if (!state.cutUp) orvane::WriteCommandLine1(file, "SET018", Z(upLength));
    }
    // Example without cut-up, for heights 5, working, 5: first CMD003 moves the axis to 5, then
    // SET018 and CMD052 go to work, then CMD052 with 0 ends it. CMD003 is used only before the
    // first working record, since penMode is never cleared in the list.
    if (working) {
        orvane::WriteCommandLine1(file, "CMD052", pen);
        state.penMode = true;
    } else if (state.penMode && state.cutUp) {
        // The length is set just for this move and put back to 0 afterwards, so the next CMD052 at
        // working height does not carry it.
        orvane::WriteCommandLine1(file, "SET018", Z(state.upLength));
        orvane::WriteCommandLine1(file, "CMD052", pen);
        orvane::WriteCommandLine1(file, "SET018", 0);
    } else if (state.penMode) {
        orvane::WriteCommandLine1(file, "CMD052", 0);
    } else {
        orvane::WriteCommandLine2(file, "CMD003", kLiftAxis, Z(record.y));
    }
}

void LaserOutputModule::WritePathText(technics::OutputPolylineRecord& record, const TextTarget& target,
                                      bool constantSpeed, std::int32_t laserOn, TextFile& file) {
    if (!record.polyline) return;
    const auto& path = *record.polyline;
    const int count = path.numFitPoints();
    const double speed = record.value;
    const auto& fields = target.fields;
    // At constant speed the path is approached separately: travel profile, then a CMD002 move to
    // its first point. The cutting profile must follow that move, or the approach would run with
    // cutting values. The loop below writes the first point again.
    if (constantSpeed) {
        if (speed > 0.0)
            orvane::WriteCommandLine3(file, "CMD103", target.X(target.TravelStart()), target.X(fields.spaceSpeed),
                                      target.X(fields.workAcc));
        if (count > 0) {
            const auto start = path.fitPointAt(0);
            orvane::WriteCommandLine2(file, "CMD002", target.X(start.x + offsetX), target.Y(start.y + offsetY));
        }
    }
    // A speed of 0 or less writes no profile, so the one sent earlier remains in force.
    if (speed > 0.0) {
        const double circleAcc = NumberParam(record.params, kCodeGroup, "CIR_ACC", "0");
        // A start of 30 against a path speed of 10 becomes 1. A positive CIR_ACC in the record
        // replaces the general work acceleration for this path.
        const double cutStart = fields.startSpeed > speed ? speed * kStartSpeedShare : fields.startSpeed;
        orvane::WriteCommandLine3(file, "CMD103", target.X(cutStart), target.X(speed),
                                  target.X(circleAcc > 0.0 ? circleAcc : fields.workAcc));
    }
    const char* word = laserOn != 0 ? "CMD001" : "CMD002";
    for (int n = 0; n < count; ++n) {
        const auto point = path.fitPointAt(n);
        // The position is stored with the offset included. CloseSubroutine and the scan lines read
        // it from here, so it must follow each point written.
        positionX = point.x + offsetX;
        positionY = point.y + offsetY;
        orvane::WriteCommandLine2(file, word, target.X(positionX), target.Y(positionY));
    }
}

// ---- scanning ----

int LaserOutputModule::WriteScanText(OutputRecordList& list, TextFile& file) {
    const auto target = TextTargetOf(list);
    if (!target) return 0;
    for (const auto& record : list.records) {
        switch (record->typeId) {
        case technics::kIntRecord: {
            auto& process = static_cast<technics::OutputIntRecord&>(*record);
            // Of the track settings just the PWM frequency is passed on; speed change and backlash
            // records write nothing in a scan list.
            if (process.value == technics::kPwmFrequencySet) WriteTrackProcess(process, file);
            if (process.value == technics::kEngraveScanSet || process.value == technics::kGradeEngraveScanSet)
                WriteScanProcessText(process, *target, file);
            break;
        }
        case technics::kCommandRecord: {
            auto& command = static_cast<technics::OutputCommandRecord&>(*record);
            // Powers are written while no scan has gone before in this subroutine, or after a scan
            // process record has lowered the flag. A scan list that simply continues keeps the
            // powers already set.
            if (command.code == kPowerCode && lastWasScan == 0) {
                const int work = target->Power(NumberParam(command.params, kLaserGroup, "LASERPOWER_WORKPOWER", "80"));
                const int work2 =
                    target->Power(NumberParam(command.params, kLaserGroup, "LASERPOWER_WORKPOWER2", "80"));
                orvane::WriteCommandLine1(file, "CMD402", work);
                orvane::WriteCommandLine2(file, "CMD408", work, work2);
            } else if (command.code == kGasCode) {
                orvane::WriteCommandLine2(file, "CMD050", kGasPort, command.value);
            }
            break;
        }
        case technics::kPolylineRecord: {
            auto& move = static_cast<technics::OutputPolylineRecord&>(*record);
            if (!move.polyline) break;
            for (int n = 0; n < move.polyline->numFitPoints(); ++n) {
                const auto point = move.polyline->fitPointAt(n);
                positionX = point.x + offsetX;
                positionY = point.y + offsetY;
                // The first approach needs both coordinates. Between continuing scans x already
                // stands where the last CMD005 left it, so only y is stepped.
                if (lastWasScan == 0) {
                    orvane::WriteCommandLine2(file, "CMD001", target->X(positionX), target->Y(positionY));
                } else {
                    orvane::WriteCommandLine2(file, "CMD006", kScanYAxis, target->Y(positionY));
                }
            }
            break;
        }
        case technics::kPointListRecord:
            // The line has shown its message already; returning 0 passes the refusal up to
            // Convert.
            if (!WriteScanLineText(static_cast<technics::OutputPointListRecord&>(*record), *target, file)) return 0;
            break;
        default:
            break;
        }
    }
    return 1;
}

void LaserOutputModule::WriteScanProcessText(technics::OutputIntRecord& record, const TextTarget& target,
                                             TextFile& file) {
    auto& params = record.params;
    // New scan settings start the scan afresh: power records and moves after this one are written
    // in full again.
    lastWasScan = 0;
    gradeScan = record.value == technics::kGradeEngraveScanSet ? 1 : 0;
    const double speed = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANSPEED", "200");
    const double acceleration = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANACC", "12000");
    const double startSpeed = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANSTARTSPEED", "15");
    const double ySpeed = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_YSPEED", "40");
    const std::int32_t maxLength = IntParam(params, kLaserGroup, "ENGRAVE_CFG_SCANMAXLENGTH", "100000");
    double bufferLength = NumberParam(params, kLaserGroup, "ENGRAVE_CFG_SCANBufferLen", "100");
    if (gradeScan != 0) bufferLength = std::trunc(bufferLength);
    // A divisor below one pulse per bit (a maximum length of 0 or less) would divide by zero.
    pulseDivisor = std::max(1, Whole(maxLength / (target.xPulse * kScanBitsPerLine) + 1.0));
    // bufferPulses keeps the configured run-in as the base for each line, while textRunInPulses_
    // tracks the one last sent in CMD405. They start equal and part when a line needs another
    // run-in.
    bufferPulses = textRunInPulses_ = target.X(bufferLength);
    orvane::WriteCommandLine1(file, "CMD101", gradeScan != 0 ? kGradeScan : kOnOffScan);
    orvane::WriteCommandLine2(file, "CMD405", bufferPulses, pulseDivisor);
    orvane::WriteCommandLine3(file, "CMD102", target.X(target.fields.startSpeed), target.X(target.fields.spaceSpeed),
                              target.X(target.fields.workAcc));
    orvane::WriteCommandLine4(file, "CMD107", kScanXAxis, target.X(startSpeed), target.X(speed),
                              target.X(acceleration));
    orvane::WriteCommandLine2(file, "CMD108", kScanYAxis, target.Y(ySpeed));
    // On/off scanning is complete here; the power table is needed by grade scanning alone.
    if (gradeScan == 0) return;
    const double corner = NumberParam(params, kLaserGroup, "LASERPOWER_CONNERPOWER", "10");
    const double work = NumberParam(params, kLaserGroup, "LASERPOWER_WORKPOWER", "60");
    std::string table = kGradeTableHead;
    char digits[16];
    for (int i = 0; i < kGradeSteps; ++i) {
        // Each entry is written in hexadecimal without a prefix, with its comma in front, so it
        // can be appended directly to the table's head.
        std::snprintf(digits, sizeof digits, ",%x",
                      static_cast<unsigned>(target.Power(corner + i * (work - corner) * kGradeStep)));
        table += digits;
    }
    orvane::WriteCommandLineStr(file, "CMD404", table);
}

void LaserOutputModule::WriteLineRunIn(const technics::OutputPointListRecord& record, const TextTarget& target,
                                       double endX, TextFile& file) {
    // Works on a copy because the points are turned into pulses here, while WriteScanLineText
    // still needs the record's own lengths afterwards.
    std::vector<technics::ScanPoint> points = record.pairs.ToVector();
    for (auto& point : points) point.x = target.X(point.x + offsetX);
    // The configured run-in goes in, not the last one sent, so an adjustment for one line does not
    // carry over into the next.
    const int runIn = LineStartOffset(target.X(positionX), target.X(endX), bufferPulses, points);
    // CMD405 is repeated only when the value changes; lines sharing a run-in rely on the one
    // already sent.
    if (runIn == textRunInPulses_) return;
    orvane::WriteCommandLine2(file, "CMD405", runIn, pulseDivisor);
    textRunInPulses_ = runIn;
}

bool LaserOutputModule::WriteScanLineText(const technics::OutputPointListRecord& record, const TextTarget& target,
                                          TextFile& file) {
    const double endX = record.d4 + offsetX;
    // The stroke that closes a layer ends where the head stands: no line for the controller.
    if (record.pairs.empty() && target.X(endX) == target.X(positionX)) {
        positionY = record.d2 + offsetY;
        return true;
    }
    const bool forward = endX > positionX;
    // Has to come before the span is worked out, because it may change textRunInPulses_, which the
    // next line reads.
    WriteLineRunIn(record, target, endX, file);
    const double runIn = textRunInPulses_ * target.xPulse;
    const double bitLength = pulseDivisor * target.xPulse;
    const double startX = positionX;
    // On/off lines running forward keep the sign: a line shorter than its run-in and run-out has
    // none. Every other line counts the bits of the length's size.
    const double span = (forward ? endX - startX : startX - endX) - 2.0 * runIn;
    // From 0 to 100 with a run-in of 10 and bits of 0.5, the span is 80 and the line has 160 bits.
    // From 0 to 15 the span is -5: forward on/off gives -10 and is refused below, while a grade
    // line counts 10.
    const double bitCountValue = std::trunc((gradeScan == 0 && forward ? span : std::fabs(span)) / bitLength);
    // Neither a negative count nor one beyond the board's line can go to the controller.
    if (!(bitCountValue >= 0.0 && bitCountValue <= kMaxScanBits)) {
        RefuseText(kUnrunnableValueText);
        return false;
    }
    const auto bitCount = static_cast<std::int32_t>(bitCountValue);
    // There is always at least one word, and a multiple of 32 gets a spare one: 64 bits take
    // three. WriteScanBits derives the count by the same formula.
    const std::int32_t wordCount = bitCount / 32 + 1;
    std::fill_n(scanWords_.begin(), wordCount, 0U);
    // The bit at a point: its distance from the line's start past the run-in, in bits, kept
    // within the line.
    const auto BitAt = [&](double x) {
        // Bits are counted along the direction of travel, so bit 0 is the first after the run-in
        // either way. With a run-in of 10 and bits of 0.5, x 12 on a line from 0 is bit 4, and x
        // 80 on a backward line from 100 is bit 20.
        const double distance =
            forward ? std::fabs(x + offsetX - startX - runIn) : std::fabs(startX - x - offsetX - runIn);
        const double bit = std::trunc(distance / bitLength);
        // Anything past the end becomes bitCount, which is valid as the open end of a range but is
        // never itself set.
        return bit >= 0.0 && bit < bitCount ? static_cast<std::int32_t>(bit) : bitCount;
    };
    const auto& points = record.pairs;
    const std::size_t n = points.size();
    if (gradeScan == 0) {
        // Backward lines pair their points from the last, so an odd one left over is the first.
        for (std::size_t k = forward ? 0 : n % 2; k + 1 < n; k += 2) {
            const std::int32_t a = BitAt(points[k].x);
            const std::int32_t b = BitAt(points[k + 1].x);
            // Since bits follow the travel, the second point of a pair can have the lower bit;
            // ordering them makes the range right for both directions.
            SetBitRange(scanWords_, std::min(a, b), std::max(a, b));
        }
        if (target.plainBits) {
            bitEncoder_.SetBitmap(scanWords_, wordCount);
            orvane::WriteCommandLineStr(file, "CMD406", bitEncoder_.FormatRaw());
        } else {
            WriteScanBits(file, bitCount, scanWords_.data());
        }
    } else {
        std::fill_n(scanLevels_.begin(), bitCount, std::uint8_t{0});
        const auto Segment = [&](std::size_t from, std::size_t to) {
            // A stretch takes its grey from the point at its end in record order, whichever way
            // the line runs, and the sign is ignored.
            const double grey = std::fabs(points[to].value);
            const std::int32_t a = std::min(BitAt(points[from].x), BitAt(points[to].x));
            const std::int32_t b = std::max(BitAt(points[from].x), BitAt(points[to].x));
            if (grey == 0.0 || !(a < b)) {
                std::fill(scanLevels_.begin() + a, scanLevels_.begin() + b, std::uint8_t{0});
                return;
            }
            // Grey 255 gives 15, 254 gives 14 and 17 gives 1. A grey of 10 gives level 0, yet its
            // bits are still set below. The cap keeps larger values within a byte.
            const auto level = grey == kFullGrey
                                   ? kFullLevel
                                   : static_cast<std::uint8_t>(std::min(255.0, std::trunc(grey / kGreyPerLevel)));
            std::fill(scanLevels_.begin() + a, scanLevels_.begin() + b, level);
            SetBitRange(scanWords_, a, b);
        };
        if (forward) {
            for (std::size_t k = 0; k + 1 < n; ++k) Segment(k, k + 1);
        } else {
            // Stretches are taken in order of travel, so where two touch the same bit the one
            // passed later decides its level. For three points the calls are 1-2, then 0-1; with
            // fewer than two points there are none.
            for (std::size_t k = n; k-- > 1;) Segment(k - 1, k);
        }
        WriteScanBits(file, bitCount, scanWords_.data());
        // Encoding comes first because the pair word count written beside the levels is read from
        // the encoder afterwards.
        const std::string& levels = powerEncoder_.Encode(scanLevels_, bitCount);
        orvane::WriteCommandLineIntStr(file, "CMD407", powerEncoder_.PairWordCount(), levels);
    }
    // The move comes last: run-in, bits and levels are all written before the command that runs
    // the line. Its end then becomes the start of the next line, from which that line's direction
    // is found.
    orvane::WriteCommandLine2(file, "CMD005", kScanXAxis, target.X(endX));
    positionX = endX;
    positionY = record.d2 + offsetY;
    return true;
}

void LaserOutputModule::WriteScanBits(TextFile& file, std::int32_t bitCount, const std::uint32_t* words) {
    // The clamp keeps the span's length between one word and the longest line, whatever count is
    // passed: 0 bits give one word, 70 give three.
    const std::int32_t wordCount = std::clamp(bitCount, 0, kMaxScanBits) / 32 + 1;
    bitEncoder_.SetBitmap(std::span<const std::uint32_t>(words, static_cast<std::size_t>(wordCount)), wordCount);
    bitEncoder_.Encode();
    // The packed form is used only if the encoder found at least one run and reports itself
    // packed; otherwise the words go out raw. Both answers depend on Encode, which in turn needs
    // the bitmap set.
    const bool packed = bitEncoder_.runCount >= 1 && bitEncoder_.IsPacked();
    orvane::WriteCommandLineStr(file, "CMD406", packed ? bitEncoder_.Format() : bitEncoder_.FormatRaw());
}

}  // namespace machine
