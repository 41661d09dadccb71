#include "commands/draw/transform/MirrorCommands.h"

#include "commands/base/CommandHelpers.h"
#include "commands/draw/TransformSupport.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// Half the length of the segment that stands for the axis.
constexpr double kAxisHalfLength = 10.0;

com::ComPtr<IUxGeLineSeg2d> AxisThrough(double cx, double cy, MirrorAxis axis) {
    auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    if (axis == MirrorAxis::Horizontal) {
        Call(line, &IUxGeLineSeg2d::set, cx - kAxisHalfLength, cy, cx + kAxisHalfLength, cy);
    } else {
        Call(line, &IUxGeLineSeg2d::set, cx, cy - kAxisHalfLength, cx, cy + kAxisHalfLength);
    }
    return line;
}

}  // namespace

bool MirrorEnabled(IZvApplication* app) {
    const IdList ids = SelectedIdsOf(app);
    return !ids.empty() && !HasObjectOnLockedLayer(app, ids);
}

bool MirrorSelection(IZvApplication* app, MirrorAxis axis) {
    const auto box = SelectionBoxOf(app);
    if (!box) return false;
    const IdList ids = SelectedIdsOf(app);
    if (HasObjectOnLockedLayer(app, ids)) return false;
    const auto extent = SelectionExtentOf(app);

    const auto line = AxisThrough(box->CentreX(), box->CentreY(), axis);
    const auto record = NewOperation<IMirrorOperation>(CLSID_MirrorOperation, app);
    Call(record, &IMirrorOperation::SetMirrorInfo, line.Get());
    const auto shapes = ShapeTableOf(app);
    // Ids that the shape table no longer holds stay in the record, as the selection lists them.
    for (LONG id : ids)
        if (const auto entity = FindEntity(shapes.Get(), id)) Call(entity, &IUxDbEntity::mirror, line.Get());
    const auto list = NewIdList(ids);
    Call(record, &IMirrorOperation::SetRefObjects, list.Get());
    PlaceOnUndoStack(record);
    if (!ids.empty()) FireElementEvent(app, list.Get(), ChangeType_ModifyGeo);
    // Mirroring about the centre keeps the box, so the old extent covers the new picture.
    RedrawSelectionChange(app, extent.Get(), nullptr);
    return true;
}

}  // namespace kestrix
