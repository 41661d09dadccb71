/*
 * Shows the lead settings in a modal dialog and hands them to ApplyLeadOptions for the selected
 * paths. The values live as texts and small numbers in values_: they start from the settings file,
 * are overlaid by the first suitable selected path, go to the controls through ShowControls and
 * come back through TakeControls. A handler that changes values_ must take the controls first, or
 * text typed since then is lost. Calculate and the two type lists decide which fields can be
 * edited, and Apply checks the texts before it uses them.
 */
#include "commands/machining/LeadInOutOptionsDlg.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadDialogControls.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

using namespace lead_dialog;

constexpr int kOptionDecimals = 2;

// The controls Calculate enables and disables.
constexpr int kValueControls[] = {1036, 1183, 1030, 1038, 1188, 1186, 1052, 465, 1050, 1051, 1185};

// Localisation steps of the template in their order: a control's text, or a list's items.
struct LocaliseStep {
    int control;
    bool list;
};
constexpr LocaliseStep kLocaliseSteps[] = {{1044, false}, {1036, true}, {459, false},  {1046, false},
                                           {1045, false}, {1038, true}, {462, false},  {1047, false},
                                           {1052, false}, {465, true},  {1050, false}, {1051, false},
                                           {1032, false}, {464, false}, {IDOK, false}, {IDCANCEL, false}};

// Rewrites a number with two decimals, so "2.0" reads "2.00".
std::string Fixed(std::string_view text) { return shell::FormatFixed(shell::ParseDouble(text), kOptionDecimals); }

// An integer stored as text, read as a real and cut toward zero.
int32_t Truncated(std::string_view text) {
    // Casting a real outside the int32 range is undefined, so such values, and those that are not
    // finite, give 0. "-1.00" gives -1 and "0.9" gives 0.
    const double value = shell::ParseDouble(text);
    return std::isfinite(value) && std::fabs(value) < 2147483648.0 ? static_cast<int32_t>(value) : 0;
}

QString ControlText(const shell::TemplateDialog& dialog, int number) {
    QWidget* control = dialog.GetDlgItem(number);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return {};
}

}  // namespace

