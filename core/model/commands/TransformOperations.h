#pragma once
// The operations that move, rotate, scale or mirror a set of entities. Each finds the listed
// entities in the shape table when it runs, transforms those it finds back or forth, and reports
// the ones it transformed; an ID without an entity is passed over.
#include <functional>

#include "core/model/commands/OperationObject.h"

namespace ux {

// Transforms every listed entity of the shape table; fires the event with the IDs of those found
// when the list is not empty (an empty event when none was found).
void TransformListedEntities(const OperationContext& context, IArrayLong* ids, MapChangeType event,
                             const std::function<void(IUxDbEntity*)>& transform);

template <class Own>
class TransformOperation : public IdListOperation<Own> {
protected:
    virtual MapChangeType EventType() const { return ChangeType_ModifyGeo; }
    // Repeats the transformation on one entity (forward) or reverses it.
    virtual void Transform(IUxDbEntity* entity, bool forward) = 0;

    void Apply(bool forward) override {
        TransformListedEntities(this->context_, this->ids_.Get(), EventType(),
                                [&](IUxDbEntity* entity) { Transform(entity, forward); });
    }
};

class MoveObjectGroupOperation : public TransformOperation<IMoveObjectGroupOperation> {
public:
    HRESULT SetOffsetValue(double xOffset, double yOffset) override;

protected:
    std::string_view Name() const override { return "move"; }
    MapChangeType EventType() const override { return ChangeType_MoveGeo; }
    void Transform(IUxDbEntity* entity, bool forward) override;

private:
    double xOffset_ = 0.0;
    double yOffset_ = 0.0;
};

class RotationObjectOperation : public TransformOperation<IRotationObjectOperation> {
public:
    HRESULT SetRotateInfo(double xOrign, double yOrign, double RotateAngle) override;

protected:
    std::string_view Name() const override { return "rotate"; }
    void Transform(IUxDbEntity* entity, bool forward) override;

private:
    double xCentre_ = 0.0;
    double yCentre_ = 0.0;
    // Degrees, as IUxDbEntity::Rotate takes them.
    double angle_ = 0.0;
};

class ScaleObjectGroupOperation : public TransformOperation<IScaleObjectGroupOperation> {
public:
    HRESULT SetScaleInformation(double xBase, double yBase, double xScale, double yScale) override;

protected:
    std::string_view Name() const override { return "scale"; }
    // A factor that cannot be inverted cannot be undone, nor redone.
    bool RecordComplete() const override;
    void Transform(IUxDbEntity* entity, bool forward) override;

private:
    double xBase_ = 0.0;
    double yBase_ = 0.0;
    double xScale_ = 1.0;
    double yScale_ = 1.0;
};

class MirrorOperation : public TransformOperation<IMirrorOperation> {
public:
    HRESULT SetMirrorInfo(IUxGeLineSeg2d* pLineMirror) override;

protected:
    std::string_view Name() const override { return "mirror"; }
    bool RecordComplete() const override;
    // Mirroring again about the same line restores the entities: both directions are the same.
    void Transform(IUxDbEntity* entity, bool forward) override;

private:
    com::ComPtr<IUxGeLineSeg2d> line_;
};

}  // namespace ux
