/*
 * Carries out the recorded moves, rotations, scalings and mirrorings on entities looked up by ID.
 * Undo computes the opposite transformation from the same recorded numbers instead of restoring
 * saved copies, so each kind must have an inverse. The setters just store the parameters, and
 * Transform reads them at each undo or redo.
 */
#include "core/model/commands/TransformOperations.h"

#include <cmath>
#include <new>

#include "core/geometry/UxGePoint2d.h"

namespace ux {

namespace {

// Smaller factors are taken for a collapse that no scaling can reverse.
constexpr double kSmallestScale = 1e-8;

// NaN and infinity fail here too. The sign does not matter: -1 passes, 0 does not.
bool Invertible(double factor) { return std::isfinite(factor) && std::abs(factor) >= kSmallestScale; }

// A new point for each call, so that no entity keeps a point another one is given. Throws
// std::bad_alloc.
com::ComPtr<IUxGePoint2d> MakePoint(double x, double y) {
    const auto point = com::MakeObject<UxGePoint2d>();
    if (!point) throw std::bad_alloc();
    point->set(x, y);
    return com::ComPtr<IUxGePoint2d>(point.Get());
}

}  // namespace

void TransformListedEntities(const OperationContext& context, IArrayLong* ids, MapChangeType event,
                             const std::function<void(IUxDbEntity*)>& transform) {
    // The IDs are copied out first, so the loop does not depend on the caller's list staying
    // unchanged while entities are transformed.
    const std::vector<LONG> listed = IdsIn(ids);
    const auto shapes = context.ShapeTable();
    std::vector<LONG> transformed;
    for (LONG id : listed) {
        com::ComPtr<IUxDbEntity> entity;
        if (shapes) shapes->FindObject(id, entity.Put());
        if (!entity) continue;
        transform(entity.Get());
        transformed.push_back(id);
    }
    if (!listed.empty()) context.FireElementEvent(transformed, event);
}

HRESULT MoveObjectGroupOperation::SetOffsetValue(double xOffset, double yOffset) {
    xOffset_ = xOffset;
    yOffset_ = yOffset;
    return S_OK;
}

void MoveObjectGroupOperation::Transform(IUxDbEntity* entity, bool forward) {
    const double sign = forward ? 1.0 : -1.0;
    entity->Move(sign * xOffset_, sign * yOffset_);
}

HRESULT RotationObjectOperation::SetRotateInfo(double xOrign, double yOrign, double RotateAngle) {
    xCentre_ = xOrign;
    yCentre_ = yOrign;
    angle_ = RotateAngle;
    return S_OK;
}

void RotationObjectOperation::Transform(IUxDbEntity* entity, bool forward) {
    // Turning by the negated angle about the same centre reverses the rotation: 30 forward, -30
    // back.
    entity->Rotate(MakePoint(xCentre_, yCentre_).Get(), forward ? angle_ : -angle_);
}

HRESULT ScaleObjectGroupOperation::SetScaleInformation(double xBase, double yBase, double xScale, double yScale) {
    xBase_ = xBase;
    yBase_ = yBase;
    xScale_ = xScale;
    yScale_ = yScale;
    return S_OK;
}

bool ScaleObjectGroupOperation::RecordComplete() const {
    // Both factors must pass, since undo divides by each. With factors 2 and 0 the operation
    // answers that it can be neither undone nor redone.
    return TransformOperation::RecordComplete() && Invertible(xScale_) && Invertible(yScale_);
}

void ScaleObjectGroupOperation::Transform(IUxDbEntity* entity, bool forward) {
    const auto base = MakePoint(xBase_, yBase_);
    if (forward)
        entity->Scale(base.Get(), xScale_, yScale_);
    else
        entity->Scale(base.Get(), 1.0 / xScale_, 1.0 / yScale_);
}

HRESULT MirrorOperation::SetMirrorInfo(IUxGeLineSeg2d* pLineMirror) {
    line_ = com::ComPtr<IUxGeLineSeg2d>(pLineMirror);
    return S_OK;
}

bool MirrorOperation::RecordComplete() const { return TransformOperation::RecordComplete() && line_ != nullptr; }

void MirrorOperation::Transform(IUxDbEntity* entity, bool) { entity->mirror(line_.Get()); }

}  // namespace ux
