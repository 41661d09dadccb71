/*
 * Replays the laser output data file on a display and estimates how long the job takes. Run reads
 * the file once, then goes through the split blocks in rising order, and RunBlock, ReplayList and
 * ReplayRecord pass each list down to single drawing steps. These share the pen position, the
 * colour shifts and the run flag, whose value -1 is a stop that each level checks before going on.
 * EstimateWorkTime reads the file itself and follows the pen in local variables, so it leaves the
 * state of the replay alone.
 */
#include "app/technics/LaserSimulation.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "app/shell/program/ProgramResources.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/DataSide.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/records/OutputDataFile.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr std::string_view kScaleSection = "LaserSimulateSpeedScale";
constexpr std::string_view kDataSection = "Technics_Laser_Data";
constexpr std::string_view kLaserGroup = "TECHPATH_LASER";
// Compared with == in ReplayRecord, so only a coordinate holding exactly this value counts as
// unset.
constexpr double kUnsetCoordinate = -9999999.0;
constexpr std::uint32_t kSwitchedOnColour = kLaserOnColour;
constexpr std::uint32_t kSwitchedMoveColour = 0xFF8080;
constexpr std::int16_t kColourCommand = 2;

// The fit points of the first polyline the item gives under the default options.
kestrix::PointArray FirstPolylineOf(kestrix::GeoEntity& item) {
    kestrix::CurveList curves;
    item.ToPolylines(kestrix::DiscretizeOptions{}, curves);
    // No curve, or a first curve of another kind, gives an empty list, which callers treat as a
    // path without points.
    const auto* polyline = curves.empty() ? nullptr : dynamic_cast<const ge::Polyline2d*>(curves.front().get());
    return polyline ? polyline->points() : kestrix::PointArray{};
}

// The path of a 601 record (its vertex list) or of a 301 record (its own polyline, through the
// curve item's conversion when replayed, as stored when estimated).
kestrix::PointArray PathOf(OutputRecord& record, bool converted) {
    if (auto* vertexList = dynamic_cast<OutputVertexListRecord*>(&record)) {
        kestrix::GeoVertexListEntity item(vertexList->vertices);
        return FirstPolylineOf(item);
    }
    // The cast is unchecked: callers must pass only records of the vertex list or polyline kind.
    auto& polylineRecord = static_cast<OutputPolylineRecord&>(record);
    if (!polylineRecord.polyline) return {};
    if (!converted) return polylineRecord.polyline->points();
    // The item takes ownership of its curve, so it gets a copy and the record keeps its own
    // polyline.
    kestrix::GeoCurveEntity item(std::make_unique<ge::Polyline2d>(*polylineRecord.polyline));
    return FirstPolylineOf(item);
}

double SpeedValueOf(const OutputRecord& record) {
    if (const auto* path = dynamic_cast<const OutputVertexListRecord*>(&record)) return path->value;
    return static_cast<const OutputPolylineRecord&>(record).value;
}

// A scan value below 0 is a grey level: the larger its magnitude (modulo 256), the darker.
std::uint32_t GreyOf(double value) {
    // For example, -300 gives 300 modulo 256 = 44, and 255 - 44 = 211 in each channel, 0xD3D3D3.
    // At -255 the result is black, and at -256 it wraps round to white.
    const auto level = static_cast<std::uint32_t>(std::fmod(std::trunc(std::fabs(value)), 256.0));
    return 0x010101u * (255u - level);
}

// Also hands back the direction and the overlap it used. Without a main system they are 1 and 0,
// so the shadow offset is 0; a main system of another type keeps direction 1 and so a positive
// offset.
double ShadowOfMainSystem(std::int16_t& direction, double& overlap) {
    direction = 1, overlap = 0.0;
    if (const CoordSystemView* main = GetMachineCoordSystems().GetMain()) {
        overlap = main->GetOverlapLength();
        if (main->GetType() == kTwoAxisSystem) direction = main->GetTwoAxisFields().oneAxisOriginDirector;
    }
    return direction == 1 ? overlap : -overlap;
}

// Travel without the laser is estimated at the hand-move speed of the machine's first system.
double HandFastMoveSpeed() {
    const CoordSystemView* first = GetMachineCoordSystems().GetAt(0);
    // A speed of 0 makes EstimateWorkTime count the travel's length without any time.
    return first && first->GetType() == kTwoAxisSystem ? first->GetTwoAxisFields().handFastMoveSpeed : 0.0;
}

// Whole seconds, the nearest: the sum is rounded once, after the copies multiply it.
std::int32_t ClampedSeconds(double seconds) {
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    // The clamp comes before the cast because converting a double beyond the range of int32 is
    // undefined.
    return static_cast<std::int32_t>(std::clamp(std::round(seconds), 0.0, kMost));
}

