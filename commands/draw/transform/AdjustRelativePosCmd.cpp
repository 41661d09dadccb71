/*
 * Shows the offset between one anchor on each of two selected objects' boxes and, on OK, moves the
 * second object by the typed offset less the current one. A click on an anchor button goes through
 * OnAnchor to UpdateDisplay, which measures the offset again, refills both edits and repaints the
 * buttons. The objects are not stored: the selection is read afresh for each measurement and again
 * in Apply, and its order decides which object is the source and which the target. Ask runs the
 * dialog and calls Apply after it has ended with IDOK, so the edits are read at that point and not
 * while the operator types.
 */
#include "commands/draw/transform/AdjustRelativePosCmd.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/LaserOriginTools.h"
#include "commands/draw/TransformSupport.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kRelativeDialog = 207;
constexpr int kSourceGroup = 319;
constexpr int kTargetGroup = 322;
constexpr int kOffsetLabel = 325;
constexpr int kDefaultAnchor = 5;
// The edits are read into a buffer of 30 characters.
constexpr qsizetype kOffsetTextLimit = 29;
// The blue square sits this far inside a button's edge.
constexpr int kAnchorInset = 3;

constexpr const char* kRelativePositionSection = "RelativePositionCmd";

// An anchor index as the settings file keeps it, kept in 16 bits; one that names no anchor (a
// hand-edited file) falls back to the centre.
int16_t AnchorSetting(const char* key) {
    // The value is narrowed before the range test, so the test sees exactly what will be stored. A
    // stored 0 or 10 gives anchor 5, while 1 and 9 are kept.
    const auto value = static_cast<int16_t>(shell::ParseInt(
        LibrarySettings().ReadProfileString(kRelativePositionSection, key, std::to_string(kDefaultAnchor))));
    return value >= 1 && value <= kAnchorCount ? value : static_cast<int16_t>(kDefaultAnchor);
}

// None when the table does not hold the id, the entity has no box, or the index names no anchor.
// For a box from (0, 0) to (10, 20), index 5 gives the centre (5, 10).
std::optional<std::pair<double, double>> AnchorOfEntity(IUxDbObjectTable* shapes, LONG id, int index) {
    const auto entity = FindEntity(shapes, id);
    const auto box = entity ? EntityBoxOf(entity.Get()) : std::nullopt;
    if (!box) return std::nullopt;
    return AnchorPointOf(index, box->xMin, box->xMax, box->yMin, box->yMax);
}

// An edit that the template lacks counts as 0. Longer text is cut to its first 29 characters
// before it is parsed.
double ReadOffset(const QLineEdit* edit) {
    return edit ? shell::ParseDouble(edit->text().left(kOffsetTextLimit).toStdString()) : 0.0;
}

}  // namespace

std::pair<double, double> RelativeOffset(IZvApplication* app, int sourceIndex, int targetIndex) {
    const IdList ids = SelectedIdsOf(app);
    if (ids.size() != 2) return {0.0, 0.0};
    const auto shapes = ShapeTableOf(app);
    const auto source = AnchorOfEntity(shapes.Get(), ids[0], sourceIndex);
    const auto target = AnchorOfEntity(shapes.Get(), ids[1], targetIndex);
    if (!source || !target) return {0.0, 0.0};
    // Target less source: with the first object's anchor at (10, 20) and the second's at (35, 5),
    // the offset is (25, -15).
    return {target->first - source->first, target->second - source->second};
}

// ---- The dialog ----------------------------------------------------------------------------------

CAdjustRelativePosDlg::CAdjustRelativePosDlg(IZvApplication* app, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kRelativeDialog, parent), app_(app) {}

// The controls and the stored anchors must be in place before UpdateDisplay runs, because it
// writes to the edits and measures with both indices. Without a resource manager the dialog keeps
// the texts of its template.
bool CAdjustRelativePosDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kRelativeDialog);
        for (int control : {kSourceGroup, kTargetGroup, kOffsetLabel, kOkButton})
            g_ResourceManager->LocalizeControl(this, kRelativeDialog, control);
    }
    // A control that is missing or is no push button leaves a null entry, which the later loops
    // over the array allow for. The filter is what brings each button's paint events to
    // eventFilter, and the captured position tells OnAnchor which group and anchor was clicked.
    for (size_t button = 0; button < kAnchorButtons.size(); ++button) {
        anchors_[button] = qobject_cast<QPushButton*>(GetDlgItem(kAnchorButtons[button]));
        if (!anchors_[button]) continue;
        anchors_[button]->installEventFilter(this);
        connect(anchors_[button], &QPushButton::clicked, this, [this, button] { OnAnchor(static_cast<int>(button)); });
    }
    editX_ = qobject_cast<QLineEdit*>(GetDlgItem(kOffsetX));
    editY_ = qobject_cast<QLineEdit*>(GetDlgItem(kOffsetY));
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kOffsetLabel)))
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });

    // Both keys must keep the spelling that Apply writes, including the small first letter of the
    // second one.
    sourceIndex_ = AnchorSetting("SourceIndex");
    targetIndex_ = AnchorSetting("targetIndex");
    UpdateDisplay();
    CenterWindow();
    return true;
}

