/*
 * Implements a map entity that holds several geometries in one list, in the order they were added,
 * and draws, bounds, transforms and hit-tests them together. Drawing settles the symbol and the
 * array state first, then emits either one filled polygon or each geometry in turn, followed by
 * the array copies. Transforms change the held geometries and the two technics leads in place,
 * while the queries walk the list and pass over a geometry that fails to answer. For copying,
 * CopyOwnedState fills a separate value and TakeOwnedState moves such a value into the entity.
 */
#include "core/model/entities/UxDbMultiGraphics.h"

#include <numbers>

#include "core/geometry/GeometryBridge.h"
#include "core/geometry/Topo.h"
#include "core/geometry/UxGeTol.h"
#include "core/model/document/ExternAttrib.h"

namespace ux {

namespace {

// A geometry whose type cannot be read is treated as a curve, so MeetsRectangle goes on to the
// exact test instead of accepting it by its box alone.
bool IsPointOrBox(IUxGeEntity2d* geometry) {
    UXGEOTYPE type = UxNurbCurve2dType;
    return SUCCEEDED(geometry->get_type(&type)) && (type == UxPointEnt2dType || type == UxEnvelopeType);
}

// Whether one geometry lies in or crosses the rectangle: its bound must meet it; a point or a box
// that meets it is in, a curve is asked of the topology helper.
bool MeetsRectangle(IUxGeEntity2d* geometry, IUxGeBound2d* rectangle, ITopo* topo) {
    com::ComPtr<IUxGeBound2d> own;
    VARIANT_BOOL meet = VARIANT_FALSE;
    if (FAILED(geometry->boundBlock(own.Put())) || !own) return false;
    // The box test is a quick rejection and not enough for a curve: a line from (0,0) to (10,10)
    // has a box that meets the rectangle (8,0)-(9,1), yet the line passes well above it.
    if (FAILED(own->IsIntersectRect(rectangle, &meet)) || !meet) return false;
    if (IsPointOrBox(geometry)) return true;
    const auto curve = com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>();
    VARIANT_BOOL crosses = VARIANT_FALSE;
    // A geometry that is neither point, box nor curve yields a null pointer here and counts as
    // outside; so does one the helper fails on.
    return curve && SUCCEEDED(topo->GetIsIntersectBound(curve.Get(), rectangle, &crosses)) && crosses;
}

}  // namespace

// The attribute list is created up front, because drawing hands it to the display and copying
// duplicates it.
HRESULT UxDbMultiGraphics::FinalConstruct() {
    return com::GuardCall([&] {
        const auto attributes = com::MakeObject<ExternAttrib>();
        if (!attributes) return E_OUTOFMEMORY;
        attributes_ = com::ComPtr<IExternAttrib>(attributes.Get());
        return S_OK;
    });
}

// --- IUxDbMultiGraphics

HRESULT UxDbMultiGraphics::Add(IUxGeEntity2d* pGeo) {
    if (!pGeo) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeEntity2d> geometry;
        // The list takes a reference to the caller's object, not a copy, so a later Move or Rotate
        // of this entity also changes the geometry the caller still holds.
        const HRESULT hr = com::ComPtr<IUxGeEntity2d>(pGeo).As(&geometry);
        if (FAILED(hr)) return hr;
        geometries_.push_back(std::move(geometry));
        return S_OK;
    });
}

// An index outside the list removes nothing and still succeeds. Later geometries move down by one:
// of four, Delete(1) turns index 2 into index 1, so a loop that deletes several should run from
// the end.
HRESULT UxDbMultiGraphics::Delete(LONG nIndex) {
    if (IsIndexIn(nIndex, geometries_.size())) geometries_.erase(geometries_.begin() + nIndex);
    return S_OK;
}

HRESULT UxDbMultiGraphics::GetCount(LONG* pVal) { return Get(static_cast<LONG>(geometries_.size()), pVal); }

