/*
 * Resizes the selection from two typed sizes. OnClickBody measures the selection's box, passes its
 * sizes to the dialog as text, and turns the text that comes back into two factors for
 * ScaleObjectsWithUndo. SetSizes and SetEditable must run before Ask, because OnInitDialog fills
 * the controls from their values; after OK TakeNewSizes copies the edits back, and GetScale reads
 * only those copies.
 */
#include "commands/draw/transform/SetSelectedElementSizeCmd.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/TransformSupport.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kScaleDialog = 128;
constexpr int kCurrentWidthEdit = 233;
constexpr int kCurrentHeightEdit = 238;
constexpr int kNewWidthEdit = 239;
constexpr int kNewHeightEdit = 241;
constexpr int kKeepWidthButton = 243;
constexpr int kKeepHeightButton = 245;
constexpr int kLabels[] = {306, 309, 307, 311};

constexpr double kShownRounding = 1e-7;
// A current size below this is a line's thickness: no proportion can be taken from it.
constexpr double kSmallestSize = 1e-6;

double Number(const std::string& text) { return shell::ParseDouble(text); }

void SetWidgetText(QWidget* widget, const std::string& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(QString::fromStdString(text));
}

}  // namespace

// The small addition lifts a half that may be stored just below its decimal value: 1.00005 becomes
// 1.0000501 and shows as 1.0001. A size of 0.00004 still shows as 0.0000, which the dialog then
// treats as zero.
std::string ShownSize(double size) { return shell::FormatFixed(size + kShownRounding, 4); }

// ---- The dialog ----------------------------------------------------------------------------------

CScaleOptionsDlg::CScaleOptionsDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kScaleDialog, parent) {}

// One text starts both fields, so a size the operator leaves alone divides out to a factor of
// exactly 1 in GetScale, although the text is rounded.
void CScaleOptionsDlg::SetSizes(const std::string& width, const std::string& height) {
    currentWidth_ = newWidth_ = width;
    currentHeight_ = newHeight_ = height;
}

bool CScaleOptionsDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kScaleDialog);
        for (int control : kLabels) g_ResourceManager->LocalizeControl(this, kScaleDialog, control);
        for (int control : {kOkButton, kCancelButton}) g_ResourceManager->LocalizeControl(this, kScaleDialog, control);
    }
    newWidthEdit_ = qobject_cast<QLineEdit*>(GetDlgItem(kNewWidthEdit));
    newHeightEdit_ = qobject_cast<QLineEdit*>(GetDlgItem(kNewHeightEdit));
    for (int control : {kCurrentWidthEdit, kCurrentHeightEdit})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(control))) edit->setReadOnly(true);
    SetWidgetText(GetDlgItem(kCurrentWidthEdit), currentWidth_);
    SetWidgetText(GetDlgItem(kCurrentHeightEdit), currentHeight_);
    SetWidgetText(newWidthEdit_, newWidth_);
    SetWidgetText(newHeightEdit_, newHeight_);
    // OK stays enabled for a locked selection, so OnClickBody has to test Editable again after the
    // dialog.
    for (int control : {kNewWidthEdit, kNewHeightEdit, kKeepWidthButton, kKeepHeightButton})
        if (QWidget* widget = GetDlgItem(control)) widget->setEnabled(editable_);

    const auto connectButton = [this](int control, void (CScaleOptionsDlg::*slot)()) {
        if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(control)))
            connect(button, &QPushButton::clicked, this, slot);
    };
    connectButton(kKeepWidthButton, &CScaleOptionsDlg::OnKeepWidthProportion);
    connectButton(kKeepHeightButton, &CScaleOptionsDlg::OnKeepHeightProportion);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

// Takes the proportion from the shown texts: with a current size of 40 by 20 and a new height of
// 30, the new width is 30 / 20 * 40 = 60.0000. A current height shown as 0.0000 stops at the
// guard, which prevents a division by zero and leaves the new width as typed.
void CScaleOptionsDlg::OnKeepWidthProportion() {
    const double height = Number(currentHeight_);
    if (!editable_ || height < kSmallestSize) return;
    const double width = Number(TextOf(newHeightEdit_)) / height * Number(currentWidth_);
    SetWidgetText(newWidthEdit_, shell::FormatFixed(width, 4));
}

void CScaleOptionsDlg::OnKeepHeightProportion() {
    const double width = Number(currentWidth_);
    if (!editable_ || width < kSmallestSize) return;
    const double height = Number(TextOf(newWidthEdit_)) / width * Number(currentHeight_);
    SetWidgetText(newHeightEdit_, shell::FormatFixed(height, 4));
}

void CScaleOptionsDlg::TakeNewSizes() {
    newWidth_ = TextOf(newWidthEdit_);
    newHeight_ = TextOf(newHeightEdit_);
}

bool CScaleOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return false;
    if (ui::RunModal(*this) != IDOK) return false;
    TakeNewSizes();
    return true;
}

void CScaleOptionsDlg::GetScale(double* xFactor, double* yFactor) const {
    *xFactor = 1.0;
    *yFactor = 1.0;
    const double width = Number(currentWidth_);
    const double height = Number(currentHeight_);
    if (width != 0) *xFactor = Number(newWidth_) / width;
    if (height != 0) *yFactor = Number(newHeight_) / height;
}

// ---- The command ---------------------------------------------------------------------------------

HRESULT SetSelectedElementSizeCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && !SelectedIdsOf(application_.Get()).empty() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SetSelectedElementSizeCmd::OnClickBody() {
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    // The box is measured once, before the dialog opens, and its centre is used after it closes,
    // so the scaling is about the centre of the box whose sizes were shown.
    const auto box = SelectionBoxOf(app);
    if (!box) return S_OK;

    CScaleOptionsDlg dialog(QApplication::activeWindow());
    dialog.SetEditable(IsSelectionUnlocked(app) != 0);
    dialog.SetSizes(ShownSize(box->Width()), ShownSize(box->Height()));
    if (!dialog.Ask() || !dialog.Editable()) return S_OK;
    double xFactor = 1, yFactor = 1;
    dialog.GetScale(&xFactor, &yFactor);
    // A factor of 0 is refused by the scaling itself, with nothing changed or recorded.
    ChangeSelectionAndRedraw(
        app, [&] { return ScaleObjectsWithUndo(app, box->CentreX(), box->CentreY(), xFactor, yFactor) != 0; });
    return S_OK;
}

}  // namespace kestrix
