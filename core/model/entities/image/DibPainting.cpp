/*
 * Paints part of a packed DIB, given by a top-based source rectangle, stretched into a destination
 * rectangle, reducing deep pictures to the fixed palette first on devices of 8 or fewer bits per
 * pixel.
 */
#include "core/model/entities/image/DibPainting.h"

#include "core/model/entities/image/DibColours.h"

namespace ux {

namespace {

// For a picture 100 rows high, source rows 10 to 30 start at 100 - 30 = 70 from the bottom.
int StretchWholeRows(gdi::DeviceContext& dc, const gdi::RECT& destination, DibBytes dib, const gdi::RECT& source) {
    const int previousMode = dc.SetStretchBltMode(gdi::COLORONCOLOR);
    // The source rectangle counts y from the top; the bitmap's own origin is its bottom row.
    const int painted =
        dc.StretchPackedDIB(destination.left, destination.top, destination.right - destination.left,
                            destination.bottom - destination.top, source.left, DIBHeight(dib) - source.bottom,
                            source.right - source.left, source.bottom - source.top, dib, gdi::SRCCOPY);
    // The context belongs to the caller, so its mode is put back.
    dc.SetStretchBltMode(previousMode);
    return painted;
}

}  // namespace

int PaintDIB(gdi::DeviceContext& dc, const gdi::RECT& destination, DibBytes dib, const gdi::RECT& source) {
    if (dib.empty()) return 0;
    if (DIBBitCount(dib) > 8 && dc.GetDeviceCaps(gdi::BITSPIXEL) <= 8) {
        const auto reduced = ConvertDIBTo256Colors(dib);
        // A failed conversion paints nothing and gives 0, like an empty picture.
        return reduced ? StretchWholeRows(dc, destination, *reduced, source) : 0;
    }
    return StretchWholeRows(dc, destination, dib, source);
}

}  // namespace ux
