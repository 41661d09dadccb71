#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/model/drawing/SymbolPainter.h"

namespace ux {

// The stored style of a symbol, in the order of its record.
struct SymbolStyle {
    SymbolPointType pointType = spCircle;
    double pointSize = 2.0;
    double angle = 0.0;
    SymbolLineType lineType = SymLS_SOLID;
    double lineWidth = 1.0;
    OLE_COLOR colour = 0;  // PointColor, LineColor and FillColor alike
    SymbolFillType fillType = SymFS_NULL;
    SymbolRasterOpCode rasterMode = SymR2_COPYPEN;
    VARIANT_BOOL isRefrenceScale = VARIANT_FALSE;
};

class UxSymbol : public UxObject<IUxSymbol, IPersistObject, IClone> {
public:
    // A new symbol with the defaults and the colour; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(OLE_COLOR colour, IUxSymbol** result);
    // The same, held for the caller; null when it cannot be made.
    static com::ComPtr<IUxSymbol> Make(OLE_COLOR colour);

    // IUxSymbol
    HRESULT get_PointSize(double* pVal) override;
    HRESULT put_PointSize(double newVal) override;
    HRESULT get_PointType(SymbolPointType* pVal) override;
    HRESULT put_PointType(SymbolPointType newVal) override;
    HRESULT get_PointColor(OLE_COLOR* pVal) override;
    HRESULT put_PointColor(OLE_COLOR newVal) override;
    HRESULT get_LineWidth(double* pVal) override;
    HRESULT put_LineWidth(double newVal) override;
    HRESULT get_LineType(SymbolLineType* pVal) override;
    HRESULT put_LineType(SymbolLineType newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_FillType(SymbolFillType* pVal) override;
    HRESULT put_FillType(SymbolFillType newVal) override;
    HRESULT get_FillColor(OLE_COLOR* pVal) override;
    HRESULT put_FillColor(OLE_COLOR newVal) override;
    HRESULT get_RasterMode(SymbolRasterOpCode* pVal) override;
    HRESULT put_RasterMode(SymbolRasterOpCode newVal) override;
    HRESULT SetDeviceContent(OLE_HANDLE hdc, double WorldPerDev, double xDevLB, double yDevLB, double xWorldLB,
                             double yWorldLB) override;
    HRESULT ReleaseSymbolContent() override;
    HRESULT DrawPolyline2d(IUxGePolyline2d* pLine, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawBound(IUxGeBound2d* pBound, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawCircle(IUxGeCircArc2d* pCircle, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawPoint(IUxGePoint2d* pPt, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawEllipArc(IUxGeEllipArc2d* pEllip, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawLine(IUxGeLineSeg2d* pLine, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT DrawBezier(IUxGeBezier* pBezier, IExternAttrib* pAttrib, double xOffset, double yOffset) override;
    HRESULT get_Angle(double* pVal) override;
    HRESULT put_Angle(double newVal) override;
    HRESULT DrawPolygon(ISet* pPolygon, double xOffset, double yOffset) override;
    HRESULT get_IsRefrenceScale(VARIANT_BOOL* pVal) override;
    HRESULT put_IsRefrenceScale(VARIANT_BOOL newVal) override;
    HRESULT SetDeviceContent2(OLE_HANDLE hdc, double xWorldPerDev, double yWorldPerDev, double xDevLB, double yDevLB,
                              double xWorldLB, double yWorldLB) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // Draws a Bezier chain given by its control points (map units): fewer than 4 draw nothing, and
    // points behind the last whole segment are ignored.
    void DrawBezierControlPoints(std::span<const ge::Point2d> control, ge::Point2d offset);

private:
    // Reads a geometry's Bezier chain and draws it; nothing when it has none.
    template <class ReadChain>
    HRESULT DrawChain(ReadChain&& readChain, ge::Point2d offset);
    // Maps the points into the device buffer, shifted by the offset.
    void MapPoints(std::span<const ge::Point2d> points, ge::Point2d offset);

    SymbolStyle style_;
    SymbolPainter painter_;
    std::vector<ge::Point2d> mapPoints_;
    std::vector<ge::Point2d> devicePoints_;
};

// The style of any symbol, read through its interface.
HRESULT ReadSymbolStyle(IUxSymbol* symbol, SymbolStyle* style);

}  // namespace ux
