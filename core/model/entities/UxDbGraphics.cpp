/*
 * Wraps one geometry object as an entity and keeps its lead points, attribute list and box watcher
 * in step with it. Transforms go to the geometry and then to the lead points; hits, bounds and
 * intersections are answered from the geometry. Geometry is replaced through SetGeometry, which
 * also moves the watch and the cached extent interface. FinalConstruct has to succeed first,
 * because later methods use the geometry without a null test. Copying fills a separate state that
 * may fail, and TakeOwnedState then moves it in.
 */
#include "core/model/entities/UxDbGraphics.h"

#include <numbers>

#include "core/geometry/BoxUnion.h"
#include "core/geometry/CurveQueries.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/Topo.h"
#include "core/geometry/UxGeTol.h"
#include "core/model/document/ExternAttrib.h"

namespace ux {

namespace {

com::ComPtr<IUxGePoint2d> NewLeadPoint() { return CreateGeometryByType(UxPointEnt2dType).As<IUxGePoint2d>(); }

// A curve that cannot answer counts as open.
bool IsClosed(IUxGeCurve2d* curve) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    return SUCCEEDED(curve->isClosed(nullptr, &closed)) && closed;
}

// A missing point and one that fails to give its coordinates both become nullopt, so callers can
// skip it or fall back.
std::optional<ge::Point2d> CoordinatesOf(IUxGePoint2d* point) {
    ge::Point2d xy;
    if (!point || FAILED(point->get(&xy.x, &xy.y))) return std::nullopt;
    return xy;
}

}  // namespace

HRESULT UxDbGraphics::FinalConstruct() {
    return com::GuardCall([&] {
        SetGeometry(CreateGeometryByType(UxPointEnt2dType));
        if (!geometry_) return E_OUTOFMEMORY;
        // The attribute list is only promised here; Attributes() makes it when somebody asks for
        // it.
        attributesDue_ = true;
        return S_OK;
    });
}

// --- IUxDbEntity

HRESULT UxDbGraphics::get_type(UXDBTYPE* pVal) { return Get(UxDbGeometryType, pVal); }

HRESULT UxDbGraphics::get_Geometry(IUxGeEntity2d** pVal) { return geometry_.CopyTo(pVal); }

HRESULT UxDbGraphics::put_Geometry(IUxGeEntity2d* newVal) {
    // Null is ignored with S_OK, which keeps the geometry from ever becoming null this way. The
    // entity holds the given object itself and not a clone, so later changes the caller makes to
    // it show in the entity.
    if (newVal) SetGeometry(com::ComPtr<IUxGeEntity2d>(newVal));
    return S_OK;
}

HRESULT UxDbGraphics::put_FillMode(LONG newVal) { return Put(state_.Edit().fillMode, ClampFillMode(newVal)); }

HRESULT UxDbGraphics::get_UxAttribute(IExternAttrib** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The promised list has to exist before the base class hands out the stored pointer, or the
    // caller would get null for an entity that counts as having an empty list.
    if (attributesDue_ && !Attributes()) return E_OUTOFMEMORY;
    return EntityObject::get_UxAttribute(pVal);
}

HRESULT UxDbGraphics::put_UxAttribute(IExternAttrib* newVal) {
    // This also holds for null: with the flag left set, the next request would put a new empty
    // list in place of what was given.
    attributesDue_ = false;
    return EntityObject::put_UxAttribute(newVal);
}

// There are three states: a list still due, a list present, and none at all, in which case null is
// returned although nothing failed. The flag is cleared after the list was made, so a failed
// attempt can be repeated.
IExternAttrib* UxDbGraphics::Attributes() {
    if (attributesDue_) {
        const auto made = com::MakeObject<ExternAttrib>();
        if (!made) return nullptr;
        attributes_ = com::ComPtr<IExternAttrib>(made.Get());
        attributesDue_ = false;
    }
    return attributes_.Get();
}

