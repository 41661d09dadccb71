/*
 * Writes the program that starts a job as command lines into a text file. WriteStartWorkProgram
 * checks the coordinate systems and the card, loads the logic origins, tests the job against the
 * table and lets the output module convert its list. StartWorkWriter then adds the travel line,
 * the two frame subroutines and the WRK001 body, which calls the converted subroutines once per
 * array cell. The writer copies the table's fields and logic origin when it is built, so the
 * origins must be set before that. Each refusal returns before the writer's first line.
 */
#include "app/machine/output/StartWorkProgram.h"

#include <cstdio>

#include "app/machine/Machine.h"
#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/machine/coords/OneAxisCoordSystem.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/machine/output/FramePath.h"
#include "app/machine/output/LaserOutputModule.h"
#include "app/shell/commandtext/CommandTextWriters.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {

using shell::TextFile;

constexpr int kStartDataExceedsTableText = 123;
// Handed to ReadIniString as the default, so a missing key is read as this number.
constexpr const char* kLogicOriginDefault = "-9999999";
// Without a second coordinate system the controller gets this fixed third-axis scale.
constexpr double kStartFixedZPulsesPerMillimetre = 261.2244897959184;
// The frames' corner acceleration is a fifth of the table's.
constexpr double kFrameCornerAccShare = 0.2;
// Output number given to CMD050 around the frame cut; the number after it is 1 for on and 0 for
// off.
constexpr std::int32_t kStartLaserOutput = 1;
constexpr std::int32_t kFeedOutput = 3;
// The axis number that the focus and feed commands carry.
constexpr std::int32_t kThirdAxis = 3;
constexpr double kStartMillisecondsPerSecond = 1000.0;
// The feed's output stays on this long after the move.
constexpr std::int32_t kFeedSettleMilliseconds = 2000;
// An origin director of -1: the focus axis counts its height from its datum.
constexpr std::int16_t kDatumAtBottom = -1;

// The logic origin of each coordinate system from the twin: one value for a one-axis system, two
// (less the table's zero, scaled as the table keeps it) for the table, three for a system of three
// axes. An unset origin stays unset.
void SetLogicOrigins(CoordSystemManager& systems, const StartWorkJob& job) {
    for (std::int32_t n = 0; n < systems.Count(); ++n) {
        CoordSystem& system = *systems.At(n);
        const std::int32_t type = system.GetType();
        // The number of LogicOrgPosition keys read, counted from 1; components beyond it stay 0.
        const int values = type == technics::kTwoAxisSystem ? 2 : type == 3 ? 3 : 1;
        AxisPoint point{};
        const std::string section = NumberedSection("CoordSystem", n);
        for (int k = 0; k < values; ++k)
            point[static_cast<std::size_t>(k)] = shell::ParseDouble(shell::ReadIniString(
                job.settingsFile, section, "LogicOrgPosition" + std::to_string(k + 1), kLogicOriginDefault));
        // Both values must be set before the shift. If one is unset, the pair is stored as read,
        // since shifting would turn the unset mark into an ordinary position.
        if (type == technics::kTwoAxisSystem && !IsNoLogicOrigin(point[0]) && !IsNoLogicOrigin(point[1]))
            point = {(point[0] - job.tableZeroPositionX) * kStoredXScale,
                     (point[1] - job.tableZeroPositionY) * kStoredYScale, 0.0};
        system.SetLogicOrigin(point);
    }
}

// Holds references to the table, card, job and file, so these must outlive it. The second system
// may be null, and the methods that convert with Z return early in that case.
class StartWorkWriter {
public:
    StartWorkWriter(TwoAxisCoordSystem& table, OneAxisCoordSystem* second, const MotionCard& card,
                    const StartWorkJob& job, TextFile& file)
        : table_(table), fields_(table.GetTwoAxisFields()), second_(second), card_(card), job_(job), file_(file) {
        // A snapshot: a logic origin set on the table later does not reach the frames or the
        // travel line.
        AxisPoint origin{};
        table.GetLogicOrigin(origin);
        logicOrigin_ = {origin[0], origin[1]};
    }

