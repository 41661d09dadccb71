#pragma once
// The machine-side laser application: turns the work's output data file, already written by the
// data side, into a running job. Around the output module's stream it places the job on the
// table (the logic origins, the table check of its extent and of every move, travel included, on
// a homed table), copies it over an array of cells in serpentine
// order, repeats it, feeds material between repetitions and between the blocks of a table that is
// shorter than the job, searches home every so many cells or repetitions, and walks or cuts the
// job's frame.
//
// Job settings come from the work's settings twin (section "Technics_Laser_Data", as the data
// side writes it); machine settings from section MachineControl of the settings file.
//
// A stop (the machine state set to idle while a wait pumps) ends the job where it is: the laser
// and the job outputs go off, the move mode goes back to trapezoid, the state stays idle, and
// nothing moves any more: no further cell, no feed, no home search, no return to the logic
// origins.
//
// While it lives the application gives planning its corrections (MachineSideHooks): the
// operator's power offset and speed factor, their reset and the reload of the work settings
// after each calculation.
#include <cstdint>
#include <string>
#include <vector>

#include "app/machine/LaserApplicationBase.h"
#include "app/machine/coords/CoordSystem.h"
#include "app/technics/hooks/MachineSideHooks.h"

namespace machine {

class CoordSystem;
class TwoAxisCoordSystem;

// Message texts of the job (caption 100 unless named).
inline constexpr int kDataExceedsTableText = 123;
inline constexpr int kDatumBeforeRunText = 61490;
inline constexpr int kSplitTableContinueText = 61538;
inline constexpr int kSplitTableCaption = 174;
// A move of the job, travel included, would leave the homed table (%1 where): it does not start.
inline constexpr int kMoveOffTableText = 61730;
// Status texts: "Time:", "count:", ".", "finished:", "times".
inline constexpr int kTimeText = 151;
inline constexpr int kCountText = 153;
inline constexpr int kCellEndText = 155;
inline constexpr int kFinishedText = 156;
inline constexpr int kTimesText = 158;
// MainFaceType of a knife machine.
inline constexpr std::int32_t kKnifeMachineFace = 5;
// The one block of a job that is not split.
inline constexpr double kWholeTableBlockEnd = 100000.0;

struct ArrayCell {
    double x = 0.0;
    double y = 0.0;
};

class LaserMachineApp : public LaserApplicationBase, public technics::MachineSideHooks {
public:
    LaserMachineApp();
    ~LaserMachineApp() override;

    // Creates and starts the output module, reads the machine settings, installs the hooks.
    int Init(Machine* owner) override;
    int Exit() override;
    int ReadMachineSettings() override;
    int SaveMachineSettings() override;
    int ReadWorkSettings() override;
    int SaveWorkSettings() override;
    // 1 when the job ran (also when the operator stopped it), 0 when it refused to start.
    int StartJob() override;
    int BeginWork() override;
    int EndWork() override;
    std::string GetStatusText() override;
    std::string WidestStatusText() const override;
    // The status text's parts: the repetition and array cell under way, the jobs finished.
    std::string CellText(std::int64_t repetition, std::int64_t cell) const;
    static std::string FinishedText(std::int64_t jobs);
    // The current work's stand-alone program (StartWorkProgram.h) with the job settings just read;
    // the job offset is 0 afterwards, whatever the answer.
    int RunStartWorkSequence(shell::TextFile& file) override;

    int ReadArrayExportSettings();
    // The job origin on the table; 1 when the job fits the table (or the table is not homed).
    int PrepareWorkOrigin(double& x, double& y, double& z);
    // Start's table check of the job of the work settings as they stand, without starting: the job
    // where Start puts it on a homed table, and the first system's logic origin, against the
    // table. False when the settings place the job where the head stands (AtOnceExport). The
    // coordinate systems and the job offset stay as they are.
    bool JobLiesOffTable() override;
    // Every repetition and cell of one split block; 0 when a run or a feed step ended the job.
    int RunBlock(std::int32_t block, double start);
    // Walks (0) or cuts (1) the job's frame; 1 after the head went around it.
    int WalkFrame(int cut);
    // A table point of the drawing in the stored form of a two-axis position: less the table zero
    // and the job offset, scaled; the third value unset.
    AxisPoint StoredPosition(double x, double y) const;

