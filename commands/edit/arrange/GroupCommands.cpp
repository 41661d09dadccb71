/*
 * Joins selected entities into one compound entity, or splits one into its pieces. The joining
 * commands gather their ids with SelectedUnlocked, the splitting ones ask OnlySelectedOfKind for a
 * single entity of the right kind. Each click then swaps old entities for new ones through a
 * ReplacementStep and ends in FinishReplacement, which selects the result and records the swap;
 * leaving earlier lets the step's destructor put the drawing back. A group refers to its members
 * by id, while a combined object holds copies of their geometry.
 */
#include "commands/edit/arrange/GroupCommands.h"

#include <cmath>
#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/MultiGraphicsInterface.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// Points of a polyline closer than this in both directions give no segment.
constexpr double kCoincidentPoints = 1e-14;

UXDBTYPE KindOfEntity(IUxDbEntity* entity) {
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    return kind;
}

// The entity of the only selected id when exactly one is selected and it has the kind.
com::ComPtr<IUxDbEntity> OnlySelectedOfKind(IZvApplication* app, UXDBTYPE kind, LONG* id) {
    // A null application gives null here, so callers may pass application_ unchecked and test only
    // the returned entity.
    if (!app) return nullptr;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() != 1) return nullptr;
    auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    if (!entity || KindOfEntity(entity.Get()) != kind) return nullptr;
    // Written only on success; after a null result the caller's variable keeps its old value.
    if (id) *id = selected.front();
    return entity;
}

// The selected ids, in selection order, whose objects exist, lie on no locked layer and pass the
// test of their kind.
template <class Accept>
IdList SelectedUnlocked(IZvApplication* app, Accept accept) {
    const auto shapes = ShapeTableOf(app);
    IdList ids;
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // The lookup comes first because the lock and kind tests need an entity. Locked or
        // unaccepted objects are dropped one by one, so a command works on the rest of the
        // selection if enough remain.
        if (entity && !IsOnLockedLayer(entity.Get()) && accept(KindOfEntity(entity.Get()))) ids.push_back(id);
    }
    return ids;
}

bool AnyKind(UXDBTYPE) { return true; }

// Kinds whose geometry a combined object can hold; images, texts and barcodes stay as they are.
bool IsCombinable(UXDBTYPE kind) {
    return kind == UxDbGeometryType || kind == UxDbCustomType || kind == UxDbMultiGeoType || kind == UxDbGroupType;
}

void AddCopy(IUxDbMultiGraphics* combined, IUxGeEntity2d* geometry) {
    // The clone keeps the combined object from sharing geometry with its source, which stays in
    // the shape table and returns to the drawing on undo. A null geometry adds nothing.
    if (geometry) Call(combined, &IUxDbMultiGraphics::Add, CloneGeometry(geometry).Get());
}

// Copies the geometry the entity shows into the combined object, by the entity's kind.
void AddGeometryOf(IUxDbMultiGraphics* combined, IUxDbEntity* entity) {
    // A group calls this function again for each of its members, so nested groups end as one flat
    // list of geometries in the combined object.
    switch (KindOfEntity(entity)) {
    case UxDbGeometryType: {
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        AddCopy(combined, geometry.Get());
        break;
    }
    case UxDbCustomType: {
        com::ComPtr<ISet> parts;
        // A custom entity is first broken down into base parts, and the loop below works on that
        // set. A null set leaves the count at 0 and adds nothing.
        Call(entity, &IUxDbEntity::Convert2BaseEntity, parts.Put());
        LONG count = 0;
        if (parts) Call(parts, &ISet::get_Count, &count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUnknown> part;
            Call(parts, &ISet::GetAt, i, part.Put());
            // Only parts that are curves are taken over; a part of another type is left out.
            if (part.As<IUxGeCurve2d>()) AddCopy(combined, part.As<IUxGeEntity2d>().Get());
        }
        break;
    }
    case UxDbMultiGeoType: {
        const auto source = QueryCore<IUxDbMultiGraphics>(com::ComPtr<IUxDbEntity>(entity));
        LONG count = 0;
        Call(source, &IUxDbMultiGraphics::GetCount, &count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUxGeEntity2d> geometry;
            Call(source, &IUxDbMultiGraphics::get, i, geometry.Put());
            AddCopy(combined, geometry.Get());
        }
        break;
    }
    case UxDbGroupType: {
        const auto group = QueryCore<IUxDbGroup>(com::ComPtr<IUxDbEntity>(entity));
        LONG count = 0;
        Call(group, &IUxDbGroup::GetCount, &count);
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IUxDbEntity> member;
            Call(group, &IUxDbGroup::GetObject, i, member.Put());
            // The member's own kind decides what is added, so a text inside a group reaches the
            // default branch and contributes nothing, although the group itself counts as
            // combinable.
            if (member) AddGeometryOf(combined, member.Get());
        }
        break;
    }
    default:
        break;
    }
}

