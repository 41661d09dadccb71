#pragma once
// The replay of the laser data side's output data file, and its work-time estimate.
//
// Run replays split block after split block (as many as the settings twin counts boundaries, less
// one): every list of the block whose layer is to be output, record by record, with the copy offset added (and the
// pen offset taken off paths): paths in the laser-on colour when their speed value is positive,
// else in the move colour; scan lines in the on colour or, for negative values, in a grey that
// darkens with the magnitude. The shadow offset of a run comes from the machine's main
// coordinate system: plus the second head's distance when its X origin direction is 1, minus it
// otherwise.
//
// EstimateWorkTime reads every list, whatever its block or layer, sums travel, cut and scan
// lengths and the time length / (speed × scale) with the scale of the last speed-scale row whose
// range holds the speed, and shows them for all array copies: the time of all copies is rounded
// to the nearest second once, and returned. A record without a positive speed adds its length but
// no time (its time cannot be known).
//
// Settings: "LaserSimulateSpeedScale" (SimulateSpeedScaleNumber, SimulateSpeed%d_Min, _Max,
// _Scale) in the program settings; SPLITBLOCK_NUMBER(_%d) and TechnicsLayers_%d's
// TechnicsNeedOutput in the settings twin.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/technics/SimulationModule.h"

namespace technics {

class OutputRecord;
class OutputRecordList;

struct SpeedScaleRow {
    double min = 0.0;
    double max = 0.0;
    double scale = 0.0;
};

// Message texts of the estimate.
inline constexpr int kEstimateText = 106;
inline constexpr int kMoveLengthText = 61518;
inline constexpr int kCutLengthText = 61519;
inline constexpr int kScanLengthText = 61520;

class LaserSimulation : public SimulationModule {
public:
    LaserSimulation();

    int LoadSettings() override;
    std::int32_t EstimateWorkTime() override;
    std::int32_t Run() override;

    // The number of array copies the estimate shows the job for (below 1 counts as 1).
    void SetArrayCopies(std::int32_t copies) { arrayCopies_ = copies; }
    // The shadow offset of the machine's main coordinate system, as a run takes it.
    double ShadowOffset() const;

    // The number of split blocks the last Run took from the settings twin.
    std::int32_t SplitBlockCount() const { return splitBlockCount_; }
    const std::vector<SpeedScaleRow>& SpeedScales() const { return speedScales_; }

private:
    // Only the count of the boundaries is read: a replay needs no boundary's value, and the count
    // of a damaged twin may be in the billions.
    void ReadSplitBlocks(const std::string& twin);
    // 0 when a stop arrived.
    int RunBlock(std::vector<std::unique_ptr<OutputRecordList>>& lists, const std::string& twin, std::int32_t block);
    void ReplayList(OutputRecordList& list);
    void ReplayRecord(OutputRecord& record, double penOffsetX, double penOffsetY);
    double Scale(double speed) const;

    std::int32_t splitBlockCount_ = 1;
    std::vector<SpeedScaleRow> speedScales_;
    std::int16_t oneAxisOriginDirection_ = 1;
    double oneAxisOverlapLength_ = 0.0;
    double shadow_ = 0.0;
    // Added to the colours by a colour command of the file.
    std::uint32_t onShift_ = 0;
    std::uint32_t moveShift_ = 0;
    std::int32_t arrayCopies_ = 1;
};

}  // namespace technics
