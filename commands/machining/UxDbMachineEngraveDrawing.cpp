// The view-facing side of the machine-engrave entity: drawing with its path, array copies and
// technics markers, its bounds, and the hit and rectangle tests (which look at the contour only).
#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/TopoInterfaces.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

// Markers show only on contours at least this many display points wide or high.
constexpr double kMinMarkedSize = 20.0;
// Colours of the markers (0x00BBGGRR).
constexpr OLE_COLOR kStartMarkColor = 660490;
constexpr OLE_COLOR kImportMarkColor = 16711680;
constexpr OLE_COLOR kExportMarkColor = 4227327;
constexpr OLE_COLOR kSecondStartColor = 57855;
constexpr OLE_COLOR kArrowColor = 255;
using platform::kPi;

com::ComPtr<IUxGeBound2d> BoundOf(IUxGeEntity2d* geometry) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(geometry, &IUxGeEntity2d::boundBlock, bound.Put());
    return bound;
}

struct BoxValues {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

BoxValues ValuesOf(IUxGeBound2d* bound) {
    BoxValues box;
    // The order is both x limits, then both y limits; ArrayBound writes them back in the same
    // order.
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

UXGEOTYPE KindOfGeometry(IUxGeEntity2d* geometry) {
    UXGEOTYPE kind{};
    Call(geometry, &IUxGeEntity2d::get_type, &kind);
    return kind;
}

bool ClosedCurve(IUxGeEntity2d* geometry) {
    // Any geometry may be passed: one that is no curve simply counts as not closed.
    const auto curve = com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>();
    if (!curve) return false;
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    return closed != VARIANT_FALSE;
}

// The one marker symbol of a draw: each row sets only what it names, the rest carries over.
struct MarkerStyle {
    double size;
    SymbolPointType pointType;
    OLE_COLOR color;
    // An int rather than SymbolLineType, so that -1 can stand for no change.
    int lineType;  // -1: left as it was
};

void Apply(IUxSymbol* symbol, const MarkerStyle& style) {
    Call(symbol, &IUxSymbol::put_PointSize, style.size);
    Call(symbol, &IUxSymbol::put_PointType, style.pointType);
    Call(symbol, &IUxSymbol::put_LineColor, style.color);
    if (style.lineType >= 0) Call(symbol, &IUxSymbol::put_LineType, static_cast<SymbolLineType>(style.lineType));
}

// Where along the curve the direction arrow sits.
double ArrowParam(bool closed, bool alongCurve, double param, double total) {
    // Half a parameter unit in from the end where machining starts: with a total of 4, that is 0.5
    // going along and 3.5 going against.
    if (!closed) return alongCurve ? 0.5 : total - 0.5;
    // Halfway to the next whole parameter: from 1.5 it is (2 + 1.5) / 2 = 1.75, from 1 it is 1.5.
    // The extra 0.000001 lets a start just short of a whole number, such as 0.9999995, count as
    // that number. A start at the total wraps round to 0.5, since nothing follows it.
    if (alongCurve) return std::fabs(param - total) < 0.00001 ? 0.5 : (std::trunc(param + 1.000001) + param) * 0.5;
    return std::fabs(param) < 0.00001 ? total - 0.5 : (std::trunc(param - 1.000001) + param) * 0.5;
}

}  // namespace

HRESULT UxDbMachineEngrave::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSym, xOffset, yOffset, SymbolChoice::Normal);
}

HRESULT UxDbMachineEngrave::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSymbol, xOffset, yOffset, SymbolChoice::Selected);
}

// The last three arguments are unnamed because they play no part; the result is the same as from
// Draw.
HRESULT UxDbMachineEngrave::Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double, double,
                                  double) {
    return DrawWith(pDisplay, pSym, xOffset, yOffset, SymbolChoice::Normal);
}

com::ComPtr<IUxSymbol> UxDbMachineEngrave::BaseSymbol(IDisplay* display, IUxSymbol* given, SymbolChoice choice) const {
    com::ComPtr<IUxSymbol> symbol;
    // Tested first, so a disabled entity looks disabled even when the caller passes a symbol or
    // asks for the selected look.
    if (fields_.output == VARIANT_FALSE) {
        Call(display, &IDisplay::GetDisableSymbol, symbol.Put());
    } else if (given) {
        symbol = com::ComPtr<IUxSymbol>(given);
    } else if (layer_) {
        Call(layer_, choice == SymbolChoice::Selected ? &IUxLayer::get_SelSymbol : &IUxLayer::get_Symbol, symbol.Put());
    }
    return symbol;
}

