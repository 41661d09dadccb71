/*
 * Moves the origin of the view's background table, either by dragging its outline or by typing
 * where an anchor of the drawing should lie on it. Both ways end in SetOrignPosition and a refresh
 * of the view, and the drawing's objects keep their coordinates. In a drag, feedback_ marks the
 * state: the press sets it, moves pass through it, and the release takes it away and adds its
 * offset to the origin. The dialog computes the origin from the anchor and the typed numbers
 * instead.
 */
#include "commands/draw/MoveTableCmd.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <string>

#include "app/shell/settings/NumberText.h"
#include "commands/base/CoreGeometryAccess.h"
#include "commands/base/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/ZoomCommands.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

// The controls localised besides the title, in the order the window asks for them.
constexpr int kLocalised[] = {246, 379, 385, 388, 381, 375, 389, 384, 387, 390, 360, 373};

// Asked for anew at each use; neither the dialog nor the tool keeps the table between calls.
com::ComPtr<IBackGround> TableOf(IZvApplication* app) {
    com::ComPtr<IBackGround> table;
    Call(ViewOf(app), &IUxView::GetBackGround, table.Put());
    return table;
}

ge::Point2d TableOrigin(IBackGround* table) {
    ge::Point2d origin;
    Call(table, &IBackGround::GetOrignPosition, &origin.x, &origin.y);
    return origin;
}

// The drawing's array bound: the data with its array copies; none without data.
std::optional<MapWindow> DrawingArrayBound(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(MapOf(app), &IUxMap::GetArrayBound, bound.Put());
    if (!bound) return std::nullopt;
    MapWindow box;
    // The bound reports both x values before the y values, so the fields are passed as x1, x2, y1,
    // y2.
    Call(bound, &IUxGeBound2d::get, &box.x1, &box.x2, &box.y1, &box.y2);
    return box;
}

// Gives nothing when the drawing has no data or the anchor number has no point; callers treat both
// cases alike.
std::optional<std::pair<double, double>> AnchorOfDrawing(IZvApplication* app, LONG anchor) {
    const auto box = DrawingArrayBound(app);
    if (!box) return std::nullopt;
    return AnchorPointOf(anchor, box->x1, box->x2, box->y1, box->y2);
}

// A missing box counts as 0, the same as a position typed as 0.
double NumberIn(const QLineEdit* edit) { return edit ? shell::ParseDouble(edit->text().toStdString()) : 0.0; }

}  // namespace

// ---- The dialog -------------------------------------------------------------------------------------

CMoveTableDlg::CMoveTableDlg(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app) {
    // Modeless, so that the table can still be dragged in the view while the window is open.
    setModal(false);
}

bool CMoveTableDlg::OnInitDialog() {
    Localize();
    positionX_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionX));
    positionY_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionY));
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kPositionLabel)))
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ConnectControls();
    CenterWindow();
    return true;
}

void CMoveTableDlg::Localize() {
    // With no resource manager the template's own texts stay.
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kTemplate);
    for (int control : kLocalised) g_ResourceManager->LocalizeControl(this, kTemplate, control);
}

void CMoveTableDlg::ConnectControls() {
    anchorButtons_.Attach(*this, [this](int anchor) { Guarded([&] { OnAnchorClicked(anchor); }); });
    if (auto* refresh = qobject_cast<QAbstractButton*>(GetDlgItem(kRefreshButton)))
        connect(refresh, &QAbstractButton::clicked, this, [this] { Guarded([&] { Refresh(); }); });
    if (auto* apply = qobject_cast<QAbstractButton*>(GetDlgItem(kApplyButton)))
        connect(apply, &QAbstractButton::clicked, this, [this] { Guarded([&] { Apply(); }); });
}

// A failed core call ends the step with its error information left for the host; nothing is
// thrown into the window's event loop.
template <class Body>
void CMoveTableDlg::Guarded(Body&& body) {
    // The handlers give no result of their own, so S_OK is returned once the body has run through.
    com::GuardCall([&] {
        body();
        return S_OK;
    });
}

// The Refresh button stays usable, since it is the way back once the drawing has data again.
void CMoveTableDlg::EnableControls(bool enable) {
    for (int control : {kPositionLabel, kPositionX, kPositionY, kApplyButton})
        if (QWidget* widget = GetDlgItem(control)) widget->setEnabled(enable);
    anchorButtons_.Enable(enable);
}

// Shows the anchor relative to the table's origin, not in map coordinates. With the anchor at
// (120, 80) and the origin at (100, 50), the boxes read 20.00 and 30.00.
void CMoveTableDlg::Refresh() {
    anchorButtons_.Check(anchor_);
    const ge::Point2d origin = TableOrigin(TableOf(app_.Get()).Get());
    const auto anchor = AnchorOfDrawing(app_.Get(), anchor_);
    EnableControls(anchor.has_value());
    if (!anchor) {
        SetText(positionX_, "0");
        SetText(positionY_, "0");
        return;
    }
    SetText(positionX_, shell::FormatFixed(anchor->first - origin.x, 2));
    SetText(positionY_, shell::FormatFixed(anchor->second - origin.y, 2));
}

