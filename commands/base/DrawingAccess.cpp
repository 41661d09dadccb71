/*
 * Helpers that reach the parts of the open drawing from the application object and answer common
 * questions about entities and their layers. The accessors at the top raise an error rather than
 * return null, so their results can be chained without tests. Lookups of an entity, its layer or
 * its curve may come back null, and callers have to test them. Id lists are copied out of the core
 * objects into plain vectors, and the searches over the drawing are built on these.
 */
#include "commands/base/DrawingAccess.h"

#include <algorithm>
#include <cmath>

#include "core/interfaces/ExtentInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// The object a getter hands out; a null one is the wrapper's null-object error.
template <class Out, class Object, class I>
com::ComPtr<Out> Required(const Object& object, HRESULT (I::*getter)(Out**)) {
    com::ComPtr<Out> out;
    Call(object, getter, out.Put());
    // A getter can succeed and still hand out nothing; raising here keeps a null from travelling
    // down a chain such as application, view, display, transformation.
    if (!out) throw com::ComError(E_POINTER, Out::iid);
    return out;
}

}  // namespace

com::ComPtr<IUxMap> MapOf(IZvApplication* app) { return Required(app, &IZvApplication::GetMap); }
com::ComPtr<IUxDbObjectTable> ShapeTableOf(IZvApplication* app) {
    return Required(MapOf(app), &IUxMap::get_ShapeTable);
}
com::ComPtr<ISysObjectTable> SystemTableOf(IZvApplication* app) {
    return Required(MapOf(app), &IUxMap::get_SystemTable);
}
com::ComPtr<IUxView> ViewOf(IZvApplication* app) { return Required(app, &IZvApplication::GetActiveView); }
// Hangs on the active view, as do the display and its transformation, so all three raise an error
// when there is no view.
com::ComPtr<ISelection> SelectionOf(IZvApplication* app) { return Required(ViewOf(app), &IUxView::get_Selection); }
com::ComPtr<IDisplay> DisplayOf(IZvApplication* app) { return Required(ViewOf(app), &IUxView::get_Display); }
com::ComPtr<IDisplayTransformation> TransformationOf(IZvApplication* app) {
    return Required(DisplayOf(app), &IDisplay::get_DisplayTransform);
}

// A null table is a caller's error and raises, while an id the table does not know just gives
// null.
com::ComPtr<IUxDbEntity> FindEntity(IUxDbObjectTable* shapes, LONG id) {
    if (!shapes) throw com::ComError(E_POINTER, IUxDbObjectTable::iid);
    // The table answers an unknown id with a failure; for the helpers that is a plain miss.
    com::ComPtr<IUxDbEntity> entity;
    // Called directly and not through Call, which would turn the failure into an error.
    if (FAILED(shapes->FindObject(id, entity.Put()))) return nullptr;
    return entity;
}

namespace {

// The ids of a list object: its count, then each by index.
template <class List, class I>
IdList ReadIds(List* list, HRESULT (I::*count)(LONG*), HRESULT (I::*at)(LONG, LONG*)) {
    LONG n = 0;
    Call(list, count, &n);
    // A negative count gives an empty list, and the loop below then does not run either.
    IdList ids(static_cast<size_t>(std::max<LONG>(n, 0)));
    for (LONG index = 0; index < n; ++index) Call(list, at, index, &ids[index]);
    return ids;
}

}  // namespace

IdList DrawingOrder(ISysObjectTable* system) {
    return ReadIds(system, &ISysObjectTable::get_Count, &ISysObjectTable::GetID);
}

// The rectangle only narrows the walk where that is possible; in the other cases the whole drawing
// order comes back. Callers must therefore expect ids that lie outside it.
IdList DrawingOrderNear(ISysObjectTable* system, double xMin, double xMax, double yMin, double yMax) {
    struct Collector final : IUxEntityVisitor {
        void Visit(LONG id, IUxDbEntity*, IUxDbEntityExtent*) override { ids.push_back(id); }
        IdList ids;
    } near;
    // Infinite, NaN or reversed limits do not describe a rectangle. Equal limits do, so a single
    // point can be asked for.
    const bool rectangle = std::isfinite(xMin) && std::isfinite(xMax) && std::isfinite(yMin) && std::isfinite(yMax) &&
                           xMin <= xMax && yMin <= yMax;
    if (!rectangle) return DrawingOrder(system);
    const auto index = com::ComPtr<ISysObjectTable>(system).As<IUxDrawingOrderNear>();
    // When the walk declines, whatever it has collected is dropped and the full order is read
    // instead. The explicit move is needed because a member of a local object would otherwise be
    // copied.
    if (index && index->WalkNear(xMin, xMax, yMin, yMax, near)) return std::move(near.ids);
    return DrawingOrder(system);
}

