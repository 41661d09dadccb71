/*
 * Turns a layer's items into scan lines for engraving with sloped edges, and reads and writes the
 * settings that control this. GeneratePath reads the settings and picks a folder;
 * GenerateFromGrade then draws the items into a mask and a grade picture there, scans the grade
 * picture as a grey image and hands the lines to ScanRecordBuilder, which fills the output lists.
 * The settings table is bound to the members, so reading it sets the values that generation uses.
 * The scan band depends on the speed, so ReadLayerSettings has to run before a path is generated.
 */
#include "app/technics/LaserGradeEngraveTechnics.h"

#include <algorithm>

#include "app/shell/settings/NumberText.h"
#include "app/shell/widgets/COptionPage.h"
#include "app/technics/GradeBitmap.h"
#include "app/technics/MachineSideHooks.h"
#include "app/technics/OutputDataFile.h"
#include "app/technics/ScanLineGenerator.h"
#include "app/technics/ScanRecordBuilder.h"
#include "app/technics/TechnicsFactory.h"
#include "app/technics/TechnicsFeedback.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"

namespace technics {

namespace {

constexpr std::string_view kPrefix = "LaserGradeEngrave";
constexpr std::string_view kCoordSystemKey = "LaserGradeEngraveCoordSysOID";
constexpr std::string_view kMaskFileName = "gradeCurve.bmp";
constexpr std::string_view kGradeFileName = "grade24bit.bmp";

// MaxSpeed is in neither list: it belongs to the program settings, and no layer section supplies
// or receives it.
const std::vector<std::string_view> kLayerKeys = {
    "Power",       "StartPower", "Frequency",  "Speed",       "BlowGasType",     "TwoDirector",
    "ScanDirector", "ScanStepLen", "GradeWidth", "GradeNumber", "NeedRepairGrade", "StartRepairGrade"};
// At configuration types 0 and 1 the frequency stays the program's.
const std::vector<std::string_view> kLayerKeysWithoutFrequency = {
    "Power",       "StartPower", "Speed",       "TwoDirector",     "ScanDirector",     "ScanStepLen",
    "GradeWidth", "GradeNumber", "NeedRepairGrade", "StartRepairGrade", "BlowGasType"};

// Removes the working pictures when the generation ends, unless they are to be kept.
class WorkingFiles {
public:
    // GeneratePath creates this before any picture is written, so the destructor covers each early
    // return and also an exception.
    WorkingFiles(std::vector<std::filesystem::path> files, bool keep) : files_(std::move(files)), keep_(keep) {}
    // The error code overload keeps remove from throwing in a destructor. A picture that was never
    // written, because an earlier step failed, is simply passed over.
    ~WorkingFiles() {
        std::error_code ignored;
        if (!keep_) {
            for (const auto& file : files_) std::filesystem::remove(file, ignored);
        }
    }
    // A copy would delete the pictures when it ended, while the first object's generation might
    // still be reading them.
    WorkingFiles(const WorkingFiles&) = delete;
    WorkingFiles& operator=(const WorkingFiles&) = delete;

private:
    std::vector<std::filesystem::path> files_;
    bool keep_;
};

}  // namespace

// As for engraving, the Y acceleration is the band dialog's default for a new band.
const ScanBandValues LaserGradeEngraveTechnics::kNoBandValues = {25.0, 0.0, 15.0, 6000.0, 40.0, 1000.0, 0.0, 0.0};

// Each row holds the address of a member of this object, so a read through fields_ lands directly
// in the values used by generation and by the dialogs.
LaserGradeEngraveTechnics::LaserGradeEngraveTechnics()
    : fields_(kPrefix, {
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
    code = "TECHNICS_LASERGRADEENGRAVE";
    caption = "激光坡度雕刻";
    band = kNoBandValues;
}

int LaserGradeEngraveTechnics::Init(int) { return InitFromSettings(kCoordSystemKey, kGradeEngraveCaptionText); }

// Reads the layer first, so the row shows its stored speed and power. The list is only ever grown,
// and entry 0 is left for the caller.
int LaserGradeEngraveTechnics::FormatValues(std::vector<std::string>& values) {
    ReadLayerSettings();
    if (values.size() < 4) values.resize(4);
    values[1] = caption;
    values[2] = shell::FormatFixed(speed, 2);
    values[3] = shell::FormatFixed(power, 2);
    return 1;
}

// Loads the bands but does not choose one: the choice needs the layer's speed, which
// ReadLayerSettings reads afterwards.
int LaserGradeEngraveTechnics::ReadGlobalSettings() {
    fields_.ReadProgram(code);
    bands = ReadScanBands(code, kPrefix);
    return 1;
}

int LaserGradeEngraveTechnics::WriteGlobalSettings() {
    fields_.WriteProgram(code);
    WriteScanBands(code, kPrefix, bands);
    return 1;
}

std::unique_ptr<shell::COptionPage> LaserGradeEngraveTechnics::CreateParameterPage(int& templateId) {
    templateId = kParameterPageTemplate;
    return parameterPageMaker ? parameterPageMaker(*this) : nullptr;
}

// At configuration types 0 and 1 the program's values are loaded first and the layer's are laid
// over them, so the order of the two reads matters. At other types only the layer's keys are read,
// and bands and maxSpeed stay as they were.
int LaserGradeEngraveTechnics::ReadLayerSettings() {
    if (cfgType != 0 && cfgType != 1) {
        fields_.ReadLayer(settingsFile, LayerSection(), kLayerKeys);
    } else {
        ReadGlobalSettings();
        fields_.ReadLayer(settingsFile, LayerSection(), kLayerKeysWithoutFrequency);
    }
    // Must follow the reads above, since the band is looked up by the speed they have just set.
    band = SelectScanBand(bands, speed, kNoBandValues);
    return 1;
}

int LaserGradeEngraveTechnics::WriteLayerSettings() {
    WriteTechnicsMode();
    fields_.WriteLayer(settingsFile, LayerSection(), kLayerKeys);
    return 1;
}

// Only configuration types 0 and 1 can be edited; otherwise, or without a dialog, the result is 0
// and nothing is written.
std::int16_t LaserGradeEngraveTechnics::EditModal() {
    ReadLayerSettings();
    if (cfgType != 0 && cfgType != 1) return 0;
    const std::int16_t changed = optionsDialog ? optionsDialog(*this) : 0;
    // The cap comes before the write, so with a maxSpeed of 1000 a typed 1200 is stored as 1000.
    speed = std::min(speed, maxSpeed);
    if (changed != 0) WriteLayerSettings();
    return changed;
}

// The factor is applied before the cap: with a factor of 1.2 and a maxSpeed of 1000, 300 gives
// 360, but 900 gives 1000 and not 1080.
double LaserGradeEngraveTechnics::ScanSpeed() const {
    return std::min(speed * GetMachineSideHooks().OffsetWorkSpeedPer(), maxSpeed);
}

int LaserGradeEngraveTechnics::GeneratePath(kestrix::GeoEntityList& items, OutputRecordLists& lists) {
    ReadLayerSettings();
    const std::filesystem::path folder = workingFolder.empty() ? win::ProcessTempFolder() : workingFolder;
    if (folder.empty()) {
        ShowProgramMessage(kSaveFileErrorText, kOutputCaption, MB_ICONERROR);
        return 0;
    }
    // It must be a named object: a temporary would end with this statement, while the grade
    // picture has to stay on disk until GenerateFromGrade returns.
    const WorkingFiles files({folder / kMaskFileName, folder / kGradeFileName}, keepWorkingFiles);
    return GenerateFromGrade(items, folder, lists);
}

// Returns 0 when a step fails and 1 when there is simply nothing to scan. The items keep their
// ownership; only plain pointers to them are passed on.
int LaserGradeEngraveTechnics::GenerateFromGrade(kestrix::GeoEntityList& items, const std::filesystem::path& folder,
                                                 OutputRecordLists& lists) {
    std::vector<kestrix::GeoEntity*> pointers;
    for (const auto& item : items) pointers.push_back(item.get());
    const std::filesystem::path gradeFile = folder / kGradeFileName;
    GradeBitmap grade;
    grade.gradeWidth = gradeWidth;
    grade.repairStart = startRepairGrade;
    grade.needRepair = needRepairGrade;
    grade.maskFile = folder / kMaskFileName;
    // The grade is made only after Build has succeeded, and a failure of either ends the
    // generation before a record is added.
    if (grade.Build(pointers) == 0 || grade.MakeGrade(gradeFile) == 0) return 0;

    kestrix::GeoImageEntity image(gradeFile.string());
    if (!items.empty()) image.colourKey = items.front()->colourKey;
    // Gives the picture the extent that Build found, so that it lies where the items lie in the
    // drawing.
    image.SetBounds(grade.xmin, grade.xmax, grade.ymin, grade.ymax);
    if (!CheckTwoAxisSystem(coordSystemId)) return 0;

    ScanLineGenerator generator;
    generator.step = scanStep;
    generator.direction = scanDirection;
    generator.greyMode = 1;
    // The generator is given the address of the local image, which therefore has to outlive Run.
    generator.Load({&image});
    ScanLineList lines;
    if (generator.Run(lines) == 0) return 0;
    if (lines.empty()) return 1;
    // The band's offset is applied before the records are built, so they carry the shifted
    // coordinates.
    OffsetScanLines(lines, band.offsetX, band.offsetY);

    const ScanRecordSettings settings{.coordSystemId = coordSystemId,
                                      .layer = layer,
                                      .frequency = frequency,
                                      .scanSpeed = ScanSpeed(),
                                      .twoDirections = twoDirections != 0,
                                      .blowGasType = blowGasType,
                                      .band = band,
                                      .scanLength = generator.xmax - generator.xmin};
    // Both callbacks refer to this object and to the local settings, so the builder must not
    // outlive this call. The second one adds the powers to the scan settings: startPower as the
    // corner power and power as the work power.
    ScanRecordBuilder builder(
        settings, [this](const ge::Polyline3d& line, bool reversed) { return LevelElements(line, reversed, band.changeDirGap); },
        [this, &settings](OutputRecordList& first) {
            OutputIntRecord& scan = AppendScanSettings(first, kGradeSettingsRecord, settings);
            scan.params.SetParam(kLaserGroup, "LASERPOWER_CONNERPOWER", shell::FormatFixed(startPower, 2));
            scan.params.SetParam(kLaserGroup, "LASERPOWER_WORKPOWER", shell::FormatFixed(power, 2));
        });
    return builder.Build(lines, lists);
}

void RegisterLaserGradeEngraveTechnics() {
    RegisterTechnicsClass(kTechnicsLaserGradeEngrave, []() -> std::unique_ptr<Technics> {
        return std::make_unique<LaserGradeEngraveTechnics>();
    });
}

}  // namespace technics