HRESULT UxDbMachineEngrave::DrawWith(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset,
                                     SymbolChoice choice) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        const auto base = BaseSymbol(display, symbol, choice);
        // Reached when output is on, no symbol was given and there is no layer, or the layer has
        // no such symbol.
        if (!base) return S_OK;
        double width = 0.0;
        double height = 0.0;
        // The size is taken before anything is drawn, so an array without a bound is left out as a
        // whole and not half drawn.
        if (fields_.isArray) {
            com::ComPtr<IUxGeBound2d> bound;
            com::ThrowIfFailed(GetBound(bound.Put()), IUxDbEntity::iid);
            if (!bound) return S_OK;
            Call(bound, &IUxGeBound2d::GetWidth, &width);
            Call(bound, &IUxGeBound2d::GetHeight, &height);
        }
        // The order sets what lies on top: path, contour, array copies, and the markers last so
        // that nothing of this entity covers them.
        DrawPath(display, xOffset, yOffset);
        DrawContour(display, base.Get(), xOffset, yOffset);
        if (fields_.isArray) DrawArrayCopies(display, width, height, xOffset, yOffset);
        if (MarkersShown(display)) DrawMarkers(display, xOffset, yOffset);
        return S_OK;
    });
}

int32_t UxDbMachineEngrave::InOutType() const { return ReadInOutType(attributes_.Get()); }

// Path items are drawn once, never as array copies, in the colour of the contour's nesting.
void UxDbMachineEngrave::DrawPath(IDisplay* display, double xOffset, double yOffset) {
    const auto items = PathItems();
    if (items.empty()) return;
    com::ComPtr<IUxSymbol> arraySymbol;
    Call(display, &IDisplay::GetSimpleArraySymbol, arraySymbol.Put());
    com::ComPtr<IClone> copy;
    // The colour goes onto a clone, because DrawArrayCopies asks the display for the same symbol
    // and must find it with its own colour.
    Call(QueryCore<IClone>(arraySymbol), &IClone::Clone, copy.Put());
    const auto pathSymbol = QueryCore<IUxSymbol>(copy);
    Call(pathSymbol, &IUxSymbol::put_LineColor, InOutType() == 0 ? colors_.innerColor : colors_.outColor);
    for (const auto& item : items)
        Call(display, &IDisplay::Draw, item.Get(), pathSymbol.Get(), nullptr, xOffset, yOffset);
}

void UxDbMachineEngrave::DrawContour(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) {
    if (!geometry_) return;
    // Both conditions are needed, since put_FillMode accepts a mode for an open contour as well;
    // that one is drawn as a plain line below.
    if (fields_.fillMode != 0 && ClosedCurve(geometry_.Get())) {
        // DrawPolygon takes a set of contours, so the single one is wrapped in a set made for this
        // call.
        const auto polygon = CreateCoreObject<ISet>(CLSID_Set);
        Call(polygon, &ISet::Add, static_cast<IUnknown*>(geometry_.Get()));
        Call(display, &IDisplay::DrawPolygon, polygon.Get(), symbol, xOffset, yOffset);
        return;
    }
    Call(display, &IDisplay::Draw, geometry_.Get(), symbol, attributes_.Get(), xOffset, yOffset);
}

void UxDbMachineEngrave::DrawArrayCopies(IDisplay* display, double width, double height, double xOffset,
                                         double yOffset) {
    com::ComPtr<IUxSymbol> arraySymbol;
    Call(display, &IDisplay::GetSimpleArraySymbol, arraySymbol.Put());
    // Past the bound of copies, whatever counts the path holds, the array shows as its outline.
    const ux::ArrayCopies made = ux::ArrayCopiesDrawn(display, fields_.row, fields_.column);
    if (made.outlined) return ux::DrawArrayOutline(display, static_cast<IUxDbEntity*>(this), xOffset, yOffset);
    for (LONG row = 0; row < made.rows; ++row) {
        for (LONG column = 0; column < made.columns; ++column) {
            // The original at row 0, column 0 has already been drawn by DrawWith with its proper
            // symbol.
            if (row == 0 && column == 0) continue;
            // With a width of 10, a column offset of 2 and a row shift of 3, the copy in row 1,
            // column 2 lies at 12 * 2 + 3 = 27 from xOffset. ArrayBound works out the same layout,
            // so change the two together.
            const double x = xOffset + (width + fields_.columnOffset) * column + (row % 2 ? fields_.offsetCWRow : 0.0);
            const double y = yOffset + (height + fields_.rowOffset) * row + (column % 2 ? fields_.offsetCWCol : 0.0);
            DrawContour(display, arraySymbol.Get(), x, y);
        }
    }
}