std::string TextOf(int number) { return orvane::ProgramText(number); }

std::int32_t BlockNumberOf(OutputRecordList& list) {
    return shell::ParseInt(list.header.GetParam("SPLITBLOCK", "BLOCKNUMBER", "0"));
}

}  // namespace

LaserSimulation::LaserSimulation() {
    moduleName_ = "Laser";
    caption_ = "模拟激光加工数据";
    moveColour_ = 0xFFFF00;
    stepDelay_ = 1;
}

int LaserSimulation::LoadSettings() {
    SimulationModule::LoadSettings();
    // Without this, a second load would append the rows again. Their order is kept because Scale
    // lets later rows win.
    speedScales_.clear();
    const int32_t rows = shell::ParseInt(orvane::ReadProfileString(kScaleSection, "SimulateSpeedScaleNumber", "0"));
    for (int32_t i = 0; i < rows; ++i) {
        const std::string prefix = "SimulateSpeed" + std::to_string(i);
        speedScales_.push_back({shell::ParseDouble(orvane::ReadProfileString(kScaleSection, prefix + "_Min", "0")),
                                shell::ParseDouble(orvane::ReadProfileString(kScaleSection, prefix + "_Max", "0")),
                                shell::ParseDouble(orvane::ReadProfileString(kScaleSection, prefix + "_Scale", "0"))});
    }
    return 1;
}

// Uses locals for the direction and overlap, so that asking does not change the members a run has
// set.
double LaserSimulation::ShadowOffset() const {
    std::int16_t direction = 1;
    double overlap = 0.0;
    return ShadowOfMainSystem(direction, overlap);
}

void LaserSimulation::ReadSplitBlocks(const std::string& twin) {
    // Five boundaries enclose four blocks. A single boundary or a negative count gives 0 blocks,
    // and Run then replays nothing and still returns 1.
    const int32_t boundaries = shell::ParseInt(shell::ReadIniString(twin, kDataSection, "SPLITBLOCK_NUMBER", "0"));
    // No boundaries: one block over the whole table.
    splitBlockCount_ = boundaries == 0 ? 1 : std::max(boundaries, 1) - 1;
}

// The file is read once for all blocks (the Calculate that could rewrite it is refused while a
// replay runs), so a foreign file shows its message once.
std::int32_t LaserSimulation::Run() {
    // Having no display counts as success, whereas a second call during a replay is refused with
    // 0. Both are decided before BeginRun, so neither disturbs the state of a run.
    if (!HasDisplay()) return 1;
    if (runFlag_ == 1) return 0;
    BeginRun();
    bool replayed = true;
    try {
        shadow_ = ShadowOfMainSystem(oneAxisOriginDirection_, oneAxisOverlapLength_);
        const std::string twin = filePath_.empty()
                                     ? std::string()
                                     : orvane::WorkNameWithExtension(filePath_, orvane::kSettingsFileExtension);
        ReadSplitBlocks(twin);
        if (splitBlockCount_ > 0) {
            OutputData data;
            replayed = ReadOutputDataFile(filePath_, moduleName_, data) == OutputReadResult::Read;
            // Only the blocks that hold a list, in order: a block without one draws nothing, and the
            // count may be far beyond the lists.
            std::set<std::int32_t> blocks;
            // The set sorts the numbers and drops duplicates: lists of blocks 2, 0, 2 are replayed
            // as block 0, then block 2. Numbers outside the count are left out.
            for (const auto& list : data.lists) {
                const std::int32_t block = BlockNumberOf(*list);
                if (block >= 0 && block < splitBlockCount_) blocks.insert(block);
            }
            for (auto block = blocks.begin(); replayed && block != blocks.end(); ++block) {
                replayed = RunBlock(data.lists, twin, *block) != 0;
            }
            // The last block, when it holds no list, still starts the pen's steps and colours afresh.
            if (replayed && (blocks.empty() || *blocks.rbegin() != splitBlockCount_ - 1)) {
                stepRemainder_ = 0.0;
                onShift_ = moveShift_ = 0;
            }
        }
    } catch (...) {
        // A failed core call ends the replay; the next one must not be refused as running.
        EndRun();
        throw;
    }
    EndRun();
    return replayed ? 1 : 0;
}

