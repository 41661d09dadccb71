// Drawing of the geometry entity: its geometry, filled when it is a closed outline, its array
// copies, and the technics marks that show where and which way machining runs.
#include <cmath>
#include <numbers>

#include "core/geometry/CurveQueries.h"
#include "core/geometry/GeometryBridge.h"
#include "core/model/drawing/UxSymbol.h"
#include "core/model/entities/UxDbGraphics.h"
#include "platform/gdi/Types.h"

namespace ux {

namespace {

constexpr OLE_COLOR kMarkGreen = gdi::RGB(10, 20, 10);
constexpr OLE_COLOR kLeadInColour = gdi::RGB(0, 0, 255);
constexpr OLE_COLOR kMarkRed = gdi::RGB(255, 0, 0);
constexpr OLE_COLOR kStartColour = gdi::RGB(255, 225, 0);
// Outlines smaller than this on screen, in device units both ways, get no marks.
constexpr double kSmallestMarkedSize = 20.0;

// Where the direction arrow sits: half a span past the start in the direction of machining on a
// closed outline, half a unit in from the end machining leaves from on an open one.
double ArrowParameter(double start, double total, bool closed, bool alongCurve) {
    if (!closed) return alongCurve ? 0.5 : total - 0.5;
    if (alongCurve) return std::fabs(start - total) < 0.00001 ? 0.5 : (std::trunc(start + 1.000001) + start) / 2;
    return std::fabs(start) < 0.00001 ? total - 0.5 : (std::trunc(start - 1.000001) + start) / 2;
}

// The marks' own symbol, changed between the calls as each mark needs it.
class MarkPainter {
public:
    MarkPainter(IDisplay* display, com::ComPtr<IUxSymbol> symbol, double xOffset, double yOffset)
        : display_(display), symbol_(std::move(symbol)), xOffset_(xOffset), yOffset_(yOffset) {}

    IUxSymbol* Symbol() const { return symbol_.Get(); }
    void Point(IUxGePoint2d* point, SymbolPointType type, OLE_COLOR colour) {
        symbol_->put_PointType(type);
        symbol_->put_LineColor(colour);
        display_->DrawPoint(point, symbol_.Get(), nullptr, xOffset_, yOffset_);
    }
    void DashedLine(IUxGePoint2d* from, IUxGePoint2d* to) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const auto segment = CreateGeometryByType(UxLine2dType).As<IUxGeLineSeg2d>();
        if (!segment || FAILED(from->get(&x1, &y1)) || FAILED(to->get(&x2, &y2))) return;
        segment->set(x1, y1, x2, y2);
        symbol_->put_LineType(SymLS_DASH);
        display_->DrawLine(segment.Get(), symbol_.Get(), nullptr, xOffset_, yOffset_);
    }
    // A lead point filled in its colour, outlined in green, joined to the start by a dashed line.
    void Lead(IUxGePoint2d* lead, IUxGePoint2d* start, OLE_COLOR colour) {
        if (!lead) return;
        symbol_->put_LineType(SymLS_SOLID);
        Point(lead, spFillSquare, colour);
        Point(lead, spSquare, kMarkGreen);
        DashedLine(start, lead);
    }

private:
    IDisplay* display_;
    com::ComPtr<IUxSymbol> symbol_;
    double xOffset_;
    double yOffset_;
};

}  // namespace

HRESULT UxDbGraphics::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSym, false, xOffset, yOffset);
}

HRESULT UxDbGraphics::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSymbol, true, xOffset, yOffset);
}

// The rotation it describes is never applied: the entity draws as it lies.
HRESULT UxDbGraphics::Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double, double,
                            double) {
    return Draw(pDisplay, pSym, xOffset, yOffset);
}

HRESULT UxDbGraphics::DrawEntity(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        const auto symbol = SymbolFor(display, given, selected);
        if (!symbol) return S_OK;
        const ArrayDrawing array = PrepareArrayDrawing(this, state_, display);
        if (!array.draw) return S_OK;
        DrawGeometry(display, symbol.Get(), array.copySymbol.Get(), array.width, array.height, xOffset, yOffset);
        if (technics_.showTechnics) DrawTechnics(display, xOffset, yOffset);
        return S_OK;
    });
}