bool UxDbMachineEngrave::MarkersShown(IDisplay* display) const {
    if (!fields_.showTechnics || !geometry_ || !layer_) return false;
    LONG property = 0;
    Call(layer_, &IUxLayer::get_ExternProperty, &property);
    // Bit 0 of the layer's property switches markers on for everything on that layer; the entity's
    // own showTechnics cannot override it.
    if ((property & 1) == 0 || fields_.importPointParam < 0.0) return false;
    const UXGEOTYPE kind = KindOfGeometry(geometry_.Get());
    if (kind < 1 || kind > 7) return false;
    const auto curve = Curve();
    if (!curve) return false;
    double total = 0.0;
    Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
    // DrawMarkers asks the curve for the point at this parameter, so it has to lie on the curve.
    // The total itself is still allowed.
    if (fields_.importPointParam > total) return false;
    com::ComPtr<IDisplayTransformation> transformation;
    Call(display, &IDisplay::get_DisplayTransform, transformation.Put());
    double pointsPerUnit = 0.0;
    // Converting a length of 1 gives the current zoom as display points per drawing unit.
    Call(transformation, &IDisplayTransformation::ToPoints, 1.0, &pointsPerUnit);
    const BoxValues box = ValuesOf(BoundOf(geometry_.Get()).Get());
    // One side is enough: at 2 points per unit a contour of 8 by 12 measures 16 by 24 and gets
    // markers, while one of 9 by 9 measures 18 by 18 and gets none.
    return (box.xMax - box.xMin) * pointsPerUnit >= kMinMarkedSize ||
           (box.yMax - box.yMin) * pointsPerUnit >= kMinMarkedSize;
}

void UxDbMachineEngrave::DrawMarkers(IDisplay* display, double xOffset, double yOffset) {
    const auto curve = Curve();
    // One symbol serves all markers, so what a row leaves unset comes from the row before; moving
    // rows about can change how later ones look.
    const auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    const auto point = [&](IUxGePoint2d* at, const MarkerStyle& style) {
        Apply(symbol.Get(), style);
        Call(display, &IDisplay::DrawPoint, at, symbol.Get(), nullptr, xOffset, yOffset);
    };
    com::ComPtr<IUxGePoint2d> start;
    Call(curve, &IUxGeCurve2d::GetPointByParam, fields_.importPointParam, start.Put());
    if (!start) return;
    // Joins a lead point to the start with a dashed line. The dash stays in the shared symbol
    // afterwards.
    const auto line = [&](IUxGePoint2d* from) {
        Apply(symbol.Get(), {3.0, spSquare, kStartMarkColor, SymLS_DASH});
        const auto segment = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        Call(from, &IUxGePoint2d::get, &x1, &y1);
        Call(start, &IUxGePoint2d::get, &x2, &y2);
        Call(segment, &IUxGeLineSeg2d::set, x1, y1, x2, y2);
        Call(display, &IDisplay::DrawLine, segment.Get(), symbol.Get(), nullptr, xOffset, yOffset);
    };
    point(start.Get(), {3.0, spSquare, kStartMarkColor, -1});
    const bool closed = ClosedCurve(geometry_.Get());
    if (closed && importPoint_) {
        // Filled square first, outline of the same size second; the other way round the fill would
        // cover the outline.
        point(importPoint_.Get(), {3.0, spFillSquare, kImportMarkColor, -1});
        point(importPoint_.Get(), {3.0, spSquare, kStartMarkColor, -1});
        line(importPoint_.Get());
    }
    if (closed && exportPoint_) {
        // Solid is set explicitly here because the import line, if it was drawn, left the symbol
        // dashed.
        point(exportPoint_.Get(), {3.0, spFillSquare, kExportMarkColor, SymLS_SOLID});
        point(exportPoint_.Get(), {3.0, spSquare, kStartMarkColor, SymLS_SOLID});
        line(exportPoint_.Get());
    }
    // Drawn after the lead lines, which end at this point, and smaller than the first start mark,
    // so that both squares show.
    point(start.Get(), {2.0, spFillSquare, kSecondStartColor, -1});

    double total = 0.0;
    Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
    const bool along = fields_.outPrintDir != VARIANT_FALSE;
    const double at = ArrowParam(closed, along, fields_.importPointParam, total);
    double angle = 0.0;
    Call(curve, &IUxGeCurve2d::GetTangentByParam, at, &angle);
    // The tangent points along the curve, so going against it needs half a turn more.
    if (!along) angle += kPi;
    com::ComPtr<IUxGePoint2d> arrowPoint;
    Call(curve, &IUxGeCurve2d::GetPointByParam, at, arrowPoint.Put());
    if (!arrowPoint) return;
    // Apply never sets the angle, so it is put on just before the arrow, the last marker; any
    // marker added after it would inherit the turn.
    Call(symbol, &IUxSymbol::put_Angle, angle);
    point(arrowPoint.Get(), {2.0, spArrow, kArrowColor, -1});
}

// ---- bounds and tests ----

HRESULT UxDbMachineEngrave::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    // No geometry is reported as S_OK with a null bound, which the callers in this class test for.
    if (!geometry_) return S_OK;
    return com::GuardCall([&] { return BoundOf(geometry_.Get()).CopyTo(pRes); });
}

