#pragma once
// What an interactive tool draws while the operator drags: outlines that follow the mouse when
// the selection is moved, resized or rotated, the geometry being drawn point by point, and the
// rubber bands that take a rectangle or a polyline from the user in one blocking call.
//
// Every one of them draws straight into the view's window with its own symbol and the not-xor
// raster operation, so that drawing a shape twice leaves the screen as it was; none of them
// changes the drawing. Coordinates are map coordinates; the display maps them.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"

enum UXEnvelopeMoveConstraints : int32_t {
    UxEnvelopeMoveConstraintsNone = 0,
    UxEnvelopeMoveConstraintsVertical = 1,
    UxEnvelopeMoveConstraintsHorizontal = 2,
};

// The handle being dragged; top is the greater map y.
enum UxEnvelopeEdge : int32_t {
    UxEnvelopeEdgeTopLeft = 0,
    UxEnvelopeEdgeTopMiddle = 1,
    UxEnvelopeEdgeTopRight = 2,
    UxEnvelopeEdgeMiddleLeft = 3,
    UxEnvelopeEdgeMiddleRight = 4,
    UxEnvelopeEdgeBottomLeft = 5,
    UxEnvelopeEdgeBottomMiddle = 6,
    UxEnvelopeEdgeBottomRight = 7,
};

// Centre and SquareAndCenter are accepted and act as None.
enum UxResizeRectConstraints : int32_t {
    UxEnvelopeConstraintsNone = 0,
    UxEnvelopeConstraintsSquare = 1,
    UxEnvelopeConstraintsAspect = 2,
    UxEnvelopeConstraintsOppose = 3,
    UxEnvelopeConstraintsCenter = 4,
    UxEnvelopeConstraintsSquareAndCenter = 5,
};

// The outline of a copy of the geometry, moved with the mouse.
struct IMoveFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMoveFeedback);
    // Vertical and Horizontal keep the other coordinate of the mouse out of the move.
    virtual HRESULT get_Constraint(UXEnvelopeMoveConstraints* pVal) = 0;
    virtual HRESULT put_Constraint(UXEnvelopeMoveConstraints newVal) = 0;
    // Takes a copy of the geometry and the start point; draws nothing. Nothing happens when an
    // argument is null.
    virtual HRESULT Start(IDisplay* pDisplay, IUxGeEntity2d* pGeo, IUxGePoint2d* pStartPt) = 0;
    // Erases the outline, moves the copy by the mouse's step and draws it again.
    virtual HRESULT MoveTo(IUxGePoint2d* pPt) = 0;
    // Erases the outline and hands out the moved copy; null when no drag was started.
    virtual HRESULT Stop(IUxGeEntity2d** pRes) = 0;
    virtual HRESULT get_Symbol(IUxSymbol** pVal) = 0;
    // The current point less the start point; E_INVALIDARG for a null pointer.
    virtual HRESULT GetCurrentOffset(double* xOffset, double* yOffset) = 0;

protected:
    ~IMoveFeedback() = default;
};

// A box dragged by one of its corners or edges while the opposite one stays fixed.
struct IResizeFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IResizeFeedback);
    // Takes a copy of the box; the edge must be set before. The start point is not read.
    virtual HRESULT Start(IDisplay* pDisplay, IUxGeBound2d* pBound, IUxGePoint2d* pStartPt) = 0;
    virtual HRESULT MoveTo(IUxGePoint2d* pPt) = 0;
    // The box as last drawn; nothing is erased and the drag may go on.
    virtual HRESULT Stop(IUxGeBound2d** pRes) = 0;
    virtual HRESULT get_ResizeEdge(UxEnvelopeEdge* pVal) = 0;
    virtual HRESULT put_ResizeEdge(UxEnvelopeEdge newVal) = 0;
    // Stored and handed back only.
    virtual HRESULT get_AspectRatio(double* pVal) = 0;
    virtual HRESULT put_AspectRatio(double newVal) = 0;
    virtual HRESULT get_ResizeContraints(UxResizeRectConstraints* pVal) = 0;
    virtual HRESULT put_ResizeContraints(UxResizeRectConstraints newVal) = 0;
    // The fixed point and the signed scale factors about it; a negative factor mirrors.
    // E_INVALIDARG for a null pointer.
    virtual HRESULT GetResizeInfo(double* xBase, double* yBase, double* xScale, double* yScale) = 0;
    virtual HRESULT GetRefSymbol(IUxSymbol** pVal) = 0;

protected:
    ~IResizeFeedback() = default;
};