// The member ids of the group in order; with `flatten`, those of nested groups in their place.
void CollectMembers(IUxDbGroup* group, bool flatten, IdList& ids) {
    // The ids are appended to what the caller's list already holds, which lets the recursion build
    // one list. For a group of 3, a nested group 10 holding 5 and 6, and 8, the result is 3, 10, 8
    // without flattening and 3, 5, 6, 8 with it.
    LONG count = 0;
    Call(group, &IUxDbGroup::GetCount, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxDbEntity> member;
        Call(group, &IUxDbGroup::GetObject, i, member.Put());
        if (flatten && member && KindOfEntity(member.Get()) == UxDbGroupType) {
            CollectMembers(QueryCore<IUxDbGroup>(member).Get(), true, ids);
            // The nested group's own id is skipped, since its members have just taken its place.
            continue;
        }
        LONG id = -1;
        Call(group, &IUxDbGroup::GetID, i, &id);
        // A negative id stands for no member and must not reach the step.
        if (id >= 0) ids.push_back(id);
    }
}

com::ComPtr<IUxLayer> CurrentLayerOf(IZvApplication* app) {
    com::ComPtr<IUxLayer> layer;
    Call(MapOf(app), &IUxMap::get_CurrentLayer, layer.Put());
    return layer;
}

// The segments of the polyline between points that do not coincide, in order.
std::vector<std::pair<ge::Point2d, ge::Point2d>> SegmentsOf(IUxGePolyline2d* polyline) {
    const std::vector<ge::Point2d> points = PolylinePoints(polyline);
    std::vector<std::pair<ge::Point2d, ge::Point2d>> segments;
    // Writing i + 1 < size keeps an empty list out of the loop; size() - 1 would wrap round to a
    // huge unsigned value.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const ge::Point2d a = points[i], b = points[i + 1];
        // A difference in one direction is enough to keep the segment. Neighbours are compared, so
        // (0,0), (0,0), (5,0) gives the single segment from (0,0) to (5,0).
        if (std::fabs(a.x - b.x) >= kCoincidentPoints || std::fabs(a.y - b.y) >= kCoincidentPoints)
            segments.emplace_back(a, b);
    }
    return segments;
}

com::ComPtr<IUxGePolyline2d> PolylineOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    // Null for an entity without geometry as well as for geometry that is not a polyline, so
    // callers need a check or an earlier test of the kind.
    return geometry ? geometry.As<IUxGePolyline2d>() : nullptr;
}

// Ends every command: the step recorded, the selection holding the new ids, the view redrawn.
void FinishReplacement(IZvApplication* app, ReplacementStep& step) {
    const auto selection = SelectionOf(app);
    // The old ids leave the selection before the step announces their deletion, and the new ones
    // are already selected by then.
    Call(selection, &ISelection::Clear);
    for (LONG id : step.Created()) Call(selection, &ISelection::Add, id);
    // From here on the step no longer puts the drawing back. A failure in the lines above still
    // undoes the whole replacement when the caller's step goes out of scope.
    step.Record();
    Call(ViewOf(app), &IUxView::Refresh);
}

}  // namespace

