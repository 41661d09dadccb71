/*
 * Connects the dialogs and settings pages of the two engraving processes to their technics
 * objects. Each Bindings list pairs controls with fields, and its order fixes the positions at
 * which checks find the parsed values. The two settings pages share all their code in
 * ScanParamPage and differ in a constant profile of control numbers, a new band and a list option.
 * Their speed bands are edited in a row table whose rows open CScanBandDlg. A page reads the
 * program settings on loading and writes them back on saving.
 */
#include "app/technics/dialogs/EngraveDialogs.h"

#include <QComboBox>

#include "platform/win/TextCodec.h"

namespace technics::dialogs {

namespace {

// Positions in CEngraveOptionsDlg::Bindings.
enum EngraveValue { kEngravePowerValue, kEngraveSpeedValue, kScanStepValue };
// Positions in CGradeEngraveOptionsDlg::Bindings. The jump to 6 passes over the scan step and the
// two check boxes at 3 to 5.
enum GradeValue { kGradePowerValue, kStartPowerValue, kGradeSpeedValue, kGradeWidthValue = 6 };

// There is no 0 entry; the check box beside the list turns the expansion off instead.
constexpr const char* kExpandScales[] = {"-70", "-60", "-50", "-45", "-40", "-35", "-30", "-25",
                                         "-20", "-15", "-10", "-5",  "5",   "10",  "15",  "20",
                                         "25",  "30",  "35",  "40",  "45",  "50",  "60",  "70"};
constexpr const char* kRepairShares[] = {"10", "20", "25", "30", "40", "50"};
constexpr int kChineseLanguage = 2052;
// What the fill circles go back to without UserHighConfige.
constexpr double kFillCircleDefault = 2.5;

// Clears the list first, so items from the template or an earlier call do not remain. A control
// that is missing or is no combo box is skipped, since qobject_cast then gives null.
template <std::size_t N>
void FillList(const shell::TemplateDialog& dialog, int control, const char* const (&items)[N]) {
    if (auto* list = qobject_cast<QComboBox*>(dialog.GetDlgItem(control))) {
        list->clear();
        for (const char* item : items) list->addItem(QString::fromUtf8(item));
    }
}

// Both speed bounds start at 0, to be filled in by the user. The two scan pages differ in the two
// arguments: 40 and 30 for engraving, 15 and 40 for grade engraving.
ScanBand NewBand(double startVel, double ySpeed) {
    return {0.0, 0.0, {25.0, 0.0, startVel, 6000.0, ySpeed, 1000.0, 0.0, 0.0}};
}

}  // namespace

CEngraveOptionsDlg::CEngraveOptionsDlg(LaserEngraveTechnics& technics, QWidget* parent)
    : TechnicsDialog(
          kTemplate,
          {.okButton = kOkButton, .cancelButton = kCancelButton, .checkBeforeCompare = true, .cancelClearsFlag = true},
          parent),
      technics_(technics) {
    // With advanced options allowed, the technics stays untouched.
    if (AdvancedOptionsAllowed()) return;
    technics_.fillRadius = kFillCircleDefault;
    technics_.fillSpace = kFillCircleDefault;
    // Must come before the next line, which clears the value tested here. Resetting the radius and
    // spacing alone does not set the flag.
    if (technics_.fillCircles != 0) changeFlag = 2;
    technics_.fillCircles = 0;
}

std::vector<int> CEngraveOptionsDlg::LocalisedControls() const {
    return {407, 8099, kExpandScale, kAdvancedButton, kOkButton, kCancelButton};
}

std::vector<FieldBinding> CEngraveOptionsDlg::Bindings() {
    LaserEngraveTechnics& t = technics_;
    return {{{405}, &t.power},
            {{1063}, &t.speed},
            {{406}, &t.scanStep, Shown::Fixed, 5},
            {{407}, &t.twoDirections, Shown::Check},
            {{8099}, &t.blowGasType, Shown::Check},
            {{kExpandScale}, &t.expandPenWidth, Shown::Check},
            {{kScaleList}, &t.expandScale, Shown::ComboValue}};
}

// The scale list gets its items here because its binding shows a value picked from them.
void CEngraveOptionsDlg::ConnectControls() {
    FillList(*this, kScaleList, kExpandScales);
    OnClicked(*this, kExpandScale, [this] { UpdateControls(); });
    // Opens the advanced options on the same technics, so both dialogs work on one set of fields.
    OnClicked(*this, kAdvancedButton, [this] {
        CEngraveAdvancedDlg advanced(technics_, this);
        RunAdvanced(advanced);
    });
}

// Runs again after each click on the scale box, so the list can be used just while the box is
// checked.
void CEngraveOptionsDlg::UpdateControls() {
    EnableControl(*this, kScaleList, IsChecked(*this, kExpandScale));
    EnableControl(*this, kAdvancedButton, AdvancedOptionsAllowed());
}

MotionValues CEngraveOptionsDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Speed, values[kEngraveSpeedValue]}};
}

