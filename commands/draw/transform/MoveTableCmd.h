#pragma once
// The move-table tool: moves the work table (the view background's origin) under the drawing
// instead of the drawing on the table. A drag moves the table by the drag vector, its rectangle
// following the mouse. Space opens the modeless "Move Table" window (template 493), which shows
// where one of nine anchor points of the drawing's array bound lies in table coordinates; its
// Apply places the table so that the anchor lands on the typed coordinates and announces a change
// of the map (12). Text that is no number reads as 0, as atof reads it.
//
// Neither way records an undo operation: the table is no part of the drawing.
#include <QPointer>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/AnchorButtonGroup.h"
#include "core/interfaces/FeedbackInterfaces.h"

namespace kestrix {

class CMoveTableDlg final : public AnchorPositionDialog {
public:
    static constexpr int kTemplate = 493;

    CMoveTableDlg(IZvApplication* app, QWidget* parent);

    // The anchor group, and the anchor's place relative to the table origin ("%.2f"); without
    // data the controls are disabled and the edits read "0".
    void Refresh() override;
    LONG Anchor() const { return anchor_; }

protected:
    bool OnInitDialog() override;

private:
    void Apply() override;
};

class MoveTableCmd final : public ToolObject<CLSID_MoveTableCmd, IMoveTableCmd, ICommand, ITool> {
public:
    ~MoveTableCmd() override;

    CMoveTableDlg* Dialog() const { return dialog_.data(); }

protected:
    HRESULT OnClickBody() override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;

private:
    void OpenDialog();

    // The table rectangle while a drag runs, and the drag's feedback (only between a press and
    // its release).
    com::ComPtr<IUxGeBound2d> table_;
    com::ComPtr<IMoveFeedback> feedback_;
    // The dialog is a child of the view's window and goes with it when the window goes first.
    QPointer<CMoveTableDlg> dialog_;
};

}  // namespace kestrix