    // Whether the program may be written: the job and the logic origin on the table, or the job
    // to start where the head stands.
    bool FitsTable() const;
    void WriteTravel();
    void WriteFrameWalk();
    void WriteFrameCut();
    void WriteWorkBody(std::int16_t subroutines);

private:
    // Also used for speeds and accelerations of the table, which are therefore scaled by the X
    // pulse length; Y converts positions alone.
    int X(double value) const { return LengthToPulses(value, table_.GetXPulseLength()); }
    int Y(double value) const { return LengthToPulses(value, table_.GetYPulseLength()); }
    // Dereferences second_ without a test, so call it only where second_ is known to be set, as
    // WriteFocus and WriteFeed do.
    int Z(double value) const { return LengthToPulses(value, second_->GetSettings().pulseLength); }
    // The pulse length of 1.0 leaves the size unchanged and uses LengthToPulses just to get an
    // integer.
    int Power(double percent) const { return LengthToPulses(card_.LaserMaxPower() * percent, 1.0); }
    // The same offset is given to the module in WriteStartWorkProgram, so the frames and the
    // converted subroutines refer to one origin. Change both together.
    FramePoint JobOrigin() const { return {-job_.tableZeroPositionX, -job_.tableZeroPositionY}; }
    // The corners are placed from the job's origin and extents, widened by offset, and then
    // expressed from the logic origin.
    std::array<FramePoint, 5> Frame(double offset) const {
        const FrameExtents extents{job_.arrayMinX, job_.arrayMaxX, job_.arrayMinY, job_.arrayMaxY};
        return FramePathFrom(FrameCorners(JobOrigin(), extents, offset), logicOrigin_);
    }
    // Starting at from lets a caller write the first point itself, as WriteFrameCut does before it
    // switches the laser on.
    void WriteMoves(const std::array<FramePoint, 5>& path, std::size_t from) {
        for (std::size_t n = from; n < path.size(); ++n)
            orvane::WriteCommandLine2(file_, "CMD001", X(path[n].x), Y(path[n].y));
    }
    void WriteFocus();
    void WritePlacements(std::int16_t subroutines);
    void WriteFeed();

    TwoAxisCoordSystem& table_;
    const technics::TwoAxisFields fields_;
    OneAxisCoordSystem* second_;
    const MotionCard& card_;
    const StartWorkJob& job_;
    TextFile& file_;
    FramePoint logicOrigin_;
};

bool StartWorkWriter::FitsTable() const {
    const double xMax = fields_.oneAxisTableMaxPosition;
    const double yMax = fields_.twoAxisTableMaxPosition;
    // With a table zero of -10 and an arrayMinX of -15 the left edge lies at 10 - 15 = -5, which
    // is outside. An edge exactly at 0 or at the maximum still fits.
    const FramePoint origin = JobOrigin();
    // The job's lower edges are checked against the table's zero, not against its minima.
    const bool outside = origin.x + job_.arrayMinX < 0.0 || origin.y + job_.arrayMinY < 0.0 ||
                         origin.x + job_.arrayMaxX > xMax || origin.y + job_.arrayMaxY > yMax;
    const bool originInside =
        logicOrigin_.x >= 0.0 && logicOrigin_.x <= xMax && logicOrigin_.y >= 0.0 && logicOrigin_.y <= yMax;
    // A nonzero atOnceExport overrides both tests. Otherwise an origin left at -9999999 is
    // refused, being below 0.
    return (originInside && !outside) || job_.atOnceExport != 0;
}

// Written as a single line with its numbers; WriteWorkBody calls it by CSB603 after the
// placements.
void StartWorkWriter::WriteTravel() {
    orvane::WriteCommandLine(file_, "");
    orvane::WriteCommandLine5(file_, "SUB603", X(fields_.startSpeed), X(fields_.spaceSpeed), X(fields_.workAcc2),
                              X(logicOrigin_.x), Y(logicOrigin_.y));
}

