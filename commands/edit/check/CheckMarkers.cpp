/*
 * Draws a list of figures in one symbol built from the given style, between a StartDrawing and a
 * FinishDrawing on the application's display.
 */
#include "commands/edit/check/CheckMarkers.h"

#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

void DrawMarkers(IZvApplication* app, OLE_HANDLE hdc, const MarkerStyle& style, const MarkerList& markers) {
    if (markers.empty()) return;
    const auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    Call(symbol, &IUxSymbol::put_LineColor, style.colour);
    Call(symbol, &IUxSymbol::put_LineType, style.lineType);
    Call(symbol, &IUxSymbol::put_PointSize, style.pointSize);
    Call(symbol, &IUxSymbol::put_LineWidth, style.lineWidth);
    const auto display = DisplayOf(app);
    Call(display, &IDisplay::StartDrawing, hdc, symbol.Get());
    HRESULT drawn = S_OK;
    for (const auto& marker : markers) {
        // A failure is kept rather than thrown here, so that the loop stops but FinishDrawing
        // still closes the drawing begun above; it is thrown after that.
        drawn = display->Draw(marker.Get(), symbol.Get(), nullptr, 0.0, 0.0);
        if (FAILED(drawn)) break;
    }
    Call(display, &IDisplay::FinishDrawing, symbol.Get());
    com::ThrowIfFailed(drawn, IDisplay::iid);
}

}  // namespace kestrix
