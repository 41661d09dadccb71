#pragma once
// Painting packed DIBs into a device context.
#include "core/model/entities/image/PackedDib.h"
#include "platform/gdi/DeviceContext.h"

namespace ux {

// Stretches the source rectangle of the picture (x from the left, y from the top, right and
// bottom outside) into the destination rectangle of the device, pixel for pixel (COLORONCOLOR),
// with SRCCOPY. A picture of more than 8 bits per pixel is painted as its 256-colour version on
// a device of 8 or fewer bits per pixel. Returns what StretchDIBits returns: the number of source
// rows, or 0 when nothing could be painted (no picture, a damaged one, an empty rectangle).
int PaintDIB(gdi::DeviceContext& dc, const gdi::RECT& destination, DibBytes dib, const gdi::RECT& source);

}  // namespace ux