// ---- Group --------------------------------------------------------------------------------------

HRESULT CreateGroupCmd::EnabledBody(VARIANT_BOOL* pVal) {
    IZvApplication* app = application_.Get();
    *pVal = app && SelectedUnlocked(app, AnyKind).size() > 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CreateGroupCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    // The members are gathered afresh instead of relying on EnabledBody, because the selection may
    // have changed since the command was last enabled.
    const IdList members = SelectedUnlocked(app, AnyKind);
    if (members.size() < 2) return S_OK;
    // Read so that the key is written with its default; the group answers its first member's
    // layer whatever it says, and giving the group a layer would move every member to it.
    LibrarySettings().ReadProfileString("CreateGroupCmd", "ChangeToFirstLayer", "1");
    const auto group = CreateCoreObject<IUxDbGroup>(CLSID_UxDbGroup);
    // Add below takes bare ids, so the group is given the map they belong to before the first one.
    Call(group, &IUxDbGroup::SetRefMap, MapOf(app).Get());
    ReplacementStep step(app);
    for (LONG id : members) {
        Call(group, &IUxDbGroup::Add, id);
        // The member leaves the drawing order, so that it is not listed there beside its group,
        // but stays in the shape table, where the group's id still leads to it.
        step.Remove(id);
    }
    // The group goes to the end of the drawing order, whatever places its members had.
    step.Add(QueryCore<IUxDbEntity>(group).Get());
    FinishReplacement(app, step);
    return S_OK;
}

// ---- Combine ------------------------------------------------------------------------------------

HRESULT CreateCombineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    IZvApplication* app = application_.Get();
    *pVal = app && SelectedUnlocked(app, IsCombinable).size() > 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CreateCombineCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    // Selected texts, images and locked objects are not in this list, so they remain in the
    // drawing untouched. Two combinable objects and one text give a combined object of two parts.
    const IdList parts = SelectedUnlocked(app, IsCombinable);
    if (parts.size() < 2) return S_OK;
    const auto shapes = ShapeTableOf(app);
    const auto combined = CreateCoreObject<IUxDbMultiGraphics>(CLSID_UxDbMultiGraphics);
    ReplacementStep step(app);
    for (LONG id : parts) {
        // The geometry is copied into the combined object, so unlike a group it does not depend on
        // the removed originals afterwards.
        AddGeometryOf(combined.Get(), FindEntity(shapes.Get(), id).Get());
        step.Remove(id);
    }
    const auto entity = QueryCore<IUxDbEntity>(combined);
    // The combined object goes on the map's current layer, not on the layer of any part, as the
    // parts may come from several.
    Call(entity, &IUxDbEntity::put_Layer, CurrentLayerOf(app).Get());
    step.Add(entity.Get());
    FinishReplacement(app, step);
    return S_OK;
}

// ---- Ungroup ------------------------------------------------------------------------------------

