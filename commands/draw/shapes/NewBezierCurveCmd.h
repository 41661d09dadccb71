#pragma once
// The Bezier curve tool (menu command 7008): the operator presses on each anchor, drags to shape
// the segment and releases to commit it, and finishes with a double click, the right button or
// Enter, or with C, which closes the curve with one more segment. Anchors snap as the line tool's
// points do; there is no Ctrl constraint and no point dialog. A curve of fewer than four control
// points creates nothing.
#include <vector>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/FeedbackInterfaces.h"

namespace kestrix {

// Closes an open chain of cubic segments: with control points P0 … Pn−1, appends 2·Pn−1 − Pn−2,
// 2·P0 − P1 and P0, so that the closing segment leaves along the last handle and arrives along the
// mirror of the first. A chain that is already closed is left as it is.
void CloseBezierChain(IUxGeBezier* bezier);

class NewBezierCurveCmd final : public ToolObject<CLSID_NewBezierCurveCmd, INewBezierCurveCmd, ICommand, ITool> {
public:
    HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) override;
    HRESULT put_FeedbackLineColor(OLE_COLOR newVal) override;

    // For tests: what the tool shows now.
    int CursorNumber() const { return pointer_.current; }
    bool MarkerShown() const { return pointer_.marker.Shown(); }
    bool IsDrawing() const { return static_cast<bool>(feedback_); }

protected:
    HRESULT CheckedBody(VARIANT_BOOL* pVal) override { return CommandDefaults::NotChecked(pVal); }
    HRESULT BitmapBody(OLE_HANDLE* pVal) override { return CommandDefaults::NoBitmap(pVal); }
    HRESULT CursorBody(OLE_HANDLE* pVal) override;
    HRESULT OnMouseDownBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseMoveBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnMouseUpBody(LONG button, LONG shift, LONG X, LONG Y) override;
    HRESULT OnDblClickBody() override;
    HRESULT OnKeyDownBody(LONG keyCode, LONG shift) override;
    HRESULT RefreshBody(OLE_HANDLE hdc) override;
    HRESULT DeactivateBody(VARIANT_BOOL* pRes) override;

private:
    IZvApplication* App() const { return application_.Get(); }
    // The point snapped to entities, then to the anchors while a curve is in progress.
    bool SnapPoint(ge::Point2d* point);
    // Draws the committed chain once more on the view's window (wiping it) and lets the feedback go.
    void DiscardFeedback();
    void Finish(bool close);

    SnapPointer pointer_{kBezierCursor};
    ToolCursors cursors_;
    OLE_COLOR feedbackLineColor_ = 0;
    com::ComPtr<INewBezierFeedback> feedback_;
    std::vector<ge::Point2d> anchors_;
};

}  // namespace kestrix