// Follows the job's extents without an offset and writes no CMD050, so it does not switch the
// laser output. The same SUB609 line opens and closes the block.
void StartWorkWriter::WriteFrameWalk() {
    orvane::WriteCommandLine(file_, "");
    orvane::WriteCommandLine(file_, "SUB609");
    orvane::WriteCommandLine1(file_, "CMD104", X(fields_.workAcc * kFrameCornerAccShare));
    orvane::WriteCommandLine3(file_, "CMD103", X(fields_.startSpeed), X(fields_.spaceSpeed), X(fields_.workAcc2));
    WriteMoves(Frame(0.0), 0);
    orvane::WriteCommandLine(file_, "SUB609");
}

void StartWorkWriter::WriteFrameCut() {
    // Unlike the walk, the cut frame is moved by clipBoxOffsetLen, and it runs at the clip box's
    // own speed and powers.
    const auto path = Frame(job_.clipBoxOffsetLen);
    const int start = X(fields_.startSpeed);
    const int speed = X(job_.clipBoxSpeed);
    const int power = Power(job_.clipBoxPower);
    const int power2 = Power(job_.clipBoxPower2);
    orvane::WriteCommandLine(file_, "");
    orvane::WriteCommandLine(file_, "SUB610");
    orvane::WriteCommandLine1(file_, "CMD104", X(fields_.workAcc * kFrameCornerAccShare));
    // The first corner is reached before the output is switched on, so the way to it is not cut.
    orvane::WriteCommandLine2(file_, "CMD001", X(path[0].x), Y(path[0].y));
    orvane::WriteCommandLine3(file_, "CMD103", start, speed, X(fields_.workAcc));
    // The same power is given for the start speed and for the working speed; CMD409 below repeats
    // this with the second power added.
    orvane::WriteCommandLine4(file_, "CMD401", start, power, speed, power);
    orvane::WriteCommandLine6(file_, "CMD409", start, power, power2, speed, power, power2);
    orvane::WriteCommandLine2(file_, "CMD050", kStartLaserOutput, 1);
    // Starts at 1 because point 0 was already written above. The output must go off after the last
    // move and before the closing SUB610.
    WriteMoves(path, 1);
    orvane::WriteCommandLine2(file_, "CMD050", kStartLaserOutput, 0);
    orvane::WriteCommandLine(file_, "SUB610");
}

void StartWorkWriter::WriteWorkBody(std::int16_t subroutines) {
    orvane::WriteCommandLine(file_, "");
    orvane::WriteCommandLine(file_, "WRK001");
    // Scales are pulses per millimetre, the inverse of the pulse length: 0.005 mm a pulse gives
    // 200.
    const double thirdScale = second_ ? 1.0 / second_->GetSettings().pulseLength : kStartFixedZPulsesPerMillimetre;
    orvane::WriteCommandLineIntReal3(file_, "SET015", 1, 1.0 / table_.GetXPulseLength(), 2,
                                     1.0 / table_.GetYPulseLength(), 3, thirdScale);
    orvane::WriteCommandLine1(file_, "CMD110", job_.atOnceExport);
    // The focus height is set before the first placement is called; the feed comes last, after the
    // travel call.
    WriteFocus();
    WritePlacements(subroutines);
    orvane::WriteCommandLine(file_, "CSB603");
    WriteFeed();
    orvane::WriteCommandLine(file_, "WRK001");
}

void StartWorkWriter::WriteFocus() {
    // The setting defaults to 0, so the focus axis stays where it is unless it was switched on.
    if (!second_ || ReadIntSetting(kMachineControlSection, "ZAxisForLaserFocus", "0") == 0) return;
    const auto z = second_->GetSettings();
    orvane::WriteCommandLine4(file_, "CMD107", kThirdAxis, Z(z.startSpeed), Z(z.spaceSpeed), Z(z.workAcc));
    // With the datum at the bottom the height is used as it stands; otherwise it is counted down
    // from the top, so a tableMax of 100 and a focus height of 30 give 70.
    const double height =
        z.originDirector == kDatumAtBottom ? job_.zHeightForLaserFocus : z.tableMax - job_.zHeightForLaserFocus;
    orvane::WriteCommandLine2(file_, "CMD005", kThirdAxis, Z(height));
}