HRESULT UxDbMultiGraphics::get(LONG nIndex, IUxGeEntity2d** pRet) {
    if (!pRet) return E_POINTER;
    *pRet = nullptr;
    // Success does not mean a geometry was found: a bad index gives S_OK with a null pointer, so
    // callers must test the pointer.
    if (!IsIndexIn(nIndex, geometries_.size())) return S_OK;
    // The caller gets the held geometry itself, so changes made through it show in this entity.
    return geometries_[nIndex].CopyTo(pRet);
}

// --- IUxDbEntity

HRESULT UxDbMultiGraphics::get_type(UXDBTYPE* pVal) { return Get(UxDbMultiGeoType, pVal); }

HRESULT UxDbMultiGraphics::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The point is created for this call and is not in the list; the real geometries are reached
    // through get.
    return com::GuardCall([&] { return HandOut(CreateGeometryByType(UxPointEnt2dType), pVal); });
}

HRESULT UxDbMultiGraphics::put_Geometry(IUxGeEntity2d*) { return S_OK; }

HRESULT UxDbMultiGraphics::put_FillMode(LONG newVal) { return Put(state_.Edit().fillMode, ClampFillMode(newVal)); }

HRESULT UxDbMultiGraphics::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSym, false, xOffset, yOffset);
}

HRESULT UxDbMultiGraphics::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawEntity(pDisplay, pSymbol, true, xOffset, yOffset);
}

HRESULT UxDbMultiGraphics::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) { return S_OK; }

// With a fill mode every curve, closed or not, goes into one polygon and points are left out;
// otherwise each geometry is drawn on its own, with its copies.
HRESULT UxDbMultiGraphics::DrawEntity(IDisplay* display, IUxSymbol* given, bool selected, double xOffset,
                                      double yOffset) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        const auto symbol = SymbolFor(display, given, selected);
        if (!symbol) return S_OK;
        // When the array state says not to draw, the original is left out as well as its copies.
        const ArrayDrawing array = PrepareArrayDrawing(this, state_, display);
        if (!array.draw) return S_OK;
        // Draws the copies only, with the copy symbol; the original must be drawn separately
        // beforehand. A copy shifted by dx 20 in a drawing at xOffset 5 lands at 25. If the helper
        // returns false, the array outline is drawn as well.
        const auto eachCopy = [&](auto&& draw) {
            if (!ForEachArrayCopy(display, state_, array.width, array.height, [&](double dx, double dy) {
                    draw(array.copySymbol.Get(), xOffset + dx, yOffset + dy);
                }))
                DrawArrayOutline(display, this, xOffset, yOffset);
        };
        if (state_->fillMode != 0) {
            const auto polygon = CreateSetObject();
            if (!polygon) return E_OUTOFMEMORY;
            // The set is built once and shared by the original and every copy, which differ only
            // in symbol and offset.
            for (const auto& geometry : geometries_) {
                if (geometry.As<IUxGeCurve2d>()) polygon->Add(geometry.Get());
            }
            const auto draw = [&](IUxSymbol* with, double x, double y) {
                display->DrawPolygon(polygon.Get(), with, x, y);
            };
            draw(symbol.Get(), xOffset, yOffset);
            eachCopy(draw);
            return S_OK;
        }
        // Each geometry is followed by its own copies before the next begins: with geometries A
        // and B and two copies, the order is A, A1, A2, B, B1, B2.
        for (const auto& geometry : geometries_) {
            const auto draw = [&](IUxSymbol* with, double x, double y) {
                display->Draw(geometry.Get(), with, attributes_.Get(), x, y);
            };
            draw(symbol.Get(), xOffset, yOffset);
            eachCopy(draw);
        }
        return S_OK;
    });
}

