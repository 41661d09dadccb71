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

#include <array>

#include "app/shell/localisation/TemplateDialog.h"
#include "commands/draw/AnchorButtonGroup.h"
#include "commands/base/CommandObject.h"
#include "commands/base/KestrixInterfaces.h"
#include "core/interfaces/FeedbackInterfaces.h"

class QAbstractButton;
class QLineEdit;

namespace kestrix {

class CMoveTableDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 493;
    // The anchor controls of anchors 1 (left-top) to 9 (right-down): one group, one checked.
    static constexpr auto kAnchorButtons = AnchorButtonGroup::kControls;
    static constexpr int kPositionLabel = 360;
    static constexpr int kPositionX = 366;
    static constexpr int kPositionY = 368;
    static constexpr int kRefreshButton = 230;
    static constexpr int kApplyButton = 373;

    CMoveTableDlg(IZvApplication* app, QWidget* parent);

    // The anchor group, and the anchor's place relative to the table origin ("%.2f"); without
    // data the controls are disabled and the edits read "0".
    void Refresh();
    LONG Anchor() const { return anchor_; }

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void ConnectControls();
    template <class Body>
    void Guarded(Body&& body);

    void EnableControls(bool enable);
    void OnAnchorClicked(LONG anchor);
    void Apply();

    com::ComPtr<IZvApplication> app_;
    LONG anchor_ = 5;
    AnchorButtonGroup anchorButtons_;
    QLineEdit* positionX_ = nullptr;
    QLineEdit* positionY_ = nullptr;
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
