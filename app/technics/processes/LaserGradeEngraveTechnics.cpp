/*
 * Turns a layer into a temporary grey picture and scans that picture in place of the layer's own
 * items. GeneratePath loads the settings and settles the folder, then GenerateFromGrade draws the
 * mask and the grade picture, wraps the latter in an image entity and passes it to the base's
 * ScanLayer. ScanLayer gets two callbacks, one for the elements of a line and one for the power
 * settings. The settings must be read first, because the grade fields are copied into the bitmap
 * builder before it draws.
 */
#include "app/technics/processes/LaserGradeEngraveTechnics.h"

#include "app/technics/hooks/TechnicsFeedback.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/raster/GradeBitmap.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "app/technics/raster/ScanRecordBuilder.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/COptionPage.h"

namespace technics {

namespace {

// Both names are fixed, so two generations sharing one folder would overwrite each other's
// pictures.
constexpr std::string_view kMaskFileName = "gradeCurve.bmp";
constexpr std::string_view kGradeFileName = "grade24bit.bmp";

// Removes the working pictures when the generation ends, unless they are to be kept.
class WorkingFiles {
public:
    WorkingFiles(std::vector<std::filesystem::path> files, bool keep) : files_(std::move(files)), keep_(keep) {}
    ~WorkingFiles() {
        // With an error_code, a failed removal is reported here instead of thrown; an exception
        // leaving a destructor would end the program. A picture that was never written is no error
        // either.
        std::error_code ignored;
        if (!keep_) {
            for (const auto& file : files_) std::filesystem::remove(file, ignored);
        }
    }
    // A copy would delete the pictures as soon as the first of the two objects went away.
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

private:
    std::vector<std::filesystem::path> files_;
    bool keep_;
};

}  // namespace

// As for engraving, the Y acceleration is the band dialog's default for a new band.
const ScanBandValues LaserGradeEngraveTechnics::kNoBandValues = {25.0, 0.0, 15.0, 6000.0, 40.0, 1000.0, 0.0, 0.0};

// The base is built before this class's own fields, so the table may only take their addresses;
// their default initialisers run afterwards. MaxSpeed is in the table but in no layer key list,
// and programFrequencyLayerKeys leaves out Frequency.
LaserGradeEngraveTechnics::LaserGradeEngraveTechnics()
    : ScanTechnics(
          {.code = kTechnicsLaserGradeEngrave,
           .prefix = "LaserGradeEngrave",
           .coordSystemKey = "LaserGradeEngraveCoordSysOID",
           .captionText = kGradeEngraveCaptionText,
           .parameterPageTemplate = kParameterPageTemplate,
           .layerKeys = {"Power", "StartPower", "Frequency", "Speed", "BlowGasType", "TwoDirector", "ScanDirector",
                         "ScanStepLen", "GradeWidth", "GradeNumber", "NeedRepairGrade", "StartRepairGrade"},
           .layerWriteKeys = {"Power", "StartPower", "Frequency", "Speed", "BlowGasType", "TwoDirector", "ScanDirector",
                              "ScanStepLen", "GradeWidth", "GradeNumber", "NeedRepairGrade", "StartRepairGrade"},
           .programFrequencyLayerKeys = {"Power", "StartPower", "Speed", "TwoDirector", "ScanDirector", "ScanStepLen",
                                         "GradeWidth", "GradeNumber", "NeedRepairGrade", "StartRepairGrade",
                                         "BlowGasType"},
           .noBandValues = kNoBandValues},
          {
              {"Power", &power, "80", "80"},
              {"StartPower", &startPower, "30", "30"},
              {"Frequency", &frequency, "20000", "25000"},
              {"Speed", &speed, "300", "300"},
              {"MaxSpeed", &maxSpeed, "1000", ""},
              {"BlowGasType", &blowGasType, "0", "0"},
              {"TwoDirector", &twoDirections, "1", "1"},
              {"ScanDirector", &scanDirection, "0", "0"},
              {"ScanStepLen", &scanStep, "0.1", "0.1"},
              {"GradeWidth", &gradeWidth, "1.2", "1.2"},
              {"GradeNumber", &gradeNumber, "32", "32"},
              {"NeedRepairGrade", &needRepairGrade, "1", "1"},
              {"StartRepairGrade", &startRepairGrade, "0.25", "0.25"},
          }) {
    typeFlag = 8;
    caption = "激光坡度雕刻";
    // These fields are inherited, so they cannot go in the initialiser list; the values match the
    // first defaults in the table, 80 and 20000.
    power = 80.0;
    frequency = 20000;
}

std::int16_t LaserGradeEngraveTechnics::RunOptionsDialog() { return RunInstalledDialog(*this); }

std::unique_ptr<shell::COptionPage> LaserGradeEngraveTechnics::MakeParameterPage() { return MakeInstalledPage(*this); }

int LaserGradeEngraveTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    ReadLayerSettings();
    const std::filesystem::path folder = workingFolder.empty() ? win::ProcessTempFolder() : workingFolder;
    if (folder.empty()) {
        ShowProgramMessage(kSaveFileErrorText, kOutputCaption, MB_ICONERROR);
        return 0;
    }
    // Created before any picture is written, so every return from GenerateFromGrade cleans up. It
    // needs a name: an unnamed temporary would be destroyed at the end of this statement.
    const WorkingFiles files({folder / kMaskFileName, folder / kGradeFileName}, keepWorkingFiles);
    return GenerateFromGrade(items, folder, lists);
}