HRESULT UnGroupCmd::get_UnGroupAll(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = unGroupAll_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT UnGroupCmd::put_UnGroupAll(VARIANT_BOOL newVal) {
    // Any value other than VARIANT_FALSE switches flattening on, so a caller passing 1 gets the
    // same as VARIANT_TRUE, which is -1.
    unGroupAll_ = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT UnGroupCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = OnlySelectedOfKind(application_.Get(), UxDbGroupType, nullptr) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT UnGroupCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    LONG groupId = -1;
    const auto entity = OnlySelectedOfKind(app, UxDbGroupType, &groupId);
    if (!entity) return S_OK;
    IdList members;
    // The ids are collected before the step changes anything, while the group is still in place.
    CollectMembers(QueryCore<IUxDbGroup>(entity).Get(), unGroupAll_, members);
    ReplacementStep step(app);
    // Restore and not Add, because the members already have entries in the shape table; they keep
    // their ids, and so whatever refers to them. They are appended in group order at the end of
    // the drawing order, not at the places they had before grouping.
    for (LONG id : members) step.Restore(id);
    step.Remove(groupId);
    FinishReplacement(app, step);
    return S_OK;
}

// ---- Uncombine ----------------------------------------------------------------------------------

HRESULT UnCombineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    const auto entity = OnlySelectedOfKind(application_.Get(), UxDbMultiGeoType, nullptr);
    *pVal = entity && !IsOnLockedLayer(entity.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT UnCombineCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    LONG combinedId = -1;
    const auto entity = OnlySelectedOfKind(app, UxDbMultiGeoType, &combinedId);
    // Repeats the test of EnabledBody, so a click that arrives while the command is disabled
    // changes nothing. It also covers a missing application, for which the entity is null.
    if (!entity || IsOnLockedLayer(entity.Get())) return S_OK;
    const auto combined = QueryCore<IUxDbMultiGraphics>(entity);
    const auto layer = CurrentLayerOf(app);
    LONG count = 0;
    Call(combined, &IUxDbMultiGraphics::GetCount, &count);
    ReplacementStep step(app);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(combined, &IUxDbMultiGraphics::get, i, geometry.Put());
        if (!geometry) continue;
        const auto part = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
        // Each part gets its own clone, because the combined object is kept for undo and must not
        // share geometry with entities that can be edited from now on.
        Call(part, &IUxDbEntity::put_Geometry, CloneGeometry(geometry.Get()).Get());
        // The parts go on the map's current layer, just as combining puts its result there; the
        // layers of the original objects are not brought back.
        Call(part, &IUxDbEntity::put_Layer, layer.Get());
        step.Add(part.Get());
    }
    step.Remove(combinedId);
    FinishReplacement(app, step);
    return S_OK;
}

// ---- Polyline to segments -----------------------------------------------------------------------

HRESULT UnGroupPolylineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    const auto entity = OnlySelectedOfKind(application_.Get(), UxDbGeometryType, nullptr);
    if (!entity || IsOnLockedLayer(entity.Get())) return S_OK;
    const auto polyline = PolylineOf(entity.Get());
    LONG points = 0;
    // Three points make two segments, the least worth splitting. Coinciding points are counted
    // here, so OnClickBody counts the real segments once more.
    if (polyline) Call(polyline, &IUxGePolyline2d::numFitPoints, &points);
    *pVal = points > 2 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT UnGroupPolylineCmd::OnClickBody() {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // Besides the lock and the point count, this settles that exactly one entity is selected and
    // that its geometry is a polyline, which is why the lines below use both without null checks.
    EnabledBody(&enabled);
    if (!enabled) return S_OK;
    IZvApplication* app = application_.Get();
    LONG polylineId = -1;
    const auto entity = OnlySelectedOfKind(app, UxDbGeometryType, &polylineId);
    // Counted before anything is made: a polyline of one segment stays as it is.
    const auto segments = SegmentsOf(PolylineOf(entity.Get()).Get());
    if (segments.size() == 1) return S_OK;
    const auto layer = LayerOf(entity.Get());
    ReplacementStep step(app);
    for (const auto& [from, to] : segments) {
        com::ComPtr<IClone> clone;
        // Cloning the whole entity lets a piece start from the polyline's other data; only the
        // geometry is then replaced by the line and the layer set to the polyline's own.
        Call(QueryCore<IClone>(entity), &IClone::Clone, clone.Put());
        const auto piece = QueryCore<IUxDbEntity>(clone);
        const auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
        Call(line, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
        Call(piece, &IUxDbEntity::put_Geometry, QueryCore<IUxGeEntity2d>(line).Get());
        Call(piece, &IUxDbEntity::put_Layer, layer.Get());
        step.Add(piece.Get());
    }
    // The polyline is removed after its pieces have been added. If a piece fails before this, the
    // step's destructor takes the added ones out again.
    step.Remove(polylineId);
    FinishReplacement(app, step);
    return S_OK;
}

}  // namespace kestrix
