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
#include <array>

#include "commands/base/DrawingAccess.h"
#include "commands/draw/AnchorButtonGroup.h"

class QKeyEvent;
class QLineEdit;

namespace kestrix {

class CMoveDataOptionsDlg final : public AnchorPositionDialog {
public:
    static constexpr int kTemplate = 186;
    static constexpr int kCloseButton = 1191;
    // Row, Column, RowOffset, ColumnOffset, OffsetCWRow and OffsetCWCol of the object.
    static constexpr std::array<int, 6> kArrayBoxes = {369, 367, 371, 370, 376, 372};

    CMoveDataOptionsDlg(IZvApplication* app, QWidget* parent);

    // The anchor buttons, the position boxes and the array boxes from the current selection.
    void Refresh() override;
    void EnableArray(bool enable);

    short Anchor() const { return static_cast<short>(anchor_); }

protected:
    bool OnInitDialog() override;
    // OK (Enter) and Cancel (Esc) hide the window as Close does.
    void accept() override { hide(); }
    void reject() override { hide(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RefreshPosition();
    void RefreshArray();
    void Apply() override;
    // Writes the array boxes into the object; rows and columns at least 1. Counts that take the
    // drawing past the bound of copies are refused with the reason: false, and nothing changes.
    bool ApplyArray(IUxDbEntity* entity);

    std::array<QLineEdit*, 6> arrayBoxes_{};
};

}  // namespace kestrix
