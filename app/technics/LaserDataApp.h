#pragma once
// The data-side application of the laser program: it binds the open work (its ".MAP" name), gives
// every layer a process type, keeps the work settings that travel with the output (array output,
// logic origin, feed and split blocks) in the settings twin, writes the output data file, and
// replays it on the view or estimates its work time through its LaserSimulation.
//
// The work is read through a WorkSource: the format factory's handler of the work name in the
// program, a stand-in in the tests. The technics change level lives in the technics manager; the
// shell's copy in Fields() is folded into it before each operation and set from it after.
//
// Settings: the program settings' section "Technics_Laser_Data" holds the defaults for new works,
// the twin's section of the same name the work's values (kWorkSettingRows in the source).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/services/DataSide.h"
#include "app/technics/LaserSimulation.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/planning/WorkPlacement.h"
#include "app/technics/processes/TechnicsManager.h"
#include "commands/formats/model/ImportModel.h"

namespace technics {

// Message numbers of the data side.
inline constexpr int kMuchDataText = 120;
inline constexpr int kCalculationCancelledText = 131;
inline constexpr int kArrayTooLargeText = 61741;
// "The drawing could not be read for output ...: %1", %1 the reader's reason.
inline constexpr int kDrawingUnreadText = 61745;

// More copies than any table takes (a damaged settings twin's counts, or counts typed by mistake):
// the array is refused with kArrayTooLargeText and one copy is laid out.
inline constexpr std::int64_t kMostArrayCopies = 1000000;

// What the data side reads a work through.
class WorkSource {
public:
    virtual ~WorkSource() = default;
    // Binds to the work; false when nothing can read it.
    virtual bool Open(const std::string& workPath, IZvApplication* application, int32_t outputSelected) = 0;
    // The summary with one attribute table per layer.
    virtual int ReadInfo(kestrix::ImportData& summary) = 0;
    // The items of one layer, owned by the caller: 1 when the layer was read whole (a work with
    // no drawing bound has nothing to read), 0 when the drawing could not be read, with no items
    // and ReadFailure saying why.
    virtual int ReadItems(int32_t layer, kestrix::GeoEntityList& items) = 0;
    // Why the last ReadItems failed, in the reader's words; empty when it gave none.
    virtual std::string ReadFailure() const { return {}; }
};

// The format factory's handler of the work name (the "map" row for the open drawing).
std::unique_ptr<WorkSource> MakeFormatFactorySource();

// While it lives, it is the source of the work placement that the path generators start from, and
// machine control's face of planning.
class LaserDataApp : public orvane::DataSide, public WorkPlacementSource, public MachinePlanning {
public:
    explicit LaserDataApp(std::unique_ptr<WorkSource> source = MakeFormatFactorySource());
    ~LaserDataApp() override;

    // orvane::DataSide
    int Init() override;
    int Exit() override;
    int SetWork(std::string_view workPath) override;
    int ReservedAppA() override { return 1; }
    std::string GetSettingsFileName() const override;
    std::string GetOutputFileName() const override;
    int WriteWorkSettings() override;
    int WriteOutputData() override;
    // Replays the output data on the display (Simulate), holding it only while the replay runs.
    int RunSimulation(IDisplay* display) override;
    // The estimate of one copy from the logic origin; its box shows all array copies.
    int EstimateWorkTime() override;
    void SyncLayerTechnics(IZvApplication* application) override;
    orvane::DataSideFields& Fields() override { return fields_; }
    // 1 from the first pass of a replay to the end of its closing stroke.
    int SimulationRunning() const override;
    void RequestSimulationStop() override { simulation_->RequestStop(); }
    void HoldSimulation(bool held) override { simulation_->Hold(held && SimulationRunning() == 1); }
    bool SimulationHeld() const override { return simulation_->Held(); }
    int GetStepDelay() const override { return simulation_->GetStepDelay(); }
    void SetStepDelay(int milliseconds) override { simulation_->SetStepDelay(milliseconds); }
    void MarkModified() override;

    // WorkPlacementSource
    WorkPlacement GetWorkPlacement() const override;