// With no geometries, or none that yields a bound, the result is null with S_OK.
HRESULT UxDbMultiGraphics::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    com::ComPtr<IUxGeBound2d> united;
    for (const auto& geometry : geometries_) {
        com::ComPtr<IUxGeBound2d> bound;
        if (FAILED(geometry->boundBlock(bound.Put())) || !bound) continue;
        if (united) {
            united->UnionBound(bound.Get());
        } else {
            // The first bound found becomes the accumulator and is widened in place by the later
            // ones, so boundBlock must hand out an object that may be changed.
            united = std::move(bound);
        }
    }
    *pRes = united.Detach();
    return S_OK;
}

// The one path for all transforms, so that the leads stay in step with the geometries. Results of
// the single changes are not collected: a geometry that fails does not stop the others, and the
// transform still reports success.
template <class Change>
void UxDbMultiGraphics::ForEachTransformed(Change&& change) {
    for (const auto& geometry : geometries_) change(geometry.Get());
    for (const auto* lead : {&technics_.leadIn, &technics_.leadOut}) {
        if (const auto entity = lead->template As<IUxGeEntity2d>()) change(entity.Get());
    }
}

HRESULT UxDbMultiGraphics::Move(double xOffset, double yOffset) {
    // Checked before any geometry is touched, since a NaN or infinite offset would spoil
    // coordinates that no later move could restore.
    if (!AllFinite({xOffset, yOffset})) return E_INVALIDARG;
    ForEachTransformed([&](IUxGeEntity2d* geometry) { geometry->Move(xOffset, yOffset); });
    return S_OK;
}

// The angle arrives in degrees; geometries turn in radians.
HRESULT UxDbMultiGraphics::Rotate(IUxGePoint2d* pPt, double radian) {
    // NaN does not compare equal to 0, so it passes this line and is refused by the next.
    if (!pPt || radian == 0) return S_OK;
    if (!AllFinite({radian})) return E_INVALIDARG;
    const double radians = radian * std::numbers::pi * (1.0 / 180);
    ForEachTransformed([&](IUxGeEntity2d* geometry) { geometry->Rotate(radians, pPt); });
    // The recorded angle stays in degrees: for an argument of 90 the geometries turn by about
    // 1.5708, while 90 is added here.
    AddRotation(radian);
    return S_OK;
}

HRESULT UxDbMultiGraphics::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    if (!AllFinite({xScale, yScale})) return E_INVALIDARG;
    ForEachTransformed([&](IUxGeEntity2d* geometry) { geometry->Scale(pPt, xScale, yScale); });
    return S_OK;
}

HRESULT UxDbMultiGraphics::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine) return S_OK;
    // Unlike Rotate, mirroring does not touch the recorded rotation angle.
    ForEachTransformed([&](IUxGeEntity2d* geometry) { geometry->mirror(pMirrorLine); });
    return S_OK;
}

HRESULT UxDbMultiGraphics::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pHitPt) return S_OK;
    return com::GuardCall([&] {
        const auto tolerance = com::MakeObject<UxGeTol>();
        if (!tolerance) return E_OUTOFMEMORY;
        // One tolerance serves both for the distance between points and for the comparison of
        // vectors.
        tolerance->put_equalPoint(tol);
        tolerance->put_equalVector(tol);
        // Only the held geometries are asked; array copies and the fill mode play no part. A
        // failed test counts as a miss, and the first hit ends the search.
        for (const auto& geometry : geometries_) {
            VARIANT_BOOL on = VARIANT_FALSE;
            if (SUCCEEDED(geometry->isOn(pHitPt, tolerance.Get(), &on)) && on) {
                *pRes = VARIANT_TRUE;
                break;
            }
        }
        return S_OK;
    });
}

HRESULT UxDbMultiGraphics::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        // One topology helper serves the whole list, and the search stops at the first geometry
        // that meets the rectangle.
        const auto topo = com::MakeObject<Topo>();
        if (!topo) return E_OUTOFMEMORY;
        for (const auto& geometry : geometries_) {
            if (MeetsRectangle(geometry.Get(), pBound, topo.Get())) {
                *pRes = VARIANT_TRUE;
                break;
            }
        }
        return S_OK;
    });
}

