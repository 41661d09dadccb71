#pragma once
// The drawing style of the system, and the only object that issues drawing calls for geometry.
//
// A symbol has one colour (PointColor, LineColor and FillColor are three names of it), a point
// marker style, a pen style and width, a raster operation and a map-to-device mapping. Bound to a
// device context (an OLE_HANDLE holding a gdi::DeviceContext*, see DeviceHandles.h) it draws
// geometry in that style; callers bracket every drawing between SetDeviceContent(2) and
// ReleaseSymbolContent, which leaves the context as it was.
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/DeviceHandles.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"

enum SymbolPointType : int32_t {
    spSquare = 1,
    spFillSquare = 2,
    spCircle = 3,
    spCross = 4,
    spThreeAngle = 5,
    spArrow = 6,
    spCircleArrow = 7,
};

// The pen styles of the drawing layer, passed to CreatePen unchanged.
enum SymbolLineType : int32_t {
    SymLS_SOLID = 0,
    SymLS_DASH = 1,
    SymLS_DOT = 2,
    SymLS_DASHDOT = 3,
    SymLS_DASHDOTDOT = 4,
    SymLS_NULL = 5,
};

// Stored and reported; the brush is always solid in the symbol's colour.
enum SymbolFillType : int32_t {
    SymFS_NULL = 0,
    SymFS_1 = 1,
    SymFS_2 = 2,
};

// The binary raster operations of the drawing layer, passed to SetROP2 unchanged. Rubber bands and
// feedbacks draw with SymR2_NOTXORPEN, so that drawing the same shape twice erases it.
enum SymbolRasterOpCode : int32_t {
    SymR2_BLACK = 1,
    SymR2_NOTMERGEPEN = 2,
    SymR2_MASKNOTPEN = 3,
    SymR2_NOTCOPYPEN = 4,
    SymR2_MASKPENNOT = 5,
    SymR2_NOT = 6,
    SymR2_XORPEN = 7,
    SymR2_NOTMASKPEN = 8,
    SymR2_MASKPEN = 9,
    SymR2_NOTXORPEN = 10,
    SymR2_NOP = 11,
    SymR2_MERGENOTPEN = 12,
    SymR2_COPYPEN = 13,
    SymR2_MERGEPENNOT = 14,
    SymR2_MERGEPEN = 15,
    SymR2_WHITE = 16,
};

struct IUxSymbol : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxSymbol);
    // Marker half-size: device units, or map units when IsRefrenceScale is set.
    virtual HRESULT get_PointSize(double* pVal) = 0;
    virtual HRESULT put_PointSize(double newVal) = 0;
    virtual HRESULT get_PointType(SymbolPointType* pVal) = 0;
    virtual HRESULT put_PointType(SymbolPointType newVal) = 0;
    virtual HRESULT get_PointColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_PointColor(OLE_COLOR newVal) = 0;
    // Pen width in device units, truncated to whole units when the pen is made.
    virtual HRESULT get_LineWidth(double* pVal) = 0;
    virtual HRESULT put_LineWidth(double newVal) = 0;
    virtual HRESULT get_LineType(SymbolLineType* pVal) = 0;
    virtual HRESULT put_LineType(SymbolLineType newVal) = 0;
    virtual HRESULT get_LineColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_LineColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_FillType(SymbolFillType* pVal) = 0;
    virtual HRESULT put_FillType(SymbolFillType newVal) = 0;
    virtual HRESULT get_FillColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_FillColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_RasterMode(SymbolRasterOpCode* pVal) = 0;
    virtual HRESULT put_RasterMode(SymbolRasterOpCode newVal) = 0;
    // Binds the context with one scale for both axes (see SetDeviceContent2).
    virtual HRESULT SetDeviceContent(OLE_HANDLE hdc, double WorldPerDev, double xDevLB, double yDevLB, double xWorldLB,
                                     double yWorldLB) = 0;
    // Puts the context's pen, brush and raster operation back as they were before the binding.
    virtual HRESULT ReleaseSymbolContent() = 0;
    // The Draw methods map through the bound mapping; the offsets (map units) shift the drawn copy.
    // The attribute list is accepted and not used. A null geometry draws nothing.
    virtual HRESULT DrawPolyline2d(IUxGePolyline2d* pLine, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawBound(IUxGeBound2d* pBound, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawCircle(IUxGeCircArc2d* pCircle, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawPoint(IUxGePoint2d* pPt, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawEllipArc(IUxGeEllipArc2d* pEllip, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawLine(IUxGeLineSeg2d* pLine, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    virtual HRESULT DrawBezier(IUxGeBezier* pBezier, IExternAttrib* pAttrib, double xOffset, double yOffset) = 0;
    // Direction of the arrow markers: radians, counter-clockwise from the map x axis.
    virtual HRESULT get_Angle(double* pVal) = 0;
    virtual HRESULT put_Angle(double newVal) = 0;
    // Every curve of the set as one filled polygon, all in one call.
    virtual HRESULT DrawPolygon(ISet* pPolygon, double xOffset, double yOffset) = 0;
    virtual HRESULT get_IsRefrenceScale(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsRefrenceScale(VARIANT_BOOL newVal) = 0;
    // Selects a new pen and brush made from the current style into the context and sets the raster
    // operation. A map point (x, y) goes to the device point
    //   ((x - xWorldLB) / xWorldPerDev + xDevLB, (y - yWorldLB) / yWorldPerDev + yDevLB);
    // the y axis is not flipped here: callers pass a negative yWorldPerDev.
    virtual HRESULT SetDeviceContent2(OLE_HANDLE hdc, double xWorldPerDev, double yWorldPerDev, double xDevLB,
                                      double yDevLB, double xWorldLB, double yWorldLB) = 0;

protected:
    ~IUxSymbol() = default;
};
