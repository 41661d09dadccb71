/*
 * Holds one drawing style and draws map-unit geometry with it on a device context. A caller binds
 * a context with SetDeviceContent or SetDeviceContent2, makes its Draw calls and then calls
 * ReleaseSymbolContent; with nothing bound, the Draw methods return S_OK and draw nothing.
 * Geometry is read through its interface into points, which painter_ maps to device positions and
 * draws; circles, elliptical arcs and Beziers share one route through DrawChain. The point buffers
 * are members reused from call to call, so one symbol must not draw on two threads at once. The
 * style alone is stored and cloned, never the binding.
 */
#include "core/model/drawing/UxSymbol.h"

#include <optional>
#include "core/geometry/ArcBezierConversion.h"

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/ArcBezierConversion.h"
#include "core/geometry/UxGeBezier.h"
#include "core/geometry/UxGeEllipArc2d.h"
#include "core/geometry/UxGePolyline2d.h"

namespace ux {

namespace {

// The step with which the polygon's curves are densified; with only their own vertices asked for,
// polylines and segments hand out their vertices whatever the step.
constexpr double kPolygonDensifyStep = 0.1;

// Appends without clearing, which lets DrawPolygon gather several rings in one list. When GetAtXY
// fails, its point has already been added before the loop stops, so callers must check the result
// before they use the list.
HRESULT ReadArrayPoints(IUxGePoint2dArray* array, std::vector<ge::Point2d>& points) {
    LONG count = 0;
    HRESULT hr = array->GetCount(&count);
    for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) {
        ge::Point2d xy;
        hr = array->GetAtXY(i, &xy.x, &xy.y);
        points.push_back(xy);
    }
    return hr;
}

// The vertices of one polygon of the set, or none when the member is not a curve.
HRESULT ReadPolygonRing(ISet* set, LONG index, std::vector<ge::Point2d>& points) {
    com::ComPtr<IUnknown> member;
    HRESULT hr = set->GetAt(index, member.Put());
    // A null member returns the successful result of GetAt with nothing added, so the polygon goes
    // on with its next member.
    if (FAILED(hr) || !member) return hr;
    const auto curve = member.As<IUxGeCurve2d>();
    if (!curve) return S_OK;
    com::ComPtr<IUxGePoint2dArray> densified;
    hr = curve->Densify(kPolygonDensifyStep, VARIANT_TRUE, densified.Put());
    if (FAILED(hr) || !densified) return hr;
    return ReadArrayPoints(densified.Get(), points);
}

}  // namespace

// Reads into a local first, so the caller's style stays as it was when any getter fails. The one
// colour is taken from get_LineColor; a symbol of another class that keeps separate point or fill
// colours has those left out.
HRESULT ReadSymbolStyle(IUxSymbol* symbol, SymbolStyle* style) {
    if (!symbol || !style) return E_POINTER;
    SymbolStyle read;
    HRESULT hr = symbol->get_PointType(&read.pointType);
    if (SUCCEEDED(hr)) hr = symbol->get_PointSize(&read.pointSize);
    if (SUCCEEDED(hr)) hr = symbol->get_Angle(&read.angle);
    if (SUCCEEDED(hr)) hr = symbol->get_LineType(&read.lineType);
    if (SUCCEEDED(hr)) hr = symbol->get_LineWidth(&read.lineWidth);
    if (SUCCEEDED(hr)) hr = symbol->get_LineColor(&read.colour);
    if (SUCCEEDED(hr)) hr = symbol->get_FillType(&read.fillType);
    if (SUCCEEDED(hr)) hr = symbol->get_RasterMode(&read.rasterMode);
    if (SUCCEEDED(hr)) hr = symbol->get_IsRefrenceScale(&read.isRefrenceScale);
    if (SUCCEEDED(hr)) *style = read;
    return hr;
}

com::ComPtr<IUxSymbol> UxSymbol::Make(OLE_COLOR colour) {
    com::ComPtr<IUxSymbol> symbol;
    Create(colour, symbol.Put());
    return symbol;
}

HRESULT UxSymbol::Create(OLE_COLOR colour, IUxSymbol** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto symbol = com::MakeObject<UxSymbol>();
    // Sets the field directly, as the object is not yet handed out; a null object skips this and
    // is left to HandOut to report.
    if (symbol) symbol->style_.colour = colour;
    return HandOut(symbol, result);
}