// Positions 0 to 8 are the source group and 9 to 17 the target group. Position 13 gives 13 % 9 + 1
// = 5, so it sets the target anchor to 5.
void CAdjustRelativePosDlg::OnAnchor(int button) {
    const auto index = static_cast<int16_t>(button % kAnchorCount + 1);
    if (button < kAnchorCount)
        sourceIndex_ = index;
    else
        targetIndex_ = index;
    UpdateDisplay();
}

// Whatever was typed into the edits is replaced here, so an offset typed before an anchor is
// changed is lost.
void CAdjustRelativePosDlg::UpdateDisplay() {
    const auto [dx, dy] = RelativeOffset(app_.Get(), sourceIndex_, targetIndex_);
    if (editX_) editX_->setText(QString::fromStdString(shell::FormatFixed(dx, 4)));
    if (editY_) editY_->setText(QString::fromStdString(shell::FormatFixed(dy, 4)));
    for (QPushButton* button : anchors_)
        if (button) button->update();
}

// Returning true for a paint event keeps the button from drawing its normal face over the blue
// square. Other events go on to the base class, so clicks and focus work as usual.
bool CAdjustRelativePosDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        for (size_t button = 0; button < anchors_.size(); ++button) {
            if (anchors_[button] != watched) continue;
            PaintAnchor(anchors_[button], static_cast<int>(button));
            return true;
        }
    }
    return shell::TemplateDialog::eventFilter(watched, event);
}

// The position is turned back into a group and an anchor as in OnAnchor: position 13 is sunken
// when the target index is 5.
void CAdjustRelativePosDlg::PaintAnchor(QPushButton* button, int index) {
    const int chosen = index < kAnchorCount ? sourceIndex_ : targetIndex_;
    const bool sunken = index % kAnchorCount + 1 == chosen;
    QPainter painter(button);
    const QRect item = button->rect();
    const QPalette& palette = button->palette();
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = item;
        button->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
    }
    // qDrawWinButton takes the brush by pointer and fills the inside with it, so the square must
    // be painted after this call.
    const QBrush face = palette.button();
    qDrawWinButton(&painter, item, palette, sunken, &face);
    painter.fillRect(item.adjusted(kAnchorInset, kAnchorInset, -kAnchorInset, -kAnchorInset), QColor(0, 0, 255));
}

// The selection is counted again here, since a selection that no longer holds two objects has
// nothing to move. The anchors are stored in either case.
void CAdjustRelativePosDlg::Apply() {
    IZvApplication* app = app_.Get();
    const IdList ids = SelectedIdsOf(app);
    if (ids.size() == 2) {
        const double wantedX = ReadOffset(editX_);
        const double wantedY = ReadOffset(editY_);
        const auto [dx, dy] = RelativeOffset(app, sourceIndex_, targetIndex_);
        // With a current offset of 25 and a typed 30, the second object moves by 5. Typing 25
        // gives 0.
        moveOffset_ = {wantedX - dx, wantedY - dy};
        // Neither object may lie on a locked layer; the move itself refuses a locked second one.
        const bool zero = moveOffset_.first == 0.0 && moveOffset_.second == 0.0;
        // A move by exactly zero is left out, so an OK that changes nothing does not reach the
        // undoable move. The lock test covers both ids, although just the second is moved.
        if (!zero && !HasObjectOnLockedLayer(app, ids))
            MoveObjectsWithUndo(app, {ids[1]}, moveOffset_.first, moveOffset_.second, TRUE, ChangeType_MoveGeo);
    }
    LibrarySettings().WriteProfileInt(kRelativePositionSection, "SourceIndex", sourceIndex_);
    LibrarySettings().WriteProfileInt(kRelativePositionSection, "targetIndex", targetIndex_);
}

// The window is created on the first call if need be. Apply must follow the modal run while the
// dialog object still exists, because it reads the edits.
bool CAdjustRelativePosDlg::Ask() {
    if (!IsCreated() && !Create()) return false;
    if (ui::RunModal(*this) != IDOK) return false;
    Apply();
    return true;
}

// ---- The command ---------------------------------------------------------------------------------

HRESULT AdjustRelativePosCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = application_ && SelectedIdsOf(application_.Get()).size() == 2 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The view is refreshed after a cancelled dialog too, and also when the selection does not hold
// two objects.
HRESULT AdjustRelativePosCmd::OnClickBody() {
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    if (SelectedIdsOf(app).size() == 2) {
        CAdjustRelativePosDlg dialog(app, ViewWidgetOf(app));
        dialog.Ask();
    }
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

}  // namespace kestrix
