#pragma once
// What the shell asks of the data side (laser process planning and output data): the
// data-side application, its simulation and its technics manager. The data side proper plugs
// in behind this class; until it does, the program runs on EmptyDataSide.
#include <memory>
#include <string>
#include <string_view>

struct IDisplay;
struct IZvApplication;

namespace shell {}

namespace orvane {

using namespace ::shell;

// The fields that the shell compares with the drawing and sets before output
// (SyncDataAppFromMap), and the flag it hands to the format factory.
struct DataSideFields {
    int rows = 1;
    int columns = 1;
    // The array's ExportRowSpace (step along X), ExportColumnSpace (along Y), ExportRowCW (shift
    // of odd columns along Y) and ExportColumnCW (shift of odd rows along X).
    double arrayOffsets[4] = {0, 0, 0, 0};
    double tableOriginX = 0;
    double tableOriginY = 0;
    double logicalOriginX = 0;
    double logicalOriginY = 0;
    int simpleArray = 0;
    // 0 up to date, 1 output settings to be written, 2 output data to be rewritten.
    int changeLevel = 0;
    int outputSelected = 0;
};

class DataSide {
public:
    virtual ~DataSide() = default;

    // The data-side application, in the order of its operations.
    virtual int Init() = 0;
    virtual int Exit() = 0;
    // Adopts the work (".MAP") name and derives the output names from it.
    virtual int SetWork(std::string_view workName) = 0;
    // Called by the shut-down before Exit; answers 1.
    virtual int ReservedAppA() = 0;
    virtual std::string GetSettingsFileName() const = 0;
    virtual std::string GetOutputFileName() const = 0;
    // Non-zero when it wrote the output settings.
    virtual int WriteWorkSettings() = 0;
    // 0 on failure.
    virtual int WriteOutputData() = 0;
    virtual int RunSimulation(IDisplay* display) = 0;
    virtual int EstimateWorkTime() = 0;
    // Rebuilds the layer list from the drawing, keeping the order of the layers it knew.
    virtual void SyncLayerTechnics(IZvApplication* application) = 0;
    virtual DataSideFields& Fields() = 0;

    // The simulation: 1 while it runs; a stop request that the running simulation polls; its
    // hold (the panel's Pause), which the running simulation waits out at its next step and its
    // end lets go of; the pause after each step in milliseconds.
    virtual int SimulationRunning() const = 0;
    virtual void RequestSimulationStop() = 0;
    virtual void HoldSimulation(bool held) = 0;
    virtual bool SimulationHeld() const = 0;
    virtual int GetStepDelay() const = 0;
    virtual void SetStepDelay(int milliseconds) = 0;

    // The technics manager: the output data is to be rewritten (change level 2).
    virtual void MarkModified() = 0;
};

// A data side with no technics: it derives the output names from the work name and writes
// nothing; its simulation never runs.
class EmptyDataSide : public DataSide {
public:
    int Init() override { return 1; }
    int Exit() override { return 1; }
    int SetWork(std::string_view workName) override;
    int ReservedAppA() override { return 1; }
    std::string GetSettingsFileName() const override;
    std::string GetOutputFileName() const override;
    int WriteWorkSettings() override;
    int WriteOutputData() override;
    int RunSimulation(IDisplay*) override { return 0; }
    int EstimateWorkTime() override { return 0; }
    void SyncLayerTechnics(IZvApplication*) override {}
    DataSideFields& Fields() override { return fields_; }
    int SimulationRunning() const override { return 0; }
    void RequestSimulationStop() override {}
    void HoldSimulation(bool) override {}
    bool SimulationHeld() const override { return false; }
    int GetStepDelay() const override { return stepDelay_; }
    void SetStepDelay(int milliseconds) override { stepDelay_ = milliseconds; }
    void MarkModified() override { fields_.changeLevel = 2; }

    const std::string& WorkName() const { return workName_; }

private:
    std::string workName_;
    DataSideFields fields_;
    int stepDelay_ = 90;
};

// The work name upper-cased (the file name only) with its extension replaced.
std::string WorkNameWithExtension(std::string_view workName, std::string_view extension);

// The extensions of the data side's files of a work, spelled as the data side writes them: the
// output data file and its settings twin.
inline constexpr std::string_view kOutputFileExtension = "G00";
inline constexpr std::string_view kSettingsFileExtension = "ini";

// The data side that start-up creates: EmptyDataSide until the data side proper sets its own.
using DataSideFactory = std::unique_ptr<DataSide> (*)();
void SetDataSideFactory(DataSideFactory factory);
std::unique_ptr<DataSide> MakeDataSide();

}  // namespace orvane

// Created by the start-up before the frame and deleted by the shut-down after it; null outside.
extern orvane::DataSide* g_DataApp;