// Replays the lists of one block in file order. The step remainder and colour shifts are reset
// here, not per list, so a colour command stays in force for the later lists of the same block.
int LaserSimulation::RunBlock(std::vector<std::unique_ptr<OutputRecordList>>& lists, const std::string& twin,
                              std::int32_t block) {
    stepRemainder_ = 0.0;
    onShift_ = moveShift_ = 0;
    for (auto& list : lists) {
        // A stop can arrive while a step is being drawn, so the flag is checked again before each
        // list.
        if (runFlag_ == -1) return 0;
        if (BlockNumberOf(*list) != block) continue;
        const std::int32_t layer = shell::ParseInt(list->header.GetParam(kLaserGroup, "TECHPATH_LAYERCOLORKEY", "-1"));
        if (layer == -1) continue;
        // The default of 1 means that a layer whose twin section lacks the key is replayed.
        if (shell::ParseInt(shell::ReadIniString(twin, LayerSectionOf(layer), kTechnicsNeedOutputKey, "1")) == 0) {
            continue;
        }
        ReplayList(*list);
    }
    return runFlag_ == -1 ? 0 : 1;
}

// The pen offset is read once from the list header; ReplayRecord applies it only to vertex list
// and polyline records.
void LaserSimulation::ReplayList(OutputRecordList& list) {
    const double penOffsetX = shell::ParseDouble(list.header.GetParam(kLaserGroup, "TECHPATH_PENOFFSETX", "0"));
    const double penOffsetY = shell::ParseDouble(list.header.GetParam(kLaserGroup, "TECHPATH_PENOFFSETY", "0"));
    for (auto& record : list.records) {
        ReplayRecord(*record, penOffsetX, penOffsetY);
        if (runFlag_ == -1) return;
    }
}

// A stop ends the record at once, so the pen stays where the last drawn step left it.
void LaserSimulation::ReplayRecord(OutputRecord& record, double penOffsetX, double penOffsetY) {
    const std::uint32_t on = laserOnColour_ + onShift_;
    const std::uint32_t move = moveColour_ + moveShift_;
    switch (record.typeId) {
    case kVertexListRecord:
    case kPolylineRecord: {
        const std::uint32_t colour = SpeedValueOf(record) > 0.0 ? on : move;
        // Such a polyline only moves the pen to its points, without drawing a line.
        const bool scanMove =
            record.typeId == kPolylineRecord && record.params.GetParam(kLaserGroup, "TECHPATH_ENGRAVE", "") == "SCANY";
        for (const ge::Point2d& p : PathOf(record, true)) {
            if (runFlag_ == -1) return;
            // With a point at 10, a copy offset of 100 and a pen offset of 2, the pen goes to 108.
            const double x = p.x + offsetX_ - penOffsetX, y = p.y + offsetY_ - penOffsetY;
            if (scanMove) {
                penX_ = x, penY_ = y;
            } else {
                DrawSegment(penX_, penY_, x, y, colour, kPathStep, shadow_);
            }
        }
        return;
    }
    case kPolyline3dRecord: {
        auto& path = static_cast<OutputPolyline3dRecord&>(record);
        if (!path.polyline) return;
        const std::uint32_t colour = path.value > 0.0 ? on : move;
        for (const ge::Point3d& p : path.polyline->points()) {
            if (runFlag_ == -1) return;
            const bool marked = p.x == kUnsetCoordinate;
            // The copy offset is taken off here because it is added again below, so an unset
            // coordinate leaves the pen where it is on that axis: pen 150 with offset 100 gives
            // 50, then 150 again.
            const double x = marked ? penX_ - offsetX_ : p.x;
            const double y = p.y == kUnsetCoordinate ? penY_ - offsetY_ : p.y;
            DrawSegment(penX_, penY_, x + offsetX_, y + offsetY_, colour, kPathStep, shadow_);
            // A point with an unset x also gets a dot once the pen has reached its y, unless a
            // stop arrived on the way.
            if (marked && runFlag_ != -1) DrawPoint(penX_, penY_, kSwitchedOnColour, 0.0);
        }
        return;
    }
    case kCommandRecord: {
        const auto& command = static_cast<const OutputCommandRecord&>(record);
        if (command.code != kColourCommand) return;
        // The shifts are unsigned differences that may wrap, and adding them to the base colour
        // wraps back. From 0xFFFF00 to 0xFF8080 the shift is 0xFFFF8180, and the sum is 0xFF8080
        // again. A command value of 0 restores the base colours.
        onShift_ = command.value != 0 ? kSwitchedOnColour - laserOnColour_ : 0;
        moveShift_ = command.value != 0 ? kSwitchedMoveColour - moveColour_ : 0;
        return;
    }
    case kPointListRecord: {
        const auto& line = static_cast<const OutputPointListRecord&>(record);
        const double y = line.d2 + offsetY_;
        // The pen jumps to the start of the scan line without drawing the way there.
        penX_ = line.d3 + offsetX_, penY_ = y;
        // Each pair holds the end of a stretch and the value for it. With d3 = 0 and the pairs (5,
        // 0) and (8, 200), the stretch from 0 to 5 stays blank and 5 to 8 is drawn in the on
        // colour.
        for (const ScanPoint& pair : line.pairs) {
            if (runFlag_ == -1) return;
            const double x = pair.x + offsetX_;
            if (pair.value != 0.0)
                DrawSegment(penX_, penY_, x, y, pair.value > 0.0 ? on : GreyOf(pair.value), kScanStep, shadow_);
            // Checked again after drawing: otherwise a stop in the middle of a stretch would still
            // move the pen to its end.
            if (runFlag_ == -1) return;
            // Set by hand because a blank stretch calls no drawing, yet the next one must start at
            // its end.
            penX_ = x;
        }
        penX_ = line.d4 + offsetX_;
        return;
    }
    case kValueRecord:
        // Draws a dot in the unshifted on colour. The record's value is not used here; the
        // estimate adds it as time.
        DrawPoint(penX_, penY_, laserOnColour_, shadow_);
        Pause(1);
        return;
    default:
        return;
    }
}