// True for a list still due or one with a count of 0. No list at all gives false, and so does a
// failing get_Count, so that a copy does not mistake either for an empty list.
bool UxDbGraphics::AttributesEmpty() const {
    if (attributesDue_) return true;
    LONG count = -1;
    return attributes_ && SUCCEEDED(attributes_->get_Count(&count)) && count == 0;
}

HRESULT UxDbGraphics::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    com::ComPtr<IUxGeBound2d> bound;
    // A geometry without a bound gives null and S_OK, so callers have to test the pointer.
    if (SUCCEEDED(geometry_->boundBlock(bound.Put()))) *pRes = bound.Detach();
    return S_OK;
}

bool UxDbGraphics::ReadOwnExtent(Box* box) {
    // The interface cached by SetGeometry saves a query on each call; geometry without it takes
    // the general way. Below, a success code other than S_OK also counts as no extent.
    if (!geometryExtent_) return ReadGeometryExtent(geometry_.Get(), box);
    return geometryExtent_->GetExtent(&box->xMin, &box->xMax, &box->yMin, &box->yMax) == S_OK;
}

void UxDbGraphics::SetGeometry(com::ComPtr<IUxGeEntity2d> geometry) {
    // This has to run while geometry_ is still the old object, or that object would keep this
    // entity as its watcher.
    UnwatchGeometry();
    geometry_ = std::move(geometry);
    // The geometry holds the interface alive as long as the entity holds the geometry.
    com::ComPtr<IUxGeExtent> extent;
    if (geometry_) geometry_->QueryInterface(IUxGeExtent::iid, extent.PutVoid());
    // The pointer is kept without a reference of its own, so it must be renewed whenever geometry_
    // changes. It is null if the geometry lacks the interface.
    geometryExtent_ = extent.Get();
    // The watcher hears of the new box, and asks again whether it can watch it.
    watch_.Tell();
}

// The geometry can outlive the entity, since get_Geometry hands it out, and must not be left with
// a watcher that is gone.
UxDbGraphics::~UxDbGraphics() { UnwatchGeometry(); }

bool UxDbGraphics::WatchBox(IUxBoxWatcher* watcher, LONG key) {
    // The watcher is entered first and taken out again if the geometry cannot be watched. False
    // tells the caller that no news of the box will come.
    if (!watch_.Take(watcher, key)) return false;
    if (WatchGeometry()) return true;
    watch_.Release(watcher);
    return false;
}

void UxDbGraphics::UnwatchBox(IUxBoxWatcher* watcher) {
    watch_.Release(watcher);
    // The geometry is watched just as long as somebody watches the entity.
    if (!watch_.Held()) UnwatchGeometry();
}

bool UxDbGraphics::WatchGeometry() {
    // The flag keeps the entity from registering twice with the same geometry.
    if (geometryWatched_) return true;
    const auto watch = geometry_.As<IUxBoxWatch>();
    geometryWatched_ = watch && watch->WatchBox(this, 0);
    return geometryWatched_;
}

void UxDbGraphics::UnwatchGeometry() {
    if (!geometryWatched_) return;
    geometryWatched_ = false;
    if (const auto watch = geometry_.As<IUxBoxWatch>()) watch->UnwatchBox(this);
}

// Lead points are transformed through their IUxGeEntity2d interface; a missing one is skipped.
template <class Change>
void UxDbGraphics::ForEachLeadPoint(Change&& change) {
    for (const auto* lead : {&technics_.leadIn, &technics_.leadOut}) {
        if (const auto entity = lead->template As<IUxGeEntity2d>()) change(entity.Get());
    }
}

HRESULT UxDbGraphics::Move(double xOffset, double yOffset) {
    // Both numbers are tested before anything moves, so a refused call leaves geometry and lead
    // points together.
    if (!AllFinite({xOffset, yOffset})) return E_INVALIDARG;
    geometry_->Move(xOffset, yOffset);
    ForEachLeadPoint([&](IUxGeEntity2d* lead) { lead->Move(xOffset, yOffset); });
    return S_OK;
}

