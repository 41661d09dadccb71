#pragma once
// Painting import items for a preview, shared by the preview dialogs and the preview command: the
// box the items cover, a display fitted to it with margins, and the items drawn through the
// core's display objects in their colours.
//
// Failed core calls raise the wrapper's error (CoreCalls.h).
#include <optional>

#include "commands/formats/model/ImportItems.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "platform/com/ComPtr.h"

namespace kestrix {

struct PreviewBound {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

// The device rectangle a preview is painted into.
struct PreviewFrame {
    LONG left = 0;
    LONG right = 0;
    LONG top = 0;
    LONG bottom = 0;
};

// The box of one item: an image its stored box, a curve or vertex list the box of the core
// geometry made from it, an object item its entity's bound. Nothing for an item that yields no
// geometry.
std::optional<PreviewBound> PreviewItemBound(const GeoEntity& item);
// The union of the boxes of the items in list order; nothing when no item yields one.
std::optional<PreviewBound> PreviewItemsBound(const GeoEntityList& items);

// A new core display showing the bound with 5 % margins on each side plus marginFloor, in the
// frame.
com::ComPtr<IDisplay> MakePreviewDisplay(const PreviewFrame& frame, const PreviewBound& bound, double marginFloor);

// Draws the items in list order. A curve item drawn in white shows black, so that it stands out on
// the white preview; every other item keeps its colour.
void PaintPreviewItems(const GeoEntityList& items, IDisplay* display);

}  // namespace kestrix