com::ComPtr<IUxGeBound2d> UxDbMachineEngrave::ArrayBound() {
    com::ComPtr<IUxGeBound2d> bound;
    com::ThrowIfFailed(GetBound(bound.Put()), IUxDbEntity::iid);
    if (!fields_.isArray || !bound) return bound;
    // Counts below 1 are corrected in the entity for good. A count of 0 would otherwise multiply
    // the step by -1 and stretch the box the wrong way.
    if (fields_.row < 1) fields_.row = 1;
    if (fields_.column < 1) fields_.column = 1;
    BoxValues box = ValuesOf(bound.Get());
    // A box from 0 to 10 with an offset of 2 steps by 12, so 3 columns push xMax to 34. With an
    // offset of -15 the step is -5, and xMin moves to -10 instead.
    const double dx = (box.xMax - box.xMin) + fields_.columnOffset;
    (dx > 0 ? box.xMax : box.xMin) += dx * (fields_.column - 1);
    // Added once whatever the number of rows, because every shifted row moves by the same amount;
    // the sign decides which side grows.
    if (fields_.row > 1) (fields_.offsetCWRow >= 0 ? box.xMax : box.xMin) += fields_.offsetCWRow;
    // The same for y: a height of 5, a row offset of 1 and 2 rows take yMax from 5 to 11.
    const double dy = (box.yMax - box.yMin) + fields_.rowOffset;
    (dy > 0 ? box.yMax : box.yMin) += dy * (fields_.row - 1);
    if (fields_.column > 1) (fields_.offsetCWCol < 0 ? box.yMin : box.yMax) += fields_.offsetCWCol;
    Call(bound, &IUxGeBound2d::set, box.xMin, box.xMax, box.yMin, box.yMax);
    return bound;
}

HRESULT UxDbMachineEngrave::GetArrayBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] { return ArrayBound().CopyTo(pRes); });
}

HRESULT UxDbMachineEngrave::GetExtension(IUxGeBound2d** pBound) {
    if (!pBound) return E_POINTER;
    *pBound = nullptr;
    return com::GuardCall([&] {
        auto bound = ArrayBound();
        // Lead points count only while technics are shown and the start parameter is not negative.
        // The zoom and layer tests of MarkersShown are left out, so the extent does not depend on
        // the display.
        if (bound && fields_.showTechnics && fields_.importPointParam >= 0.0) {
            for (const auto& lead : {importPoint_, exportPoint_}) {
                if (!lead) continue;
                double x = 0.0;
                double y = 0.0;
                Call(lead, &IUxGePoint2d::get, &x, &y);
                Call(bound, &IUxGeBound2d::ExpandBound, x, y);
            }
        }
        // Path items count regardless of showTechnics, just as DrawPath draws them regardless.
        for (const auto& item : PathItems()) {
            const auto itemBound = BoundOf(item.Get());
            // With no contour, the bound of the first path item becomes the start for the others;
            // with neither, the result is null.
            if (!bound)
                bound = itemBound;
            else
                Call(bound, &IUxGeBound2d::UnionBound, itemBound.Get());
        }
        return bound.CopyTo(pBound);
    });
}

HRESULT UxDbMachineEngrave::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pHitPt || !geometry_) return S_OK;
    return com::GuardCall([&] {
        // isOn takes a tolerance object, so the single tol is used for both its point and its
        // vector comparison.
        const auto tolerance = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
        Call(tolerance, &IUxGeTol::put_equalPoint, tol);
        Call(tolerance, &IUxGeTol::put_equalVector, tol);
        Call(geometry_, &IUxGeEntity2d::isOn, pHitPt, tolerance.Get(), pRes);
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!geometry_) return S_OK;
    return com::GuardCall([&] {
        VARIANT_BOOL overlaps = VARIANT_FALSE;
        Call(BoundOf(geometry_.Get()), &IUxGeBound2d::IsIntersectRect, pBound, &overlaps);
        // The box test is a quick way out: a contour whose box misses the rectangle cannot touch
        // it.
        if (!overlaps) return S_OK;
        const UXGEOTYPE kind = KindOfGeometry(geometry_.Get());
        // Points and envelopes are settled by the box alone; only the rest go on to the curve
        // test, which needs a curve.
        if (kind == UxPointEnt2dType || kind == UxEnvelopeType) {
            *pRes = VARIANT_TRUE;
            return S_OK;
        }
        // An overlapping box is not yet a hit: a line from (0,0) to (10,10) shares its box with a
        // rectangle at x 8 to 9, y 1 to 2, yet never touches it.
        const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
        Call(topo, &ITopo::GetIsIntersectBound, QueryCore<IUxGeCurve2d>(geometry_).Get(), pBound, pRes);
        return S_OK;
    });
}

}  // namespace kestrix
