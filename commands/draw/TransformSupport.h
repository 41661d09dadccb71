#pragma once
// What the transform commands (move object, move by node, mirror, rotation, size, relative
// position) share: the selection's box and centre, the lock check they ask before they act, and
// the redraw of what a change of the selection touched.
//
// Everything reaches the drawing through the application it is given; a failed core call raises
// the wrapper's error (CoreCalls.h) for the calling command's guard.
#include <optional>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/BoundInterfaces.h"

namespace kestrix {

// An axis-aligned box in map units, y growing upward.
struct BoxExtent {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;

    double Width() const { return xMax - xMin; }
    double Height() const { return yMax - yMin; }
    double CentreX() const { return (xMin + xMax) / 2; }
    double CentreY() const { return (yMin + yMax) / 2; }
};

// The corners of the bound; none for a null bound.
std::optional<BoxExtent> ExtentOf(IUxGeBound2d* bound);
// The box of the selected objects on visible layers (ISelection::GetBound); none when nothing
// visible is selected.
std::optional<BoxExtent> SelectionBoxOf(IZvApplication* app);
// The entity's own box; none when it has none.
std::optional<BoxExtent> EntityBoxOf(IUxDbEntity* entity);

// The ids of the active view's selection, in selection order.
IdList SelectedIdsOf(IZvApplication* app);
// Whether some selected object lies on a locked layer: the transforms refuse such a selection.
bool SelectionHasLockedObject(IZvApplication* app);

// Runs the change, which answers whether it changed anything, and then redraws the union of the
// selection's extent before and after it (the whole view while the array output is active).
template <class Change>
bool ChangeSelectionAndRedraw(IZvApplication* app, Change&& change);

// The redraw of ChangeSelectionAndRedraw, for changes that also widen the area themselves.
void RedrawSelectionChange(IZvApplication* app, IUxGeBound2d* before, IUxGeBound2d* after);
com::ComPtr<IUxGeBound2d> SelectionExtentOf(IZvApplication* app);

template <class Change>
bool ChangeSelectionAndRedraw(IZvApplication* app, Change&& change) {
    const auto before = SelectionExtentOf(app);
    if (!change()) return false;
    RedrawSelectionChange(app, before.Get(), SelectionExtentOf(app).Get());
    return true;
}

}  // namespace kestrix
