/*
 * Plans laser engraving of a layer as scan lines, on top of the shared scanning in ScanTechnics.
 * The constructor describes the process to that base: its keys, its captions and a table tying
 * each setting's key to the member that holds it. GeneratePath reads the layer's settings, checks
 * the coordinate system, copies the fill and pen settings into a line generator and leaves the
 * rest to ScanLayer. It also hands ScanLayer two callbacks, one that turns a line into power
 * elements and one that writes the engraving parameters into a block.
 */
#include "app/technics/processes/LaserEngraveTechnics.h"

#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "app/technics/raster/ScanRecordBuilder.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

// A Y acceleration is not among the defaults; 1000 is what the band dialog offers for a new band.
const ScanBandValues LaserEngraveTechnics::kNoBandValues = {30.0, 0.0, 10.0, 6000.0, 30.0, 1000.0, 0.0, 0.0};

// Each table row joins a key to the address of a member, so a new setting needs a row here and, if
// it belongs to the layer, its key in the lists above. The read and write lists hold the same 14
// keys in different orders, and the order of each is its own. The program-frequency list is the
// read list without Frequency. MaxSpeed has a row but stands in none of the three lists.
LaserEngraveTechnics::LaserEngraveTechnics()
    : ScanTechnics(
          {.code = kTechnicsLaserEngrave,
           .prefix = "LaserEngrave",
           .coordSystemKey = "LaserEngraveCoordSysOID",
           .captionText = kEngraveCaptionText,
           .parameterPageTemplate = kParameterPageTemplate,
           .layerKeys = {"Power", "Power2", "Frequency", "Speed", "ScanStepLen", "FillCircleR", "FillCircleSpace",
                         "FillCircle", "FillCircleType", "BlowGasType", "TwoDirector", "ScanDirector", "ExpandPenWidth",
                         "ExpandPenWidthScale"},
           .layerWriteKeys = {"Power", "Power2", "Frequency", "Speed", "BlowGasType", "FillCircleR", "FillCircleSpace",
                              "FillCircle", "FillCircleType", "TwoDirector", "ScanDirector", "ScanStepLen",
                              "ExpandPenWidth", "ExpandPenWidthScale"},
           .programFrequencyLayerKeys = {"Power", "Power2", "Speed", "ScanStepLen", "FillCircleR", "FillCircleSpace",
                                         "FillCircle", "FillCircleType", "BlowGasType", "TwoDirector", "ScanDirector",
                                         "ExpandPenWidth", "ExpandPenWidthScale"},
           .noBandValues = kNoBandValues},
          {
              {"Power", &power, "60", "80"},
              {"Power2", &power2, "60", "80"},
              {"Frequency", &frequency, "2500", "2500"},
              {"Speed", &speed, "300", "300"},
              {"MaxSpeed", &maxSpeed, "1000", ""},
              {"BlowGasType", &blowGasType, "0", "0"},
              {"FillCircleR", &fillRadius, "2.5", "2.5"},
              {"FillCircleSpace", &fillSpace, "2.5", "2.5"},
              {"FillCircle", &fillCircles, "0", "0"},
              {"FillCircleType", &fillType, "0", "0"},
              {"TwoDirector", &twoDirections, "1", "1"},
              {"ScanStepLen", &scanStep, "0.1", "0.1"},
              {"ScanDirector", &scanDirection, "0", "0"},
              {"ExpandPenWidth", &expandPenWidth, "0", "0"},
              {"ExpandPenWidthScale", &expandScale, "30", "30"},
          }) {
    typeFlag = 2;
    caption = "激光雕刻";
    // Repeats the 60 and 2500 of the table rows, so a change to either number has to be made in
    // both places to keep them equal.
    power = 60.0;
    frequency = 2500;
}

std::int16_t LaserEngraveTechnics::RunOptionsDialog() { return RunInstalledDialog(*this); }

std::unique_ptr<shell::COptionPage> LaserEngraveTechnics::MakeParameterPage() { return MakeInstalledPage(*this); }

// ReadLayerSettings has to come first, since the coordinate system check and the generator's
// fields use the members after it. A failed check returns 0 before lists is touched.
int LaserEngraveTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    ReadLayerSettings();
    if (!CheckTwoAxisSystem(coordSystemId)) return 0;
    ScanLineGenerator generator;
    generator.fillCircles = fillCircles;
    generator.fillType = fillType;
    generator.fillRadius = fillRadius;
    generator.fillSpace = fillSpace;
    generator.expand = expandPenWidth;
    generator.expandScale = expandScale;
    // Sized at once: a large layer's array is fresh pages, and each doubling touches more of them.
    // From layer memory, which the stock keeps for the next Calculate. On the heap, freeing the
    // first Calculate's array raised the size above which the heap maps arrays on their own, so
    // the next one came from fresh pages at the top of the heap.
    std::vector<kestrix::GeoEntity*, LayerAllocator<kestrix::GeoEntity*>> pointers;
    pointers.reserve(items.size());
    // Borrowed pointers: items keeps ownership and must stay unchanged until ScanLayer returns.
    for (const auto& item : items) pointers.push_back(item.get());
    // Both callbacks capture this and read power, power2 and the band's gap when they run, not
    // when they are made, so these members must keep their values during the scan.
    return ScanLayer(
        generator, pointers,
        [this](ScanLinePoints line, bool reversed) { return PowerElements(line, reversed, power, band.changeDirGap); },
        [this](OutputRecordList& first, const ScanRecordSettings& settings) {
            // The scan settings go in ahead of the power record, so the block holds them in that
            // order.
            AppendScanSettings(first, kEngraveScanSet, settings);
            auto powers = std::make_unique<OutputCommandRecord>();
            powers->code = 1;
            // The record's own value drops the fraction while the parameters are formatted with 3
            // decimals: a power of 60.7 gives 60 here and 60.700 in the text.
            powers->value = static_cast<std::int32_t>(power);
            powers->params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER", shell::FormatFixed(power, 3));
            powers->params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER2", shell::FormatFixed(power2, 3));
            first.records.push_back(std::move(powers));
        },
        false, lists);
}

// Has to run before a technics object is created by this code; the factory captures nothing and
// makes a new object on each call.
void RegisterLaserEngraveTechnics() {
    RegisterTechnicsClass(kTechnicsLaserEngrave,
                          []() -> std::unique_ptr<Technics> { return std::make_unique<LaserEngraveTechnics>(); });
}

}  // namespace technics
