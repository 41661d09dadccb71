#pragma once
// Raster engraving of a layer: its closed outlines and bitmaps are filled line by line with the
// laser. The scan lines come from the ScanLineGenerator; each becomes one block of records
// (ScanRecordBuilder) that the output module streams as an X-Y scan.
//
// Settings: program-wide in section "TECHNICS_LASERENGRAVE" of the program settings (with the
// speed bands), per layer in "TechnicsLayers_<layer>" of the work's settings twin. At
// configuration types 0 and 1 a layer keeps no frequency of its own: the program's is used.
#include <cstdint>
#include <memory>

#include "app/technics/hooks/InstalledWindows.h"
#include "app/technics/processes/ScanTechnics.h"

namespace technics {

// Caption text of the engrave process type.
inline constexpr int kEngraveCaptionText = 146;

// The layer dialog and the settings page come from the dialogs (InstalledWindows).
class LaserEngraveTechnics : public ScanTechnics, public InstalledWindows<LaserEngraveTechnics> {
public:
    static constexpr int kParameterPageTemplate = 224;

    LaserEngraveTechnics();

    // 1 also when the layer yields no line; 0 when the coordinate system is not two-axis or the
    // operator cancelled.
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override;

    double power2 = 60.0;
    double fillRadius = 2.5;
    double fillSpace = 2.5;
    std::int32_t fillCircles = 0;
    std::int16_t fillType = 0;
    std::int32_t expandPenWidth = 0;
    double expandScale = 30.0;

    // Band values when no band covers the speed.
    static const ScanBandValues kNoBandValues;

protected:
    std::int16_t RunOptionsDialog() override;
    std::unique_ptr<shell::COptionPage> MakeParameterPage() override;
};

// Makes LaserEngraveTechnics the class of "TECHNICS_LASERENGRAVE".
void RegisterLaserEngraveTechnics();

}  // namespace technics
