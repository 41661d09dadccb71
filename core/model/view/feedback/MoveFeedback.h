#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The outline of a copy of the geometry that follows the mouse while the selection is moved.
class MoveFeedback : public UxObject<IMoveFeedback> {
public:
    HRESULT FinalConstruct();

    // IMoveFeedback
    HRESULT get_Constraint(UXEnvelopeMoveConstraints* pVal) override;
    HRESULT put_Constraint(UXEnvelopeMoveConstraints newVal) override;
    HRESULT Start(IDisplay* pDisplay, IUxGeEntity2d* pGeo, IUxGePoint2d* pStartPt) override;
    HRESULT MoveTo(IUxGePoint2d* pPt) override;
    HRESULT Stop(IUxGeEntity2d** pRes) override;
    HRESULT get_Symbol(IUxSymbol** pVal) override;
    HRESULT GetCurrentOffset(double* xOffset, double* yOffset) override;

private:
    // Reads the mouse point into the current point, as far as the constraint lets it move.
    HRESULT FollowMouse(IUxGePoint2d* point);
    HRESULT DrawOutline();

    UXEnvelopeMoveConstraints constraint_ = UxEnvelopeMoveConstraintsNone;
    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
    ge::Point2d start_;
    ge::Point2d current_;
    ge::Point2d last_;
    com::ComPtr<IUxGeEntity2d> moved_;
    bool active_ = false;
};

}  // namespace ux