// Lead points are never shown, so the extent is the array bound.
HRESULT UxDbMultiGraphics::GetExtension(IUxGeBound2d** pBound) { return GetArrayBound(pBound); }

// --- ITechnicsProp

HRESULT UxDbMultiGraphics::InitTechnicsData() { return S_OK; }
HRESULT UxDbMultiGraphics::get_OutPrintDir(VARIANT_BOOL* bIsAlongLine) {
    return Get(technics_.alongCurve, bIsAlongLine);
}
HRESULT UxDbMultiGraphics::put_OutPrintDir(VARIANT_BOOL newVal) { return Put(technics_.alongCurve, newVal); }
HRESULT UxDbMultiGraphics::get_ImportPointParam(double* pVal) { return Get(technics_.startParam, pVal); }
HRESULT UxDbMultiGraphics::put_ImportPointParam(double newVal) { return Put(technics_.startParam, newVal); }
HRESULT UxDbMultiGraphics::get_bShowTechnics(VARIANT_BOOL* pVal) { return Get(technics_.showTechnics, pVal); }
HRESULT UxDbMultiGraphics::put_bShowTechnics(VARIANT_BOOL newVal) { return Put(technics_.showTechnics, newVal); }

// No lead point is handed out; the caller's pointer is set to null so that it never holds garbage.
HRESULT UxDbMultiGraphics::get_ImportPoint(IUxGePoint2d** pVal) { return Get<IUxGePoint2d*>(nullptr, pVal); }
// Setting a lead point is accepted and ignored, so callers that treat all entities alike get no
// error.
HRESULT UxDbMultiGraphics::put_ImportPoint(IUxGePoint2d*) { return S_OK; }
HRESULT UxDbMultiGraphics::get_ExportPoint(IUxGePoint2d** pVal) { return Get<IUxGePoint2d*>(nullptr, pVal); }
HRESULT UxDbMultiGraphics::put_ExportPoint(IUxGePoint2d*) { return S_OK; }

// --- IClone

HRESULT UxDbMultiGraphics::CopyOwnedState(OwnedState* copy) const {
    HRESULT hr = CopyOwnedParts(state_, technics_, attributes_.Get(), copy);
    copy->geometries.reserve(geometries_.size());
    for (const auto& geometry : geometries_) {
        // Also catches a failure of the common parts copied above, in which case no geometry is
        // cloned.
        if (FAILED(hr)) break;
        com::ComPtr<IUxGeEntity2d> made;
        // Geometries are cloned rather than shared because transforms work in place: a shared one
        // would move in both entities.
        hr = CopyByClone(geometry.Get(), &made);
        // A failed clone may leave a null entry here before the loop stops, so the copy must be
        // discarded whenever the result is a failure.
        copy->geometries.push_back(std::move(made));
    }
    return hr;
}

// Nothing here reports failure, so all copying that can fail has to be finished before the call.
// The former geometries are released as the list is replaced.
void UxDbMultiGraphics::TakeOwnedState(OwnedState state) {
    state_ = state.common;
    technics_ = std::move(state.technics);
    geometries_ = std::move(state.geometries);
    attributes_ = std::move(state.attributes);
}

HRESULT UxDbMultiGraphics::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxDbMultiGraphics::Clonefrom(IClone* pClone) { return CloneEntityFrom<IUxDbMultiGraphics>(*this, pClone); }

HRESULT UxDbMultiGraphics::CopyFrom(const UxDbMultiGraphics& source) { return CopyOwnedStateFrom(*this, source); }

// --- IPersist

HRESULT UxDbMultiGraphics::GetClassID(CLSID* pClassID) { return Get(CLSID_UxDbMultiGraphics, pClassID); }

}  // namespace ux
