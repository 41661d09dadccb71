#pragma once
#include <array>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// A polyline being drawn point by point: the committed points, and a rubber segment from the last
// of them to the mouse.
class NewLineFeedback : public UxObject<INewLineFeedback> {
public:
    HRESULT FinalConstruct();

    // INewLineFeedback
    HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) override;
    HRESULT AddPoint(IUxGePoint2d* pPt) override;
    HRESULT MoveTo(IUxGePoint2d* pPt) override;
    HRESULT Stop(IUxGePolyline2d** pRes) override;
    HRESULT Refresh(OLE_HANDLE nHdc) override;
    HRESULT GetRefSymbol(IUxSymbol** pVal) override;

private:
    HRESULT DrawRubber();

    std::vector<ge::Point2d> committed_;
    // Always two points: the last committed point and the mouse. Collapsed to one place it draws
    // nothing, which is how it starts after Start and AddPoint.
    std::array<ge::Point2d, 2> rubber_{};
    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
};

}  // namespace ux
