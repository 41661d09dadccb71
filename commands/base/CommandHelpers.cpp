// The undo-recording transforms and the shared locked-layer check.
#include "commands/base/CommandHelpers.h"

#include <cmath>

#include "commands/base/geometry/CoreGeometryAccess.h"

namespace kestrix {

namespace {

// Smaller scale factors collapse the objects beyond what the core's scale record can reverse.
constexpr double kSmallestScale = 1e-8;

// The sign does not matter, so mirroring passes: -1 is accepted, while 0, 5e-9, NaN and infinity
// are refused.
bool Invertible(double factor) { return std::isfinite(factor) && std::fabs(factor) >= kSmallestScale; }

// The entities of the ids that the shape table holds, in list order.
std::vector<com::ComPtr<IUxDbEntity>> HeldEntities(IUxDbObjectTable* shapes, const IdList& ids) {
    // Ids without an entity are dropped, so the result can be shorter than the list;
    // MoveObjectsWithUndo compares the two sizes to notice that. An id listed twice yields its
    // entity twice.
    std::vector<com::ComPtr<IUxDbEntity>> entities;
    for (LONG id : ids)
        if (auto entity = FindEntity(shapes, id)) entities.push_back(std::move(entity));
    return entities;
}

bool AnyLocked(const std::vector<com::ComPtr<IUxDbEntity>>& entities) {
    for (const auto& entity : entities)
        if (IsOnLockedLayer(entity.Get())) return true;
    return false;
}

// The amount by which an object with the bound moves to line up with the reference bound.
struct Offset {
    double dx = 0.0;
    double dy = 0.0;
};

struct Box {
    double xMin, xMax, yMin, yMax;
};

// Empty when the entity hands out no bound. AlignSelection then gives up if it is the reference,
// and passes over any other object.
std::optional<Box> BoundOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    if (!bound) return std::nullopt;
    Box box{};
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// The result is added to the box's position, so it is always reference minus box. With a reference
// from x 10 to 30 and a box from 0 to 10, left gives dx 10, right 20 and horizontal centres 20 - 5
// = 15.
Offset AlignOffset(LONG type, const Box& ref, const Box& box) {
    const double horizontalCentres = (ref.xMin + ref.xMax) / 2 - (box.xMin + box.xMax) / 2;
    const double verticalCentres = (ref.yMin + ref.yMax) / 2 - (box.yMin + box.yMax) / 2;
    switch (type) {
    case kAlignLeft:
        return {ref.xMin - box.xMin, 0.0};
    case kAlignRight:
        return {ref.xMax - box.xMax, 0.0};
    case kAlignTop:
        return {0.0, ref.yMax - box.yMax};
    case kAlignBottom:
        return {0.0, ref.yMin - box.yMin};
    case kAlignVerticalCentres:
        return {0.0, verticalCentres};
    case kAlignHorizontalCentres:
        return {horizontalCentres, 0.0};
    // Only kAlignCentres gets here, because AlignSelection turns away types outside the enum
    // before it calls.
    default:
        return {horizontalCentres, verticalCentres};
    }
}

}  // namespace

void FireElementEvent(IZvApplication* app, IArrayLong* ids, MapChangeType type) {
    Call(MapOf(app), &IUxMap::FireElementEvent, ids, type);
}

// Ids the shape table does not hold count as not locked, so an empty or wholly outdated list gives
// false.
bool HasObjectOnLockedLayer(IZvApplication* app, const IdList& ids) {
    return AnyLocked(HeldEntities(ShapeTableOf(app).Get(), ids));
}

LONG ScaleObjectsWithUndo(IZvApplication* app, double baseX, double baseY, double factorX, double factorY) {
    const IdList ids = SelectedIds(SelectionOf(app).Get());
    // All refusals come before the record is created and the first entity is touched, so a 0 means
    // the drawing is as it was.
    if (ids.empty() || !Invertible(factorX) || !Invertible(factorY)) return 0;
    const auto entities = HeldEntities(ShapeTableOf(app).Get(), ids);
    if (AnyLocked(entities)) return 0;

    const auto record = NewOperation<IScaleObjectGroupOperation>(CLSID_ScaleObjectGroupOperation, app);
    const auto list = NewIdList(ids);
    Call(record, &IScaleObjectGroupOperation::SetScaleInformation, baseX, baseY, factorX, factorY);
    Call(record, &IScaleObjectGroupOperation::SetRefObjects, list.Get());
    const auto base = NewPoint({baseX, baseY});
    // This loop does the actual scaling. Placing the record does not apply it, so without the loop
    // the undo stack would hold a step for a change that never took place.
    for (const auto& entity : entities) Call(entity, &IUxDbEntity::Scale, base.Get(), factorX, factorY);
    PlaceOnUndoStack(record);
    FireElementEvent(app, list.Get(), ChangeType_ModifyGeo);
    return 1;
}

LONG RotateObjectsWithUndo(IZvApplication* app, double centreX, double centreY, double angleDegrees) {
    const IdList ids = SelectedIds(SelectionOf(app).Get());
    const auto entities = HeldEntities(ShapeTableOf(app).Get(), ids);
    // An empty list counts as unlocked, so an empty selection passes here and is recorded; only
    // the event at the end is held back for it.
    if (AnyLocked(entities)) return 0;

    const auto record = NewOperation<IRotationObjectOperation>(CLSID_RotationObjectOperation, app);
    const auto list = NewIdList(ids);
    Call(record, &IRotationObjectOperation::SetRotateInfo, centreX, centreY, angleDegrees);
    Call(record, &IRotationObjectOperation::SetRefObjects, list.Get());
    const auto centre = NewPoint({centreX, centreY});
    for (const auto& entity : entities) Call(entity, &IUxDbEntity::Rotate, centre.Get(), angleDegrees);
    PlaceOnUndoStack(record);
    if (!ids.empty()) FireElementEvent(app, list.Get(), ChangeType_ModifyGeo);
    return 1;
}

LONG MoveObjectsWithUndo(IZvApplication* app, IdList ids, double dx, double dy, BOOL record, LONG event) {
    const auto entities = HeldEntities(ShapeTableOf(app).Get(), ids);
    // An id that has gone would leave the objects before it moved with no record of it.
    if (entities.size() != ids.size() || AnyLocked(entities)) return 0;

    const auto list = NewIdList(ids);
    // Stays null when no record is wanted, and that null later keeps the undo stack untouched. The
    // entities move in both cases.
    com::ComPtr<IMoveObjectGroupOperation> move;
    if (record) {
        move = NewOperation<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation, app);
        Call(move, &IMoveObjectGroupOperation::SetOffsetValue, dx, dy);
        Call(move, &IMoveObjectGroupOperation::SetRefObjects, list.Get());
    }
    for (const auto& entity : entities) Call(entity, &IUxDbEntity::Move, dx, dy);
    if (move) PlaceOnUndoStack(move);
    // The value of event is only compared with 0 and does not choose the change type: 1 and 3 both
    // announce ChangeType_MoveGeo.
    if (event > 0) FireElementEvent(app, list.Get(), ChangeType_MoveGeo);
    return 1;
}

