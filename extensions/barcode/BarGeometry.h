#pragma once
#include <optional>

// Core geometry of the barcodes: closed rectangles, and the bounds of a set of curves.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "extensions/barcode/LinearBarcode.h"
#include "platform/com/ComPtr.h"

namespace marrowby::barcode {

// A new closed polyline of five fit points: (x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0).
com::ComPtr<IUxGePolyline2d> RectangleOf(const BarRect& r);

// The bounds of one curve.
BarRect BoundsOf(IUnknown* object);

// The union of the bounds of every curve of the set; none for an empty set.
std::optional<BarRect> BoundsOfSet(ISet* set);

// Adds every member of `from` to `to`, in order.
void AppendAll(ISet* from, ISet* to);

}  // namespace marrowby::barcode