// A rubber line from the rotate point to the mouse: a drag that starts on the rotate point moves
// it, one that starts elsewhere rotates about it.
struct IRotationFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IRotationFeedback);
    // The set is not used.
    virtual HRESULT Start(ISet* pGeoSet, IUxGePoint2d* pStartPt) = 0;
    // The caller's point object itself is held, and moved by a drag that moves it.
    virtual HRESULT SetRotatePoint(IUxGePoint2d* pBasePoint) = 0;
    virtual HRESULT MoveTo(IUxGePoint2d* pPt) = 0;
    // The angle in radians, counter-clockwise, in [0, 2π); IsRotate is true only after a rotating
    // drag.
    virtual HRESULT Stop(double* xRotateOrign, double* yRotateOrign, double* RotateAngle, VARIANT_BOOL* IsRotate) = 0;
    virtual HRESULT SetDisplay(IDisplay* pDisplay) = 0;
    // 1 while a drag moves the rotate point or the idle mouse is over it, else 0 (not -1).
    virtual HRESULT GetIsMoveOperate(VARIANT_BOOL* pVal) = 0;
    // Draws the rotate-point marker on the display's window; the context argument is not used.
    virtual HRESULT Refresh(OLE_HANDLE nHdc) = 0;
    virtual HRESULT GetRotatePoint(IUxGePoint2d** pVal) = 0;

protected:
    ~IRotationFeedback() = default;
};

// A polyline drawn point by point, with a rubber segment from the last point to the mouse.
struct INewLineFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewLineFeedback);
    virtual HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) = 0;
    // The rubber segment as last drawn stays on screen as the new committed segment.
    virtual HRESULT AddPoint(IUxGePoint2d* pPt) = 0;
    virtual HRESULT MoveTo(IUxGePoint2d* pPt) = 0;
    // Erases the rubber segment; a copy of the committed polyline when it has two points or more.
    virtual HRESULT Stop(IUxGePolyline2d** pRes) = 0;
    // Draws the committed polyline and the rubber segment on the display's window, after the
    // view has redrawn it; the context argument is not used.
    virtual HRESULT Refresh(OLE_HANDLE nHdc) = 0;
    virtual HRESULT GetRefSymbol(IUxSymbol** pVal) = 0;

protected:
    ~INewLineFeedback() = default;
};

// A rectangle dragged from a corner.
struct INewEnvelopeFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewEnvelopeFeedback);
    virtual HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPt) = 0;
    virtual HRESULT MoveTo(IUxGePoint2d* pPt) = 0;
    // A new box, or null when both of its extents are below 1e-6; nothing is erased.
    virtual HRESULT Stop(IUxGeBound2d** pRes) = 0;
    virtual HRESULT GetSymbol(IUxSymbol** pVal) = 0;

protected:
    ~INewEnvelopeFeedback() = default;
};

// A chain of cubic Bezier segments whose tangents continue smoothly from one to the next.
struct INewBezierFeedback : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewBezierFeedback);
    virtual HRESULT Start(IDisplay* pDisplay, IUxGePoint2d* pStartPoint) = 0;
    // Begins the next segment at the end of the last one, ending at the point.
    virtual HRESULT AddPoint(IUxGePoint2d* pPoint) = 0;
    // Pulls the end (first segment) or the tangent handle of the segment being edited.
    virtual HRESULT MoveTo(IUxGePoint2d* pNewPoint) = 0;
    // A copy of the committed chain when it has more than 3 points, else null.
    virtual HRESULT Stop(IUxGeBezier** pVal) = 0;
    // Draws the committed chain into the given context; the segment being edited is not drawn.
    virtual HRESULT Refresh(OLE_HANDLE nHdc) = 0;
    virtual HRESULT GetSymbol(IUxSymbol** pVal) = 0;
    // Commits the segment being edited to the chain.
    virtual HRESULT AddCurve() = 0;

protected:
    ~INewBezierFeedback() = default;
};

// Takes a rectangle from the user: the band starts at the cursor and ends at the button release.
struct IRubberEnvelope : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IRubberEnvelope);
    // Blocks until the drag ends; S_FALSE for a null result pointer, S_OK with null when the
    // display has no window or the user cancels. One object serves one track.
    virtual HRESULT TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGeBound2d** pRes) = 0;
    virtual HRESULT GetRefSymbol(IUxSymbol** pVal) = 0;
    // Above None, the band is kept square.
    virtual HRESULT get_ResizeContraints(UxResizeRectConstraints* pVal) = 0;
    virtual HRESULT put_ResizeContraints(UxResizeRectConstraints newVal) = 0;

protected:
    ~IRubberEnvelope() = default;
};

// Takes a polyline from the user: clicks add points, a double click ends it.
struct IRubberLine : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IRubberLine);
    // Blocks until the line ends; results as IRubberEnvelope::TrackNew.
    virtual HRESULT TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGePolyline2d** pRes) = 0;
    // One segment from the cursor to where the button comes up.
    virtual HRESULT get_SimpleLine(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_SimpleLine(VARIANT_BOOL newVal) = 0;
    virtual HRESULT GetRefSymbol(IUxSymbol** pVal) = 0;

protected:
    ~IRubberLine() = default;
};