IdList SelectedIds(ISelection* selection) { return ReadIds(selection, &ISelection::get_Count, &ISelection::GetSelect); }

// Keeps order and duplicates, adding the ids one at a time.
com::ComPtr<IArrayLong> NewIdList(const IdList& ids) {
    auto list = CreateCoreObject<IArrayLong>(CLSID_ArrayLong);
    for (LONG id : ids) Call(list, &IArrayLong::Add, id);
    return list;
}

// A null list object counts as an empty list here.
IdList IdsOf(IArrayLong* ids) { return ids ? ReadIds(ids, &IArrayLong::GetCount, &IArrayLong::GetAt) : IdList{}; }

com::ComPtr<IUxLayer> LayerOf(IUxDbEntity* entity) {
    com::ComPtr<IUxLayer> layer;
    Call(entity, &IUxDbEntity::get_Layer, layer.Put());
    return layer;
}

int32_t LayerLineColour(IUxLayer* layer) {
    com::ComPtr<IUxSymbol> symbol;
    Call(layer, &IUxLayer::get_Symbol, symbol.Put());
    OLE_COLOR colour = 0;
    // A layer without a symbol yields colour 0.
    if (symbol) Call(symbol, &IUxSymbol::get_LineColor, &colour);
    return static_cast<int32_t>(colour);
}

LayerFlags FlagsOf(IUxLayer* layer) {
    VARIANT_BOOL visible = VARIANT_FALSE, selectable = VARIANT_FALSE, locked = VARIANT_FALSE;
    LayerFlags flags;
    Call(layer, &IUxLayer::get_Visible, &visible);
    Call(layer, &IUxLayer::get_Select, &selectable);
    Call(layer, &IUxLayer::get_Lock, &locked);
    Call(layer, &IUxLayer::get_LayerType, &flags.type);
    // VARIANT_TRUE is -1, so the flags are compared with VARIANT_FALSE and any other value counts
    // as set.
    flags.visible = visible != VARIANT_FALSE;
    flags.selectable = selectable != VARIANT_FALSE;
    flags.locked = locked != VARIANT_FALSE;
    return flags;
}

bool IsOnLockedLayer(IUxDbEntity* entity) {
    const auto layer = LayerOf(entity);
    // An entity without a layer counts as not locked.
    if (!layer) return false;
    VARIANT_BOOL locked = VARIANT_FALSE;
    Call(layer, &IUxLayer::get_Lock, &locked);
    return locked != VARIANT_FALSE;
}

// Walks the drawing order and stops at the first entity that fits, so a "no" costs a pass over the
// whole drawing.
bool AnyOnFeatureLayer(IZvApplication* app,
                       const std::function<bool(const com::ComPtr<IUxDbEntity>&, const LayerFlags&)>& fits) {
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // Ids that the shape table does not know and entities without a layer are skipped, so the
        // predicate gets a non-null entity.
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (flags.type == UxFeatureLayer && fits(entity, flags)) return true;
    }
    return false;
}

bool AnyOnUnlockedFeatureLayer(IZvApplication* app, const std::function<bool(const com::ComPtr<IUxDbEntity>&)>& fits) {
    return AnyOnFeatureLayer(app, [&](const com::ComPtr<IUxDbEntity>& entity, const LayerFlags& flags) {
        // The lock is tested first, so the predicate is not called for entities on locked layers.
        return !flags.locked && fits(entity);
    });
}

// Each condition returns early, and the later reads rely on the earlier ones: index 0 is valid
// only because the count is 1, and the flags need a layer.
bool IsOneNodeEditableSelected(IZvApplication* app) {
    const auto selection = SelectionOf(app);
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    if (count != 1) return false;
    LONG id = -1;
    Call(selection, &ISelection::GetSelect, 0, &id);
    const auto entity = FindEntity(ShapeTableOf(app).Get(), id);
    if (!entity) return false;
    UXDBTYPE type{};
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type != UxDbGeometryType) return false;
    const auto layer = LayerOf(entity.Get());
    if (!layer) return false;
    const LayerFlags flags = FlagsOf(layer.Get());
    // The layer's selectable flag plays no part here.
    if (!flags.visible || flags.locked) return false;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    if (!geometry) return false;
    UXGEOTYPE kind = UxPointEnt2dType;
    Call(geometry, &IUxGeEntity2d::get_type, &kind);
    // Points and envelopes are refused; every other kind of geometry passes.
    return kind != UxPointEnt2dType && kind != UxEnvelopeType;
}

bool HasGeometry(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    return static_cast<bool>(geometry);
}

com::ComPtr<IUxGeCurve2d> CurveOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    // Null can mean that the entity has no geometry or that its geometry is not a curve; use
    // HasGeometry to tell the two apart.
    return geometry ? geometry.As<IUxGeCurve2d>() : nullptr;
}

}  // namespace kestrix
