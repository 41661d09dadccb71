/*
 * Moves the lead parameters between one shared AutoLeadParameters object and the controls of two
 * modal dialogs. OnInitDialog fills the lists first, localises them, then shows the values and
 * only afterwards connects the signals. TakeControls copies the controls into members, and Store,
 * which runs only when the dialog ends with OK, converts those copies and writes them to the
 * parameters. The main dialog opens the advanced one on the same object, so both edit the same
 * values.
 */
#include "commands/machining/AutoLeadOptionsDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>

#include "commands/base/library/KestrixModule.h"
#include "commands/machining/LeadDialogControls.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

using namespace lead_dialog;

// Numbers reach the parameters through their text, so OK stores what this many decimals can show:
// a value of 0.004 appears as 0.00 and is stored as 0 even when nobody touched the field.
constexpr int kLeadDecimals = 2;
constexpr int kMainDialogTexts[] = {1041, 1038, 1039, 1046, 1044, 1048, 1045,
                                    1050, 1051, 1060, 1061, 1069, IDOK, IDCANCEL};
constexpr int kAdvancedDialogTexts[] = {1063, 1049, 1053, 256, 1055, 1056, 1067, 1066, IDOK, IDCANCEL};

// Both dialogs call this after filling their lists and before selecting an entry. Without a
// resource manager the texts stay as the template and FilledList gave them.
void LocalizeTemplate(QWidget* dialog, int number, std::span<const int> controls, std::initializer_list<int> lists) {
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(dialog, number);
    for (int control : controls) g_ResourceManager->LocalizeControl(dialog, number, control);
    for (int list : lists) g_ResourceManager->LocalizeListItems(dialog, number, list);
}

// The OK and Cancel buttons end the dialog with their own code; the caller acts on it.
void ConnectCloseButtons(shell::TemplateDialog& dialog) {
    for (int button : {IDOK, IDCANCEL})
        if (auto* push = qobject_cast<QPushButton*>(dialog.GetDlgItem(button)))
            QObject::connect(push, &QPushButton::clicked, &dialog, [&dialog, button] { dialog.done(button); });
}

// Runs the dialog modally; `store` takes its values over after OK. Answers the dialog's result.
int RunStoringOnOk(shell::TemplateDialog& dialog, const std::function<void()>& store) {
    // A dialog that is already created is run as it is. A failed creation counts as Cancel, so the
    // parameters keep their values.
    if (!dialog.IsCreated() && !dialog.Create()) return IDCANCEL;
    // The dialog object outlives the modal loop, so Store can still read its controls after the
    // loop has ended.
    const int answer = ui::RunModal(dialog);
    if (answer == IDOK) store();
    return answer;
}

}  // namespace

// ---- Advanced options ----

CAutoLeadAdvancedDlg::CAutoLeadAdvancedDlg(AutoLeadParameters& parameters, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), parameters_(parameters) {}

bool CAutoLeadAdvancedDlg::OnInitDialog() {
    corners_ = FilledList(*this, kCornerList, {"直角", "圆角"});
    LocalizeTemplate(this, kTemplate, kAdvancedDialogTexts, {kCornerList});
    startAtCorner_ = parameters_.autoAdjustStartPos;
    startAtMidLine_ = parameters_.autoAdjustStartPosToMidLine;
    checkData_ = parameters_.autoCheckDataRight;
    checkIntersect_ = parameters_.autoCheckIntersect;
    width_ = shell::FormatFixed(parameters_.knifeGapOffset, kLeadDecimals);
    ShowControls();
    Select(corners_, parameters_.offsetType);
    if (QAbstractButton* corner = ButtonOf(*this, kStartAtCornerBox))
        QObject::connect(corner, &QAbstractButton::clicked, this, [this] {
            // The controls are read before they are shown again. Without this, ShowControls would
            // write the old copies back and lose a width typed since the dialog opened.
            TakeControls();
            ShowControls();
        });
    ConnectCloseButtons(*this);
    return true;
}

void CAutoLeadAdvancedDlg::TakeControls() {
    startAtCorner_ = Checked(*this, kStartAtCornerBox);
    startAtMidLine_ = Checked(*this, kStartAtMidLineBox);
    checkData_ = Checked(*this, kCheckDataBox);
    checkIntersect_ = Checked(*this, kCheckIntersectBox);
    width_ = TextOf(*this, kWidthEdit);
}

void CAutoLeadAdvancedDlg::ShowControls() {
    Check(*this, kStartAtCornerBox, startAtCorner_);
    Check(*this, kStartAtMidLineBox, startAtMidLine_);
    Check(*this, kCheckDataBox, checkData_);
    Check(*this, kCheckIntersectBox, checkIntersect_);
    ShowText(*this, kWidthEdit, width_);
    // The middle-of-line start is only offered together with the corner start. Disabling the box
    // leaves its tick as it is, so Store writes startAtMidLine_ even while the box is greyed.
    Enable(*this, kStartAtMidLineBox, startAtCorner_ != 0);
}

void CAutoLeadAdvancedDlg::Store() {
    TakeControls();
    parameters_.autoAdjustStartPos = startAtCorner_;
    parameters_.autoAdjustStartPosToMidLine = startAtMidLine_;
    // The corner type has no member copy as the other values do; it is read straight from the
    // list.
    parameters_.offsetType = Selection(corners_);
    parameters_.knifeGapOffset = shell::ParseDouble(width_);
    parameters_.autoCheckDataRight = checkData_;
    parameters_.autoCheckIntersect = checkIntersect_;
    accepted = 1;
}

