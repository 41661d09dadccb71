#pragma once
#include "core/base/UxModule.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/FeedbackInterfaces.h"

namespace ux {

// The outline of a box dragged by one of its corners or edges while the opposite one stays fixed;
// it tells the tool the fixed point and the scale factors about it.
class ResizeFeedback : public UxObject<IResizeFeedback> {
public:
    HRESULT FinalConstruct();

    // IResizeFeedback
    HRESULT Start(IDisplay* pDisplay, IUxGeBound2d* pBound, IUxGePoint2d* pStartPt) override;
    HRESULT MoveTo(IUxGePoint2d* pPt) override;
    HRESULT Stop(IUxGeBound2d** pRes) override;
    HRESULT get_ResizeEdge(UxEnvelopeEdge* pVal) override;
    HRESULT put_ResizeEdge(UxEnvelopeEdge newVal) override;
    HRESULT get_AspectRatio(double* pVal) override;
    HRESULT put_AspectRatio(double newVal) override;
    HRESULT get_ResizeContraints(UxResizeRectConstraints* pVal) override;
    HRESULT put_ResizeContraints(UxResizeRectConstraints newVal) override;
    HRESULT GetResizeInfo(double* xBase, double* yBase, double* xScale, double* yScale) override;
    HRESULT GetRefSymbol(IUxSymbol** pVal) override;

    // One direction of the drag: the fixed side, the dragged side, and the scale between them.
    struct Axis {
        double base = 0.0;
        double moving = 0.0;
        double initialMoving = 0.0;
        double scale = 1.0;
        double extent = 0.0;  // of the box at Start

        // A box without extent along this axis (a horizontal or vertical line) keeps its factor 1:
        // nothing can be scaled to any size along it.
        bool IsFlat() const { return extent == 0.0; }
        void Follow(double mouse);
        // Puts the dragged side `length` away from the fixed side, on the side it is on now.
        void PlaceAt(double length);
        void UpdateScale() { scale = IsFlat() ? 1.0 : (moving - base) / extent; }
        // Negative once the dragged side has crossed the fixed one: the box is mirrored.
        void SignScale();
    };

private:
    // Moves the dragged sides by the handle being dragged; false for an unknown handle.
    bool FollowMouse(ge::Point2d mouse);
    void KeepAspect();
    void KeepSquare();
    Box WorkingBox() const;

    com::ComPtr<IUxSymbol> symbol_;
    com::ComPtr<IDisplay> display_;
    UxResizeRectConstraints constraints_ = UxEnvelopeConstraintsNone;
    double aspectRatio_ = 1.0;
    UxEnvelopeEdge edge_ = UxEnvelopeEdgeTopLeft;
    Axis x_;
    Axis y_;
};

}  // namespace ux