HRESULT UxSymbol::get_PointSize(double* pVal) { return Report(style_.pointSize, pVal); }
HRESULT UxSymbol::put_PointSize(double newVal) {
    style_.pointSize = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_PointType(SymbolPointType* pVal) { return Report(style_.pointType, pVal); }
HRESULT UxSymbol::put_PointType(SymbolPointType newVal) {
    style_.pointType = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_PointColor(OLE_COLOR* pVal) { return Report(style_.colour, pVal); }
// The line and fill colour setters end here too, so the last one called wins: a red LineColor
// followed by a blue FillColor leaves all three colours blue.
HRESULT UxSymbol::put_PointColor(OLE_COLOR newVal) {
    style_.colour = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_LineWidth(double* pVal) { return Report(style_.lineWidth, pVal); }
HRESULT UxSymbol::put_LineWidth(double newVal) {
    style_.lineWidth = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_LineType(SymbolLineType* pVal) { return Report(style_.lineType, pVal); }
HRESULT UxSymbol::put_LineType(SymbolLineType newVal) {
    style_.lineType = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_LineColor(OLE_COLOR* pVal) { return Report(style_.colour, pVal); }
HRESULT UxSymbol::put_LineColor(OLE_COLOR newVal) { return put_PointColor(newVal); }
HRESULT UxSymbol::get_FillType(SymbolFillType* pVal) { return Report(style_.fillType, pVal); }
HRESULT UxSymbol::put_FillType(SymbolFillType newVal) {
    style_.fillType = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_FillColor(OLE_COLOR* pVal) { return Report(style_.colour, pVal); }
HRESULT UxSymbol::put_FillColor(OLE_COLOR newVal) { return put_PointColor(newVal); }
HRESULT UxSymbol::get_RasterMode(SymbolRasterOpCode* pVal) { return Report(style_.rasterMode, pVal); }
HRESULT UxSymbol::put_RasterMode(SymbolRasterOpCode newVal) {
    style_.rasterMode = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_Angle(double* pVal) { return Report(style_.angle, pVal); }
HRESULT UxSymbol::put_Angle(double newVal) {
    style_.angle = newVal;
    return S_OK;
}
HRESULT UxSymbol::get_IsRefrenceScale(VARIANT_BOOL* pVal) { return Report(style_.isRefrenceScale, pVal); }
HRESULT UxSymbol::put_IsRefrenceScale(VARIANT_BOOL newVal) {
    style_.isRefrenceScale = newVal;
    return S_OK;
}

HRESULT UxSymbol::SetDeviceContent(OLE_HANDLE hdc, double WorldPerDev, double xDevLB, double yDevLB, double xWorldLB,
                                   double yWorldLB) {
    // One scale serves both axes; the general form below does the binding.
    return SetDeviceContent2(hdc, WorldPerDev, WorldPerDev, xDevLB, yDevLB, xWorldLB, yWorldLB);
}

HRESULT UxSymbol::SetDeviceContent2(OLE_HANDLE hdc, double xWorldPerDev, double yWorldPerDev, double xDevLB,
                                    double yDevLB, double xWorldLB, double yWorldLB) {
    const DeviceMapping mapping{xWorldPerDev, yWorldPerDev, xDevLB, yDevLB, xWorldLB, yWorldLB};
    // The pen values are passed here, at binding. A later change of line type, width, colour or
    // raster mode alters only style_ and reaches the painter with the next binding.
    painter_.Bind(ToDeviceContext(hdc), mapping,
                  SymbolPen{style_.lineType, style_.lineWidth, style_.colour, style_.rasterMode});
    return S_OK;
}

HRESULT UxSymbol::ReleaseSymbolContent() {
    painter_.Release();
    return S_OK;
}

// Replaces what the device buffer held, so the mapped points last only until the next call. The
// input must not be devicePoints_ itself, since it is cleared before the points are read;
// mapPoints_ is fine.
void UxSymbol::MapPoints(std::span<const ge::Point2d> points, ge::Point2d offset) {
    devicePoints_.clear();
    for (const ge::Point2d& p : points) devicePoints_.push_back(painter_.ToDevice(p, offset));
}

HRESULT UxSymbol::DrawPolyline2d(IUxGePolyline2d* pLine, IExternAttrib*, double xOffset, double yOffset) {
    if (!pLine || !painter_.IsBound()) return S_OK;
    // Growing the point buffers can throw, and an exception must not leave a COM method, so the
    // work runs inside GuardCall, as in the other methods that fill them.
    return com::GuardCall([&] {
        // Our own polylines are drawn from their list; others hand over their fit points one by
        // one.
        if (const auto held = HeldPolylinePoints(pLine)) {
            painter_.MapAndPolyline(*held, {xOffset, yOffset}, devicePoints_);
            return S_OK;
        }
        const HRESULT hr = ReadPolylinePoints(pLine, &mapPoints_);
        if (FAILED(hr)) return hr;
        painter_.MapAndPolyline(mapPoints_, {xOffset, yOffset}, devicePoints_);
        return S_OK;
    });
}

HRESULT UxSymbol::DrawBound(IUxGeBound2d* pBound, IExternAttrib*, double xOffset, double yOffset) {
    if (!pBound || !painter_.IsBound()) return S_OK;
    return com::GuardCall([&] {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        const HRESULT hr = pBound->get(&xMin, &xMax, &yMin, &yMax);
        if (FAILED(hr)) return hr;
        // The first corner is repeated at the end to draw the fourth side: a box from 0 to 10 in x
        // and 0 to 5 in y gives (0,0), (0,5), (10,5), (10,0), (0,0).
        const ge::Point2d outline[] = {{xMin, yMin}, {xMin, yMax}, {xMax, yMax}, {xMax, yMin}, {xMin, yMin}};
        MapPoints(outline, {xOffset, yOffset});
        painter_.Polyline(devicePoints_);
        return S_OK;
    });
}

HRESULT UxSymbol::DrawLine(IUxGeLineSeg2d* pLine, IExternAttrib*, double xOffset, double yOffset) {
    if (!pLine || !painter_.IsBound()) return S_OK;
    return com::GuardCall([&] {
        ge::Point2d ends[2];
        const HRESULT hr = pLine->get(&ends[0].x, &ends[0].y, &ends[1].x, &ends[1].y);
        if (FAILED(hr)) return hr;
        MapPoints(ends, {xOffset, yOffset});
        painter_.Polyline(devicePoints_);
        return S_OK;
    });
}

HRESULT UxSymbol::DrawPoint(IUxGePoint2d* pPt, IExternAttrib*, double xOffset, double yOffset) {
    if (!pPt || !painter_.IsBound()) return S_OK;
    ge::Point2d at;
    const HRESULT hr = pPt->get(&at.x, &at.y);
    if (FAILED(hr)) return hr;
    // Unlike the pen, the marker's type, size and angle are read from style_ at each call, so a
    // change between two points shows on the second without a new binding.
    painter_.Marker(painter_.ToDevice(at, {xOffset, yOffset}),
                    MarkerStyle{style_.pointType, style_.pointSize, style_.angle, style_.isRefrenceScale != 0});
    return S_OK;
}

// Collects all rings in one point list with a length for each, then draws them in a single call.
// Rings of 4 and 3 points give 7 points and the counts 4 and 3. MapPoints maps one for one, so the
// counts also fit the device points.
HRESULT UxSymbol::DrawPolygon(ISet* pPolygon, double xOffset, double yOffset) {
    if (!pPolygon || !painter_.IsBound()) return S_OK;
    return com::GuardCall([&] {
        LONG members = 0;
        HRESULT hr = pPolygon->get_Count(&members);
        std::vector<int32_t> counts;
        // ReadPolygonRing appends, so points left from an earlier draw would otherwise join the
        // first ring.
        mapPoints_.clear();
        for (LONG i = 0; SUCCEEDED(hr) && i < members; ++i) {
            const size_t before = mapPoints_.size();
            hr = ReadPolygonRing(pPolygon, i, mapPoints_);
            // Members that add no points, such as those that are not curves, get no count, which
            // keeps zero-length rings out of the list.
            if (mapPoints_.size() > before) counts.push_back(static_cast<int32_t>(mapPoints_.size() - before));
        }
        // One member that fails to read stops the whole polygon: nothing has been drawn yet, so no
        // partial figure appears.
        if (FAILED(hr)) return hr;
        MapPoints(mapPoints_, {xOffset, yOffset});
        painter_.PolyPolygon(devicePoints_, counts);
        return S_OK;
    });
}

void UxSymbol::DrawBezierControlPoints(std::span<const ge::Point2d> control, ge::Point2d offset) {
    if (!painter_.IsBound() || control.size() < 4) return;
    // A chain has one start point and three more per segment, so the length is cut to 3n + 1: 7
    // points stay 7, while 6 give 5 / 3 * 3 + 1 = 4. The size check above also keeps size() - 1
    // from wrapping round on an empty span.
    MapPoints(control.first((control.size() - 1) / 3 * 3 + 1), offset);
    painter_.PolyBezier(devicePoints_);
}

// The reader fills the optional and returns a result. A failed read is passed on, while a chain of
// fewer than 4 points draws nothing and still returns S_OK. The template is defined in this source
// file, so its callers have to stand here as well.
template <class ReadChain>
HRESULT UxSymbol::DrawChain(ReadChain&& readChain, ge::Point2d offset) {
    // Tested before the geometry is read, so an unbound symbol returns S_OK even for an arc that
    // would be refused when bound.
    if (!painter_.IsBound()) return S_OK;
    return com::GuardCall([&] {
        std::optional<std::vector<ge::Point2d>> chain;
        const HRESULT hr = readChain(chain);
        if (FAILED(hr)) return hr;
        // An arc whose values are not numbers has no chain: it is refused.
        if (!chain) return E_INVALIDARG;
        DrawBezierControlPoints(*chain, offset);
        return S_OK;
    });
}

// Arcs reach the device as Bezier chains: one cubic piece per 30 degrees, through the arc's own
// points.
HRESULT UxSymbol::DrawCircle(IUxGeCircArc2d* pCircle, IExternAttrib*, double xOffset, double yOffset) {
    if (!pCircle) return S_OK;
    return DrawChain(
        [&](std::optional<std::vector<ge::Point2d>>& chain) {
            CircArcValues values;
            const HRESULT hr = ReadCircArc(pCircle, &values);
            // The conversion's result is assigned as it is, so an arc without a chain leaves the
            // optional empty and DrawChain refuses it.
            if (SUCCEEDED(hr)) chain = CircArcBezierPoints(values);
            return hr;
        },
        {xOffset, yOffset});
}

HRESULT UxSymbol::DrawEllipArc(IUxGeEllipArc2d* pEllip, IExternAttrib*, double xOffset, double yOffset) {
    if (!pEllip) return S_OK;
    return DrawChain(
        [&](std::optional<std::vector<ge::Point2d>>& chain) {
            EllipArcValues values;
            const HRESULT hr = ReadEllipArc(pEllip, &values);
            if (SUCCEEDED(hr)) chain = EllipArcBezierPoints(values);
            return hr;
        },
        {xOffset, yOffset});
}

HRESULT UxSymbol::DrawBezier(IUxGeBezier* pBezier, IExternAttrib*, double xOffset, double yOffset) {
    if (!pBezier) return S_OK;
    return DrawChain(
        [&](std::optional<std::vector<ge::Point2d>>& chain) {
            std::vector<ge::Point2d> points;
            const HRESULT hr = ReadBezierPoints(pBezier, &points);
            // The optional is filled after every successful read, even with too few points, so a
            // short Bezier is not refused as an arc without a chain is.
            if (SUCCEEDED(hr)) chain = std::move(points);
            return hr;
        },
        {xOffset, yOffset});
}

// The order and widths here are the record's format, and Read must take the fields in the same
// order. The enumerations and the colour are stored as 4-byte integers. The reference scale
// follows the MoreBlocks mark, which lets Read tell whether it is there.
HRESULT UxSymbol::Write(IStream* pStream) {
    return RecordWriter(pStream)
        .I4(style_.pointType)
        .R8(style_.pointSize)
        .R8(style_.angle)
        .I4(style_.lineType)
        .R8(style_.lineWidth)
        .I4(static_cast<LONG>(style_.colour))
        .I4(style_.fillType)
        .I4(style_.rasterMode)
        .MoreBlocks()
        .I2(style_.isRefrenceScale)
        .End()
        .Result();
}

HRESULT UxSymbol::Read(IStream* pStream, LONG) {
    // Starts from the current style and is assigned back only after the whole record has been
    // read, so a failed read leaves the symbol unchanged.
    SymbolStyle read = style_;
    // The reader fills LONG variables, so the enumerations and the colour pass through these and
    // are cast afterwards.
    LONG pointType = 0, lineType = 0, colour = 0, fillType = 0, rasterMode = 0;
    RecordReader reader(pStream);
    reader.I4(pointType).R8(read.pointSize).R8(read.angle).I4(lineType).R8(read.lineWidth).I4(colour);
    reader.I4(fillType).I4(rasterMode);
    // Records written before the reference scale existed end here, and keep the current one.
    if (reader.MoreBlocks()) reader.I2(read.isRefrenceScale).End();
    if (!reader.Ok()) return reader.Result();
    read.pointType = static_cast<SymbolPointType>(pointType);
    read.lineType = static_cast<SymbolLineType>(lineType);
    read.colour = static_cast<OLE_COLOR>(colour);
    read.fillType = static_cast<SymbolFillType>(fillType);
    read.rasterMode = static_cast<SymbolRasterOpCode>(rasterMode);
    style_ = read;
    return S_OK;
}

HRESULT UxSymbol::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    auto copy = com::MakeObject<UxSymbol>();
    // Only the style is copied. The copy has no device context and must be bound before it draws,
    // even when the original is bound.
    if (copy) copy->style_ = style_;
    return HandOut(copy, pRes);
}

// Any object that offers IUxSymbol can be the source, whatever its class, since the style is read
// through the interface. A source that is no symbol, or whose style cannot be read, leaves this
// one unchanged, and the caller still gets S_OK.
HRESULT UxSymbol::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxSymbol>();
    SymbolStyle style;
    if (source && SUCCEEDED(ReadSymbolStyle(source.Get(), &style))) style_ = style;
    return S_OK;
}

}  // namespace ux
