/*
 * Keeps the settings of a drawing background, draws that background through the table drawing
 * code, and moves a laser marker about on screen. Plain settings sit in one struct, which the
 * accessors change in place, Draw passes on whole, and Write and Read store as one record. The
 * line type of the grid and the look and position of the marker live in separate symbol and point
 * objects, outside that record. FinalConstruct has to create these objects before drawing, because
 * the drawing methods use them without a null test.
 */
#include "core/model/drawing/BackGround.h"

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/model/drawing/TableDrawing.h"
#include "core/model/drawing/UxSymbol.h"

namespace ux {

namespace {

// Both parameters deduce the same T, so a setter compiles only when its argument has exactly the
// type of the settings field. The value goes in without a range check, and nothing is redrawn;
// Draw picks it up on its next call.
template <class T>
HRESULT Store(T& field, const T& value) {
    field = value;
    return S_OK;
}

constexpr OLE_COLOR kLaserColour = 255;  // red
constexpr double kLaserMarkerSize = 3.0;

}  // namespace

// Builds the two symbols and the marker's point, starting at (0, 0). Each step runs only if the
// ones before it succeeded, so no property is set on a symbol that was not created, and the first
// failure is the result returned.
HRESULT BackGround::FinalConstruct() {
    HRESULT hr = UxSymbol::Create(0, gridSymbol_.Put());
    if (SUCCEEDED(hr)) hr = gridSymbol_->put_LineType(SymLS_DASH);
    if (SUCCEEDED(hr)) hr = UxSymbol::Create(kLaserColour, laserSymbol_.Put());
    // This raster mode makes the marker its own eraser: a pixel becomes NOT(pen XOR pixel), and
    // the same operation again restores it. For example, with a red pen the green channel of a
    // white pixel goes from 255 to 0, and a second draw brings it back to 255. SetLaserPosition
    // depends on this.
    if (SUCCEEDED(hr)) hr = laserSymbol_->put_RasterMode(SymR2_NOTXORPEN);
    if (SUCCEEDED(hr)) hr = laserSymbol_->put_PointSize(kLaserMarkerSize);
    if (SUCCEEDED(hr)) hr = UxGePoint2d::Create({0.0, 0.0}, laserPosition_.Put());
    return hr;
}

HRESULT BackGround::get_BackWidth(LONG* pVal) { return Report(settings_.backWidth, pVal); }
HRESULT BackGround::put_BackWidth(LONG newVal) { return Store(settings_.backWidth, newVal); }
HRESULT BackGround::get_BackHeight(LONG* pVal) { return Report(settings_.backHeight, pVal); }
HRESULT BackGround::put_BackHeight(LONG newVal) { return Store(settings_.backHeight, newVal); }
HRESULT BackGround::get_GridWidth(LONG* pVal) { return Report(settings_.gridWidth, pVal); }
HRESULT BackGround::put_GridWidth(LONG newVal) { return Store(settings_.gridWidth, newVal); }
HRESULT BackGround::get_GridHeight(LONG* pVal) { return Report(settings_.gridHeight, pVal); }
HRESULT BackGround::put_GridHeight(LONG newVal) { return Store(settings_.gridHeight, newVal); }
HRESULT BackGround::get_BackGroundColor(OLE_COLOR* pVal) { return Report(settings_.backGroundColor, pVal); }
HRESULT BackGround::put_BackGroundColor(OLE_COLOR newVal) { return Store(settings_.backGroundColor, newVal); }
HRESULT BackGround::get_TableBoxColor(OLE_COLOR* pVal) { return Report(settings_.tableBoxColor, pVal); }
HRESULT BackGround::put_TableBoxColor(OLE_COLOR newVal) { return Store(settings_.tableBoxColor, newVal); }
HRESULT BackGround::get_TableGridColor(OLE_COLOR* pVal) { return Report(settings_.tableGridColor, pVal); }
HRESULT BackGround::put_TableGridColor(OLE_COLOR newVal) { return Store(settings_.tableGridColor, newVal); }
HRESULT BackGround::get_TextColor(OLE_COLOR* pVal) { return Report(settings_.textColor, pVal); }
HRESULT BackGround::put_TextColor(OLE_COLOR newVal) { return Store(settings_.textColor, newVal); }
HRESULT BackGround::get_DrawGrid(VARIANT_BOOL* pVal) { return Report(settings_.drawGrid, pVal); }
HRESULT BackGround::put_DrawGrid(VARIANT_BOOL newVal) { return Store(settings_.drawGrid, newVal); }
HRESULT BackGround::get_IsCenterCoordinate(VARIANT_BOOL* pVal) { return Report(settings_.isCenterCoordinate, pVal); }
HRESULT BackGround::put_IsCenterCoordinate(VARIANT_BOOL newVal) { return Store(settings_.isCenterCoordinate, newVal); }
HRESULT BackGround::get_TableBoxLineWidth(LONG* pVal) { return Report(settings_.tableBoxLineWidth, pVal); }
HRESULT BackGround::put_TableBoxLineWidth(LONG newVal) { return Store(settings_.tableBoxLineWidth, newVal); }
HRESULT BackGround::get_CenterLineColor(LONG* pVal) { return Report(settings_.centerLineColor, pVal); }
HRESULT BackGround::put_CenterLineColor(LONG newVal) { return Store(settings_.centerLineColor, newVal); }
HRESULT BackGround::get_DrawLaserPoint(VARIANT_BOOL* pVal) { return Report(settings_.drawLaserPoint, pVal); }
HRESULT BackGround::put_DrawLaserPoint(VARIANT_BOOL newVal) { return Store(settings_.drawLaserPoint, newVal); }
HRESULT BackGround::get_DrawFrameGrid(VARIANT_BOOL* pVal) { return Report(settings_.drawFrameGrid, pVal); }
HRESULT BackGround::put_DrawFrameGrid(VARIANT_BOOL newVal) { return Store(settings_.drawFrameGrid, newVal); }
HRESULT BackGround::get_DrawText(VARIANT_BOOL* pVal) { return Report(settings_.drawText, pVal); }
HRESULT BackGround::put_DrawText(VARIANT_BOOL newVal) { return Store(settings_.drawText, newVal); }
HRESULT BackGround::get_FrameType(SHORT* pVal) { return Report(settings_.frameType, pVal); }
HRESULT BackGround::put_FrameType(SHORT newVal) { return Store(settings_.frameType, newVal); }
HRESULT BackGround::get_TextSize(double* pVal) { return Report(settings_.textSize, pVal); }
HRESULT BackGround::put_TextSize(double newVal) { return Store(settings_.textSize, newVal); }

HRESULT BackGround::SetOrignPosition(double X, double Y) {
    settings_.originX = X;
    settings_.originY = Y;
    return S_OK;
}

// Both pointers are required; if either is null, neither is written.
HRESULT BackGround::GetOrignPosition(double* X, double* Y) {
    if (!X || !Y) return E_INVALIDARG;
    *X = settings_.originX;
    *Y = settings_.originY;
    return S_OK;
}

HRESULT BackGround::get_GridSymbol(IUxSymbol** pVal) {
    if (!pVal) return E_POINTER;
    return gridSymbol_.CopyTo(pVal);
}

HRESULT BackGround::GetLaserSymbol(IUxSymbol** pRet) {
    if (!pRet) return E_POINTER;
    return laserSymbol_.CopyTo(pRet);
}

// Changes three things together, while put_IsCenterCoordinate changes the flag alone. The flag and
// the line width are set before the symbol is touched, so they stay set even if put_LineType
// fails.
HRESULT BackGround::SetCenterCoordinateMode() {
    settings_.isCenterCoordinate = VARIANT_TRUE;
    settings_.tableBoxLineWidth = 1;
    return gridSymbol_->put_LineType(SymLS_DOT);
}

HRESULT BackGround::Draw(IDisplay* pDisplay) {
    if (!pDisplay) return S_OK;
    return com::GuardCall([&] {
        OLE_HANDLE hdc = 0;
        com::ComPtr<IDisplayTransformation> transform;
        SymbolLineType gridLineType = SymLS_DASH;
        double markerSize = 0.0;
        HRESULT hr = pDisplay->get_hdc(&hdc);
        if (SUCCEEDED(hr)) hr = pDisplay->get_DisplayTransform(transform.Put());
        // Line type and marker size are asked of the symbols on every draw, so a change made to a
        // symbol shows the next time.
        if (SUCCEEDED(hr)) hr = gridSymbol_->get_LineType(&gridLineType);
        if (SUCCEEDED(hr)) hr = laserSymbol_->get_PointSize(&markerSize);
        // A display that reports success but has no device context or transformation gets nothing
        // drawn, and the caller still sees a success code.
        if (FAILED(hr) || !hdc || !transform) return hr;
        // The marker's half size in pixels and a pixel clear of it; the labels keep their places
        // whether the marker shows or not.
        return DrawTable(*ToDeviceContext(hdc), transform.Get(), settings_, gridLineType, markerSize + 1.0);
    });
}

// Draws into whatever context the display currently holds. As the marker is drawn by inversion,
// call this once for each fresh background; a second call at the same position would take the
// marker off again.
HRESULT BackGround::DrawLaserMarker(IDisplay* pDisplay) {
    if (!pDisplay || !settings_.drawLaserPoint) return S_OK;
    return pDisplay->DrawPoint(laserPosition_.Get(), laserSymbol_.Get(), nullptr, 0.0, 0.0);
}

// Moves the marker without repainting the background: draw at the old position to remove it,
// change the position, draw at the new one. Going from (10, 20) to (15, 20), the first draw
// restores the pixels around (10, 20) and the second inverts those around (15, 20). A null display
// leaves the stored position as it was.
HRESULT BackGround::SetLaserPosition(IDisplay* pScrDsp, double X, double Y) {
    if (!pScrDsp) return S_OK;
    OLE_HANDLE windowDc = 0, previousDc = 0;
    // Remembered so that the display can be pointed back at this context once the window has been
    // drawn on.
    pScrDsp->get_hdc(&previousDc);
    // Without a window there is nothing on screen to move; the marker shows at the new place at
    // the next redraw.
    const bool onWindow = SUCCEEDED(pScrDsp->GetWndDC(&windowDc)) && windowDc;
    if (onWindow) {
        // DrawPoint takes no context of its own, so the display itself is switched to the window
        // for both draws.
        pScrDsp->put_hdc(windowDc);
        pScrDsp->DrawPoint(laserPosition_.Get(), laserSymbol_.Get(), nullptr, 0.0, 0.0);
    }
    // Has to stay between the two draws, since both read the position from this same point object.
    // It also runs without a window, which lets DrawLaserMarker use the new place later.
    laserPosition_->set(X, Y);
    if (onWindow) {
        pScrDsp->DrawPoint(laserPosition_.Get(), laserSymbol_.Get(), nullptr, 0.0, 0.0);
        pScrDsp->ReleaseWndDC(windowDc);
        // The window's context is handed back; the display keeps drawing where it drew before.
        pScrDsp->put_hdc(previousDc);
    }
    return S_OK;
}

// The order of fields and block marks has to match Read exactly, as the calls name no fields. A
// new setting belongs in a further block at the end, with the same step added to Read. The
// unsigned colours are cast to LONG; centerLineColor is already one.
HRESULT BackGround::Write(IStream* pStream) {
    const BackGroundSettings& s = settings_;
    return RecordWriter(pStream)
        .I4(s.backWidth)
        .I4(s.backHeight)
        .I4(s.gridWidth)
        .I4(s.gridHeight)
        .I4(static_cast<LONG>(s.tableBoxColor))
        .I4(static_cast<LONG>(s.tableGridColor))
        .I2(s.drawGrid)
        .I4(static_cast<LONG>(s.backGroundColor))
        .I4(static_cast<LONG>(s.textColor))
        .R8(s.originX)
        .R8(s.originY)
        .MoreBlocks()
        .I4(s.tableBoxLineWidth)
        .I2(s.isCenterCoordinate)
        .I4(s.centerLineColor)
        .MoreBlocks()
        .I2(s.drawLaserPoint)
        .MoreBlocks()
        .I2(s.frameType)
        .I2(s.drawFrameGrid)
        .I2(s.drawText)
        .R8(s.textSize)
        .End()
        .Result();
}

namespace {

// A colour stored as I4, read into its unsigned field.
struct ColourReader {
    // A reference, so colours and other fields advance through the same stream in turn.
    RecordReader& reader;
    ColourReader& operator()(OLE_COLOR& colour) {
        // Starting from the present colour means it is kept if the reader leaves the variable
        // untouched. The casts keep the bits: 0x80000005 is held as -2147483643 and comes back as
        // 0x80000005.
        LONG stored = static_cast<LONG>(colour);
        reader.I4(stored);
        colour = static_cast<OLE_COLOR>(stored);
        return *this;
    }
};

}  // namespace

// The version argument is ignored; the block marks in the record decide how much is read. A record
// with only the first block replaces eleven settings, from backWidth to originY, and the rest keep
// their current values rather than going back to defaults.
HRESULT BackGround::Read(IStream* pStream, LONG) {
    // Reading goes into a copy, so a record that fails halfway leaves the object's settings
    // unchanged.
    BackGroundSettings s = settings_;
    RecordReader reader(pStream);
    ColourReader colour{reader};
    reader.I4(s.backWidth).I4(s.backHeight).I4(s.gridWidth).I4(s.gridHeight);
    colour(s.tableBoxColor)(s.tableGridColor);
    reader.I2(s.drawGrid);
    colour(s.backGroundColor)(s.textColor);
    reader.R8(s.originX).R8(s.originY);
    // Each later block is there only in records written since it was added; a record that ends
    // early leaves the later settings as they are.
    if (reader.MoreBlocks()) {
        reader.I4(s.tableBoxLineWidth).I2(s.isCenterCoordinate).I4(s.centerLineColor);
        if (reader.MoreBlocks()) {
            reader.I2(s.drawLaserPoint);
            if (reader.MoreBlocks()) reader.I2(s.frameType).I2(s.drawFrameGrid).I2(s.drawText).R8(s.textSize).End();
        }
    }
    if (!reader.Ok()) return reader.Result();
    settings_ = s;
    return S_OK;
}

}  // namespace ux
