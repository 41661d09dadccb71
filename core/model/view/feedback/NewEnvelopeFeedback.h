#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// A rectangle dragged from a corner: the box spanned by the start point and the mouse.
class NewEnvelopeFeedback : public UxObject<INewEnvelopeFeedback> {
public:
    HRESULT FinalConstruct();

    // INewEnvelopeFeedback
    HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) override;
    HRESULT MoveTo(IUxGePoint2d* pPt) override;
    HRESULT Stop(IUxGeBound2d** pRes) override;
    HRESULT GetSymbol(IUxSymbol** pVal) override;

private:
    HRESULT DrawBox();

    bool active_ = false;
    ge::Point2d start_;
    ge::Point2d current_;
    com::ComPtr<IUxSymbol> symbol_;
    com::ComPtr<IDisplay> display_;
};

}  // namespace ux