int LaserGradeEngraveTechnics::GenerateFromGrade(kestrix::GeoEntityList& items, const std::filesystem::path& folder,
                                                 OutputRecordLists& lists) {
    std::vector<kestrix::GeoEntity*> pointers;
    // Borrowed pointers; the items stay owned by the caller's list.
    for (const auto& item : items) pointers.push_back(item.get());
    const std::filesystem::path gradeFile = folder / kGradeFileName;
    GradeBitmap grade;
    grade.gradeWidth = gradeWidth;
    grade.repairStart = startRepairGrade;
    grade.needRepair = needRepairGrade;
    grade.maskFile = folder / kMaskFileName;
    // The short circuit keeps the order: the grade picture is made only after Build succeeds.
    if (grade.Build(pointers) == 0 || grade.MakeGrade(gradeFile) == 0) return 0;

    kestrix::GeoImageEntity image(gradeFile.string());
    // The picture stands in for the whole layer and takes the first item's colour key; an empty
    // list leaves the entity's own.
    if (!items.empty()) image.colourKey = items.front()->colourKey;
    // Places the picture over the area held by the grade object, so this has to follow Build.
    image.SetBounds(grade.xmin, grade.xmax, grade.ymin, grade.ymax);
    if (!CheckTwoAxisSystem(coordSystemId)) return 0;

    ScanLineGenerator generator;
    generator.greyMode = 1;
    kestrix::GeoEntity* const imageItem = &image;
    return ScanLayer(
        generator, {&imageItem, 1},
        [this](ScanLinePoints line, bool reversed) { return LevelElements(line, reversed, band.changeDirGap); },
        [this](OutputRecordList& first, const ScanRecordSettings& settings) {
            OutputIntRecord& scan = AppendScanSettings(first, kGradeEngraveScanSet, settings);
            // The start power goes out as the corner power and the power as the work power, with
            // two decimals: the defaults give 30.00 and 80.00.
            scan.params.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER", shell::FormatFixed(startPower, 2));
            scan.params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER", shell::FormatFixed(power, 2));
        },
        true, lists);
}

void RegisterLaserGradeEngraveTechnics() {
    RegisterTechnicsClass(kTechnicsLaserGradeEngrave,
                          []() -> std::unique_ptr<Technics> { return std::make_unique<LaserGradeEngraveTechnics>(); });
}

}  // namespace technics