int CAutoLeadAdvancedDlg::DoModal() {
    return RunStoringOnOk(*this, [this] { Store(); });
}

// ---- Import line and export line Options ----

CAutoLeadOptionsDlg::CAutoLeadOptionsDlg(AutoLeadParameters& parameters, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), parameters_(parameters) {}

bool CAutoLeadOptionsDlg::OnInitDialog() {
    inTypes_ = FilledList(*this, kInTypeList, {"圆弧", "直线"});
    outTypes_ = FilledList(*this, kOutTypeList, {"圆弧", "直线"});
    cutTypes_ = FilledList(*this, kCutTypeList, {"阴切", "阳切"});
    LocalizeTemplate(this, kTemplate, kMainDialogTexts, {kInTypeList, kOutTypeList, kCutTypeList});
    Select(inTypes_, parameters_.inLeadLineType);
    Select(outTypes_, parameters_.outLeadLineType);
    Select(cutTypes_, parameters_.reserveBlockType);
    const std::pair<int, double> values[] = {{kInLengthEdit, parameters_.inLeadLineLength},
                                             {kInAngleEdit, parameters_.inLeadLineAngle},
                                             {kOutLengthEdit, parameters_.outLeadLineLength},
                                             {kOutAngleEdit, parameters_.outLeadLineAngle},
                                             {kOverlapEdit, parameters_.overLapLength}};
    for (const auto& [edit, value] : values) ShowText(*this, edit, shell::FormatFixed(value, kLeadDecimals));
    // The choice follows the sign of the shown text, not of the parameter: 1.50 selects "Overlap",
    // while -1.50 and 0.00 select "Left space". A parameter of 0.004 shows as 0.00 and therefore
    // also gives "Left space".
    overlapChoice_ = shell::ParseDouble(TextOf(*this, kOverlapEdit)) > 0.0 ? 0 : 1;
    Check(*this, overlapChoice_ == 0 ? kOverlapRadio : kLeftSpaceRadio, 1);
    // Entry 0 of both type lists is the arc and entry 1 the straight line; the angle can be edited
    // for the line only. EnableAngles applies the same rule when the selection changes.
    Enable(*this, kInAngleEdit, parameters_.inLeadLineType != 0);
    Enable(*this, kOutAngleEdit, parameters_.outLeadLineType != 0);
    // Connected after the initial Select calls, so filling the dialog does not run the handler on
    // half-initialised controls.
    for (QComboBox* list : {inTypes_, outTypes_})
        if (list)
            QObject::connect(list, &QComboBox::currentIndexChanged, this, [this] {
                TakeControls();
                EnableAngles();
            });
    if (QAbstractButton* advanced = ButtonOf(*this, kAdvancedButton))
        QObject::connect(advanced, &QAbstractButton::clicked, this, [this] { RunAdvanced(); });
    ConnectCloseButtons(*this);
    return true;
}

void CAutoLeadOptionsDlg::TakeControls() {
    inLength_ = TextOf(*this, kInLengthEdit);
    inAngle_ = TextOf(*this, kInAngleEdit);
    outLength_ = TextOf(*this, kOutLengthEdit);
    outAngle_ = TextOf(*this, kOutAngleEdit);
    overlap_ = TextOf(*this, kOverlapEdit);
    // With neither radio button checked, overlapChoice_ keeps its earlier value.
    if (Checked(*this, kOverlapRadio)) overlapChoice_ = 0;
    if (Checked(*this, kLeftSpaceRadio)) overlapChoice_ = 1;
}

void CAutoLeadOptionsDlg::EnableAngles() {
    Enable(*this, kInAngleEdit, Selection(inTypes_) == 1);
    Enable(*this, kOutAngleEdit, Selection(outTypes_) == 1);
}

// OK in the advanced dialog changes the shared parameters at once, and a later Cancel here does
// not take that back. The flag is overwritten in both directions: a second visit that ends with
// Cancel sets it to 0 again, while OK of this dialog sets it to 1 in Store.
void CAutoLeadOptionsDlg::RunAdvanced() {
    CAutoLeadAdvancedDlg advanced(parameters_, this);
    advanced.DoModal();
    accepted = advanced.accepted;
}

void CAutoLeadOptionsDlg::Store() {
    TakeControls();
    parameters_.inLeadLineType = Selection(inTypes_);
    parameters_.outLeadLineType = Selection(outTypes_);
    parameters_.reserveBlockType = Selection(cutTypes_);
    parameters_.inLeadLineLength = shell::ParseDouble(inLength_);
    parameters_.inLeadLineAngle = shell::ParseDouble(inAngle_);
    parameters_.outLeadLineLength = shell::ParseDouble(outLength_);
    parameters_.outLeadLineAngle = shell::ParseDouble(outAngle_);
    // The radio button alone decides the sign, whatever sign was typed: 1.5 or -1.5 is stored as
    // 1.5 for "Overlap" and as -1.5 for "Left space". OnInitDialog reads that sign back the next
    // time.
    const double overlap = std::fabs(shell::ParseDouble(overlap_));
    parameters_.overLapLength = overlapChoice_ == 0 ? overlap : -overlap;
    accepted = 1;
}

int CAutoLeadOptionsDlg::DoModal() {
    return RunStoringOnOk(*this, [this] { Store(); });
}

}  // namespace kestrix
