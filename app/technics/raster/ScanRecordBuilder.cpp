/*
 * Turns scan lines into output records, one block per line that yields at least two elements: a
 * move, the engraving stroke and, in one-direction mode, a stroke back. Lines come all at once
 * through Build, or singly through Start, Take and Finish, where a block stays open until the next
 * usable line or Finish settles whether it is the last. previous_ links the blocks: it points at
 * the latest stroke, whose end still moves when the next line sets its run-in, so closed blocks
 * must stay alive in the caller's lists until the run ends.
 */
#include "app/technics/raster/ScanRecordBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/hooks/TechnicsFeedback.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

// Counted in lines: progress is reported at 0, 20, 40 and so on, while cancelling is polled at
// every line.
constexpr std::int32_t kProgressEvery = 20;
// A stretch no longer than this engraves nothing.
constexpr double kZeroLength = 1e-8;
// The speed value that makes a move a rapid one.
constexpr double kRapidMove = -10000.0;
// One-direction mode steps to the next line along Y beyond this distance.
constexpr double kOneDirectionYStep = 2.0;
// Beyond this distance the move to the next line is a rapid one.
constexpr double kRapidDistance = 20.0;

// Field use shared by all strokes here: d1 speed, d2 the line's y, d3 start x, d4 end x. The pairs
// stay empty.
std::unique_ptr<OutputPointListRecord> Stroke(double speed, double y, double start, double end) {
    auto stroke = std::make_unique<OutputPointListRecord>();
    stroke->d1 = speed;
    stroke->d2 = y;
    stroke->d3 = start;
    stroke->d4 = end;
    return stroke;
}

std::unique_ptr<OutputCommandRecord> Command(std::int16_t code, std::int32_t value) {
    auto command = std::make_unique<OutputCommandRecord>();
    command->code = code;
    command->value = value;
    return command;
}

}  // namespace

// An element's value belongs to the stretch that ends at it, so gaps carry 0 and engraved
// stretches the power. Crossings 10, 20, 30, 45 at power 50 give (10, 0), (20, 50), (30, 0), (45,
// 50); reversed with gap 0.2 they give (45.2, 0), (30.2, 50), (20.2, 0), (10.2, 50). An unpaired
// last crossing is dropped.
ScanPointList PowerElements(ScanLinePoints points, bool reversed, double power, double gap) {
    const std::size_t pairs = points.size() / 2;
    ScanPointList elements;
    elements.reserve(2 * pairs);
    if (!reversed) {
        for (std::size_t k = 0; k < pairs; ++k) {
            elements.push_back({points[2 * k].x, 0.0});
            elements.push_back({points[2 * k + 1].x, power});
        }
        return elements;
    }
    for (std::size_t k = pairs; k-- > 0;) {
        elements.push_back({points[2 * k + 1].x + gap, 0.0});
        elements.push_back({points[2 * k].x + gap, power});
    }
    return elements;
}

// Levels are the negated z, each for the stretch that ends at its point. Walking backwards, the
// stretch reaching point i is the one that forwards ends at i + 1, hence the shifted index. With x
// 0, 5, 9 and z 0, -40, -80, forward gives (0, 0), (5, 40), (9, 80) and reversed without gap (9,
// 0), (5, 80), (0, 40).
ScanPointList LevelElements(ScanLinePoints points, bool reversed, double gap) {
    const std::size_t n = points.size();
    // 0.0 - z keeps a level of 0 a plain zero.
    const auto level = [&](std::size_t i) { return i < n ? 0.0 - points[i].z : 0.0; };
    ScanPointList elements;
    elements.reserve(n);
    if (!reversed) {
        for (std::size_t i = 0; i < n; ++i) elements.push_back({points[i].x, level(i)});
        return elements;
    }
    for (std::size_t i = n; i-- > 0;) elements.push_back({points[i].x + gap, level(i + 1)});
    return elements;
}

OutputIntRecord& AppendScanSettings(OutputRecordList& first, std::int32_t value, const ScanRecordSettings& settings) {
    auto frequency = std::make_unique<OutputIntRecord>();
    frequency->value = kPwmFrequencySet;
    frequency->params.SetParam(kLaserGroup, "LASERPOWER_PWMFRQ", std::to_string(settings.frequency));
    first.records.push_back(std::move(frequency));
    auto scan = std::make_unique<OutputIntRecord>();
    scan->value = value;
    const auto set = [&scan](std::string_view key, double number, int decimals) {
        scan->params.SetParam(kLaserGroup, key, shell::FormatFixed(number, decimals));
    };
    set("ENGRAVE_CFG_SCANSPEED", settings.scanSpeed, 5);
    set("ENGRAVE_CFG_SCANACC", settings.band.acc, 5);
    set("ENGRAVE_CFG_SCANSTARTSPEED", settings.band.startVel, 5);
    set("ENGRAVE_CFG_SCANMAXLENGTH", settings.scanLength, 5);
    set("ENGRAVE_CFG_SCANBufferLen", settings.band.bufferLen, 5);
    set("ENGRAVE_CFG_YSPEED", settings.band.ySpeed, 2);
    // Taken before the pointer moves into the list. The record stays on the heap, so the returned
    // reference survives later growth of the list and the caller can add parameters.
    OutputIntRecord& added = *scan;
    first.records.push_back(std::move(scan));
    return added;
}

