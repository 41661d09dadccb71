#pragma once
#include <array>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// A chain of cubic Bezier segments being drawn: the committed control points, and the four control
// points of the segment being edited, whose tangent continues the last one smoothly.
class NewBezierFeedback : public UxObject<INewBezierFeedback> {
public:
    HRESULT FinalConstruct();

    // INewBezierFeedback
    HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPoint) override;
    HRESULT AddPoint(IUxGePoint2d* pPoint) override;
    HRESULT MoveTo(IUxGePoint2d* pNewPoint) override;
    HRESULT Stop(IUxGeBezier** pVal) override;
    HRESULT Refresh(OLE_HANDLE nHdc) override;
    HRESULT GetSymbol(IUxSymbol** pVal) override;
    HRESULT AddCurve() override;

private:
    // Runs a change of the segment between erasing it from the window and drawing it again.
    template <class Change>
    HRESULT RedrawSegment(Change&& change);

    std::vector<ge::Point2d> chain_;
    std::array<ge::Point2d, 4> segment_{};
    ge::Point2d anchor_;
    bool firstSegment_ = false;
    bool active_ = false;
    // Whether the segment is on screen: a redraw of the view wipes it, and Refresh does not draw
    // it again, so the next step must not erase it.
    bool segmentShown_ = false;
    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
};

}  // namespace ux
