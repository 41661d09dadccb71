/*
 * Builds solid brushes and the stock objects through CreatePen and CreateBrushIndirect, so a stock
 * object is an ordinary value, equal to one made directly from the same arguments.
 */
#include "platform/gdi/GdiObjects.h"

namespace gdi {

Brush CreateSolidBrush(COLORREF color) { return CreateBrushIndirect(LOGBRUSH{BS_SOLID, color, 0}); }

Pen GetStockPen(int index) {
    switch (index) {
    case WHITE_PEN:
        return CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN:
        return CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    case NULL_PEN:
        // Unlike the Pen{} of the default case, this is a valid object: it tests true and has
        // style PS_NULL.
        return CreatePen(PS_NULL, 0, 0);
    default:
        return Pen{};
    }
}

Brush GetStockBrush(int index) {
    switch (index) {
    case WHITE_BRUSH:
        return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH:
        return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH:
        return CreateSolidBrush(RGB(0, 0, 0));
    case NULL_BRUSH:
        return CreateBrushIndirect(LOGBRUSH{BS_NULL, 0, 0});
    default:
        return Brush{};
    }
}

}  // namespace gdi