CLeadInOutOptionsDlg::CLeadInOutOptionsDlg(QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

int CLeadInOutOptionsDlg::DoModal() {
    if (!IsCreated() && !Create()) return IDCANCEL;
    return ui::RunModal(*this);
}

bool CLeadInOutOptionsDlg::OnInitDialog() {
    const bool chinese = win::SystemLanguageId() == shell::kChineseLanguage;
    // The position in the list is the stored value: 0 is an arc and 1 a line, and LeadLineBuilder
    // tests for 0, so the order must not change with the language. The lists are filled before
    // ShowControls, because Select clears the selection for an index the list does not have.
    inTypes_ = FilledList(*this, kInTypeList,
                          chinese ? std::initializer_list<const char*>{"圆弧", "直线"}
                                  : std::initializer_list<const char*>{"Arc", "Line"});
    outTypes_ = FilledList(*this, kOutTypeList,
                           chinese ? std::initializer_list<const char*>{"圆弧", "直线"}
                                   : std::initializer_list<const char*>{"Arc", "Line"});
    directions_ = FilledList(
        *this, kDirectionList,
        chinese ? std::initializer_list<const char*>{"右", "左"} : std::initializer_list<const char*>{"Right", "Left"});
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (const LocaliseStep& step : kLocaliseSteps) {
            if (step.list)
                g_ResourceManager->LocalizeListItems(this, kTemplate, step.control);
            else
                g_ResourceManager->LocalizeControl(this, kTemplate, step.control);
        }
    }
    // ReadSelectedPath overwrites just the values the path has attributes for, so the defaults
    // must be read before it. The direction is kept apart, since the default and the path encode
    // it differently.
    int16_t startDirection = 0;
    ReadDefaults(startDirection);
    int16_t direction = 0;
    if (!ReadSelectedPath(direction)) {
        // Apply stores the list's selection (1 for Left); -1 is how Left was stored before.
        direction = startDirection == 1 || startDirection == -1 ? 1 : 0;
    }
    values_.direction = direction;
    ShowControls();
    // A null entry stands for Apply: OnApply returns bool and does not fit the void member
    // pointer.
    const std::pair<int, void (CLeadInOutOptionsDlg::*)()> handlers[] = {
        {kCopyButton, &CLeadInOutOptionsDlg::OnCopyInToOut},
        {kCalculateBox, &CLeadInOutOptionsDlg::OnCalculate},
        {kApplyButton, nullptr},
        {IDOK, &CLeadInOutOptionsDlg::OnOK}};
    for (const auto& [number, handler] : handlers) {
        QAbstractButton* button = ButtonOf(*this, number);
        if (!button) continue;
        if (handler)
            QObject::connect(button, &QAbstractButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
        else
            QObject::connect(button, &QAbstractButton::clicked, this, [this] { OnApply(); });
    }
    if (QAbstractButton* cancel = ButtonOf(*this, IDCANCEL))
        QObject::connect(cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    // The activated signal reports the operator's choice and not setCurrentIndex, so code that
    // selects an entry must call the type handlers itself, as the calls below and OnCopyInToOut
    // do.
    for (auto [list, handler] : {std::pair{inTypes_, &CLeadInOutOptionsDlg::OnSelchangeInType},
                                 std::pair{outTypes_, &CLeadInOutOptionsDlg::OnSelchangeOutType}})
        if (list)
            QObject::connect(list, &QComboBox::activated, this, [this, handler = handler] { (this->*handler)(); });
    OnSelchangeInType();
    OnSelchangeOutType();
    // Runs last because it has the final word: with Calculate off it locks the length fields that
    // the two calls above have opened.
    OnCalculate();
    return true;
}

void CLeadInOutOptionsDlg::ReadDefaults(int16_t& startDirection) {
    // The texts come back in the order of this list and are taken by position below, so an entry
    // added anywhere but at the end shifts the indexes.
    const shell::IniRead reads[] = {
        {kLeadOptionsSection, "InType", "0"},          {kLeadOptionsSection, "InLineLength", "2.0"},
        {kLeadOptionsSection, "InAngle", "90"},        {kLeadOptionsSection, "OutType", "0"},
        {kLeadOptionsSection, "OutLineLength", "2.0"}, {kLeadOptionsSection, "OutAngle", "90"},
        {kLeadOptionsSection, "StartDirType", "0"},    {kLeadOptionsSection, "CloseType", "0"},
        {kLeadOptionsSection, "OverLapLength", "0.0"}, {kLeadOptionsSection, "Valid", "0"}};
    const std::vector<std::string> text = LibrarySettings().ReadProfileStrings(reads);
    values_.inType = static_cast<int16_t>(shell::ParseInt(text[0]));
    values_.inLength = Fixed(text[1]);
    values_.inAngle = Fixed(text[2]);
    values_.outType = static_cast<int16_t>(shell::ParseInt(text[3]));
    values_.outLength = Fixed(text[4]);
    values_.outAngle = Fixed(text[5]);
    startDirection = static_cast<int16_t>(shell::ParseInt(text[6]));
    values_.closing = shell::ParseInt(text[7]);
    values_.overlap = Fixed(text[8]);
    values_.calculate = shell::ParseInt(text[9]);
}

bool CLeadInOutOptionsDlg::ReadSelectedPath(int16_t& direction) {
    if (!application) return false;
    const auto shapes = ShapeTableOf(application.Get());
    // The first suitable path wins and the rest of the selection is not looked at; an empty
    // selection answers false and leaves the defaults.
    for (LONG id : SelectedIds(SelectionOf(application.Get()).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto technics = entity ? entity.As<ITechnicsProp>() : nullptr;
        // Texts and pictures carry no lead data; plain graphics contours get the defaults.
        if (!technics || IsPlainGraphics(entity.Get())) continue;
        VARIANT_BOOL along = VARIANT_TRUE;
        Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
        com::ComPtr<IExternAttrib> attributes;
        Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
        int32_t n = 0;
        VisitLeadAttributes(attributes.Get(), [&](std::string_view name, std::string_view value) {
            const std::pair<const char*, std::string*> texts[] = {{"Lead_fInLength", &values_.inLength},
                                                                  {"Lead_fInAngle", &values_.inAngle},
                                                                  {"Lead_fOutLength", &values_.outLength},
                                                                  {"Lead_fOutAngle", &values_.outAngle}};
            for (const auto& [key, text] : texts)
                if (IsLeadKey(name, key)) *text = std::string(value);
            if (IsLeadKey(name, "Lead_Valid")) values_.calculate = shell::ParseInt(value);
            if (IsLeadKey(name, "Lead_nInType")) values_.inType = static_cast<int16_t>(shell::ParseInt(value));
            if (IsLeadKey(name, "Lead_nOutType")) values_.outType = static_cast<int16_t>(shell::ParseInt(value));
            // Kept until the attributes are read, because the side also depends on the direction
            // of travel.
            if (IsLeadKey(name, "Lead_nStartDir")) n = Truncated(value);
            if (IsLeadKey(name, "Lead_fOverLapLength")) {
                // The sign chooses the side: a gap of 0.5 is stored as -0.50.
                values_.closing = shell::ParseDouble(value) < 0.0 ? 1 : 0;
                values_.overlap = std::string(value);
            }
        });
        // The stored side is turned round for a path run against its geometry: 1 along and -1
        // against both give Left (1), while 0 and the other pairs give Right (0).
        const int32_t m = along != VARIANT_FALSE ? n : -n;
        direction = m == 1 ? 1 : 0;
        return true;
    }
    return false;
}

// Texts are copied as typed, without a check, and a list without a selection gives -1;
// AcceptNumber does the checking when Apply runs.
void CLeadInOutOptionsDlg::TakeControls() {
    values_.calculate = Checked(*this, kCalculateBox);
    values_.inType = Selection(inTypes_);
    values_.inLength = TextOf(*this, kInLengthEdit);
    values_.inAngle = TextOf(*this, kInAngleEdit);
    values_.outType = Selection(outTypes_);
    values_.outLength = TextOf(*this, kOutLengthEdit);
    values_.outAngle = TextOf(*this, kOutAngleEdit);
    values_.direction = Selection(directions_);
    values_.closing = Checked(*this, kLeftSpaceRadio) ? 1 : 0;
    values_.overlap = TextOf(*this, kOverlapEdit);
}

void CLeadInOutOptionsDlg::ShowControls() {
    Check(*this, kCalculateBox, values_.calculate);
    Select(inTypes_, values_.inType);
    ShowText(*this, kInLengthEdit, values_.inLength);
    ShowText(*this, kInAngleEdit, values_.inAngle);
    Select(outTypes_, values_.outType);
    ShowText(*this, kOutLengthEdit, values_.outLength);
    ShowText(*this, kOutAngleEdit, values_.outAngle);
    Select(directions_, values_.direction);
    // A closing of 1 is the gap; other numbers from the settings file show as overlap.
    Check(*this, values_.closing == 1 ? kLeftSpaceRadio : kOverlapRadio, 1);
    ShowText(*this, kOverlapEdit, values_.overlap);
}

void CLeadInOutOptionsDlg::OnSelchangeInType() {
    Enable(*this, kInLengthEdit, true);
    // Arc locks the angle field; a list without a selection (-1) leaves it open.
    Enable(*this, kInAngleEdit, Selection(inTypes_) != 0);
}

void CLeadInOutOptionsDlg::OnSelchangeOutType() {
    Enable(*this, kOutLengthEdit, true);
    Enable(*this, kOutAngleEdit, Selection(outTypes_) != 0);
}

void CLeadInOutOptionsDlg::OnCopyInToOut() {
    // Takes what was typed first, since ShowControls rewrites the fields from values_. A typed
    // lead-in length of 3 stays "3" there and becomes "3.00" on the lead-out side.
    TakeControls();
    values_.outType = values_.inType;
    values_.outLength = Fixed(values_.inLength);
    values_.outAngle = Fixed(values_.inAngle);
    ShowControls();
    OnSelchangeOutType();
}

void CLeadInOutOptionsDlg::OnCalculate() {
    const bool on = Checked(*this, kCalculateBox) != 0;
    // This opens the angle fields too, so the type handlers run afterwards to lock them again for
    // Arc. With Calculate off they must not run, as they would open the length fields.
    for (int control : kValueControls) Enable(*this, control, on);
    if (!on) return;
    OnSelchangeInType();
    OnSelchangeOutType();
}

bool CLeadInOutOptionsDlg::AcceptNumber(int edit, int label) {
    if (ReadTypedNumber(TextOf(*this, edit))) return true;
    // The field is named by its caption without the closing colon, plain or full-width, because
    // the message adds its own.
    QString name = ControlText(*this, label).trimmed();
    while (name.endsWith(':') || name.endsWith(QChar(0xFF1A))) name.chop(1);
    MessageBox(this, name + ": " + QString::fromStdString(LibraryString(kEnterNumberText)), windowTitle(),
               MB_OK | MB_ICONINFORMATION);
    if (QLineEdit* field = EditOf(*this, edit)) {
        // Focused and selected, so that the next typing replaces the refused text.
        field->setFocus();
        field->selectAll();
    }
    return false;
}

bool CLeadInOutOptionsDlg::OnApply() {
    TakeControls();
    // With Calculate off the fields are locked and could not be corrected, so they are not
    // checked.
    if (values_.calculate != 0) {
        // The texts go into the settings file as typed, so each must be a number first.
        const std::pair<int, int> fields[] = {{kInLengthEdit, 459},
                                              {kInAngleEdit, 1046},
                                              {kOutLengthEdit, 462},
                                              {kOutAngleEdit, 1047},
                                              {kOverlapEdit, values_.closing == 1 ? kLeftSpaceRadio : kOverlapRadio}};
        // Stops at the first refused field, so at most one message appears per Apply.
        for (const auto& [edit, label] : fields)
            if (!AcceptNumber(edit, label)) return false;
    }
    // A failing core call ends the Apply with its error info set; it never leaves the dialog.
    return SUCCEEDED(com::GuardCall([&] { return ApplyLeadOptions(application.Get(), values_), S_OK; }));
}

void CLeadInOutOptionsDlg::OnOK() {
    // The dialog stays open when a text is refused or the core call fails.
    if (OnApply()) done(IDOK);
}

}  // namespace kestrix