bool CheckTwoAxisSystem(std::int16_t coordSystemId) {
    const CoordSystemView* system = GetMachineCoordSystems().FindById(coordSystemId);
    if (system && system->GetType() == kTwoAxisSystem) return true;
    ShowProgramMessage(kCoordSystemMismatchText, kOutputCaption, MB_ICONERROR);
    return false;
}

void OffsetScanLine(double y, std::span<const ScanCrossing> crossings, double dx, double dy,
                    std::vector<ge::Point3d>& points) {
    // No offset keeps the coordinates as they are, a -0.0 included.
    const bool moved = dx != 0.0 || dy != 0.0;
    // One non-zero offset sends both axes through the addition.
    const double lineY = moved ? y + dy : y;
    points.clear();
    for (const ScanCrossing& c : crossings) points.emplace_back(moved ? c.x + dx : c.x, lineY, c.value);
}

std::unique_ptr<OutputRecordList> ScanRecordBuilder::NewList() const {
    auto list = std::make_unique<OutputRecordList>();
    list->coordSystemId = settings_.coordSystemId;
    list->blockKind = OutputRecordList::kPathBlock;
    list->header.SetParam(kLaserGroup, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYSCAN");
    list->header.SetParam(kLaserGroup, "TECHPATH_LAYERCOLORKEY", std::to_string(settings_.layer));
    return list;
}

// Run-in before the first element and run-out after the last; a turnaround is shared with the
// previous stroke: the wider of the two in two-direction mode, the leftmost in one-direction mode.
void ScanRecordBuilder::SetRunInAndOut(OutputPointListRecord& line) const {
    // Needs a line with elements, which LineRecord ensures. With a buffer of 10 and a table from
    // 95 to 205, a line from 100 to 200 runs from 95 to 205; one that begins at 90, off the table,
    // gets no run-in and starts at 90.
    const double b = settings_.band.bufferLen;
    const double first = line.pairs.front().x, last = line.pairs.back().x;
    const bool rightToLeft = last <= first;
    // Within the table, but never inside the line's own stretches.
    double start = rightToLeft ? std::max(std::min(first + b, tableMaxX_), first)
                               : std::min(std::max(first - b, tableMinX_), first);
    const double end =
        rightToLeft ? std::min(std::max(last - b, tableMinX_), last) : std::max(std::min(last + b, tableMaxX_), last);
    if (OutputPointListRecord* previous = previous_.record) {
        if (!settings_.twoDirections) {
            start = std::min(start, previous->d4);
        } else {
            start = rightToLeft ? std::max(start, previous->d4) : std::min(start, previous->d4);
        }
        // Both strokes must meet at one x. If the stroke back ended at 90 and this line would
        // start at 95, both take 90.
        previous->d4 = start;
    }
    line.d3 = start;
    line.d4 = end;
}

std::unique_ptr<OutputPolylineRecord> ScanRecordBuilder::MoveTo(double x, double y) const {
    auto move = std::make_unique<OutputPolylineRecord>();
    move->polyline = std::make_unique<ge::Polyline2d>(kestrix::PointArray{ge::Point2d(x, y)});
    if (!previous_.record) {
        move->value = kRapidMove;
        return move;
    }
    // Measured from the end stored in previous_, not from d4, which SetRunInAndOut may just have
    // moved. In one-direction mode the first test catches long distances too, so only the run's
    // first move is rapid there.
    const double distance = std::hypot(x - previous_.end.x, y - previous_.end.y);
    if (!settings_.twoDirections && distance > kOneDirectionYStep) {
        move->params.SetParam(kLaserGroup, "TECHPATH_ENGRAVE", "SCANY");
        move->value = settings_.band.ySpeed;
    } else if (distance > kRapidDistance) {
        move->value = kRapidMove;
    } else {
        move->params.SetParam(kLaserGroup, "TECHPATH_ENGRAVE", "SCANY");
        move->params.SetParam(kLaserGroup, "TECHPATH_ENGRAVE_YACC", shell::FormatFixed(settings_.band.yAcc, 2));
        move->value = settings_.band.ySpeed;
    }
    return move;
}

// Warns at most once per run, and only for a line whose pairs all lack length; one real stretch is
// enough to keep quiet.
void ScanRecordBuilder::WarnIfZeroLength(const ScanPointList& elements) {
    if (!warnZeroLength || warned_) return;
    for (std::size_t k = 0; k + 1 < elements.size(); k += 2) {
        if (std::fabs(elements[k].x - elements[k + 1].x) > kZeroLength) return;
    }
    warned_ = true;
    ShowProgramMessage(kOverlapScanText, kMessageCaption, MB_ICONWARNING);
}

void ScanRecordBuilder::Start(OutputRecordLists& lists) {
    previous_ = Turn{};
    // Infinite limits make the clamping in SetRunInAndOut a no-op when no usable table range is
    // found.
    tableMinX_ = -std::numeric_limits<double>::infinity();
    tableMaxX_ = std::numeric_limits<double>::infinity();
    const CoordSystemView* system = GetMachineCoordSystems().FindById(settings_.coordSystemId);
    if (system && system->GetType() == kTwoAxisSystem) {
        // A range without length describes no table.
        const TwoAxisFields fields = system->GetTwoAxisFields();
        if (fields.oneAxisTableMaxPosition > fields.oneAxisTableMinPosition) {
            tableMinX_ = fields.oneAxisTableMinPosition;
            tableMaxX_ = fields.oneAxisTableMaxPosition;
        }
    }
    warned_ = false;
    lists_ = &lists;
    open_ = OpenBlock{};
    taken_ = 0;
    gasOn_ = false;
}

void ScanRecordBuilder::Take(ScanLinePoints line) {
    std::unique_ptr<OutputPointListRecord> record = LineRecord(line);
    if (!record) return;
    if (open_.list) Close(false);
    Open(std::move(record));
}

void ScanRecordBuilder::Finish() {
    if (open_.list) Close(true);
}

std::unique_ptr<OutputPointListRecord> ScanRecordBuilder::LineRecord(ScanLinePoints line) {
    // A line that yields no record still advances the count, so direction alternates by lines
    // taken, not by strokes.
    const std::size_t index = taken_++;
    const bool reversed = settings_.twoDirections && index % 2 == 1;
    auto record = std::make_unique<OutputPointListRecord>();
    record->pairs = makeElements_(line, reversed);
    if (record->pairs.size() < 2) return nullptr;
    WarnIfZeroLength(record->pairs);
    record->d2 = line.empty() ? 0.0 : line.front().y;
    return record;
}

// The order matters: the run-in fixes d3 before MoveTo aims at it, and both the settings test and
// MoveTo need the old previous_, which is replaced only afterwards. Settings thus go into the
// first block alone.
void ScanRecordBuilder::Open(std::unique_ptr<OutputPointListRecord> record) {
    const double y = record->d2;
    SetRunInAndOut(*record);
    auto list = NewList();
    if (!previous_.record) appendSettings_(*list);
    list->records.push_back(MoveTo(record->d3, y));
    if (!gasOn_ && settings_.blowGasType == 1) {
        list->records.push_back(Command(2, 1));
        gasOn_ = true;
    }
    record->d1 = settings_.scanSpeed;
    previous_ = {record.get(), ge::Point2d(record->d4, y)};
    const double start = record->d3, end = record->d4;
    list->records.push_back(std::move(record));
    // The stroke back becomes the one the next line adjusts. It waits in open_ so that Close can
    // put the gas-off command ahead of it.
    if (!settings_.twoDirections) {
        open_.back = Stroke(settings_.scanSpeed, y, end, start);
        previous_ = {open_.back.get(), ge::Point2d(start, y)};
    }
    open_.list = std::move(list);
}

void ScanRecordBuilder::Close(bool last) {
    OutputRecordList& list = *open_.list;
    if (gasOn_ && last) {
        list.records.push_back(Command(2, 0));
        gasOn_ = false;
    }
    if (open_.back) list.records.push_back(std::move(open_.back));
    if (last) {
        // previous_ still points at the final stroke, now owned by the list; the layer ends with a
        // copy of its y, start and end without elements.
        const OutputPointListRecord& turn = *previous_.record;
        list.records.push_back(Stroke(settings_.scanSpeed, turn.d2, turn.d3, turn.d4));
    }
    lists_->push_back(std::move(open_.list));
    open_ = OpenBlock{};
}

int ScanRecordBuilder::Build(const ScanLineList& lines, OutputRecordLists& lists) {
    Start(lists);
    // The line that closes the layer: the last one with a stretch.
    std::size_t closing = lines.size();
    // Must agree with LineRecord's test for usable lines, or no block would be closed as the last.
    // PowerElements and LevelElements both give at least two elements from two points.
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (lines[j]->numFitPoints() >= 2) closing = j;
    }
    const std::unique_ptr<shell::CProcessingDlg> progress = ShowProcessingDialog();
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const auto line = static_cast<std::int32_t>(j);
        if (line % kProgressEvery == 0) ReportProgress(progress.get(), line);
        if (Cancelled(progress.get())) return 0;
        std::unique_ptr<OutputPointListRecord> record = LineRecord(lines[j]->points());
        if (!record) continue;
        // Every line is known here: a block is closed at once.
        Open(std::move(record));
        Close(j == closing);
    }
    return 1;
}

}  // namespace technics
