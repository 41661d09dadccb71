/*
 * Lines up the centre of a set of entities with the centre of the table, by shifting either the
 * entities or the table origin by the same offset. OnClickBody picks the ids, unites their bounds,
 * reads the table placement and turns the two centres into one offset; isMoveTable_, set through
 * the property, decides which side takes it. The enabled test and the fallback list for an empty
 * selection both judge entities by the type flag of their layer, so the two agree on what counts
 * as feature data.
 */
#include "commands/draw/transform/MoveDataToTableCenterCmd.h"

#include <algorithm>
#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/draw/ZoomCommands.h"
#include "core/interfaces/BackGroundInterface.h"

namespace kestrix {

namespace {

// The ids of the entities that lie on a feature layer, in drawing order.
IdList FeatureObjectIds(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    IdList ids;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (layer && FlagsOf(layer.Get()).type == UxFeatureLayer) ids.push_back(id);
    }
    return ids;
}

// The union of the array bounds of the entities that the shape table holds; none when no entity
// gives one.
std::optional<MapWindow> ArrayBoundOf(IZvApplication* app, const IdList& ids) {
    const auto shapes = ShapeTableOf(app);
    std::optional<MapWindow> box;
    for (LONG id : ids) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        com::ComPtr<IUxGeBound2d> bound;
        Call(entity, &IUxDbEntity::GetArrayBound, bound.Put());
        if (!bound) continue;
        MapWindow b;
        Call(bound, &IUxGeBound2d::get, &b.x1, &b.x2, &b.y1, &b.y2);
        // The first bound is taken as it stands; uniting it with a zeroed window instead would
        // stretch the box to the map origin.
        if (!box) {
            box = b;
            continue;
        }
        box = MapWindow{std::min(box->x1, b.x1), std::max(box->x2, b.x2), std::min(box->y1, b.y1),
                        std::max(box->y2, b.y2)};
    }
    return box;
}

struct TablePlacement {
    double originX = 0, originY = 0;
    double centreX = 0, centreY = 0;
};

TablePlacement ReadTablePlacement(IZvApplication* app, bool wholeHalves) {
    com::ComPtr<IBackGround> table;
    Call(ViewOf(app), &IUxView::GetBackGround, table.Put());
    TablePlacement placement;
    LONG width = 0, height = 0;
    VARIANT_BOOL centred = VARIANT_FALSE;
    Call(table, &IBackGround::GetOrignPosition, &placement.originX, &placement.originY);
    Call(table, &IBackGround::get_BackWidth, &width);
    Call(table, &IBackGround::get_BackHeight, &height);
    Call(table, &IBackGround::get_IsCenterCoordinate, &centred);
    placement.centreX = placement.originX;
    placement.centreY = placement.originY;
    if (centred == VARIANT_FALSE) {
        // LONG division drops the half: a width of 5 adds 2 with wholeHalves and 2.5 without.
        placement.centreX += wholeHalves ? width / 2 : width / 2.0;
        placement.centreY += wholeHalves ? height / 2 : height / 2.0;
    }
    return placement;
}

}  // namespace

HRESULT MoveDataToTableCenterCmd::get_IsMoveTable(VARIANT_BOOL* pVal) {
    return Guard(pVal, [&] {
        *pVal = isMoveTable_;
        return S_OK;
    });
}

HRESULT MoveDataToTableCenterCmd::put_IsMoveTable(VARIANT_BOOL newVal) {
    isMoveTable_ = newVal;
    return S_OK;
}

HRESULT MoveDataToTableCenterCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    if (!application_) return S_OK;
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    bool found = false;
    // Walks the whole drawing, not the selection: one locked feature object ends the walk with the
    // answer still false, and a drawing without feature objects stays disabled too.
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (flags.type != UxFeatureLayer) continue;
        if (flags.locked) return S_OK;
        found = true;
    }
    *pVal = found ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT MoveDataToTableCenterCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    const bool withSelection = !selected.empty();
    // A selection is taken as it is, without the feature layer filter that applies to the fallback
    // list.
    const IdList ids = withSelection ? selected : FeatureObjectIds(app);
    const auto box = ArrayBoundOf(app, ids);
    // Without any bound, for instance in an empty drawing, the command ends before anything moves
    // or the view is zoomed.
    if (!box) return S_OK;

    const TablePlacement table = ReadTablePlacement(app, withSelection);
    // With a box from x 10 to 30 and the table centre at 50, dx is 30: the data goes 30 to the
    // right, or the table origin 30 to the left.
    const double dx = table.centreX - (box->x1 + box->x2) / 2;
    const double dy = table.centreY - (box->y1 + box->y2) / 2;
    if (isMoveTable_ != VARIANT_FALSE) {
        com::ComPtr<IBackGround> background;
        Call(ViewOf(app), &IUxView::GetBackGround, background.Put());
        Call(background, &IBackGround::SetOrignPosition, table.originX - dx, table.originY - dy);
    } else {
        MoveObjectsWithUndo(app, ids, dx, dy, TRUE, 1);
    }
    ZoomToTable(app);
    RefreshView(app);
    return S_OK;
}

}  // namespace kestrix
