/*
 * Shifts the table origin while the drawing's coordinates stay as they are, by a mouse drag or
 * through a modeless dialog. A press starts a feedback with the table's rectangle, moves update
 * it, and the release takes its offset and adds it to the origin; a move or release without a
 * running feedback does nothing. The dialog works from an anchor point of the drawing's bound and
 * puts the table where that anchor gets the typed position. Both read the origin from the view's
 * background each time and keep no copy of their own.
 */
#include "commands/draw/transform/MoveTableCmd.h"

#include <QLabel>
#include <optional>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/ZoomCommands.h"
#include "core/interfaces/BackGroundInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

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
    Call(bound, &IUxGeBound2d::get, &box.x1, &box.x2, &box.y1, &box.y2);
    return box;
}

// An empty result means a drawing without a bound; Refresh passes it on to ShowPosition, and Apply
// then does nothing.
std::optional<std::pair<double, double>> AnchorOfDrawing(IZvApplication* app, LONG anchor) {
    const auto box = DrawingArrayBound(app);
    if (!box) return std::nullopt;
    return AnchorPointOf(anchor, box->x1, box->x2, box->y1, box->y2);
}

}  // namespace

// ---- The dialog -------------------------------------------------------------------------------------

CMoveTableDlg::CMoveTableDlg(IZvApplication* app, QWidget* parent) : AnchorPositionDialog(app, kTemplate, parent) {}

bool CMoveTableDlg::OnInitDialog() {
    InitAnchorControls({});
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kPositionLabel)))
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CenterWindow();
    return true;
}

void CMoveTableDlg::Refresh() {
    anchorButtons_.Check(anchor_);
    const ge::Point2d origin = TableOrigin(TableOf(app_.Get()).Get());
    auto anchor = AnchorOfDrawing(app_.Get(), anchor_);
    // The shown position is the anchor minus the origin: an anchor at x 150 over an origin at 100
    // reads 50.
    if (anchor) *anchor = {anchor->first - origin.x, anchor->second - origin.y};
    ShowPosition(anchor, 2);
}

void CMoveTableDlg::Apply() {
    IZvApplication* app = app_.Get();
    const auto anchor = AnchorOfDrawing(app, anchor_);
    if (!anchor) return;
    const auto [x, y] = TypedPosition();
    // Solves the same relation for the origin: to make an anchor at 150 read 20, the origin goes
    // to 130.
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
    Call(table_, &IUxGeBound2d::set, origin.x, origin.x + width, origin.y, origin.y + height);
    const auto start = NewPoint(MapPointOf(app, X, Y));
    // A second press before the release keeps the running feedback and its start point.
    if (!feedback_) {
        auto feedback = CreateCoreObject<IMoveFeedback>(CLSID_MoveFeedback);
        Call(feedback, &IMoveFeedback::Start, DisplayOf(app).Get(), QueryCore<IUxGeEntity2d>(table_).Get(),
             start.Get());
        feedback_ = std::move(feedback);
    }
    if (dialog_) dialog_->Refresh();
    return S_OK;
}

HRESULT MoveTableCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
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
    // Stop comes first and hands back the moved rectangle, which is not needed here: the offset
    // alone places the table.
    Call(feedback, &IMoveFeedback::Stop, moved.Put());
    double dx = 0, dy = 0;
    Call(feedback, &IMoveFeedback::GetCurrentOffset, &dx, &dy);
    const auto table = TableOf(app);
    const ge::Point2d origin = TableOrigin(table.Get());
    // The origin is read again at the release, so the offset adds to its current value: 100 with a
    // drag of 15 becomes 115.
    Call(table, &IBackGround::SetOrignPosition, origin.x + dx, origin.y + dy);
    RefreshView(app);
    return S_OK;
}

HRESULT MoveTableCmd::OnKeyDownBody(LONG keyCode, LONG) {
    if (keyCode == VK_SPACE && application_) OpenDialog();
    return S_OK;
}

void MoveTableCmd::OpenDialog() {
    if (!dialog_) {
        // The unique_ptr frees the dialog if Create fails; after release the QPointer follows it,
        // and it is deleted by its parent window or by the tool's destructor, whichever comes
        // first.
        auto dialog = std::make_unique<CMoveTableDlg>(application_.Get(), ViewWidgetOf(application_.Get()));
        if (!dialog->Create()) return;
        dialog_ = dialog.release();
        dialog_->show();
        dialog_->CenterWindow();
    } else if (!dialog_->isVisible()) {
        dialog_->show();
    }
    // Runs for a new, a reshown and an already visible window alike, since the origin may have
    // changed since the last display.
    dialog_->Refresh();
}

}  // namespace kestrix
