#pragma once
// The rectangle tool (menu command 7017) and the body it shares with the ellipse tool: the first
// click fixes a corner, the pointer drags the opposite one on a rubber rectangle (a square in the
// pointer's quadrant while Ctrl is held), and the second click creates the figure of the rectangle
// the rubber band holds, wherever that click lands. A press dragged further than a few pixels
// before its release creates the figure at the release, as a second click there would: the
// rubber band never stays behind a drag. A rectangle below 1e-6 in both directions creates
// nothing. The corners snap to the vertices of visible objects; the right button or Esc
// cancels.
#include <optional>
#include <utility>

#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/draw/DrawingToolSupport.h"
#include "core/interfaces/FeedbackInterfaces.h"

namespace kestrix {

// The pointer kept on the square, in its quadrant from the start point, whose side is the smaller
// of the two extents.
ge::Point2d ConstrainToSquare(ge::Point2d start, ge::Point2d point);

// What a spanning tool makes of the rectangle; the caller owns the geometry.
using SpannedFigure = com::ComPtr<IUxGeEntity2d> (*)(IUxGeBound2d* bound);

// The state and steps of the two spanning tools.
class RectangleSpan {
public:
    RectangleSpan(int defaultCursor, SpannedFigure figure) : pointer_(defaultCursor), figure_(figure) {}

    void OnLeftButton(IZvApplication* app, LONG x, LONG y);
    void OnLeftButtonUp(IZvApplication* app, LONG x, LONG y);
    void OnPointerMove(IZvApplication* app, LONG x, LONG y);
    // Right button, Esc: the rubber rectangle wiped and let go.
    void Cancel(IZvApplication* app);
    void Deactivate(IZvApplication* app);

    int CursorNumber() const { return pointer_.current; }
    bool MarkerShown() const { return pointer_.marker.Shown(); }
    bool IsSpanning() const { return static_cast<bool>(feedback_); }
    OLE_COLOR feedbackLineColor = 0;

private:
    void FirstCorner(IZvApplication* app, ge::Point2d point);
    void SecondCorner(IZvApplication* app);
    // Draws the rectangle from the start to the current point once more over the rubber band.
    void EraseRubber(IZvApplication* app);

    SnapPointer pointer_;
    SpannedFigure figure_;
    com::ComPtr<IUxSymbol> eraseSymbol_;
    com::ComPtr<INewEnvelopeFeedback> feedback_;
    ge::Point2d start_;
    ge::Point2d current_;
    // Where, in the window's pixels, the press that fixed the first corner was, until its release.
    std::optional<std::pair<LONG, LONG>> pressedAt_;
};

// The COM side of a spanning tool.
template <const CLSID& ClassId, class OwnInterface>
class RectangleSpanTool : public ToolObject<ClassId, OwnInterface, ICommand, ITool> {
    using Base = ToolObject<ClassId, OwnInterface, ICommand, ITool>;

public:
    RectangleSpanTool(int defaultCursor, SpannedFigure figure) : span_(defaultCursor, figure) {}

    HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) override { return ReadColour(span_.feedbackLineColor, pVal); }
    HRESULT put_FeedbackLineColor(OLE_COLOR newVal) override {
        span_.feedbackLineColor = newVal;
        return S_OK;
    }

    // For tests.
    const RectangleSpan& Span() const { return span_; }

protected:
    HRESULT CursorBody(OLE_HANDLE* pVal) override {
        return CommandDefaults::GetCursor(cursors_.Handle(span_.CursorNumber()), pVal);
    }
    HRESULT OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) override {
        if (!App()) return S_OK;
        if (button == 1) span_.Cancel(App());
        if (button == 0) span_.OnLeftButton(App(), X, Y);
        return S_OK;
    }
    HRESULT OnMouseUpBody(LONG button, LONG, LONG X, LONG Y) override {
        if (App() && button == 0) span_.OnLeftButtonUp(App(), X, Y);
        return S_OK;
    }
    HRESULT OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) override {
        if (App()) span_.OnPointerMove(App(), X, Y);
        return S_OK;
    }
    HRESULT OnKeyDownBody(LONG keyCode, LONG) override {
        if (App() && keyCode == 27) span_.Cancel(App());
        return S_OK;
    }
    HRESULT DeactivateBody(VARIANT_BOOL*) override {
        span_.Deactivate(App());
        return S_OK;
    }

private:
    IZvApplication* App() const { return this->application_.Get(); }

    RectangleSpan span_;
    ToolCursors cursors_;
};

// The rectangle as a closed polyline of five points, clockwise from the top left corner.
com::ComPtr<IUxGeEntity2d> RectangleFigure(IUxGeBound2d* bound);

class NewEnvelopeCmd final : public RectangleSpanTool<CLSID_NewEnvelopeCmd, INewEnvelopeCmd> {
public:
    NewEnvelopeCmd() : RectangleSpanTool(kRectangleCursor, &RectangleFigure) {}
};

}  // namespace kestrix
