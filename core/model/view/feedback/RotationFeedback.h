#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// A rubber line from the rotate point to the mouse. A drag that starts on the rotate point moves
// it; one that starts elsewhere rotates the selection about it by the angle the mouse turns.
class RotationFeedback : public UxObject<IRotationFeedback> {
public:
    HRESULT FinalConstruct();

    // IRotationFeedback
    HRESULT Start(ISet* pGeoSet, IUxGePoint2d* pStartPt) override;
    HRESULT SetRotatePoint(IUxGePoint2d* pBasePoint) override;
    HRESULT MoveTo(IUxGePoint2d* pPt) override;
    HRESULT Stop(double* xRotateOrign, double* yRotateOrign, double* RotateAngle, VARIANT_BOOL* IsRotate) override;
    HRESULT SetDisplay(IDisplay* pDisplay) override;
    HRESULT GetIsMoveOperate(VARIANT_BOOL* pVal) override;
    HRESULT Refresh(OLE_HANDLE nHdc) override;
    HRESULT GetRotatePoint(IUxGePoint2d** pVal) override;

private:
    enum class Mode { Idle, MovingRotatePoint, Rotating };

    // Whether the point lies within 3 device units of the rotate point.
    HRESULT IsOnRotatePoint(ge::Point2d point, bool* near) const;
    // On the repaint's own context when one is given, else on the window.
    HRESULT DrawMarker(OLE_HANDLE paintDc = 0);
    HRESULT FinishRotating(double* xRotateOrign, double* yRotateOrign, double* RotateAngle, VARIANT_BOOL* IsRotate);

    com::ComPtr<IDisplay> display_;
    com::ComPtr<IUxSymbol> symbol_;
    com::ComPtr<IUxGePoint2d> rotatePoint_;
    com::ComPtr<INewLineFeedback> line_;
    Mode mode_ = Mode::Idle;
    bool isMoveOperate_ = false;
    ge::Point2d start_;
    ge::Point2d current_;
};

// The direction of the point seen from the centre: radians counter-clockwise from the +x
// direction, in [0, 2π); 0 when the point lies on the centre, where no direction exists.
double DirectionAbout(ge::Point2d point, ge::Point2d centre);

// The angle turned from the start direction to the current one about the centre, in [0, 2π); 0
// when either point lies on the centre.
double TurnAbout(ge::Point2d start, ge::Point2d current, ge::Point2d centre);

}  // namespace ux