    double OffsetLaserPower() const override { return offsetLaserPower; }
    double OffsetWorkSpeedPer() const override { return offsetWorkSpeedPer; }
    void ResetCorrections() override;
    void ReloadWorkSettings() override { ReadWorkSettings(); }

    std::vector<ArrayCell> arrayCells;
    double logicOrgPositionX = 0.0;
    double logicOrgPositionY = 0.0;
    std::int32_t atOnceExport = 0;
    double tableZeroPositionX = 0.0;
    double tableZeroPositionY = 0.0;
    double arrayMinX = 0.0;
    double arrayMaxX = 0.0;
    double arrayMinY = 0.0;
    double arrayMaxY = 0.0;
    std::int32_t outputTimes = 1;
    std::int32_t delayTime = 0;
    double feedLength = 0.0;
    double feedSpeed = 3.5;
    std::int16_t feedCoordSystemOID = -1;
    std::int16_t perWorkTimesApplyHardHome = 0;
    std::int16_t loopAppylHomeType = 1;
    std::int32_t perWorkMustGoLogicHome = 1;
    std::int32_t feedDelayTime = 0;
    double testMoveLength = 10.0;
    double testLaserPower = 20.0;
    double clipBoxPower = 40.0;
    double clipBoxPower2 = 40.0;
    double clipBoxOffsetLen = 2.0;
    double clipBoxSpeed = 5.0;
    double runBoxConnerAcc = 100.0;
    std::int32_t testIsSlowSpeed = 0;
    std::int32_t supportSplitBlockOutPut = 0;
    std::vector<double> splitBounds;
    double zValue = 0.0;
    std::int32_t needAlign = 0;
    std::int32_t runMustDatum = 0;
    double zHeightForLaserFocus = 0.0;
    std::string cellText;
    std::string finishedText;
    // The work counters kept in the twin.
    std::int32_t oneWorkNeedTimes = 0;
    std::int32_t totalWorkTimes = 0;
    double routeLength = 0.0;
    std::int32_t routePointNumber = 0;
    // Counts cells or repetitions toward the periodic home search, across jobs.
    std::int16_t hardHomeCount = 0;

private:
    std::string ReadJob(const char* key, const char* defaultValue, const std::string& section = {}) const;
    double ReadJobDouble(const char* key, const char* defaultValue) const;
    std::int32_t ReadJobInt(const char* key, const char* defaultValue) const;
    void ReadSplitBounds();
    // The logic origin of the coordinate system at `n` in the list, from the twin, in its stored form.
    AxisPoint LogicOriginOf(std::int32_t n) const;
    // The logic origin of every coordinate system from the twin; false when the first has none.
    bool HandLogicOrigins();
    // Whether the job, its origin at (x, y) on the table, or the first system's logic origin (when
    // it has one) lies outside the first system's table range.
    bool JobOutsideTable(double x, double y, const AxisPoint* firstOrigin) const;
    // True, after its message, when a move of the job would leave the homed table.
    bool MovesOffTable();
    bool Stopped() const;
    bool KnifeMachine() const;
    void LowerKnife();
    void SwitchJobOutputsOff();
    void GoAllLogicOrigins();
    // Counts one cell or repetition and searches home when the count says so.
    void CountTowardHome(bool thenGoLogicOrigin);
    // The feed system current, moved by the length (framed by a send and a start when asked), the
    // main one current again; the wait's result.
    int FeedBy(double length, bool framed);
    // The move to a further split block's start and the operator's go; the feed wait's result.
    int AdvanceSplitBlock(std::size_t block);
    int RunCell(std::int32_t block, double start, std::int32_t repetition, std::size_t cell);
    struct FrameValues;
    // The cut values from the operator; true when the cut is to go on.
    bool AskCutFrameValues();
    // Path speeds, and for a cut the power record and the laser's enable.
    void SendFrameSetup(TwoAxisCoordSystem& table, const FrameValues& values, bool cut);
    CoordSystem* First() const;
    bool FirstHomed() const;

    std::string timeText;
    std::string countText;
    std::string cellEndText;
    std::string exceedsText;
};

}  // namespace machine
