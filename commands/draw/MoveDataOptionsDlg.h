#pragma once
// The modeless window "Move data options" (template 186) that the selection tool opens with the
// space bar. It shows where one of nine anchor points of the selection's bound lies, moves the
// selection so that the anchor lands on a typed position (Apply, one undoable move), and for a
// single selected object shows and sets its array output (rows, columns and their spacings; these
// writes are not recorded for undo).
//
// The selection tool refreshes the window after every click, key and drag. Close, OK and Cancel
// only hide it. Text in a box that is no number reads as 0, as atof and atoi read it; rows and
// columns below 1 are stored as 1. Apply refuses a selection with an object on a locked layer as a
// drag does: nothing moves, nothing is written or recorded, and nothing is said.
//
// Every handler runs its body guarded: a failed core call ends that step and leaves its error
// information for the host; nothing is thrown into the window's event loop.
#include <array>

#include "app/shell/localisation/TemplateDialog.h"
#include "commands/base/DrawingAccess.h"
#include "commands/draw/AnchorButtonGroup.h"

class QAbstractButton;
class QKeyEvent;
class QLineEdit;

namespace kestrix {

class CMoveDataOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 186;
    // The anchor buttons of anchors 1 (left-top) to 9 (right-down).
    static constexpr auto kAnchorButtons = AnchorButtonGroup::kControls;
    static constexpr int kPositionX = 366;
    static constexpr int kPositionY = 368;
    static constexpr int kRefreshButton = 230;
    static constexpr int kApplyButton = 373;
    static constexpr int kCloseButton = 1191;
    // Row, Column, RowOffset, ColumnOffset, OffsetCWRow and OffsetCWCol of the object.
    static constexpr std::array<int, 6> kArrayBoxes = {369, 367, 371, 370, 376, 372};

    CMoveDataOptionsDlg(IZvApplication* app, QWidget* parent);

    // The anchor buttons, the position boxes and the array boxes from the current selection.
    void Refresh();
    // The position label and boxes, the anchor buttons and Apply.
    void EnablePosition(bool enable);
    void EnableArray(bool enable);

    short Anchor() const { return anchor_; }

protected:
    bool OnInitDialog() override;
    // OK (Enter) and Cancel (Esc) hide the window as Close does.
    void accept() override { hide(); }
    void reject() override { hide(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Localize();
    void ConnectControls();
    // Runs a handler's body; see the header's note on failures.
    template <class Body>
    void Guarded(Body&& body);

    void OnAnchorClicked(short anchor);
    void RefreshPosition();
    void RefreshArray();
    void Apply();
    // Writes the array boxes into the object; rows and columns at least 1.
    void ApplyArray(IUxDbEntity* entity);

    com::ComPtr<IZvApplication> app_;
    short anchor_ = 5;
    AnchorButtonGroup anchorButtons_;
    QLineEdit* positionX_ = nullptr;
    QLineEdit* positionY_ = nullptr;
    std::array<QLineEdit*, 6> arrayBoxes_{};
};

}  // namespace kestrix