// A closed outline with a fill mode is drawn as a filled polygon; everything else as it is.
void UxDbGraphics::DrawGeometry(IDisplay* display, IUxSymbol* symbol, IUxSymbol* copySymbol, double width,
                                double height, double xOffset, double yOffset) {
    com::ComPtr<ISet> polygon;
    if (state_->fillMode != 0 && IsClosedCurve()) {
        polygon = CreateSetObject();
        if (!polygon) throw std::bad_alloc();
        polygon->Add(geometry_.Get());
    }
    const auto drawCopy = [&](IUxSymbol* with, double x, double y) {
        if (polygon) {
            display->DrawPolygon(polygon.Get(), with, x, y);
        } else {
            display->Draw(geometry_.Get(), with, Attributes(), x, y);
        }
    };
    drawCopy(symbol, xOffset, yOffset);
    if (!ForEachArrayCopy(display, state_, width, height,
                          [&](double dx, double dy) { drawCopy(copySymbol, xOffset + dx, yOffset + dy); }))
        DrawArrayOutline(display, this, xOffset, yOffset);
}

// Marks are shown on layers that ask for them, for curves with a start point, when the outline
// is large enough on screen to carry them.
bool UxDbGraphics::TechnicsMarksShown(IDisplay* display) const {
    LONG layerFlags = 0;
    if (!layer_ || FAILED(layer_->get_ExternProperty(&layerFlags)) || (layerFlags & 1) == 0) return false;
    if (!(technics_.startParam >= 0)) return false;
    UXGEOTYPE type = UxPointEnt2dType;
    if (FAILED(geometry_->get_type(&type)) || type < UxLine2dType || type > UxBezierCurve2dType || !Curve())
        return false;
    com::ComPtr<IDisplayTransformation> transform;
    double devicePerUnit = 0;
    if (FAILED(display->get_DisplayTransform(transform.Put())) || !transform ||
        FAILED(transform->ToPoints(1.0, &devicePerUnit)))
        return false;
    com::ComPtr<IUxGeBound2d> bound;
    double width = 0;
    double height = 0;
    if (FAILED(geometry_->boundBlock(bound.Put())) || !bound) return false;
    bound->GetWidth(&width);
    bound->GetHeight(&height);
    return width * devicePerUnit >= kSmallestMarkedSize || height * devicePerUnit >= kSmallestMarkedSize;
}

// Start point, lead points (closed outlines only) and the direction arrow, for copy (0, 0) only.
void UxDbGraphics::DrawTechnics(IDisplay* display, double xOffset, double yOffset) {
    if (!TechnicsMarksShown(display)) return;
    const auto curve = Curve();
    VARIANT_BOOL closedFlag = VARIANT_FALSE;
    curve->isClosed(nullptr, &closedFlag);
    const bool closed = closedFlag != VARIANT_FALSE;
    const double total = TotalParamOf(curve.Get());
    const double startParam = technics_.startParam;
    if (startParam > total) return;
    com::ComPtr<IUxGePoint2d> start;
    if (FAILED(curve->GetPointByParam(startParam, start.Put())) || !start) return;

    com::ComPtr<IUxSymbol> symbol;
    if (FAILED(UxSymbol::Create(kMarkGreen, symbol.Put()))) throw std::bad_alloc();
    MarkPainter marks(display, symbol, xOffset, yOffset);
    symbol->put_PointSize(3.0);
    marks.Point(start.Get(), spSquare, kMarkGreen);
    if (closed) {
        marks.Lead(technics_.leadIn.Get(), start.Get(), kLeadInColour);
        marks.Lead(technics_.leadOut.Get(), start.Get(), kMarkRed);
    }
    symbol->put_PointSize(2.0);
    marks.Point(start.Get(), spFillSquare, kStartColour);

    const bool alongCurve = technics_.alongCurve != VARIANT_FALSE;
    const double arrowParam = ArrowParameter(startParam, total, closed, alongCurve);
    double angle = 0;
    com::ComPtr<IUxGePoint2d> arrowAt;
    curve->GetTangentByParam(arrowParam, &angle);
    curve->GetPointByParam(arrowParam, arrowAt.Put());
    if (!alongCurve) angle += std::numbers::pi;
    symbol->put_Angle(angle);
    marks.Point(arrowAt.Get(), spArrow, kMarkRed);
}

}  // namespace ux