    // MachinePlanning
    std::int32_t& AtOnceExport() override { return atOnceExport; }
    std::int32_t& OutputTimes() override { return outputTimes; }
    std::int32_t& DelayTime() override { return delayTime; }
    double& FeedLength() override { return feedLength; }
    double& FeedSpeed() override { return feedSpeed; }
    std::int32_t& FeedDelayTime() override { return feedDelayTime; }
    std::int32_t& UserHighConfig() override { return userHighConfig; }

    int ReadSettings();
    int WriteSettings() override;
    int CreateWorkSettings();
    int ReadWorkSettings();
    int ComputeArrayLayout();
    int CheckLayers();
    // Rebuilds the work summary and the layer order from the bound work.
    void SyncLayerTechnics();
    // Two layers trade places in the output order (codes and records); the saved order follows.
    void SwapLayers(size_t first, size_t second) override;
    // The source's items of the layer; message 120 (once per call) for 2,000,001 items or more.
    // 0, with no items, when the drawing could not be read: a job is never made of part of it.
    int GetLayerItems(int32_t layer, kestrix::GeoEntityList& items);
    // False, with no blocks, when the drawing could not be read.
    bool ComputeSplitBlocks();
    // The split blocks into the twin, once the output data file they describe is in place.
    void WriteSplitBlocks(const std::string& twin) const;
    void AssignBlockNumbers(kestrix::GeoEntityList& items);
    // The items of the split block (its number in their SPLITBLOCK row, block 0 without one), moved
    // out of items in their order; what they leave behind is null (or nothing, when all went).
    static kestrix::GeoEntityList TakeBlockItems(kestrix::GeoEntityList& items, size_t block);
    // One replay per array copy, each going on from where the last ended, stopping at the first
    // that is stopped; when all ran, the stroke back to the logic origin. 1 when all ran.
    int Simulate();

    TechnicsManager& Technics() override { return technics_; }
    LaserSimulation& Simulation() { return *simulation_; }
    const kestrix::ImportData& WorkData() const override { return workData_; }

    std::string name = "Laser";
    std::string caption = "激光加工应用程序";
    std::string workPath;
    int32_t userHighConfig = 0;
    std::vector<int32_t> layerOrder;

    int32_t exportRows = 1, exportColumns = 1;
    double exportRowSpace = 0, exportColumnSpace = 0, exportRowCW = 0, exportColumnCW = 0;
    int16_t drawArrayDataType = 1, arrayExportOrder = 1, arrayExportXOrder = 1, arrayExportYOrder = 1;
    std::vector<std::pair<double, double>> arrayOffsets;
    double logicOrgX = 0, logicOrgY = 0, logicOrgZ = 0;
    int32_t atOnceExport = 0, logicOrgPositionType = 0;
    double tableZeroX = 0, tableZeroY = 0;
    int32_t outputTimes = 1, delayTime = 0;
    double feedLength = 0, feedSpeed = 3.5;
    double arrayMinX = 0, arrayMaxX = 0, arrayMinY = 0, arrayMaxY = 0;
    int32_t feedDelayTime = 0, supportSplitBlock = 0;
    std::vector<double> blockBoundaries;
    int32_t changeSerialNo = 0;

private:
    struct SettingRow;
    std::vector<SettingRow> SettingRows();
    // The shell's level and fields into the data side, and the level back.
    void TakeFields();
    void GiveLevel() { fields_.changeLevel = technics_.GetModifiedLevel(); }
    // Step 5 of the writing for one layer; false when its generation failed or its items could
    // not be read (then drawingUnread_ is set).
    bool WriteLayer(class OutputDataWriter& writer, int32_t layer, int32_t& pointIndex);
    // Message kDrawingUnreadText with the source's reason.
    void ShowReadFailure() const;

    std::unique_ptr<WorkSource> source_;
    TechnicsManager technics_;
    kestrix::ImportData workData_;
    IZvApplication* application_ = nullptr;
    orvane::DataSideFields fields_;
    std::unique_ptr<LaserSimulation> simulation_;
    bool simulating_ = false;
    // Set when a read of the drawing's items failed, since the last operation began.
    bool drawingUnread_ = false;
};

// Installs LaserDataApp as the data side that start-up creates.
void InstallLaserDataApp();

}  // namespace technics