// The angle arrives in degrees; the geometry turns in radians.
HRESULT UxDbGraphics::Rotate(IUxGePoint2d* pPt, double radian) {
    // Without a centre or with an angle of 0 nothing happens. NaN is not equal to 0 and so reaches
    // the test below.
    if (!pPt || radian == 0) return S_OK;
    if (!AllFinite({radian})) return E_INVALIDARG;
    // 90 becomes 90 * pi / 180, about 1.5708.
    const double radians = radian * std::numbers::pi * (1.0 / 180);
    geometry_->Rotate(radians, pPt);
    ForEachLeadPoint([&](IUxGeEntity2d* lead) { lead->Rotate(radians, pPt); });
    // The entity's own angle is added up in degrees, so it gets the value as given and not the
    // converted one.
    AddRotation(radian);
    return S_OK;
}

HRESULT UxDbGraphics::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    if (!AllFinite({xScale, yScale})) return E_INVALIDARG;
    geometry_->Scale(pPt, xScale, yScale);
    // Lead points scale about the same centre as the geometry, which keeps their place relative to
    // the outline.
    ForEachLeadPoint([&](IUxGeEntity2d* lead) { lead->Scale(pPt, xScale, yScale); });
    return S_OK;
}

HRESULT UxDbGraphics::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine) return S_OK;
    geometry_->mirror(pMirrorLine);
    ForEachLeadPoint([&](IUxGeEntity2d* lead) { lead->mirror(pMirrorLine); });
    return S_OK;
}

// Only the geometry itself is hit: neither array copies nor lead points.
HRESULT UxDbGraphics::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pHitPt) return S_OK;
    return com::GuardCall([&] {
        const auto tolerance = com::MakeObject<UxGeTol>();
        if (!tolerance) return E_OUTOFMEMORY;
        // One tolerance serves for points and for vectors. If the geometry cannot answer the test,
        // the result stays false.
        tolerance->put_equalPoint(tol);
        tolerance->put_equalVector(tol);
        VARIANT_BOOL on = VARIANT_FALSE;
        if (SUCCEEDED(geometry_->isOn(pHitPt, tolerance.Get(), &on))) *pRes = ToVariantBool(on != VARIANT_FALSE);
        return S_OK;
    });
}

HRESULT UxDbGraphics::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeBound2d> own;
        VARIANT_BOOL meet = VARIANT_FALSE;
        // The bounds are compared first, because entities whose bounds do not meet need no curve
        // test.
        if (FAILED(geometry_->boundBlock(own.Put())) || !own) return S_OK;
        if (FAILED(own->IsIntersectRect(pBound, &meet)) || !meet) return S_OK;
        // If get_type fails, this start value sends the geometry to the curve test instead of
        // accepting the bound's answer.
        UXGEOTYPE type = UxNurbCurve2dType;
        geometry_->get_type(&type);
        if (type == UxPointEnt2dType || type == UxEnvelopeType) {
            *pRes = VARIANT_TRUE;
            return S_OK;
        }
        // For curves meeting bounds are not enough. A line from (0,0) to (10,10) has a bound that
        // meets the rectangle x 6 to 9, y 1 to 3, yet the line passes above it. Geometry that is
        // no curve stays at false.
        const auto curve = Curve();
        const auto topo = com::MakeObject<Topo>();
        if (!topo) return E_OUTOFMEMORY;
        VARIANT_BOOL crosses = VARIANT_FALSE;
        if (curve && SUCCEEDED(topo->GetIsIntersectBound(curve.Get(), pBound, &crosses)))
            *pRes = ToVariantBool(crosses != VARIANT_FALSE);
        return S_OK;
    });
}

