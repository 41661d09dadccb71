#include "commands/draw/select/MoveDataOptionsDlg.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/select/SelectCommand.h"
#include "core/base/DrawingCopies.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The controls localised after those the move windows share, in the order the window asks for them.
constexpr int kMoreLocalised[] = {1191, 247, 361, 362, 363, 364, 365, 374};
constexpr int kDecimals = 4;

enum ArrayBox { kRows, kColumns, kRowOffset, kColumnOffset, kRowShift, kColumnShift };

struct DataBox {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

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
    : AnchorPositionDialog(app, kTemplate, parent) {
    // A tool window beside the drawing: it never takes the focus away from the view as it opens.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

bool CMoveDataOptionsDlg::OnInitDialog() {
    InitAnchorControls(kMoreLocalised);
    for (size_t index = 0; index < kArrayBoxes.size(); ++index)
        arrayBoxes_[index] = qobject_cast<QLineEdit*>(GetDlgItem(kArrayBoxes[index]));
    ConnectButton(kCloseButton, [this] { reject(); });
    CenterWindow();
    return true;
}

void CMoveDataOptionsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter is the window's OK, whichever control has the focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    shell::TemplateDialog::keyPressEvent(event);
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

void CMoveDataOptionsDlg::RefreshPosition() {
    std::optional<std::pair<double, double>> point;
    if (const auto bound = BoundOfSelection(SelectionOf(app_.Get()).Get())) {
        const DataBox box = DataBoxOf(bound.Get());
        point = AnchorPointOf(anchor_, box.xMin, box.xMax, box.yMin, box.yMax);
    }
    ShowPosition(point, kDecimals);
}

void CMoveDataOptionsDlg::RefreshArray() {
    const auto entity = SingleSelectedObject(app_.Get());
    EnableArray(static_cast<bool>(entity));
    if (!entity) return;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    LONG rows = 1, columns = 1;
    double spacings[4] = {};
    Call(entity, &IUxDbEntity::get_IsArray, &isArray);
    if (isArray != VARIANT_FALSE) {
        Call(entity, &IUxDbEntity::get_Row, &rows);
        Call(entity, &IUxDbEntity::get_Column, &columns);
    }
    Call(entity, &IUxDbEntity::get_RowOffset, &spacings[0]);
    Call(entity, &IUxDbEntity::get_ColumnOffset, &spacings[1]);
    Call(entity, &IUxDbEntity::get_OffsetCWRow, &spacings[2]);
    Call(entity, &IUxDbEntity::get_OffsetCWCol, &spacings[3]);
    SetBoxText(arrayBoxes_[kRows], std::to_string(rows));
    SetBoxText(arrayBoxes_[kColumns], std::to_string(columns));
    for (int index = 0; index < 4; ++index)
        SetBoxText(arrayBoxes_[kRowOffset + index], shell::FormatFixed(spacings[index], kDecimals));
}

void CMoveDataOptionsDlg::Apply() {
    IZvApplication* app = app_.Get();
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty() || HasObjectOnLockedLayer(app, selected)) return;
    const auto before = SelectionExtent(app);
    if (const auto entity = SingleSelectedObject(app); entity && !ApplyArray(entity.Get())) return;

    // Objects that draw nothing (all on hidden layers) have no anchor to place.
    const auto bound = BoundOfSelection(SelectionOf(app).Get());
    if (!bound) return;
    const DataBox box = DataBoxOf(bound.Get());
    const auto anchor = AnchorPointOf(anchor_, box.xMin, box.xMax, box.yMin, box.yMax);
    if (!anchor) return;
    const auto [x, y] = TypedPosition();
    const double dx = x - anchor->first;
    const double dy = y - anchor->second;
    MoveObjectsWithUndo(app, selected, dx, dy, TRUE, 1);
    // The selection tool's RefreshAll is not asked here.
    RefreshSelectionArea(app, before.Get(), SelectionExtent(app).Get(), false);
}

bool CMoveDataOptionsDlg::ApplyArray(IUxDbEntity* entity) {
    const LONG rows = std::max<LONG>(1, shell::ParseInt(BoxText(arrayBoxes_[kRows])));
    const LONG columns = std::max<LONG>(1, shell::ParseInt(BoxText(arrayBoxes_[kColumns])));
    const bool isArray = rows > 1 || columns > 1;
    std::string reason;
    if (!ux::ArrayChangeTaken(MapOf(app_.Get()).Get(), {entity, isArray, rows, columns}, LibraryString, &reason)) {
        MessageBox(this, QString::fromStdString(reason), QString::fromStdString(LibraryString(kCaptionText)),
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    const auto spacing = [&](ArrayBox box) { return shell::ParseDouble(BoxText(arrayBoxes_[box])); };
    // The count that shrinks goes first. An entity that bounds its copies (the mark text) takes a
    // count that asks for no more copies than it holds; going from 1 x 5000 to 5000 x 1 is such a
    // change only as a whole, never with the new row count set against the old column count.
    // An entity without counts of its own answers none, and the order does not matter to it.
    LONG heldRows = 1;
    entity->get_Row(&heldRows);
    if (rows > heldRows) {
        Call(entity, &IUxDbEntity::put_Column, columns);
        Call(entity, &IUxDbEntity::put_Row, rows);
    } else {
        Call(entity, &IUxDbEntity::put_Row, rows);
        Call(entity, &IUxDbEntity::put_Column, columns);
    }
    Call(entity, &IUxDbEntity::put_RowOffset, spacing(kRowOffset));
    Call(entity, &IUxDbEntity::put_ColumnOffset, spacing(kColumnOffset));
    Call(entity, &IUxDbEntity::put_OffsetCWCol, spacing(kColumnShift));
    Call(entity, &IUxDbEntity::put_OffsetCWRow, spacing(kRowShift));
    Call(entity, &IUxDbEntity::put_IsArray, isArray ? VARIANT_TRUE : VARIANT_FALSE);
    return true;
}

}  // namespace kestrix
