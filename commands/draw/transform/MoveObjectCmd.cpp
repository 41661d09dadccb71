/*
 * Moves the selection by typed distances or to a typed position, and remembers the typed values
 * between runs. OnClickBody fills the dialog from the settings, waits for the modal answer, writes
 * the accepted values back, converts an absolute position into a distance and passes that to the
 * undoable move. The dialog reads its controls twice, once in OnOK to decide whether it may close
 * and again in Ask to deliver the values. MoveObjectEnabled judges the selection by kind of
 * geometry alone and leaves locked layers to the move itself.
 */
#include "commands/draw/transform/MoveObjectCmd.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/TransformSupport.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kMoveDialog = 467;
constexpr int kXLabel = 280;
constexpr int kYLabel = 282;
constexpr int kXEdit = 1031;
constexpr int kYEdit = 1034;
constexpr int kAbsoluteBox = 1029;

constexpr const char* kMoveObjectSection = "MoveObject";

// Absent entries give distances of 0 and the relative mode, so a first run opens with a move that
// changes nothing.
MoveRequest ReadSettings() {
    const auto& settings = LibrarySettings();
    MoveRequest values;
    values.xLen = shell::ParseDouble(settings.ReadProfileString(kMoveObjectSection, "XLen", "0.0"));
    values.yLen = shell::ParseDouble(settings.ReadProfileString(kMoveObjectSection, "YLen", "0.0"));
    // Read as a number and truncated, so "1.0" counts as set.
    values.absolute =
        static_cast<int32_t>(shell::ParseDouble(settings.ReadProfileString(kMoveObjectSection, "AbsValue", "0"))) != 0;
    return values;
}

void WriteSettings(const MoveRequest& values) {
    const auto& settings = LibrarySettings();
    settings.WriteProfileDouble(kMoveObjectSection, "XLen", values.xLen);
    settings.WriteProfileDouble(kMoveObjectSection, "YLen", values.yLen);
    settings.WriteProfileInt(kMoveObjectSection, "AbsValue", values.absolute ? 1 : 0);
}

}  // namespace

// ---- The dialog ----------------------------------------------------------------------------------

CMoveObjectDlg::CMoveObjectDlg(const MoveRequest& values, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kMoveDialog, parent), values_(values) {}

// The lookups give null for a control that the template lacks or that is of another class, so the
// members are tested before use here and in ReadControls.
bool CMoveObjectDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kMoveDialog);
        for (int control : {kXLabel, kYLabel, kOkButton, kCancelButton, kAbsoluteBox})
            g_ResourceManager->LocalizeControl(this, kMoveDialog, control);
    }
    xEdit_ = qobject_cast<QLineEdit*>(GetDlgItem(kXEdit));
    yEdit_ = qobject_cast<QLineEdit*>(GetDlgItem(kYEdit));
    absoluteBox_ = qobject_cast<QCheckBox*>(GetDlgItem(kAbsoluteBox));
    if (xEdit_) xEdit_->setText(DoubleText(values_.xLen));
    if (yEdit_) yEdit_->setText(DoubleText(values_.yLen));
    if (absoluteBox_) absoluteBox_->setChecked(values_.absolute);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

// Both numbers must parse before anything is returned, so a caller never gets one typed value
// paired with a default.
std::optional<MoveRequest> CMoveObjectDlg::ReadControls() const {
    MoveRequest values;
    const auto x = ReadTypedNumber(xEdit_ ? xEdit_->text().toStdString() : std::string());
    const auto y = ReadTypedNumber(yEdit_ ? yEdit_->text().toStdString() : std::string());
    if (!x || !y) return std::nullopt;
    values.xLen = *x;
    values.yLen = *y;
    values.absolute = absoluteBox_ && absoluteBox_->isChecked();
    return values;
}

void CMoveObjectDlg::OnOK() {
    if (!ReadControls()) {
        // ReadControls has failed, so when x holds a number the refusal must concern y; with both
        // wrong, x is reported first.
        RefuseNumberField(this, xEdit_ && !ReadTypedNumber(xEdit_->text().toStdString()) ? xEdit_ : yEdit_);
        return;
    }
    done(IDOK);
}

std::optional<MoveRequest> CMoveObjectDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return ReadControls();
}

// ---- The command ---------------------------------------------------------------------------------

bool MoveObjectEnabled(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    for (LONG id : SelectedIdsOf(app)) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        UXDBTYPE kind = UxDbGeometryType;
        Call(entity, &IUxDbEntity::get_type, &kind);
        if (kind != UxDbGeometryType) continue;
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        if (!geometry) continue;
        const UXGEOTYPE geometryKind = KindOf(geometry.Get());
        // Half-open range over the enumeration: it depends on the order of the UXGEOTYPE values,
        // and a kind added between the two ends would enable the command.
        if (geometryKind >= UxPointEnt2dType && geometryKind < UxEnvelopeType) return true;
    }
    return false;
}

HRESULT MoveObjectCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && MoveObjectEnabled(application_.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT MoveObjectCmd::OnClickBody() {
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    const IdList ids = SelectedIdsOf(app);
    if (ids.empty()) return S_OK;

    CMoveObjectDlg dialog(ReadSettings(), nullptr);
    const auto values = dialog.Ask();
    if (!values) return S_OK;
    // Saved before the move is tried, so the values come back next time even when the move is
    // refused.
    WriteSettings(*values);

    double dx = values->xLen, dy = values->yLen;
    if (values->absolute) {
        const auto box = SelectionBoxOf(app);
        if (!box) return S_OK;
        // With the selection's left edge at 120 and 100 typed, dx is -20; the lower edge gives dy
        // in the same way.
        dx = values->xLen - box->xMin;
        dy = values->yLen - box->yMin;
    }
    // MoveObjectsWithUndo refuses a locked object as a whole: nothing moves, nothing is recorded.
    ChangeSelectionAndRedraw(app, [&] { return MoveObjectsWithUndo(app, ids, dx, dy, TRUE, ChangeType_MoveGeo) != 0; });
    return S_OK;
}

}  // namespace kestrix