// The position texts stay as they are, so Apply would place the new anchor at the old numbers
// until Refresh is run.
void CMoveTableDlg::OnAnchorClicked(LONG anchor) {
    anchor_ = anchor;
    anchorButtons_.Check(anchor_);
}

void CMoveTableDlg::Apply() {
    IZvApplication* app = app_.Get();
    const auto anchor = AnchorOfDrawing(app, anchor_);
    // The drawing may have lost its data since the last Refresh enabled the button, so the anchor
    // is looked up and tested again.
    if (!anchor) return;
    const double x = NumberIn(positionX_);
    const double y = NumberIn(positionY_);
    // Solves "anchor minus origin equals typed position" for the origin. With the anchor at (120,
    // 80) and 5 and 10 typed, the origin goes to (115, 70): the table moves under data that stays
    // put. The old origin plays no part, so applying the same numbers twice changes nothing more.
    Call(TableOf(app), &IBackGround::SetOrignPosition, anchor->first - x, anchor->second - y);
    Call(MapOf(app), &IUxMap::FireMapChanged, ChangeType_MapModify);
    RefreshView(app);
}

// ---- The tool -------------------------------------------------------------------------------------

MoveTableCmd::~MoveTableCmd() { delete dialog_.data(); }

HRESULT MoveTableCmd::OnClickBody() {
    if (dialog_) dialog_->Refresh();
    return S_OK;
}

// The button is not looked at, so a press of any button starts the drag.
HRESULT MoveTableCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto table = TableOf(app);
    const ge::Point2d origin = TableOrigin(table.Get());
    LONG width = 0, height = 0;
    Call(table, &IBackGround::get_BackWidth, &width);
    Call(table, &IBackGround::get_BackHeight, &height);
    // The rectangle from the origin as its lower-left corner, whatever the table's placement.
    if (!table_) table_ = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    // The one bound object is set again at each press, so the outline starts from the table's
    // present origin and size.
    Call(table_, &IUxGeBound2d::set, origin.x, origin.x + width, origin.y, origin.y + height);
    const auto start = NewPoint(MapPointOf(app, X, Y));
    // A second button pressed during a drag keeps the running feedback and its starting point.
    if (!feedback_) {
        auto feedback = CreateCoreObject<IMoveFeedback>(CLSID_MoveFeedback);
        Call(feedback, &IMoveFeedback::Start, DisplayOf(app).Get(), QueryCore<IUxGeEntity2d>(table_).Get(),
             start.Get());
        // Stored only after Start has succeeded. If Start fails, feedback_ stays null, and the
        // moves and the release that follow do nothing.
        feedback_ = std::move(feedback);
    }
    if (dialog_) dialog_->Refresh();
    return S_OK;
}

HRESULT MoveTableCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    // Moves without a pressed button arrive here too; without a feedback there is nothing to drag.
    if (!feedback_ || !application_) return S_OK;
    Call(feedback_, &IMoveFeedback::MoveTo, NewPoint(MapPointOf(application_.Get(), X, Y)).Get());
    return S_OK;
}

HRESULT MoveTableCmd::OnMouseUpBody(LONG, LONG, LONG, LONG) {
    // The feedback goes with this release, whatever happens to the steps below.
    const com::ComPtr<IMoveFeedback> feedback = std::move(feedback_);
    if (!feedback || !application_) return S_OK;
    IZvApplication* app = application_.Get();
    com::ComPtr<IUxGeEntity2d> moved;
    // The moved outline is received but not used; the offset asked for next is what shifts the
    // table.
    Call(feedback, &IMoveFeedback::Stop, moved.Put());
    double dx = 0, dy = 0;
    Call(feedback, &IMoveFeedback::GetCurrentOffset, &dx, &dy);
    const auto table = TableOf(app);
    const ge::Point2d origin = TableOrigin(table.Get());
    // The offset is added to the origin as read at the release: (100, 50) dragged by (5, -3) gives
    // (105, 47).
    Call(table, &IBackGround::SetOrignPosition, origin.x + dx, origin.y + dy);
    RefreshView(app);
    return S_OK;
}

HRESULT MoveTableCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (keyCode == VK_SPACE && application_) OpenDialog();
    return S_OK;
}

// Builds the window at the first use and afterwards shows the same one again, so the chosen anchor
// survives closing it. It is refreshed on every successful path, even when already visible.
void MoveTableCmd::OpenDialog() {
    if (!dialog_) {
        auto dialog = std::make_unique<CMoveTableDlg>(application_.Get(), ViewWidgetOf(application_.Get()));
        // On failure the unique_ptr frees the window and dialog_ stays null, so the next press of
        // the space bar tries again.
        if (!dialog->Create()) return;
        dialog_ = dialog.release();
        dialog_->show();
        dialog_->CenterWindow();
    } else if (!dialog_->isVisible()) {
        dialog_->show();
    }
    dialog_->Refresh();
}

}  // namespace kestrix
