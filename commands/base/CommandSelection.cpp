// Selection by chain, box and click, the queries the tools ask before they act, and hiding the
// property pages of objects that leave the selection.
#include <algorithm>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "core/interfaces/FeedbackInterfaces.h"

namespace kestrix {

namespace {

// The selection change that the map announces to its listeners.
constexpr MapChangeType kSelectionChanged = ChangeType_SelectionChange;

// A box whose larger side covers fewer pixels than this is taken for a click.
constexpr double kSmallestBoxPixels = 4.0;

bool SameSet(IdList a, IdList b) {
    if (a.size() != b.size()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

bool Contains(const IdList& ids, LONG id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

bool IsSelected(ISelection* selection, LONG id) {
    VARIANT_BOOL selected = VARIANT_FALSE;
    Call(selection, &ISelection::IsSelected, id, &selected);
    return selected != VARIANT_FALSE;
}

// Fires the selection change once when the selected set is no longer the remembered one.
void AnnounceSelectionChange(IZvApplication* app, ISelection* selection, const IdList& before) {
    if (!SameSet(before, SelectedIds(selection))) Call(MapOf(app), &IUxMap::FireMapChanged, kSelectionChanged);
}

// The entity's layer when it is selectable and visible (and is the given layer when one is given).
bool OnPickableLayer(IUxDbEntity* entity, IUxLayer* only) {
    const auto layer = LayerOf(entity);
    if (!layer) return false;
    const LayerFlags flags = FlagsOf(layer.Get());
    if (!flags.selectable || !flags.visible) return false;
    return !only || com::SameObject(layer.Get(), only);
}

bool IsMachineEngrave(IUxDbEntity* entity) {
    return static_cast<bool>(com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>());
}

UXDBTYPE EntityKind(IUxDbEntity* entity) {
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    return kind;
}

// The drawing order of the objects that may lie within the tolerance of the point: the hit tests
// measure the distance to the curve, so a box twice the tolerance wide around the point (with
// room for a box read from samples of a curve) takes in every object they can find.
IdList DrawingOrderAround(IZvApplication* app, double x, double y, double tolerance) {
    constexpr double kSampledBoxRoom = 0.5;
    const double reach = 2 * std::fabs(tolerance) + kSampledBoxRoom;
    return DrawingOrderNear(SystemTableOf(app).Get(), x - reach, x + reach, y - reach, y + reach);
}

bool HitsPoint(IUxDbEntity* entity, IUxGePoint2d* point, double tolerance) {
    VARIANT_BOOL hit = VARIANT_FALSE;
    Call(entity, &IUxDbEntity::HitTest, point, tolerance, &hit);
    return hit != VARIANT_FALSE;
}

// ---- Chain following

// One candidate curve of a chain pick: its id, its ends (none where the curve has none) and
// whether the chain has taken it.
struct ChainRecord {
    LONG id = -1;
    std::optional<ge::Point2d> start;
    std::optional<ge::Point2d> end;
    bool used = false;
};

std::optional<ge::Point2d> EndOf(IUxGeCurve2d* curve, bool start) {
    com::ComPtr<IUxGePoint2d> point;
    VARIANT_BOOL has = VARIANT_FALSE;
    if (start)
        Call(curve, &IUxGeCurve2d::hasStartPoint, point.Put(), &has);
    else
        Call(curve, &IUxGeCurve2d::hasEndPoint, point.Put(), &has);
    if (!point) return std::nullopt;
    return Coordinates(point.Get());
}

// A compared end that the curve does not have is the wrapper's null-object error.
const ge::Point2d& Required(const std::optional<ge::Point2d>& point) {
    if (!point) throw com::ComError(E_POINTER, IUxGeCurve2d::iid);
    return *point;
}

// The chain grows from two open ends until neither can be extended without doubt.
class ChainPicker {
public:
    ChainPicker(std::vector<ChainRecord> records, double linkTolerance)
        : records_(std::move(records)), link_(linkTolerance) {}

    // The ids of the chain through the record at `hit`, in the order they joined it.
    IdList Follow(size_t hit) {
        ChainRecord& first = records_[hit];
        first.used = true;
        IdList chain{first.id};
        ge::Point2d endA = Required(first.start);
        ge::Point2d endB = Required(first.end);
        for (;;) {
            const bool grewA = Extend(endA, chain);
            const bool grewB = Extend(endB, chain);
            if (!grewA && !grewB) return chain;
        }
    }

private:
    bool Meets(const ge::Point2d& a, const ge::Point2d& b) const {
        return std::fabs(a.x - b.x) < link_ && std::fabs(a.y - b.y) < link_;
    }

    // Takes the one unused curve that meets the end and moves the end to its far side; an end
    // that meets no curve or more than one stays.
    bool Extend(ge::Point2d& end, IdList& chain) {
        ChainRecord* match = nullptr;
        ge::Point2d farSide;
        for (ChainRecord& record : records_) {
            if (record.used) continue;
            for (const bool atStart : {true, false}) {
                const ge::Point2d& near = Required(atStart ? record.start : record.end);
                if (!Meets(end, near)) continue;
                if (match) return false;
                match = &record;
                farSide = Required(atStart ? record.end : record.start);
            }
        }
        if (!match) return false;
        match->used = true;
        chain.push_back(match->id);
        end = farSide;
        return true;
    }

    std::vector<ChainRecord> records_;
    double link_;
};

// ---- Rubber box

struct PickBox {
    double xMin, xMax, yMin, yMax;
};

// The box the operator drags from the cursor, or none for a click.
std::optional<PickBox> TrackPickBox(IZvApplication* app, double resolution) {
    const auto rubber = CreateCoreObject<IRubberEnvelope>(CLSID_RubberEnvelope);
    com::ComPtr<IUxGeBound2d> bound;
    Call(rubber, &IRubberEnvelope::TrackNew, DisplayOf(app).Get(), nullptr, bound.Put());
    if (!bound) return std::nullopt;
    PickBox box{};
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    if (std::max(box.xMax - box.xMin, box.yMax - box.yMin) / resolution < kSmallestBoxPixels) return std::nullopt;
    return box;
}

bool StrictlyInside(IUxDbEntity* entity, const PickBox& box) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    if (!bound) return false;
    PickBox own{};
    Call(bound, &IUxGeBound2d::get, &own.xMin, &own.xMax, &own.yMin, &own.yMax);
    return own.xMin > box.xMin && own.xMax < box.xMax && own.yMin > box.yMin && own.yMax < box.yMax;
}

bool MeetsBox(IUxDbEntity* entity, const PickBox& box) {
    const auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(bound, &IUxGeBound2d::set, box.xMin, box.xMax, box.yMin, box.yMax);
    VARIANT_BOOL meets = VARIANT_FALSE;
    Call(entity, &IUxDbEntity::IsIntersectRect, bound.Get(), &meets);
    return meets != VARIANT_FALSE;
}

void SelectEveryObjectOnSelectableLayers(IZvApplication* app, ISelection* selection) {
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        const auto layer = LayerOf(entity.Get());
        if (layer && FlagsOf(layer.Get()).selectable) Call(selection, &ISelection::Add, id);
    }
}

// The one object a plain click selects: the hit after the last one it deselected, so that clicks
// on a pile of objects step through them in drawing order.
size_t NextInPile(const std::vector<size_t>& hits, const std::vector<size_t>& removed) {
    if (removed.empty()) return hits.front();
    const auto last = std::find(hits.begin(), hits.end(), removed.back());
    if (last == hits.end() || last + 1 == hits.end()) return hits.front();
    return *(last + 1);
}

// The box or click part of SelectByRubberBox: modes 0 and 2.
void PickByBoxOrClick(IZvApplication* app, ISelection* selection, double pixelTolerance, double x, double y, short mode,
                      short toggle, short pickAll, IUxLayer* layer, short insideOnly) {
    double resolution = 1.0;
    Call(TransformationOf(app), &IDisplayTransformation::get_Resolution, &resolution);
    const std::optional<PickBox> box = TrackPickBox(app, resolution);
    const bool addOnly = mode == 2;
    if (box && toggle == 0 && !addOnly) Call(selection, &ISelection::Clear);
    if (toggle == 0 && pickAll != 0 && !addOnly) Call(selection, &ISelection::Clear);

    const auto point = NewPoint({x, y});
    const auto shapes = ShapeTableOf(app);
    const IdList order = box ? DrawingOrderNear(SystemTableOf(app).Get(), box->xMin, box->xMax, box->yMin, box->yMax)
                             : DrawingOrderAround(app, x, y, resolution * pixelTolerance);
    std::vector<size_t> hits, removed;
    for (size_t f = 0; f < order.size(); ++f) {
        const auto entity = FindEntity(shapes.Get(), order[f]);
        if (!entity || !HasGeometry(entity.Get())) continue;
        if (!OnPickableLayer(entity.Get(), layer)) continue;
        const bool hit = !box         ? HitsPoint(entity.Get(), point.Get(), resolution * pixelTolerance)
                         : insideOnly ? StrictlyInside(entity.Get(), *box)
                                      : MeetsBox(entity.Get(), *box);
        if (!hit) continue;
        hits.push_back(f);
        const LONG id = order[f];
        if (addOnly) {
            if (!IsSelected(selection, id)) Call(selection, &ISelection::Add, id);
        } else if (IsSelected(selection, id)) {
            Call(selection, &ISelection::Remove, id);
            removed.push_back(f);
        } else {
            Call(selection, &ISelection::Add, id);
        }
    }
    if (!box && toggle == 0 && pickAll == 0 && !addOnly) {
        Call(selection, &ISelection::Clear);
        if (!hits.empty()) Call(selection, &ISelection::Add, order[NextInPile(hits, removed)]);
    }
}

}  // namespace

void SelectAtPoint(IZvApplication* app, double x, double y, short mode, double hitTolerance, double linkTolerance,
                   IUxLayer* layer) {
    const auto selection = SelectionOf(app);
    const IdList before = SelectedIds(selection.Get());
    const auto point = NewPoint({x, y});
    const auto shapes = ShapeTableOf(app);

    std::vector<ChainRecord> records;
    std::optional<size_t> hit;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        if (EntityKind(entity.Get()) != UxDbGeometryType && !IsMachineEngrave(entity.Get())) continue;
        if (!OnPickableLayer(entity.Get(), layer)) continue;
        const auto curve = CurveOf(entity.Get());
        if (!curve) continue;
        records.push_back({id, EndOf(curve.Get(), true), EndOf(curve.Get(), false), false});
        if (!hit && HitsPoint(entity.Get(), point.Get(), hitTolerance)) hit = records.size() - 1;
    }
    if (!hit) return;

