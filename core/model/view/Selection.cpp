/*
 * Keeps the IDs of the selected entities, draws the selection with its tracker and tells which
 * part of the tracker a point hits. Only IDs are stored; the entities are looked up through the
 * application's map whenever boxes or drawing need them, and IDs that no longer lead to an entity
 * are passed over. Refresh and UpdateBound both replace the cached box in bound_, and HitTest
 * renews it before reading it. HandlesAround supplies the handle positions for drawing and for hit
 * testing, though with different margins.
 */
#include "core/model/view/Selection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/ResultHelpers.h"
#include "core/geometry/BoxUnion.h"
#include "core/model/drawing/UxSymbol.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/ui/StockCursors.h"

namespace ux {

namespace {

// An entity without a layer counts as visible. The flag starts as false, so a layer that does not
// fill it in counts as hidden.
bool OnVisibleLayerOrNone(IUxDbEntity* entity) {
    com::ComPtr<IUxLayer> layer;
    entity->get_Layer(layer.Put());
    if (!layer) return true;
    VARIANT_BOOL visible = VARIANT_FALSE;
    layer->get_Visible(&visible);
    return visible != VARIANT_FALSE;
}

void DrawPointAt(IDisplay* display, IUxSymbol* symbol, double x, double y) {
    auto point = com::CreateInstance<IUxGePoint2d>(CLSID_UxGePoint2d);
    if (!point) return;
    point->set(x, y);
    display->DrawPoint(point.Get(), symbol, nullptr, 0, 0);
}

void DrawLineBetween(IDisplay* display, IUxSymbol* symbol, double x1, double y1, double x2, double y2) {
    auto line = com::CreateInstance<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    if (!line) return;
    line->set(x1, y1, x2, y2);
    display->DrawLine(line.Get(), symbol, nullptr, 0, 0);
}

// The distance must be strictly smaller than tol, so a tolerance of 0 hits nothing, not even the
// exact point.
bool Near(double x, double y, double tx, double ty, double tol) { return std::hypot(x - tx, y - ty) < tol; }

// The handles of a tracker around (xmin..xMax, ymin..yMax), in the order they are tried.
struct Handle {
    UxTrackerLocation location;
    double x, y;
};

// 1 gives the four corners, 2 the corners and the side middles, any other value none. Top is the
// larger y. The order matters on small boxes, where several handles lie within the tolerance and
// HitTest takes the first.
std::vector<Handle> HandlesAround(LONG showHandle, double xmin, double xmax, double ymin, double ymax) {
    const double xm = (xmin + xmax) / 2;
    const double ym = (ymin + ymax) / 2;
    if (showHandle == 1) {
        return {{LocationTopLeft, xmin, ymax},
                {LocationTopRight, xmax, ymax},
                {LocationBottomLeft, xmin, ymin},
                {LocationBottomRight, xmax, ymin}};
    }
    if (showHandle == 2) {
        return {{LocationTopLeft, xmin, ymax},    {LocationTopMiddle, xm, ymax},    {LocationTopRight, xmax, ymax},
                {LocationMiddleLeft, xmin, ym},   {LocationMiddleRight, xmax, ym},  {LocationBottomLeft, xmin, ymin},
                {LocationBottomMiddle, xm, ymin}, {LocationBottomRight, xmax, ymin}};
    }
    return {};
}

}  // namespace

// The symbols are tested before use because making one can give null.
Selection::Selection()
    : bound_(com::CreateInstance<IUxGeBound2d>(CLSID_UxGeBound2d)), symbol_(UxSymbol::Make(0x0000FF)),
      centerSymbol_(UxSymbol::Make(0xFF0000)), markerSymbol_(UxSymbol::Make(0x1F0000)) {
    if (symbol_) symbol_->put_LineWidth(2.0);
    if (centerSymbol_) centerSymbol_->put_LineWidth(2.0);
    if (markerSymbol_) {
        markerSymbol_->put_PointSize(2.0);
        markerSymbol_->put_PointType(spFillSquare);
    }
}

HRESULT Selection::Add(LONG nObjectId) {
    return com::GuardCall([&] {
        // The set decides whether the ID is new, so adding it twice keeps its first place in the
        // list and does not count it again.
        if (members_.insert(nObjectId).second) ids_.push_back(nObjectId);
        return S_OK;
    });
}

HRESULT Selection::Remove(LONG nObjectId) {
    if (members_.erase(nObjectId) == 0) return S_OK;
    // The set has just confirmed the ID, so the search finds it; erasing at end() would be
    // undefined. The order of the remaining IDs is kept.
    ids_.erase(std::find(ids_.begin(), ids_.end(), nObjectId));
    return S_OK;
}

HRESULT Selection::get_Count(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = static_cast<LONG>(ids_.size());
    return S_OK;
}

// -1, never a valid ID, for an index outside the list (0 would name the first entity drawn).
HRESULT Selection::GetSelect(LONG nIndex, LONG* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = IsIndexIn(nIndex, ids_.size()) ? ids_[nIndex] : -1;
    return S_OK;
}

HRESULT Selection::Clear() {
    ids_.clear();
    members_.clear();
    return S_OK;
}

HRESULT Selection::IsSelected(LONG nObjectId, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(members_.count(nObjectId) != 0);
    return S_OK;
}

// Gives null when the application, its map or the table is missing; the callers test for that
// before looking up an ID.
com::ComPtr<IUxDbObjectTable> Selection::ShapeTable() const {
    com::ComPtr<IUxDbObjectTable> shapes;
    if (!application_) return shapes;
    com::ComPtr<IUxMap> map;
    application_->GetMap(map.Put());
    if (map) map->get_ShapeTable(shapes.Put());
    return shapes;
}

// An empty selection succeeds with a null result, which callers must expect. Otherwise the boxes
// of the members on visible layers, or on none, are united: x from 0 to 10 and x from 5 to 20 give
// x from 0 to 20.
HRESULT Selection::UnitedBound(BoxKind kind, IUxGeBound2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    if (ids_.empty()) return S_OK;
    const auto shapes = ShapeTable();
    BoxUnion united;
    for (LONG id : ids_) {
        com::ComPtr<IUxDbEntity> entity;
        if (shapes) shapes->FindObject(id, entity.Put());
        if (!entity || !OnVisibleLayerOrNone(entity.Get())) continue;
        com::ComPtr<IUxGeBound2d> bound;
        if (kind == BoxKind::Bound) {
            entity->GetBound(bound.Put());
        } else {
            entity->GetExtension(bound.Put());
        }
        Box box;
        // A member whose box cannot be read is left out and does not make the whole call fail.
        if (SUCCEEDED(ReadBox(bound.Get(), &box))) united.Add(box);
    }
    return HandOut(NewBound(united.Result()), result);
}

HRESULT Selection::GetBound(IUxGeBound2d** pRes) { return UnitedBound(BoxKind::Bound, pRes); }
HRESULT Selection::GetExtension(IUxGeBound2d** pRes) { return UnitedBound(BoxKind::Extension, pRes); }

HRESULT Selection::UpdateBound() {
    // The box goes into a local pointer first, so a failure leaves the cached one in place. With
    // an empty selection the cached box becomes null.
    com::ComPtr<IUxGeBound2d> bound;
    HRESULT hr = GetBound(bound.Put());
    if (FAILED(hr)) return hr;
    bound_ = bound;
    return S_OK;
}

// Lengths are multiples of the display's resolution, so the tracker follows the display's scale
// and not the size of the selection. Without a transformation the resolution stays 0: the cross
// shrinks to a point and the markers sit directly on the box.
void Selection::DrawTracker(IDisplay* display, double xmin, double xmax, double ymin, double ymax) const {
    com::ComPtr<IDisplayTransformation> transformation;
    display->get_DisplayTransform(transformation.Put());
    double res = 0;
    if (transformation) transformation->get_Resolution(&res);
    const double cx = (xmin + xmax) / 2;
    const double cy = (ymin + ymax) / 2;
    // The offset along x and y that makes each half stroke 8 times the resolution long. At a
    // resolution of 0.5 it is about 2.83, and the half stroke is 4.
    const double arm = 8 * std::cos(std::numbers::pi / 4) * res;
    DrawLineBetween(display, centerSymbol_.Get(), cx - arm, cy - arm, cx + arm, cy + arm);
    DrawLineBetween(display, centerSymbol_.Get(), cx - arm, cy + arm, cx + arm, cy - arm);
    const double margin = 3 * res;
    // The corners are drawn even when showHandle_ is 0, while HitTest uses the value as it is and
    // then finds no handles.
    const LONG handles = std::max<LONG>(showHandle_, 1);
    for (const Handle& handle : HandlesAround(handles, xmin - margin, xmax + margin, ymin - margin, ymax + margin)) {
        DrawPointAt(display, markerSymbol_.Get(), handle.x, handle.y);
    }
}

// Draws the members in the order they were added and the tracker last, around their united box.
// The boxes come from GetArrayBound here, not from GetBound as in UpdateBound, so the two can
// leave different boxes in bound_.
HRESULT Selection::Refresh(IDisplay* pDisplay) {
    if (ids_.empty() || !pDisplay) return S_OK;
    return com::GuardCall([&] {
        const auto shapes = ShapeTable();
        BoxUnion united;
        for (LONG id : ids_) {
            com::ComPtr<IUxDbEntity> entity;
            if (shapes) shapes->FindObject(id, entity.Put());
            if (!entity) continue;
            com::ComPtr<IUxLayer> layer;
            entity->get_Layer(layer.Put());
            // An entity without a layer is neither drawn nor counted in the box here, whereas
            // UnitedBound counts it.
            if (!layer) continue;
            com::ComPtr<IUxGeBound2d> bound;
            entity->GetArrayBound(bound.Put());
            Box box;
            if (!SUCCEEDED(ReadBox(bound.Get(), &box))) continue;
            VARIANT_BOOL inView = VARIANT_FALSE;
            pDisplay->IsInnerRect(bound.Get(), &inView);
            if (inView) entity->DrawSelected(pDisplay, nullptr, 0, 0);
            // Added whether or not the member is in view, so the tracker encloses the members
            // outside the view as well.
            united.Add(box);
        }
        const Box& box = united.Result();
        bound_ = NewBound(box);
        DrawTracker(pDisplay, box.xMin, box.xMax, box.yMin, box.yMax);
        return S_OK;
    });
}

HRESULT Selection::get_Symbol(IUxSymbol** pVal) { return symbol_.CopyTo(pVal); }
HRESULT Selection::put_Symbol(IUxSymbol* newVal) {
    // Null is ignored and the present symbol stays; the same holds for the two setters below.
    if (newVal) symbol_ = com::ComPtr<IUxSymbol>(newVal);
    return S_OK;
}
HRESULT Selection::get_CenterSymbol(IUxSymbol** pVal) { return centerSymbol_.CopyTo(pVal); }
HRESULT Selection::put_CenterSymbol(IUxSymbol* newVal) {
    if (newVal) centerSymbol_ = com::ComPtr<IUxSymbol>(newVal);
    return S_OK;
}
HRESULT Selection::get_MarkerSymbol(IUxSymbol** pVal) { return markerSymbol_.CopyTo(pVal); }
HRESULT Selection::put_MarkerSymbol(IUxSymbol* newVal) {
    if (newVal) markerSymbol_ = com::ComPtr<IUxSymbol>(newVal);
    return S_OK;
}

// Tries the centre first, then the handles, then a strip along the edges; centre and strip both
// answer LocationInterior. For a box of 0 to 100 by 0 to 50 and a tolerance of 2, (50, 25) hits
// the centre, (-2, 52) the top left handle and (1, 30) the strip, while (20, 20) gives
// LocationNone.
HRESULT Selection::HitTest(double X, double Y, double tol, UxTrackerLocation* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = LocationNone;
    UpdateBound();
    Box box;
    if (!SUCCEEDED(ReadBox(bound_.Get(), &box))) return S_OK;
    // A negative tolerance would make Near fail at any distance and turn the margins inwards.
    tol = std::fabs(tol);
    const double cx = (box.xMin + box.xMax) / 2;
    const double cy = (box.yMin + box.yMax) / 2;
    if (Near(X, Y, cx, cy, tol)) {
        *pRes = LocationInterior;
        return S_OK;
    }
    for (const Handle& handle :
         HandlesAround(showHandle_, box.xMin - tol, box.xMax + tol, box.yMin - tol, box.yMax + tol)) {
        if (Near(X, Y, handle.x, handle.y, tol)) {
            *pRes = handle.location;
            return S_OK;
        }
    }
    // Settles the left side, which is why the band test below checks only the other three.
    if (X < box.xMin - tol) return S_OK;
    const bool inBand = X <= box.xMax + tol && Y >= box.yMin - tol && Y <= box.yMax + tol;
    const bool nearEdge = X <= box.xMin + tol || X >= box.xMax - tol || Y <= box.yMin + tol || Y >= box.yMax - tol;
    if (inBand && nearEdge) *pRes = LocationInterior;
    return S_OK;
}

// Opposite handles share a cursor because they pull along the same line: top left and bottom right
// both give the north-west to south-east arrow. LocationNone gives 0, which is no cursor.
HRESULT Selection::QueryCursor(UxTrackerLocation nTrackLocation, LONG* pRes) {
    if (!pRes) return E_POINTER;
    switch (nTrackLocation) {
    case LocationNone:
        *pRes = 0;
        break;
    case LocationInterior:
        *pRes = static_cast<LONG>(LoadCursor(nullptr, IDC_SIZEALL));
        break;
    case LocationTopLeft:
    case LocationBottomRight:
        *pRes = static_cast<LONG>(LoadCursor(nullptr, IDC_SIZENWSE));
        break;
    case LocationTopMiddle:
    case LocationBottomMiddle:
        *pRes = static_cast<LONG>(LoadCursor(nullptr, IDC_SIZENS));
        break;
    case LocationTopRight:
    case LocationBottomLeft:
        *pRes = static_cast<LONG>(LoadCursor(nullptr, IDC_SIZENESW));
        break;
    case LocationMiddleLeft:
    case LocationMiddleRight:
        *pRes = static_cast<LONG>(LoadCursor(nullptr, IDC_SIZEWE));
        break;
    default:
        *pRes = nTrackLocation;
        break;
    }
    return S_OK;
}

HRESULT Selection::get_ShowHandle(LONG* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = showHandle_;
    return S_OK;
}

HRESULT Selection::put_ShowHandle(LONG newVal) {
    // Keeps the value within what HandlesAround distinguishes: 5 becomes 2 and -3 becomes 0.
    showHandle_ = std::clamp<LONG>(newVal, 0, 2);
    return S_OK;
}

HRESULT Selection::GetArrayBound(IUxGeBound2d**) { return S_OK; }

HRESULT Selection::SetApplication(IZvApplication* application) {
    application_ = application;
    return S_OK;
}

}  // namespace ux
