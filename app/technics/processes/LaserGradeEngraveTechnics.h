#pragma once
// Grade (slope) engraving of a layer: the engraved area gets sloped shoulders, the laser power
// falling off over a grade width next to the parts that stay. The layer becomes a grey-level
// raster (GradeBitmap) written as a 24-bit picture, which the scan-line generator reads in grey
// mode; every element of a scan line then carries minus its grade level (0 to 255), which the
// card turns into power between the start power and the power.
//
// Settings, speed bands and record lists follow the engrave process type (LaserEngraveTechnics),
// in section "TECHNICS_LASERGRADEENGRAVE" with keys "LaserGradeEngrave...".
//
// The working pictures (gradeCurve.bmp, grade24bit.bmp) live in the process's private working
// folder and are removed after each generation.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "app/technics/hooks/InstalledWindows.h"
#include "app/technics/processes/ScanTechnics.h"

namespace technics {

// Caption text of the grade-engrave process type.
inline constexpr int kGradeEngraveCaptionText = 61461;

// The layer dialog and the settings page come from the dialogs (InstalledWindows).
class LaserGradeEngraveTechnics : public ScanTechnics, public InstalledWindows<LaserGradeEngraveTechnics> {
public:
    static constexpr int kParameterPageTemplate = 600;

    LaserGradeEngraveTechnics();

    // 1 also when nothing is to be engraved; 0 on a refused layer, a picture that could not be
    // written (message 126), a coordinate system that is not two-axis, or a cancel.
    int GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) override;

    double startPower = 30.0;
    double gradeWidth = 1.2;
    std::int16_t gradeNumber = 32;
    std::int32_t needRepairGrade = 1;
    double startRepairGrade = 0.25;

    // Where the working pictures go; empty: the process's private working folder.
    std::filesystem::path workingFolder;
    // Leave the working pictures in place after a generation (for inspection).
    bool keepWorkingFiles = false;

    static const ScanBandValues kNoBandValues;

protected:
    std::int16_t RunOptionsDialog() override;
    std::unique_ptr<shell::COptionPage> MakeParameterPage() override;

private:
    int GenerateFromGrade(kestrix::GeoEntityList& items, const std::filesystem::path& folder, OutputRecordLists& lists);
};

// Makes LaserGradeEngraveTechnics the class of "TECHNICS_LASERGRADEENGRAVE".
void RegisterLaserGradeEngraveTechnics();

}  // namespace technics
