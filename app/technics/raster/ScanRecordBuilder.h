#pragma once
// The record lists of the engrave process types: one block per scan line, each with the move to
// the line, the line itself as a 501 record with its run-in and run-out, and what the layer needs
// around it (the machine's scan settings in the first block, gas on and off, return strokes in
// one-direction mode, a final empty stroke).
//
// A line gives a 501 record of (x, value) elements; the process type says how (absolute power
// pairs for engraving, negated levels for grade engraving) and which settings records open the
// first block. A line that yields fewer than two elements is passed over; the last line that
// yields two or more closes the layer (gas off, final stroke).
//
// A line's run-in and run-out stay on the table of the layer's coordinate system: near the
// table's ends they are shorter than the band's buffer length (the card starts such a line's
// pixels closer to its start), since the head cannot go past the table.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "app/technics/raster/ScanBand.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "app/technics/records/OutputRecordList.h"

namespace technics {

// Message texts of the record phase.
inline constexpr int kCoordSystemMismatchText = 121;
inline constexpr int kOverlapScanText = 61509;
inline constexpr int kMessageCaption = 174;

inline constexpr std::string_view kLaserGroup = "TECHPATH_LASER";

// The points of one scan line, (x, line y, value) in ascending x, as a ScanLineList line holds
// them or as the generator's crossings are copied for one line at a time.
using ScanLinePoints = std::span<const ge::Point3d>;

// The part of the layer's settings that shapes the records.
struct ScanRecordSettings {
    std::int16_t coordSystemId = 0;
    std::int32_t layer = 0;
    std::int32_t frequency = 0;
    double scanSpeed = 0.0;
    bool twoDirections = true;
    std::int16_t blowGasType = 0;
    ScanBandValues band;
    // Width of the scanned area.
    double scanLength = 0.0;
};

class ScanRecordBuilder {
public:
    // The elements of one line; `reversed` for a right-to-left line, whose elements already
    // carry the change-direction gap.
    using MakeElements = std::function<ScanPointList(ScanLinePoints line, bool reversed)>;
    // Appends the settings records of the first block.
    using AppendSettings = std::function<void(OutputRecordList& first)>;

    ScanRecordBuilder(const ScanRecordSettings& settings, MakeElements makeElements, AppendSettings appendSettings)
        : settings_(settings), makeElements_(std::move(makeElements)), appendSettings_(std::move(appendSettings)) {}

    // Warn once (61509) when every stretch of a line has no length.
    bool warnZeroLength = false;

    // Appends a block per line to `lists`. 1 when done, 0 when the operator cancelled (the
    // blocks made so far stay).
    int Build(const ScanLineList& lines, OutputRecordLists& lists);

    // The lines one at a time as they are made (ScanLineGenerator::Run with a sink), so that no
    // line outlives its block: Start, Take each line in order, Finish. Which line closes the
    // layer shows only at the end, so the newest block waits in the builder until a later line
    // has a block or Finish closes the layer with it. No progress is shown: the caller's is.
    void Start(OutputRecordLists& lists);
    void Take(ScanLinePoints line);
    void Finish();

private:
    struct Turn {
        OutputPointListRecord* record = nullptr;  // the previous stroke, owned by its list
        ge::Point2d end{-100000.0, -100000.0};    // where the previous stroke ended
    };
    // A block without the records that follow its line: the return stroke in one-direction
    // mode (already the previous stroke), and for the closing line gas off and the final stroke.
    struct OpenBlock {
        std::unique_ptr<OutputRecordList> list;
        std::unique_ptr<OutputPointListRecord> back;
    };

    // The 501 record of the next line, null when it has fewer than two elements.
    std::unique_ptr<OutputPointListRecord> LineRecord(ScanLinePoints line);
    void Open(std::unique_ptr<OutputPointListRecord> record);
    // Completes the open block and appends it to the lists; `last` when its line closes the layer.
    void Close(bool last);
    std::unique_ptr<OutputRecordList> NewList() const;
    void SetRunInAndOut(OutputPointListRecord& line) const;
    std::unique_ptr<OutputPolylineRecord> MoveTo(double x, double y) const;
    void WarnIfZeroLength(const ScanPointList& elements);

    ScanRecordSettings settings_;
    MakeElements makeElements_;
    AppendSettings appendSettings_;
    Turn previous_;
    // The X range of the table, from Start on.
    double tableMinX_ = 0.0;
    double tableMaxX_ = 0.0;
    bool warned_ = false;
    OutputRecordLists* lists_ = nullptr;
    OpenBlock open_;
    std::size_t taken_ = 0;  // lines taken since Start
    bool gasOn_ = false;
};

// The elements of an engrave line: its points two by two as stretches of the power, an unpaired
// last point dropped. Left to right (x0, 0)(x1, power)...; right to left, from the last pair to
// the first, (x1 + gap, 0)(x0 + gap, power).
ScanPointList PowerElements(ScanLinePoints line, bool reversed, double power, double gap);
// The elements of a grade line: one per point carrying minus the level of the run that ends
// there (the point's z); right to left each point carries the level of the run on its right.
ScanPointList LevelElements(ScanLinePoints line, bool reversed, double gap);

// Appends to the first block the frequency record and the scan settings record of the value
// (speed, acceleration, start speed, scanned width, buffer length, Y speed), which it returns.
OutputIntRecord& AppendScanSettings(OutputRecordList& first, std::int32_t value, const ScanRecordSettings& settings);

// The coordinate system of the id is two-axis; otherwise shows message 121 and answers false.
bool CheckTwoAxisSystem(std::int16_t coordSystemId);
// Replaces `points` by a line of the generator as (x, y, value), moved by the offset.
void OffsetScanLine(double y, std::span<const ScanCrossing> crossings, double dx, double dy,
                    std::vector<ge::Point3d>& points);

}  // namespace technics
