/*
 * Fills the window's boxes from the current selection and writes typed values back to it.
 * OnInitDialog looks up the boxes and connects the buttons; after that, anchor_ and the texts in
 * the boxes are all that links a Refresh to a later Apply. Both read the selection anew, so no
 * object is held in between. Apply writes the array values first and measures the selection
 * afterwards, because the move starts from the anchor as it lies then.
 */
#include "commands/draw/MoveDataOptionsDlg.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <span>
#include <string>

#include "app/shell/settings/NumberText.h"
#include "commands/base/CommandHelpers.h"
#include "commands/base/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/SelectCommand.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

constexpr int kMovePositionLabel = 360;
// The controls localised besides the anchor buttons, in the order the window asks for them.
constexpr int kLocalisedBefore[] = {246};
// These numbers include the position label and the Apply and Close buttons; the position and array
// boxes are left out, since their text is data.
constexpr int kLocalisedAfter[] = {360, 373, 1191, 247, 361, 362, 363, 364, 365, 374};
// The anchor buttons in the order they are localised: by columns.
constexpr int kAnchorsByColumn[] = {379, 385, 388, 381, 375, 389, 384, 387, 390};
constexpr int kDecimals = 4;

// Indexes into arrayBoxes_, in the order of kArrayBoxes. The four spacings must stay together and
// in this order, because RefreshArray reaches them as kRowOffset + index.
enum ArrayBox { kRows, kColumns, kRowOffset, kColumnOffset, kRowShift, kColumnShift };

std::string Fixed(double value) { return shell::FormatFixed(value, kDecimals); }

struct DataBox {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// The bound must not be null; both callers test it first.
DataBox DataBoxOf(IUxGeBound2d* bound) {
    DataBox box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// The selection's bound, or null while nothing is selected.
com::ComPtr<IUxGeBound2d> BoundOfSelection(ISelection* selection) {
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    com::ComPtr<IUxGeBound2d> bound;
    // GetBound can leave the pointer null even for a non-empty selection, so callers test the
    // bound and not the count.
    if (count > 0) Call(selection, &ISelection::GetBound, bound.Put());
    return bound;
}

// The one selected object; null unless exactly one is selected and the drawing holds it.
com::ComPtr<IUxDbEntity> SingleSelectedObject(IZvApplication* app) {
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() != 1) return {};
    return FindEntity(ShapeTableOf(app).Get(), selected.front());
}

}  // namespace

CMoveDataOptionsDlg::CMoveDataOptionsDlg(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), app_(app) {
    // A tool window beside the drawing: it never takes the focus away from the view as it opens.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
}

// A control that is missing or is no line edit leaves a null pointer in its place, which is why
// EnableArray tests each box.
bool CMoveDataOptionsDlg::OnInitDialog() {
    Localize();
    positionX_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionX));
    positionY_ = qobject_cast<QLineEdit*>(GetDlgItem(kPositionY));
    for (size_t index = 0; index < kArrayBoxes.size(); ++index)
        arrayBoxes_[index] = qobject_cast<QLineEdit*>(GetDlgItem(kArrayBoxes[index]));
    ConnectControls();
    CenterWindow();
    return true;
}

void CMoveDataOptionsDlg::Localize() {
    // Without a resource manager the window keeps the texts of its template.
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kTemplate);
    for (const auto& controls : {std::span<const int>(kLocalisedBefore), std::span<const int>(kAnchorsByColumn),
                                 std::span<const int>(kLocalisedAfter)}) {
        for (int control : controls) g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
}

void CMoveDataOptionsDlg::ConnectControls() {
    anchorButtons_.Attach(*this, [this](int anchor) { Guarded([&] { OnAnchorClicked(static_cast<short>(anchor)); }); });
    // Each button id is paired with the method it runs, so that one loop connects them all. Close
    // runs reject, which hides the window.
    const std::pair<int, void (CMoveDataOptionsDlg::*)()> buttons[] = {
        {kRefreshButton, &CMoveDataOptionsDlg::Refresh},
        {kApplyButton, &CMoveDataOptionsDlg::Apply},
        {kCloseButton, &CMoveDataOptionsDlg::reject},
    };
    for (const auto& button : buttons) {
        // A structured binding cannot be captured before clang 16.
        const auto handler = button.second;
        // Passing this as the context object makes Qt drop the connection when the window is
        // destroyed.
        if (auto* widget = qobject_cast<QAbstractButton*>(GetDlgItem(button.first)))
            connect(widget, &QAbstractButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    }
}

// The handlers return nothing, so the wrapper supplies the S_OK that GuardCall expects back from
// what it runs.
template <class Body>
void CMoveDataOptionsDlg::Guarded(Body&& body) {
    com::GuardCall([&] {
        body();
        return S_OK;
    });
}

void CMoveDataOptionsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is the window's OK, whichever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting hides the window and applies nothing: typed values reach the selection only
        // through the Apply button.
        accept();
        return;
    }
    shell::TemplateDialog::keyPressEvent(event);
}

// Refresh and Close are not in the list, so the user can still update or leave the window while
// nothing is selected.
void CMoveDataOptionsDlg::EnablePosition(bool enable) {
    for (int control : {kMovePositionLabel, kPositionX, kPositionY, kApplyButton})
        if (QWidget* widget = GetDlgItem(control)) widget->setEnabled(enable);
    anchorButtons_.Enable(enable);
}

void CMoveDataOptionsDlg::EnableArray(bool enable) {
    for (QLineEdit* box : arrayBoxes_)
        if (box) box->setEnabled(enable);
}