    for (LONG id : ChainPicker(std::move(records), linkTolerance).Follow(*hit)) {
        if (mode == 2 && Contains(before, id))
            Call(selection, &ISelection::Remove, id);
        else
            Call(selection, &ISelection::Add, id);
    }
    AnnounceSelectionChange(app, selection.Get(), before);
}

void SelectByRubberBox(IZvApplication* app, double pixelTolerance, double x, double y, short mode, short toggle,
                       short pickAll, IUxLayer* layer, short insideOnly) {
    const auto selection = SelectionOf(app);
    const IdList before = SelectedIds(selection.Get());
    if (mode == 0 || mode == 2)
        PickByBoxOrClick(app, selection.Get(), pixelTolerance, x, y, mode, toggle, pickAll, layer, insideOnly);
    else if (mode == 1)
        SelectEveryObjectOnSelectableLayers(app, selection.Get());
    else if (mode != 3)
        Call(selection, &ISelection::Clear);

    AnnounceSelectionChange(app, selection.Get(), before);
    for (LONG id : before)
        if (!IsSelected(selection.Get(), id)) HideEntityProperty(app, id);
}

LONG FindCurveAtPoint(IZvApplication* app, double tolerance, double x, double y, CurvePick pick) {
    const auto point = NewPoint({x, y});
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrderAround(app, x, y, tolerance)) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        const bool machining = pick == CurvePick::kGeometryAndMachining && entity.As<IUxDbMachineEngrave>();
        if (EntityKind(entity.Get()) != UxDbGeometryType && !machining) continue;
        const auto curve = CurveOf(entity.Get());
        const auto layer = curve ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (!flags.visible || !flags.selectable || flags.locked) continue;
        double param = -1.0;
        Call(curve, &IUxGeCurve2d::GetParam, point.Get(), tolerance, &param);
        if (param >= 0.0) return id;
    }
    return -1;
}

