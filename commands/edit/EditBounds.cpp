/*
 * Reads the core's bound of the selection or of one entity into a NodeBound; both ways end in
 * BoundValues, which marks the box valid only when there is a bound.
 */
#include "commands/edit/EditBounds.h"

#include "core/interfaces/BoundInterfaces.h"

namespace kestrix {

namespace {

NodeBound BoundValues(IUxGeBound2d* bound) {
    NodeBound box;
    if (!bound) return box;
    // Both x values come before both y values: a box from (1, 2) to (5, 9) arrives as 1, 5, 2, 9.
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    box.valid = true;
    return box;
}

}  // namespace

NodeBound SelectionBounds(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(SelectionOf(app), &ISelection::GetExtension, bound.Put());
    return BoundValues(bound.Get());
}

NodeBound EntityBounds(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    return BoundValues(bound.Get());
}

}  // namespace kestrix