void CMoveDataOptionsDlg::Refresh() {
    anchorButtons_.Check(anchor_);
    RefreshPosition();
    RefreshArray();
}

// Changes which anchor counts, but leaves the position boxes alone. An Apply straight after it
// moves the newly chosen anchor to the numbers already shown; Refresh shows where that anchor lies
// now.
void CMoveDataOptionsDlg::OnAnchorClicked(short anchor) {
    anchor_ = anchor;
    anchorButtons_.Check(anchor_);
}

void CMoveDataOptionsDlg::RefreshPosition() {
    const auto bound = BoundOfSelection(SelectionOf(app_.Get()).Get());
    if (!bound) {
        EnablePosition(false);
        SetText(positionX_, "0");
        SetText(positionY_, "0");
        return;
    }
    EnablePosition(true);
    const DataBox box = DataBoxOf(bound.Get());
    const auto point = AnchorPointOf(anchor_, box.xMin, box.xMax, box.yMin, box.yMax);
    // An anchor number without a point leaves the old texts standing.
    if (!point) return;
    SetText(positionX_, Fixed(point->first));
    SetText(positionY_, Fixed(point->second));
}

void CMoveDataOptionsDlg::RefreshArray() {
    const auto entity = SingleSelectedObject(app_.Get());
    EnableArray(static_cast<bool>(entity));
    // Without a single object the boxes are disabled but keep their last texts.
    if (!entity) return;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    // An object that is no array shows as 1 by 1, whatever row and column counts it stores. Its
    // spacings are read and shown all the same.
    LONG rows = 1, columns = 1;
    double spacings[4] = {};
    Call(entity, &IUxDbEntity::get_IsArray, &isArray);
    if (isArray != VARIANT_FALSE) {
        Call(entity, &IUxDbEntity::get_Row, &rows);
        Call(entity, &IUxDbEntity::get_Column, &columns);
    }
    // The order follows the enum from kRowOffset on: row offset, column offset, row shift, column
    // shift.
    Call(entity, &IUxDbEntity::get_RowOffset, &spacings[0]);
    Call(entity, &IUxDbEntity::get_ColumnOffset, &spacings[1]);
    Call(entity, &IUxDbEntity::get_OffsetCWRow, &spacings[2]);
    Call(entity, &IUxDbEntity::get_OffsetCWCol, &spacings[3]);
    SetText(arrayBoxes_[kRows], std::to_string(rows));
    SetText(arrayBoxes_[kColumns], std::to_string(columns));
    for (int index = 0; index < 4; ++index) SetText(arrayBoxes_[kRowOffset + index], Fixed(spacings[index]));
}

void CMoveDataOptionsDlg::Apply() {
    IZvApplication* app = app_.Get();
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    // This test stands before the first write, so that a refused selection keeps its array values
    // as well as its place.
    if (selected.empty() || HasObjectOnLockedLayer(app, selected)) return;
    // Taken before anything changes, since the redraw at the end must also cover the area that the
    // objects leave.
    const auto before = SelectionExtent(app);
    if (const auto entity = SingleSelectedObject(app)) ApplyArray(entity.Get());

    // Objects that draw nothing (all on hidden layers) have no anchor to place.
    const auto bound = BoundOfSelection(SelectionOf(app).Get());
    // A single object has its new array values by now; only the move is left out.
    if (!bound) return;
    const DataBox box = DataBoxOf(bound.Get());
    const auto anchor = AnchorPointOf(anchor_, box.xMin, box.xMax, box.yMin, box.yMax);
    if (!anchor) return;
    // The move is the typed position minus the present one. With the anchor at (20, 10) and 25 and
    // 4 typed, dx is 5 and dy is -6. An empty box reads as 0 and so sends the anchor to that axis.
    const double dx = shell::ParseDouble(TextOf(positionX_)) - anchor->first;
    const double dy = shell::ParseDouble(TextOf(positionY_)) - anchor->second;
    MoveObjectsWithUndo(app, selected, dx, dy, TRUE, 1);
    // The selection tool's RefreshAll is not asked here.
    RefreshSelectionArea(app, before.Get(), SelectionExtent(app).Get(), false);
}

// Writes without asking about locked layers; Apply has done so before the call. The boxes are
// parsed one by one between the writes, so a failed write leaves the earlier ones in place.
void CMoveDataOptionsDlg::ApplyArray(IUxDbEntity* entity) {
    const LONG rows = std::max<LONG>(1, shell::ParseInt(TextOf(arrayBoxes_[kRows])));
    const LONG columns = std::max<LONG>(1, shell::ParseInt(TextOf(arrayBoxes_[kColumns])));
    const auto spacing = [&](ArrayBox box) { return shell::ParseDouble(TextOf(arrayBoxes_[box])); };
    Call(entity, &IUxDbEntity::put_Row, rows);
    Call(entity, &IUxDbEntity::put_Column, columns);
    Call(entity, &IUxDbEntity::put_RowOffset, spacing(kRowOffset));
    Call(entity, &IUxDbEntity::put_ColumnOffset, spacing(kColumnOffset));
    Call(entity, &IUxDbEntity::put_OffsetCWCol, spacing(kColumnShift));
    Call(entity, &IUxDbEntity::put_OffsetCWRow, spacing(kRowShift));
    // The flag follows from the counts: 1 by 4 makes an array, 1 by 1 ends it. RefreshArray then
    // shows 1 by 1 for a cleared flag, which agrees with the counts stored here.
    Call(entity, &IUxDbEntity::put_IsArray, rows > 1 || columns > 1 ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace kestrix