IdList CollectObjectsInRect(IZvApplication* app, IUxGeBound2d* rect, LONG entityKind, IUxLayer* layer) {
    const auto shapes = ShapeTableOf(app);
    IdList found;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || EntityKind(entity.Get()) != entityKind || !HasGeometry(entity.Get())) continue;
        if (!OnPickableLayer(entity.Get(), layer)) continue;
        VARIANT_BOOL meets = VARIANT_FALSE;
        Call(entity, &IUxDbEntity::IsIntersectRect, rect, &meets);
        if (meets != VARIANT_FALSE) found.push_back(id);
    }
    return found;
}

LONG CompositeHasNoArcs(IUxGeCompositeCurve2d* composite) {
    for (const CoreCurve& member : Members(composite)) {
        const UXGEOTYPE kind = KindOf(member.Get());
        if (kind == UxCircArc2dType || kind == UxEllipArc2dType) return 0;
        if (kind == UxCompositeCurve2dType && !CompositeHasNoArcs(As<IUxGeCompositeCurve2d>(member.Get()).Get()))
            return 0;
    }
    return 1;
}

namespace {

// Whether the object would keep its kind when scaled with independent factors or node-edited.
bool FreeInShape(IUxDbEntity* entity) {
    if (IsOnLockedLayer(entity)) return false;
    const UXDBTYPE kind = EntityKind(entity);
    if (kind == UxDbTextType) return false;
    const auto engrave = com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>();
    if (engrave) {
        com::ComPtr<IDispatch> path;
        Call(engrave, &IUxDbMachineEngrave::GetTechnicGeometrySet, path.Put());
        LONG members = 0;
        if (path) Call(QueryCore<ISet>(path), &ISet::get_Count, &members);
        if (members > 0) return false;
    } else if (kind != UxDbGeometryType) {
        return true;
    }
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    if (!geometry) return true;
    const UXGEOTYPE shape = KindOf(geometry.Get());
    if (shape == UxCircArc2dType || shape == UxEllipArc2dType) return false;
    return shape != UxCompositeCurve2dType || CompositeHasNoArcs(As<IUxGeCompositeCurve2d>(geometry.Get()).Get()) != 0;
}

}  // namespace

