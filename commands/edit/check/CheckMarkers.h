#pragma once
// The markers that the check tools leave on the view: figures drawn by the tool's Refresh on every
// repaint while the tool is current, in a symbol of their own.
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/SymbolInterface.h"

namespace kestrix {

using MarkerList = std::vector<com::ComPtr<IUxGeEntity2d>>;

struct MarkerStyle {
    OLE_COLOR colour;
    SymbolLineType lineType;
    double pointSize;
    double lineWidth;
};

// Draws the markers onto the repaint's device context.
void DrawMarkers(IZvApplication* app, OLE_HANDLE hdc, const MarkerStyle& style, const MarkerList& markers);

}  // namespace kestrix