// Shown lead points widen the extent wherever they are, so that a redraw of the extent always
// covers them.
HRESULT UxDbGraphics::GetExtension(IUxGeBound2d** pBound) {
    if (!pBound) return E_POINTER;
    *pBound = nullptr;
    com::ComPtr<IUxGeBound2d> bound;
    const HRESULT hr = GetArrayBound(bound.Put());
    if (FAILED(hr)) return hr;
    // A negative start parameter keeps the lead points out of the extent even when they are to be
    // shown. Without an array bound the result is null with S_OK.
    if (bound && technics_.showTechnics && technics_.startParam >= 0) {
        for (const auto* lead : {&technics_.leadIn, &technics_.leadOut}) {
            if (const auto xy = CoordinatesOf(lead->Get())) bound->ExpandBound(xy->x, xy->y);
        }
    }
    *pBound = bound.Detach();
    return S_OK;
}

// --- ITechnicsProp

com::ComPtr<IUxGeCurve2d> UxDbGraphics::Curve() const { return geometry_.As<IUxGeCurve2d>(); }

bool UxDbGraphics::IsClosedCurve() const {
    const auto curve = Curve();
    return curve && IsClosed(curve.Get());
}

HRESULT UxDbGraphics::InitTechnicsData() {
    return com::GuardCall([&] {
        technics_.alongCurve = VARIANT_TRUE;
        technics_.startParam = 0;
        technics_.showTechnics = VARIANT_TRUE;
        for (auto* lead : {&technics_.leadIn, &technics_.leadOut}) {
            // Lead points that exist are kept as objects and get new coordinates below; missing
            // ones are created.
            if (!*lead) *lead = NewLeadPoint();
            if (!*lead) return E_OUTOFMEMORY;
        }
        // The curve's start; for a point or a box, or a curve without points, the bound's centre.
        std::optional<ge::Point2d> at;
        if (const auto curve = Curve()) {
            com::ComPtr<IUxGePoint2d> start;
            if (SUCCEEDED(curve->GetPointByParam(0, start.Put()))) at = CoordinatesOf(start.Get());
        }
        if (!at) {
            com::ComPtr<IUxGeBound2d> bound;
            com::ComPtr<IUxGePoint2d> centre;
            if (SUCCEEDED(geometry_->boundBlock(bound.Put())) && bound && SUCCEEDED(bound->GetCenter(centre.Put())))
                at = CoordinatesOf(centre.Get());
        }
        // If neither the curve nor the bound gives a point, both lead points go to the origin.
        const ge::Point2d xy = at.value_or(ge::Point2d{});
        technics_.leadIn->set(xy.x, xy.y);
        technics_.leadOut->set(xy.x, xy.y);
        return S_OK;
    });
}

HRESULT UxDbGraphics::get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) { return Get(technics_.alongCurve, bIsAlongLine); }

// Machining of an open curve starts at the end that the direction leaves from; a closed curve
// keeps its start point.
HRESULT UxDbGraphics::put_OutPrintDir(VARIANT_BOOL newVal) {
    technics_.alongCurve = newVal;
    const auto curve = Curve();
    // With a total parameter of 3, going along the curve starts at 0 and going against it at 3.
    // The direction is stored above even when there is no curve.
    if (curve && !IsClosed(curve.Get())) technics_.startParam = newVal ? 0.0 : TotalParamOf(curve.Get());
    return S_OK;
}

HRESULT UxDbGraphics::get_ImportPointParam(double* pVal) { return Get(technics_.startParam, pVal); }
// Any number is stored; GetLeadPoint deals with values outside the curve when it reads them.
HRESULT UxDbGraphics::put_ImportPointParam(double newVal) { return Put(technics_.startParam, newVal); }
HRESULT UxDbGraphics::get_bShowTechnics(VARIANT_BOOL* pVal) { return Get(technics_.showTechnics, pVal); }
HRESULT UxDbGraphics::put_bShowTechnics(VARIANT_BOOL newVal) { return Put(technics_.showTechnics, newVal); }

