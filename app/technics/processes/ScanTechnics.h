#pragma once
// What the two engrave process types (LaserEngraveTechnics, LaserGradeEngraveTechnics) share:
// the settings that shape a scan, the speed bands, the reading and writing of their keys, the
// layer dialog's frame and the scan speed. Each gives its profile (key prefix, caption, page,
// layer keys, no-band values) and its own fields, which it adds to the settings table.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/technics/processes/Technics.h"
#include "app/technics/processes/TechnicsSettingFields.h"
#include "app/technics/raster/ScanBand.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "app/technics/raster/ScanRecordBuilder.h"
#include "app/technics/records/LayerMemory.h"

namespace technics {

struct ScanTechnicsProfile {
    std::string_view code;
    std::string_view prefix;
    std::string_view coordSystemKey;
    int captionText = 0;
    int parameterPageTemplate = 0;
    // The layer keys read at configuration types other than 0 and 1, and the keys written.
    std::vector<std::string_view> layerKeys;
    std::vector<std::string_view> layerWriteKeys;
    // The layer keys read at configuration types 0 and 1 (the frequency stays the program's).
    std::vector<std::string_view> programFrequencyLayerKeys;
    ScanBandValues noBandValues;
};

class ScanTechnics : public Technics {
public:
    int Init(int index) override;
    int FormatValues(std::vector<std::string>& values) override;
    int ReadGlobalSettings() override;
    int WriteGlobalSettings() override;
    std::unique_ptr<shell::COptionPage> CreateParameterPage(int& templateId) override;
    int ReadLayerSettings() override;
    int WriteLayerSettings() override;
    // Configuration types 0 and 1 only: the layer dialog, a speed above the max speed lowered,
    // and on a change (flag not 0) the layer settings written. The change flag.
    std::int16_t EditModal() override;

    // The speed the lines are scanned with: the engrave speed times the machine side's speed
    // factor, at most the max speed.
    double ScanSpeed() const;

    double power = 0.0;
    std::int32_t frequency = 0;
    double speed = 300.0;
    double maxSpeed = 1000.0;
    std::int16_t blowGasType = 0;
    std::int32_t twoDirections = 1;
    double scanStep = 0.1;
    std::int16_t scanDirection = 0;
    std::vector<ScanBand> bands;
    // The values of the band that covers the speed (after ReadLayerSettings).
    ScanBandValues band;

protected:
    // fields: the process type's settings table, in the program settings' order.
    ScanTechnics(ScanTechnicsProfile profile, std::vector<PrefixedSettingField> fields);
    // Loads the items into the set-up generator (its step and direction set here), runs it, moves
    // the lines by the band's offset, and has a builder of the elements and first-block records
    // (given the record settings) append the blocks. 1 also without lines; 0 when cancelled, with
    // no block appended.
    using ElementsOf = std::function<ScanPointList(ScanLinePoints line, bool reversed)>;
    using FirstBlock = std::function<void(OutputRecordList& first, const ScanRecordSettings& settings)>;
    int ScanLayer(ScanLineGenerator& generator, std::span<kestrix::GeoEntity* const> items, const ElementsOf& elements,
                  const FirstBlock& firstBlock, bool grade, OutputRecordLists& lists) const;

    // The dialogs live above planning and are installed per process type; none shows nothing
    // (flag 0) and makes no page.
    virtual std::int16_t RunOptionsDialog() = 0;
    virtual std::unique_ptr<shell::COptionPage> MakeParameterPage() = 0;

    const ScanTechnicsProfile profile_;

private:
    SettingFields fields_;
    // A Calculate after the first makes layers of the same sizes, and finds their memory here.
    LayerMemoryStock layerMemory_;
};

}  // namespace technics
