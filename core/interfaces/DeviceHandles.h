#pragma once
// How windows, device contexts and colours travel through the view interfaces.
//
// A device context is an OLE_HANDLE (pointer-sized) that holds a gdi::DeviceContext*, or 0 for
// none; the context draws into a QImage back buffer and belongs to whoever made it. A window is an
// OLE_HANDLE that holds a ux::DrawingWindow*, or 0 for none. Colours are Windows colour values,
// 0x00BBGGRR (red in the low byte).
#include <cstdint>

#include "platform/com/Types.h"

class QWidget;

namespace gdi {
class DeviceContext;
}

using OLE_COLOR = uint32_t;

namespace ux {

// A window that the display can draw on outside its repaint, as the laser marker does: the view
// implements it over its back buffer, and the Map control over its widget.
class DrawingWindow {
public:
    // A context on the window's back buffer, or null when the window has none.
    virtual gdi::DeviceContext* GetDC() = 0;
    // Hands back a context from GetDC; the window then shows what was drawn.
    virtual void ReleaseDC(gdi::DeviceContext* dc) = 0;
    // The widget that is this window on screen, for what needs the window itself rather than its
    // back buffer: the mouse capture, the cursor position and a tracking loop of the window's own
    // input (the rubber bands). Null for a window that is only a back buffer; such a window
    // cannot be tracked.
    virtual QWidget* Widget() { return nullptr; }
    // Asks for a repaint of the device rectangle at the window's next paint, without erasing.
    virtual void InvalidateRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

protected:
    ~DrawingWindow() = default;
};

inline OLE_HANDLE ToHandle(gdi::DeviceContext* dc) { return reinterpret_cast<OLE_HANDLE>(dc); }
inline gdi::DeviceContext* ToDeviceContext(OLE_HANDLE handle) { return reinterpret_cast<gdi::DeviceContext*>(handle); }
inline OLE_HANDLE ToHandle(DrawingWindow* window) { return reinterpret_cast<OLE_HANDLE>(window); }
inline DrawingWindow* ToDrawingWindow(OLE_HANDLE handle) { return reinterpret_cast<DrawingWindow*>(handle); }

}  // namespace ux