void StartWorkWriter::WritePlacements(std::int16_t subroutines) {
    char word[16];
    // All subroutines run at one cell before the next cell begins: two cells and three subroutines
    // give six lines. With no subroutines nothing is written.
    for (const auto& cell : job_.arrayCells)
        for (int n = 1; n <= subroutines; ++n) {
            // The number is padded to three digits, 7 becoming CSB007. The largest 16-bit count
            // gives CSB32767, which fits the buffer.
            std::snprintf(word, sizeof word, "CSB%.3d", n);
            orvane::WriteCommandLine2(file_, word, X(cell.x), Y(cell.y));
        }
}

// Without a second coordinate system there is nothing to feed with.
void StartWorkWriter::WriteFeed() {
    // Just an exact zero means no feed; a negative length is written as a move too.
    if (job_.feedLength == 0.0 || !second_) return;
    const auto f = second_->GetSettings();
    orvane::WriteCommandLine2(file_, "CMD050", kFeedOutput, 1);
    // The delay is held in seconds, so 1.5 is sent as 1500. It comes after the output is switched
    // on and before the axis moves.
    orvane::WriteCommandLine1(file_, "CMD051", LengthToPulses(job_.feedDelayTime * kStartMillisecondsPerSecond, 1.0));
    orvane::WriteCommandLine4(file_, "CMD107", kThirdAxis, Z(f.startSpeed), Z(job_.feedSpeed), Z(f.workAcc));
    orvane::WriteCommandLine2(file_, "CMD003", kThirdAxis, Z(job_.feedLength));
    // The pause stands between the move and switching off, so the output outlasts the feed.
    orvane::WriteCommandLine1(file_, "CMD051", kFeedSettleMilliseconds);
    orvane::WriteCommandLine2(file_, "CMD050", kFeedOutput, 0);
}

}  // namespace

// Returns 1 once the whole program is written and 0 on a refusal. The refusals found here show a
// message; a refused conversion returns without one from this function.
int WriteStartWorkProgram(Machine& machine, LaserOutputModule& module, const StartWorkJob& job, TextFile& file) {
    auto& systems = machine.CoordSystems();
    auto* table = dynamic_cast<TwoAxisCoordSystem*>(systems.At(0));
    // One coordinate system alone is valid and leaves second null. If there are more, the one at
    // index 1 must be a one-axis system, or the job is refused below.
    auto* second = systems.Count() > 1 ? dynamic_cast<OneAxisCoordSystem*>(systems.At(1)) : nullptr;
    const MotionCard* card = machine.Hardware().CurrentCard();
    if (!table || (systems.Count() > 1 && !second)) {
        ShowMachineMessage(kFrameMismatchText);
        return 0;
    }
    if (!card) {
        ShowMachineMessage(kNoCardText);
        return 0;
    }
    // Must run before the writer is built, which copies the table's origin. The systems keep these
    // origins even if the job is refused afterwards.
    SetLogicOrigins(systems, job);
    StartWorkWriter writer(*table, second, *card, job, file);
    if (!writer.FitsTable()) {
        ShowMachineMessage(kStartDataExceedsTableText);
        return 0;
    }
    module.SetOffsetAndPosition(-job.tableZeroPositionX, -job.tableZeroPositionY, 0.0, 0.0, 0.0, 0.0);
    // The count returned here sets how many CSB calls each cell gets, so the conversion must come
    // before the work body.
    const int subroutines = module.Convert(file);
    if (subroutines == kConvertRefused) return 0;
    writer.WriteTravel();
    writer.WriteFrameWalk();
    writer.WriteFrameCut();
    // The controller counts its subroutines in 16 bits.
    writer.WriteWorkBody(static_cast<std::int16_t>(subroutines));
    return 1;
}

}  // namespace machine