LONG AlignSelection(IZvApplication* app, LONG alignType) {
    // Relies on the align types running from 0 to 6 without a gap. A new type needs this range
    // widened and its own case in AlignOffset, or it would be treated as kAlignCentres.
    if (alignType < kAlignLeft || alignType > kAlignCentres) return 0;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() <= 1) return 0;
    const auto shapes = ShapeTableOf(app);
    // Selection order decides the reference. It stays where it is, so its own layer is not asked
    // about a lock.
    const auto reference = FindEntity(shapes.Get(), selected.back());
    const std::optional<Box> ref = reference ? BoundOf(reference.Get()) : std::nullopt;
    if (!ref) return 0;

    // Every move is worked out before the first one, so that a locked object refuses them all.
    struct Planned {
        LONG id;
        com::ComPtr<IUxDbEntity> entity;
        Offset offset;
    };
    std::vector<Planned> moves;
    // Stops one short of the end to leave out the reference.
    for (size_t index = 0; index + 1 < selected.size(); ++index) {
        auto entity = FindEntity(shapes.Get(), selected[index]);
        // An id that has gone is passed over here, whereas MoveObjectsWithUndo refuses the whole
        // request for one.
        if (!entity) continue;
        // Asked before the bound, so a locked object without an extent also refuses the alignment.
        if (IsOnLockedLayer(entity.Get())) return 0;
        // An object without an extent has nothing to line up.
        if (const auto box = BoundOf(entity.Get()))
            moves.push_back({selected[index], std::move(entity), AlignOffset(alignType, *ref, *box)});
    }

    const auto batch = NewOperation<IBatchOperation>(CLSID_BatchOperation, app);
    IdList moved;
    for (const Planned& planned : moves) {
        moved.push_back(planned.id);
        Call(planned.entity, &IUxDbEntity::Move, planned.offset.dx, planned.offset.dy);
        // Each object needs a move record of its own because the offsets differ from object to
        // object. These records only go into the batch; placing them on the undo stack as well
        // would break the single undo step into several.
        const auto move = NewOperation<IMoveObjectGroupOperation>(CLSID_MoveObjectGroupOperation, app);
        Call(move, &IMoveObjectGroupOperation::SetOffsetValue, planned.offset.dx, planned.offset.dy);
        Call(move, &IMoveObjectGroupOperation::SetRefObjects, NewIdList({planned.id}).Get());
        Call(batch, &IBatchOperation::Add, QueryCore<IOperation>(move).Get());
    }
    PlaceOnUndoStack(batch);
    FireElementEvent(app, NewIdList(moved).Get(), ChangeType_MoveGeo);
    return 1;
}

LONG CreateObjectWithUndo(IZvApplication* app, IUxDbEntity* entity) {
    LONG id = -1;
    // Must come first: the table assigns the id that the undo record, the event and the return
    // value all use.
    Call(ShapeTableOf(app), &IUxDbObjectTable::Add, entity, &id);
    const auto record = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app);
    const auto list = NewIdList({id});
    Call(record, &ICreateObjectOperation::SetRefObjects, list.Get());
    PlaceOnUndoStack(record);
    FireElementEvent(app, list.Get(), ChangeType_NewGeo);
    return id;
}

LONG DeleteObjectWithUndo(IZvApplication* app, IUxDbEntity* entity) {
    // Null arguments give a plain 0 here, instead of the error that a core call on a null
    // interface raises.
    if (!app || !entity) return 0;
    LONG id = -1;
    Call(ShapeTableOf(app), &IUxDbObjectTable::FindId, entity, &id);
    // A negative id means the shape table does not know the entity, so there is nothing to remove
    // or record.
    if (id < 0 || IsOnLockedLayer(entity)) return 0;
    // Only the drawing order loses the object. The record holds nothing but the id, so the shape
    // table has to go on resolving it for the deletion to be undone.
    Call(SystemTableOf(app), &ISysObjectTable::Remove, id);
    const auto record = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, app);
    const auto list = NewIdList({id});
    Call(record, &IDeleteObjectOperation::SetRefObjects, list.Get());
    PlaceOnUndoStack(record);
    FireElementEvent(app, list.Get(), ChangeType_DeleteGeo);
    return 1;
}

}  // namespace kestrix