double LaserSimulation::Scale(double speed) const {
    // The range includes min but not max, and a speed outside all rows keeps 1. With the rows 0 to
    // 100 at 0.9 and 50 to 200 at 0.8, speed 60 gets 0.8 and speed 200 gets 1.
    double scale = 1.0;
    for (const SpeedScaleRow& row : speedScales_) {
        if (row.min <= speed && speed < row.max) scale = row.scale;
    }
    return scale;
}

std::int32_t LaserSimulation::EstimateWorkTime() {
    OutputData data;
    if (ReadOutputDataFile(filePath_, moduleName_, data) != OutputReadResult::Read) return 0;
    double moveLength = 0.0, cutLength = 0.0, scanLength = 0.0, extraTime = 0.0, time = 0.0;
    // The estimate starts at the replay's current pen position, so the way from there to the first
    // path point is counted.
    double penX = penX_, penY = penY_;
    const double handSpeed = HandFastMoveSpeed();
    // A length of 600 at speed 300 and scale 0.5 gives a rate of 150 and so 4 seconds. The test on
    // the rate also prevents a division by zero.
    const auto addTime = [&](double speed, double length) {
        const double rate = speed * Scale(speed);
        if (rate > 0.0) time += length / rate;
    };
    for (auto& list : data.lists) {
        for (auto& record : list->records) {
            if (record->typeId == kVertexListRecord || record->typeId == kPolylineRecord) {
                const double value = SpeedValueOf(*record);
                double length = 0.0;
                // The first step runs from the end of the previous record, so the approach counts
                // towards this record's length and speed.
                for (const ge::Point2d& p : PathOf(*record, false)) {
                    length += std::hypot(p.x - penX, p.y - penY);
                    penX = p.x, penY = p.y;
                }
                (value >= 0.0 ? cutLength : moveLength) += length;
                // A negative value marks travel, which is timed at the hand-move speed; a value of
                // 0 adds to the cut length but takes no time.
                addTime(value >= 0.0 ? value : handSpeed, length);
            } else if (record->typeId == kPointListRecord) {
                const auto& line = static_cast<const OutputPointListRecord&>(*record);
                // The whole line from d3 to d4 counts at speed d1, blank stretches included; the
                // way from the pen to d3 is not added.
                const double length = std::fabs(line.d3 - line.d4);
                scanLength += length;
                addTime(line.d1, length);
                penX = line.d4, penY = line.d2;
            } else if (record->typeId == kValueRecord) {
                extraTime += static_cast<const OutputValueRecord&>(*record).value;
            }
        }
    }
    const std::int32_t copies = std::max(arrayCopies_, 1);
    // The copies multiply the unrounded sum: three copies of 10.4 seconds give 31.2 and show as
    // 31, not 30. Working in double keeps many copies from overflowing before the clamp.
    const std::int32_t seconds = ClampedSeconds(double(copies) * (time + extraTime));
    const std::string text = TextOf(kEstimateText) + ":" + shell::FormatDuration(seconds) + "\r\n" +
                             TextOf(kMoveLengthText) + ":" + shell::FormatFixed(copies * moveLength, 2) + "\r\n" +
                             TextOf(kCutLengthText) + ":" + shell::FormatFixed(copies * cutLength, 2) + "\r\n" +
                             TextOf(kScanLengthText) + ":" + shell::FormatFixed(copies * scanLength, 2);
    MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(TextOf(kOutputCaption)),
               MB_OK | MB_ICONINFORMATION);
    return seconds;
}

}  // namespace technics
