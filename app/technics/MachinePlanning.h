#pragma once
// What machine control needs of planning, asked through this face rather than by casting the data
// side to the class behind it: the process types of the layers, the work's layers in output order
// and the file of their settings, the output options that the control panel and the machine's
// dialogs edit, and the writing of those settings. The data side of the program (LaserDataApp)
// is the face while it lives; before it and after it there is none.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrix {
class ImportData;
}

namespace orvane {
struct DataSideFields;
}  // namespace orvane

namespace technics {

class TechnicsManager;

class MachinePlanning {
public:
    virtual ~MachinePlanning() = default;

    virtual TechnicsManager& Technics() = 0;
    // The work's summary: its layers' identifiers in output order.
    virtual const kestrix::ImportData& WorkData() const = 0;
    virtual std::string GetSettingsFileName() const = 0;
    virtual orvane::DataSideFields& Fields() = 0;
    // Two layers trade places in the output order.
    virtual void SwapLayers(std::size_t first, std::size_t second) = 0;
    virtual int WriteSettings() = 0;
    // Non-zero when it wrote the output settings.
    virtual int WriteWorkSettings() = 0;

    // The output options, edited in place: output at once, the repeat count and the pause between
    // repeats (ms), the feed after the work (length, speed, pause) and the advanced settings' flag.
    virtual std::int32_t& AtOnceExport() = 0;
    virtual std::int32_t& OutputTimes() = 0;
    virtual std::int32_t& DelayTime() = 0;
    virtual double& FeedLength() = 0;
    virtual double& FeedSpeed() = 0;
    virtual std::int32_t& FeedDelayTime() = 0;
    virtual std::int32_t& UserHighConfig() = 0;
};

// The face of the data side that lives now; null when none does.
MachinePlanning* CurrentMachinePlanning();
void SetMachinePlanning(MachinePlanning* planning);

}  // namespace technics
