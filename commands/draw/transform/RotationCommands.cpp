/*
 * Rotates the selection about a centre, either once by a typed angle or interactively with a tool
 * that keeps its centre between rotations. SimpleRotationCmd uses the centre of the selection box
 * and is done after one question. RotationElementCmd hands that centre to a rotation feedback,
 * which then holds the current centre: the mouse handlers drive the feedback, and the dialog and
 * arrow keys read the centre back from it. Angles are passed to RotateObjectsWithUndo in degrees,
 * so the drag's radians are converted first.
 */
#include "commands/draw/transform/RotationCommands.h"

#include <QLineEdit>
#include <QPushButton>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/TransformSupport.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kAngleDialog = 121;
constexpr int kRotationAngleLabel = 215;
constexpr int kAngleEdit = 220;

// Degrees per arrow key release; twenty fine steps make one plain step.
constexpr double kArrowStep = 1.0;
constexpr double kFineArrowStep = 0.05;

}  // namespace

// ---- The angle dialog ----------------------------------------------------------------------------

CRotateAngleDlg::CRotateAngleDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kAngleDialog, parent) {}

bool CRotateAngleDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kAngleDialog);
        for (int control : {kRotationAngleLabel, kOkButton, kCancelButton})
            g_ResourceManager->LocalizeControl(this, kAngleDialog, control);
    }
    angleEdit_ = qobject_cast<QLineEdit*>(GetDlgItem(kAngleEdit));
    // An OK without typing therefore means an angle of zero, not a cancel.
    if (angleEdit_) angleEdit_->setText(QStringLiteral("0.0"));
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kCancelButton)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

// An empty result means cancelled or not created, which callers must tell from a real angle of 0:
// they skip the rotation for the former and perform it for the latter.
std::optional<double> CRotateAngleDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return angleEdit_ ? shell::ParseDouble(angleEdit_->text().toStdString()) : 0.0;
}

std::optional<double> AskRotationAngle(IZvApplication* app) {
    CRotateAngleDlg dialog(ViewWidgetOf(app));
    return dialog.Ask();
}

// One object on a locked layer disables the rotation of the whole selection.
bool RotationEnabled(IZvApplication* app) {
    const IdList ids = SelectedIdsOf(app);
    return !ids.empty() && !HasObjectOnLockedLayer(app, ids);
}

// ---- SimpleRotationCmd ---------------------------------------------------------------------------

HRESULT SimpleRotationCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && RotationEnabled(application_.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT SimpleRotationCmd::OnClickBody() {
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    const auto box = SelectionBoxOf(app);
    // Without a box there is no centre to turn about, so the operator is not asked for an angle.
    if (!box) return S_OK;
    const auto angle = AskRotationAngle(app);
    if (!angle) return S_OK;
    RotateObjectsWithUndo(app, box->CentreX(), box->CentreY(), *angle);
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

// ---- RotationElementCmd --------------------------------------------------------------------------

HRESULT RotationElementCmd::FinalConstruct() {
    return com::GuardCall([&] {
        // Made once with the command and kept between drags, because it carries the centre from
        // one rotation to the next.
        feedback_ = CreateCoreObject<IRotationFeedback>(CLSID_RotationFeedback);
        return S_OK;
    });
}

HRESULT RotationElementCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && RotationEnabled(application_.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT RotationElementCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(currentCursor_), pVal);
}

// The centre and display are set before the angle is asked, so after Cancel the mouse and the
// arrow keys still have a centre to work with.
HRESULT RotationElementCmd::OnClickBody() {
    if (!application_ || !RotationEnabled(application_.Get())) return S_OK;
    IZvApplication* app = application_.Get();
    const auto box = SelectionBoxOf(app);
    if (!box) return S_OK;
    // The feedback keeps this very point and moves it when the operator drags the centre.
    const auto centre = NewPoint({box->CentreX(), box->CentreY()});
    Call(feedback_, &IRotationFeedback::SetRotatePoint, centre.Get());
    Call(feedback_, &IRotationFeedback::SetDisplay, DisplayOf(app).Get());
    Call(feedback_, &IRotationFeedback::Refresh, OLE_HANDLE{0});
    if (const auto angle = AskRotationAngle(app)) RotateAboutCentre(*angle);
    return S_OK;
}

// Asks the feedback for the centre instead of taking the box centre again, since the operator may
// have dragged it; without a centre nothing is rotated.
void RotationElementCmd::RotateAboutCentre(double angleDegrees) {
    com::ComPtr<IUxGePoint2d> centre;
    Call(feedback_, &IRotationFeedback::GetRotatePoint, centre.Put());
    if (!centre) return;
    const ge::Point2d at = Coordinates(centre.Get());
    RotateObjectsWithUndo(application_.Get(), at.x, at.y, angleDegrees);
    Call(ViewOf(application_.Get()), &IUxView::Refresh);
}

HRESULT RotationElementCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    const auto point = NewPoint(MapPointOf(application_.Get(), X, Y));
    Call(feedback_, &IRotationFeedback::SetDisplay, DisplayOf(application_.Get()).Get());
    Call(feedback_, &IRotationFeedback::Start, static_cast<ISet*>(nullptr), point.Get());
    return S_OK;
}

