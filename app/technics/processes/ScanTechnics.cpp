/*
 * Moves the settings of a scanning process type between its fields and the stored settings, and
 * turns a layer's items into output blocks. Reading the layer settings also picks the speed band,
 * and ScanLayer takes its offsets from that band, so ReadLayerSettings has to run for the bound
 * layer before ScanLayer. In ScanLayer each line goes from the generator through the band offset
 * into the record builder.
 */
#include "app/technics/processes/ScanTechnics.h"

#include <algorithm>
#include <utility>

#include "app/technics/hooks/MachineSideHooks.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

// profile_ is declared before fields_ and so is initialised first. The prefix must come from the
// member, because the parameter has already been moved from.
ScanTechnics::ScanTechnics(ScanTechnicsProfile profile, std::vector<PrefixedSettingField> fields)
    : profile_(std::move(profile)), fields_(profile_.prefix, std::move(fields)) {
    code = profile_.code;
    band = profile_.noBandValues;
}

int ScanTechnics::Init(int) { return InitFromSettings(profile_.coordSystemKey, profile_.captionText); }

int ScanTechnics::FormatValues(std::vector<std::string>& values) {
    ReadLayerSettings();
    // Only grows the list, so a longer one keeps its size, and entry 0 stays as the caller filled
    // it.
    if (values.size() < 4) values.resize(4);
    values[1] = caption;
    values[2] = shell::FormatFixed(speed, 2);
    values[3] = shell::FormatFixed(power, 2);
    return 1;
}

int ScanTechnics::ReadGlobalSettings() {
    fields_.ReadProgram(code);
    bands = ReadScanBands(code, profile_.prefix);
    return 1;
}

int ScanTechnics::WriteGlobalSettings() {
    fields_.WriteProgram(code);
    WriteScanBands(code, profile_.prefix, bands);
    return 1;
}

std::unique_ptr<shell::COptionPage> ScanTechnics::CreateParameterPage(int& templateId) {
    templateId = profile_.parameterPageTemplate;
    return MakeParameterPage();
}

int ScanTechnics::ReadLayerSettings() {
    // At types 0 and 1 the program settings are loaded first and the layer's keys laid over them,
    // so a field missing from that key list keeps the program's value. At other types the bands
    // stay as last read.
    if (cfgType != 0 && cfgType != 1) {
        fields_.ReadLayer(settingsFile, LayerSection(), profile_.layerKeys);
    } else {
        ReadGlobalSettings();
        fields_.ReadLayer(settingsFile, LayerSection(), profile_.programFrequencyLayerKeys);
    }
    // Chosen last, because the reads above may have changed the speed.
    band = SelectScanBand(bands, speed, profile_.noBandValues);
    return 1;
}

int ScanTechnics::WriteLayerSettings() {
    WriteTechnicsMode();
    fields_.WriteLayer(settingsFile, LayerSection(), profile_.layerWriteKeys);
    return 1;
}

std::int16_t ScanTechnics::EditModal() {
    ReadLayerSettings();
    if (cfgType != 0 && cfgType != 1) return 0;
    const std::int16_t changed = RunOptionsDialog();
    // Runs even when the flag is 0, but then the lowered speed stays in memory only: 1200 with a
    // maximum of 1000 becomes 1000.
    speed = std::min(speed, maxSpeed);
    if (changed != 0) WriteLayerSettings();
    return changed;
}

double ScanTechnics::ScanSpeed() const {
    // With speed 300 and maximum 1000, a factor of 1.5 gives 450 and a factor of 4 gives 1000
    // instead of 1200. The band was chosen by the speed without this factor.
    return std::min(speed * GetMachineSideHooks().OffsetWorkSpeedPer(), maxSpeed);
}

int ScanTechnics::ScanLayer(ScanLineGenerator& generator, std::span<kestrix::GeoEntity* const> items,
                            const ElementsOf& elements, const FirstBlock& firstBlock, bool grade,
                            OutputRecordLists& lists) const {
    generator.step = scanStep;
    generator.direction = scanDirection;
    generator.Load(items);
    // Built after Load, since the scan length is taken from the generator's extents. The builder's
    // callback holds a reference to it, so it has to outlive the builder.
    const ScanRecordSettings settings{.coordSystemId = coordSystemId,
                                      .layer = layer,
                                      .frequency = frequency,
                                      .scanSpeed = ScanSpeed(),
                                      .twoDirections = twoDirections != 0,
                                      .blowGasType = blowGasType,
                                      .band = band,
                                      .scanLength = generator.xmax - generator.xmin};
    ScanRecordBuilder builder(settings, elements, [&](OutputRecordList& first) { firstBlock(first, settings); });
    // Engraving warns of stretches without length.
    builder.warnZeroLength = !grade;
    // Each line becomes its block as it is made: a large layer never holds all its lines, which
    // took more memory than their blocks, and fresh memory is what a large layer costs most.
    const std::size_t listsBefore = lists.size();
    builder.Start(lists);
    std::vector<ge::Point3d> line;
    const int made = generator.Run([&](double y, std::span<const ScanCrossing> crossings) {
        OffsetScanLine(y, crossings, band.offsetX, band.offsetY, line);
        builder.Take(line);
    });
    // Drops the lists begun by this run and keeps the earlier ones: with 3 lists before and 5 now,
    // the last 2 go.
    if (made == 0) {
        lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(listsBefore), lists.end());
        return 0;
    }
    builder.Finish();
    return 1;
}

}  // namespace technics
