#pragma once
// What every feedback and rubber band shares: a symbol that inverts what it draws over, a device
// context of the view's window for one step of a drag, and the shapes they draw built from plain
// map points.
#include <span>

#include "core/geometry/UxGeBound2d.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/model/drawing/WindowDrawing.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Point2d.h"

namespace ux {

// A new symbol of the colour drawing with the not-xor pen, so that the same shape drawn twice
// leaves the screen as it was.
HRESULT MakeFeedbackSymbol(OLE_COLOR colour, com::ComPtr<IUxSymbol>* symbol);

// A clone of the symbol (through IClone) that draws with the not-xor pen.
HRESULT CloneAsFeedbackSymbol(IUxSymbol* source, com::ComPtr<IUxSymbol>* symbol);

// The box spanned by two points, whatever their order.
Box SpannedBox(ge::Point2d a, ge::Point2d b);

// The display's Draw methods for shapes kept as plain points; nothing for too few points.
HRESULT DrawPolylineOf(IDisplay* display, IUxSymbol* symbol, std::span<const ge::Point2d> points);
HRESULT DrawBoxOf(IDisplay* display, IUxSymbol* symbol, const Box& box);
HRESULT DrawBezierOf(IDisplay* display, IUxSymbol* symbol, std::span<const ge::Point2d> controlPoints);

// New geometry objects for results.
HRESULT MakePolyline(std::span<const ge::Point2d> points, IUxGePolyline2d** result);
HRESULT MakeBezier(std::span<const ge::Point2d> controlPoints, IUxGeBezier** result);

// Hands a reference out through an [out] argument: E_POINTER for a null one.
template <class I>
HRESULT HandOutReference(const com::ComPtr<I>& object, I** out) {
    if (!out) return E_POINTER;
    return object.CopyTo(out);
}

}  // namespace ux