LONG IsSelectionUnlocked(IZvApplication* app) {
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty()) return 0;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : selected) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (entity && !FreeInShape(entity.Get())) return 0;
    }
    return 1;
}

LONG IsArrayOutputActive(IZvApplication* app) {
    const auto map = MapOf(app);
    LONG rows = 1, columns = 1;
    Call(map, &IUxMap::get_ArrayRow, &rows);
    if (rows > 1) return 1;
    Call(map, &IUxMap::get_Arraycolumn, &columns);
    return columns > 1 ? 1 : 0;
}

LONG CountFeatureObjects(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    LONG count = 0;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (layer && FlagsOf(layer.Get()).type == UxFeatureLayer) ++count;
    }
    return count;
}

void HideEntityProperty(IZvApplication* app, LONG id) {
    if (const auto entity = FindEntity(ShapeTableOf(app).Get(), id)) Call(entity, &IUxDbEntity::HideProperty);
}

void HideEntityPropertiesByIds(IZvApplication* app, IArrayLong* ids) {
    for (LONG id : IdsOf(ids)) HideEntityProperty(app, id);
}

void HideSelectedEntityProperties(IZvApplication* app, ISelection* selection) {
    for (LONG id : SelectedIds(selection)) HideEntityProperty(app, id);
}

}  // namespace kestrix
