/*
 * Reads boxes of the selection or of one entity from the core and repaints what a transform
 * touched. The box functions end in ExtentOf, which turns a missing bound into an empty optional.
 * A redraw needs the extent fetched before the change and again after it, because the two are
 * joined here.
 */
#include "commands/draw/TransformSupport.h"

#include "commands/base/CommandHelpers.h"

namespace kestrix {

std::optional<BoxExtent> ExtentOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    BoxExtent box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

std::optional<BoxExtent> SelectionBoxOf(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(SelectionOf(app), &ISelection::GetBound, bound.Put());
    return ExtentOf(bound.Get());
}

std::optional<BoxExtent> EntityBoxOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    return ExtentOf(bound.Get());
}

IdList SelectedIdsOf(IZvApplication* app) { return SelectedIds(SelectionOf(app).Get()); }

bool SelectionHasLockedObject(IZvApplication* app) { return HasObjectOnLockedLayer(app, SelectedIdsOf(app)); }

com::ComPtr<IUxGeBound2d> SelectionExtentOf(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> extent;
    Call(SelectionOf(app), &ISelection::GetExtension, extent.Put());
    return extent;
}

void RedrawSelectionChange(IZvApplication* app, IUxGeBound2d* before, IUxGeBound2d* after) {
    IUxGeBound2d* area = after ? after : before;
    // The union is written into `after` itself, so the caller's object grows: x 5..20 joined with
    // 0..10 becomes 0..20.
    if (after && before) Call(after, &IUxGeBound2d::UnionBound, before);
    if (!area) return;
    const auto view = ViewOf(app);
    if (IsArrayOutputActive(app)) {
        Call(view, &IUxView::Refresh);
        return;
    }
    // ExtentOf is empty only for a null bound, which the check above rules out.
    const auto box = ExtentOf(area);
    Call(view, &IUxView::PartRefresh, box->xMin, box->xMax, box->yMin, box->yMax);
}

}  // namespace kestrix