HRESULT RotationElementCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    const auto point = NewPoint(MapPointOf(application_.Get(), X, Y));
    Call(feedback_, &IRotationFeedback::MoveTo, point.Get());
    VARIANT_BOOL overCentre = VARIANT_FALSE;
    // Asked after MoveTo so that the answer fits the new pointer position; CursorBody later
    // returns the cursor stored here.
    Call(feedback_, &IRotationFeedback::GetIsMoveOperate, &overCentre);
    currentCursor_ = overCentre ? kRotateCentreCursor : kRotateTurnCursor;
    return S_OK;
}

HRESULT RotationElementCmd::OnMouseUpBody(LONG, LONG, LONG X, LONG Y) {
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    double x0 = 0, y0 = 0, radians = 0;
    VARIANT_BOOL rotated = VARIANT_FALSE;
    Call(feedback_, &IRotationFeedback::Stop, &x0, &y0, &radians, &rotated);
    // A release that turned nothing ends here, without an undo step or a redraw.
    if (!rotated) return S_OK;
    const ge::Point2d release = MapPointOf(app, X, Y);
    // Must be taken before the rotation: the redraw needs the old extent as well as the new one.
    const auto before = SelectionExtentOf(app);
    // A quarter turn arrives as about 1.5708 and goes on as 90.
    RotateObjectsWithUndo(app, x0, y0, radians * kDegreesPerRadian);
    const auto after = SelectionExtentOf(app);
    if (!after) return S_OK;
    // The rubber line ran out to the pointer: the redrawn area reaches it too.
    Call(after, &IUxGeBound2d::ExpandBound, release.x, release.y);
    RedrawSelectionChange(app, before.Get(), after.Get());
    return S_OK;
}

HRESULT RotationElementCmd::OnKeyUpBody(LONG keyCode, LONG) {
    if (!application_) return S_OK;
    switch (keyCode) {
    case VK_SPACE:
        if (const auto angle = AskRotationAngle(application_.Get())) RotateAboutCentre(*angle);
        break;
    case VK_UP:
    case VK_DOWN: {
        const double step = IsControlHeld() ? kFineArrowStep : kArrowStep;
        // Up turns by 1 and Down by -1; with Ctrl held they turn by 0.05 and -0.05.
        RotateAboutCentre(keyCode == VK_UP ? step : -step);
        break;
    }
    default:
        break;
    }
    return S_OK;
}

HRESULT RotationElementCmd::RefreshBody(OLE_HANDLE hdc) {
    Call(feedback_, &IRotationFeedback::Refresh, hdc);
    return S_OK;
}

}  // namespace kestrix