HRESULT UxDbGraphics::get_ImportPoint(IUxGePoint2d** pVal) { return GetLeadPoint(technics_.leadIn, pVal); }
HRESULT UxDbGraphics::put_ImportPoint(IUxGePoint2d* newVal) { return PutLeadPoint(newVal, &technics_.leadIn); }
HRESULT UxDbGraphics::get_ExportPoint(IUxGePoint2d** pVal) { return GetLeadPoint(technics_.leadOut, pVal); }
HRESULT UxDbGraphics::put_ExportPoint(IUxGePoint2d* newVal) { return PutLeadPoint(newVal, &technics_.leadOut); }

// Lead points belong to closed outlines only; a missing one falls back to the start point.
HRESULT UxDbGraphics::GetLeadPoint(const com::ComPtr<IUxGePoint2d>& lead, IUxGePoint2d** result) const {
    if (!result) return E_POINTER;
    *result = nullptr;
    const auto curve = Curve();
    // An open curve or other geometry gives null with S_OK, even if a lead point is stored.
    if (!curve || !IsClosed(curve.Get())) return S_OK;
    return com::GuardCall([&] {
        if (lead) {
            com::ComPtr<IUxGePoint2d> copy;
            // The caller gets a clone, so editing it does not move the entity's lead point;
            // put_ImportPoint or put_ExportPoint does that.
            const HRESULT hr = CopyByClone(lead.Get(), &copy);
            if (SUCCEEDED(hr)) *result = copy.Detach();
            return hr;
        }
        const double total = TotalParamOf(curve.Get());
        const double start = technics_.startParam;
        // With a total of 4, a start of 2.5 is used as it is, while -1, 5 or NaN falls back to 0.
        return curve->GetPointByParam(start >= 0 && start <= total ? start : 0.0, result);
    });
}

HRESULT UxDbGraphics::PutLeadPoint(IUxGePoint2d* given, com::ComPtr<IUxGePoint2d>* lead) {
    if (!given) return S_OK;
    return com::GuardCall([&] {
        double x = 0;
        double y = 0;
        // The coordinates are read first, so a point that cannot give them leaves the stored one
        // untouched. They are copied, and the caller's object is not kept.
        const HRESULT hr = given->get(&x, &y);
        if (FAILED(hr)) return hr;
        if (!*lead) *lead = NewLeadPoint();
        if (!*lead) return E_OUTOFMEMORY;
        return (*lead)->set(x, y);
    });
}

// --- IClone

HRESULT UxDbGraphics::CopyOwnedState(OwnedState* copy) const {
    // An empty list is not cloned: the copy is marked as due and makes its own when asked. A
    // source without any list gives a copy without one.
    copy->attributesDue = AttributesEmpty();
    HRESULT hr = CopyOwnedParts(state_, technics_, copy->attributesDue ? nullptr : attributes_.Get(), copy);
    if (SUCCEEDED(hr)) hr = CopyByClone(geometry_.Get(), &copy->geometry);
    // CopyByClone passes null on as success, so null geometry is refused here to keep the rule
    // that an entity has geometry.
    if (SUCCEEDED(hr) && !copy->geometry) hr = E_POINTER;
    return hr;
}

void UxDbGraphics::TakeOwnedState(OwnedState state) {
    state_ = state.common;
    technics_ = std::move(state.technics);
    // Going through SetGeometry and not a plain assignment ends the watch on the old geometry,
    // renews the extent interface and tells the watcher.
    SetGeometry(std::move(state.geometry));
    attributes_ = std::move(state.attributes);
    attributesDue_ = state.attributesDue;
}

HRESULT UxDbGraphics::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxDbGraphics::Clonefrom(IClone* pClone) { return CloneEntityFrom<IUxDbGraphics>(*this, pClone); }

HRESULT UxDbGraphics::CopyFrom(const UxDbGraphics& source) { return CopyOwnedStateFrom(*this, source); }

// --- IPersist

HRESULT UxDbGraphics::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxDbGraphics;
    return S_OK;
}

}  // namespace ux