// Power and speed may be 0, but a scan step of 0 is refused.
bool CEngraveOptionsDlg::Acceptable(const FieldValues& values) const {
    return values[kEngravePowerValue] >= 0.0 && values[kEngraveSpeedValue] >= 0.0 && values[kScanStepValue] > 0.0;
}

CEngraveAdvancedDlg::CEngraveAdvancedDlg(LaserEngraveTechnics& technics, QWidget* parent)
    : TechnicsDialog(kTemplate, {}, parent), technics_(technics) {}

std::vector<FieldBinding> CEngraveAdvancedDlg::Bindings() {
    LaserEngraveTechnics& t = technics_;
    return {{{kFillCircle}, &t.fillCircles, Shown::Check},
            {{1011}, &t.fillRadius},
            {{1012}, &t.fillSpace},
            {{8030}, &t.fillType, Shown::Check},
            {{kPower2}, &t.power2}};
}

void CEngraveAdvancedDlg::ConnectControls() {
    OnClicked(*this, kFillCircle, [this] { UpdateControls(); });
}

// Radius, spacing and type matter just for fill circles, so they follow that box. The second power
// depends on the machine instead.
void CEngraveAdvancedDlg::UpdateControls() {
    const bool fill = IsChecked(*this, kFillCircle);
    for (int control : {1011, 1012, 8030}) EnableControl(*this, control, fill);
    EnableControl(*this, kPower2, SecondLaserAvailable());
}

CGradeEngraveOptionsDlg::CGradeEngraveOptionsDlg(LaserGradeEngraveTechnics& technics, QWidget* parent)
    : TechnicsDialog(
          kTemplate,
          {.okButton = kOkButton, .cancelButton = kCancelButton, .checkBeforeCompare = true, .cancelClearsFlag = true},
          parent),
      technics_(technics) {}

std::vector<int> CGradeEngraveOptionsDlg::LocalisedControls() const {
    return {407, 8099, kRepair, kOkButton, kCancelButton};
}

// GradeValue depends on this order; a binding added before the grade width moves it away from
// position 6.
std::vector<FieldBinding> CGradeEngraveOptionsDlg::Bindings() {
    LaserGradeEngraveTechnics& t = technics_;
    return {{{405}, &t.power},
            {{409}, &t.startPower},
            {{1063}, &t.speed},
            {{406}, &t.scanStep, Shown::Fixed, 5},
            {{407}, &t.twoDirections, Shown::Check},
            {{8099}, &t.blowGasType, Shown::Check},
            {{1017}, &t.gradeWidth, Shown::Fixed, 5},
            {{kRepair}, &t.needRepairGrade, Shown::Check},
            {{kRepairList}, &t.startRepairGrade, Shown::ComboValue, 0, 100.0}};
}

void CGradeEngraveOptionsDlg::ConnectControls() {
    FillList(*this, kRepairList, kRepairShares);
    OnClicked(*this, kRepair, [this] { UpdateControls(); });
    // The grade process type has no advanced options.
    if (QWidget* advanced = GetDlgItem(kAdvancedButton)) advanced->hide();
}

void CGradeEngraveOptionsDlg::UpdateControls() { EnableControl(*this, kRepairList, IsChecked(*this, kRepair)); }

MotionValues CGradeEngraveOptionsDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Speed, values[kGradeSpeedValue]}};
}

// Both powers and the speed may be 0; the grade width must be above 0. The scan step is not tested
// here.
bool CGradeEngraveOptionsDlg::Acceptable(const FieldValues& values) const {
    return values[kGradePowerValue] >= 0.0 && values[kStartPowerValue] >= 0.0 && values[kGradeSpeedValue] >= 0.0 &&
           values[kGradeWidthValue] > 0.0;
}

CScanBandDlg::CScanBandDlg(ScanBand& band, QWidget* parent) : TechnicsDialog(kTemplate, {}, parent), band_(band) {}

std::vector<FieldBinding> CScanBandDlg::Bindings() {
    ScanBandValues& v = band_.values;
    // The order matters twice: MotionValuesOf picks values by position, and RowCells lists a
    // band's values in the same order.
    const std::pair<int, double*> edits[] = {{1071, &band_.minSpeed}, {1053, &band_.maxSpeed}, {1072, &v.bufferLen},
                                             {1185, &v.changeDirGap}, {1042, &v.startVel},     {1187, &v.acc},
                                             {427, &v.ySpeed},        {507, &v.yAcc},          {513, &v.offsetX},
                                             {514, &v.offsetY}};
    std::vector<FieldBinding> bindings;
    // All ten edits share one format, so the loop adds it and the table above holds just control
    // and field.
    for (const auto& [control, field] : edits) bindings.push_back({{control}, field, Shown::Fixed, 5});
    return bindings;
}

// A band's speeds from its lower bound (0: from standstill) to its top, its scan start speed and
// acceleration, its step speed and acceleration (0: the table's).
MotionValues CScanBandDlg::MotionValuesOf(const FieldValues& values) const {
    // Positions 2 and 3, the buffer length and direction gap, and 8 and 9, the offsets, are left
    // out because they are neither speeds nor accelerations.
    return {{MotionValue::SpeedOrZero, values[0]}, {MotionValue::Speed, values[1]},
            {MotionValue::SpeedOrZero, values[4]}, {MotionValue::Acceleration, values[5]},
            {MotionValue::Speed, values[6]},       {MotionValue::AccelerationOrZero, values[7]}};
}

// Pages keep a reference to their profile, so it has to be a static object and not a temporary.
const ScanPageProfile CEngraveParamPage::kProfile{LaserEngraveTechnics::kParameterPageTemplate,
                                                  403,
                                                  218,
                                                  {404, 1009, 1151, 1020, kScanBandColumnsText, 5, kLaserOutputCaption},
                                                  NewBand(40.0, 30.0),
                                                  false};
const ScanPageProfile CGradeEngraveParamPage::kProfile{
    LaserGradeEngraveTechnics::kParameterPageTemplate,
    607,
    605,
    {608, 602, 604, 603, kScanBandColumnsText, 5, kLaserOutputCaption},
    NewBand(15.0, 40.0),
    true};

// The editor receives the technics' own bands and the profile's new band; its controls are set up
// later, by Create in ConnectControls.
ScanParamPage::ScanParamPage(ScanTechnics& technics, const ScanPageProfile& profile, QWidget* parent)
    : TechnicsPage(profile.templateNumber, kLaserOutputCaption, parent), technics_(technics), profile_(profile),
      bands_(*this, profile.bands, technics.bands, profile.newBand) {}

std::vector<int> ScanParamPage::LocalisedControls() const {
    return {profile_.bands.add, profile_.bands.remove, profile_.bands.modify};
}

// The direction is stored as a list index: 0 for down to up, 1 for up to down, and 2 for the empty
// item of the grade page. Reordering the items would change the meaning of saved settings.
std::vector<FieldBinding> ScanParamPage::Bindings() {
    return {{{profile_.frequency}, &technics_.frequency, Shown::Integer},
            {{profile_.direction}, &technics_.scanDirection, Shown::ComboIndex}};
}

// Fills the direction list, then lets the resource manager replace the texts. The items must exist
// before that call; the stored index does not depend on the language.
void ScanParamPage::ConnectControls() {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(profile_.direction))) {
        list->clear();
        // The language file may give other texts (LocalizeListItems below).
        if (win::SystemLanguageId() == kChineseLanguage)
            list->addItems({QStringLiteral("从下到上"), QStringLiteral("从上到下")});
        else
            list->addItems({QStringLiteral("Down To Up"), QStringLiteral("Up To Down")});
        if (profile_.emptyDirection) list->addItem(QString());
        if (g_ResourceManager) g_ResourceManager->LocalizeListItems(this, TemplateNumber(), profile_.direction);
    }
    bands_.Create();
}

// Reading comes first, so that the fields and the band list show the program settings and not
// older values.
void ScanParamPage::LoadPage() {
    technics_.ReadGlobalSettings();
    ShowFields(*this, Bindings());
    bands_.Refresh();
}

// Returns 0 with nothing stored when a field cannot be taken, else 1. Bands that do not join bring
// a warning but do not stop the save. StoreFields must precede the write, which would otherwise
// save the old frequency and direction.
int ScanParamPage::SavePage() {
    const std::vector<FieldBinding> bindings = Bindings();
    const std::optional<FieldValues> values = TakeOrComplain(bindings);
    if (!values) return 0;
    if (!RowsJoin(technics_.bands)) ShowWarning(this, kScanBandErrorText, kLaserOutputCaption);
    StoreFields(bindings, *values);
    technics_.WriteGlobalSettings();
    return 1;
}

}  // namespace technics::dialogs

namespace technics {

// Lists the values in the order of CScanBandDlg::Bindings, so cells and edits correspond.
std::vector<double> RowCells(const ScanBand& band) {
    const ScanBandValues& v = band.values;
    return {band.minSpeed, band.maxSpeed, v.bufferLen, v.changeDirGap, v.startVel,
            v.acc,         v.ySpeed,      v.yAcc,      v.offsetX,      v.offsetY};
}

// The caption is unused: the band dialog takes none, but the row editor calls this function with
// the same arguments for each row type.
void RunRowDialog(ScanBand& band, int, QWidget* parent) {
    dialogs::CScanBandDlg dialog(band, parent);
    dialog.DoModal();
}

}  // namespace technics
