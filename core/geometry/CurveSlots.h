#pragma once
#include <type_traits>
#include <utility>

#include "core/base/ResultHelpers.h"
#include "core/geometry/BoxWatch.h"
#include "core/geometry/CurveOperations.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGePoint2dArray.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Object.h"
#include "platform/ge/Curve2d.h"

namespace ux {

// A query of a curve as a platform/ge curve (null for none), passed on without being owned so
// that a curve can answer it in its own source file.
class CurveQuery {
public:
    template <class F>
    CurveQuery(F& query)  // NOLINT(google-explicit-constructor): made where it is passed
        : query_(&query), call_([](void* q, const ge::Curve2d* curve) { return (*static_cast<F*>(q))(curve); }) {}

    HRESULT operator()(const ge::Curve2d* curve) const { return call_(query_, curve); }

private:
    void* query_;
    HRESULT (*call_)(void*, const ge::Curve2d*);
};

// The slots that the curve classes answer alike, written once. Base is the class's UxObject;
// Derived gives what differs between the curves:
//   kGeoType, kClassId      what get_type, isKindOf and GetClassID answer;
//   TotalParam()            the parameter at the curve's end (its start is 0);
//   f_                      the fields a clone takes over, unless CopyFieldsInto(copy) says how;
//   WithCurve(query)        the CurveQuery called with the curve as a platform/ge curve (null for none), for the
//                           shared getSamplePoints, Buffer and Densify;
//   HasSamples(n)           whether n samples can be taken at all (none are handed out if not);
//   CurveLength()           the length Densify divides into steps;
//   CornerPoints()          (optional) what Densify gives when asked for nonlinear parts only;
//   CachedBox(box)          the curve's box from its cache, brought up to date: S_OK, S_FALSE
//                           for none, or a failure; boundBlock and GetExtent (of IUxGeExtent, which
//                           every curve lists) hand it out.
// A curve without the hooks of a slot overrides that slot (the base then answers E_NOTIMPL,
// which no caller sees); the base's version stays callable for a curve that differs only in a
// check it makes first.
template <class Derived, class Base>
class CurveSlots : public Base {
public:
    HRESULT get_type(UXGEOTYPE* pVal) override {
        if (!pVal) return E_POINTER;
        *pVal = Derived::kGeoType;
        return S_OK;
    }

    HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = ToVariantBool(type == Derived::kGeoType);
        return S_OK;
    }

    HRESULT GetClassID(CLSID* pClassID) override {
        if (!pClassID) return E_POINTER;
        *pClassID = Derived::kClassId;
        return S_OK;
    }

    HRESULT GetTotalParam(double* pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = self().TotalParam();
        return S_OK;
    }

    HRESULT Clone(IClone** pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = nullptr;
        return com::GuardCall([&] {
            auto copy = com::MakeObject<Derived>();
            if (copy) {
                if constexpr (requires { self().CopyFieldsInto(*copy); }) {
                    const HRESULT hr = self().CopyFieldsInto(*copy);
                    if (FAILED(hr)) return hr;
                } else {
                    copy->f_ = self().f_;
                }
            }
            return HandOut(copy, pRes);
        });
    }

    HRESULT getSamplePoints(LONG numSample, IUxGePoint2dArray** pPtArray) override {
        if (!pPtArray) return E_POINTER;
        *pPtArray = nullptr;
        if constexpr (requires { self().HasSamples(numSample); }) {
            if (!self().HasSamples(numSample)) return S_OK;
            auto sample = [&](const ge::Curve2d* curve) {
                return curve ? CreateSamplePoints(*curve, numSample, pPtArray) : S_OK;
            };
            return self().WithCurve(sample);
        } else {
            return E_NOTIMPL;
        }
    }

    // A null result is no error here: the caller did not want the offsets.
    HRESULT Buffer(double dis, BufferType type, IUxGeTol* pTol, ISet** pRes) override {
        if (!pRes) return S_OK;
        *pRes = nullptr;
        if constexpr (requires(const CurveQuery& query) { self().WithCurve(query); }) {
            auto offset = [&](const ge::Curve2d* curve) {
                return curve ? BufferCurve(*curve, dis, type, pTol, pRes) : CreateSetOf({}, pRes);
            };
            return self().WithCurve(offset);
        } else {
            return E_NOTIMPL;
        }
    }

    // Evenly spaced samples, as many as whole steps fit along the curve (two at the least).
    HRESULT Densify(double step, VARIANT_BOOL bOnlyNonlinear, IUxGePoint2dArray** pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = nullptr;
        if constexpr (requires { self().CurveLength(); }) {
            if constexpr (requires { self().CornerPoints(); }) {
                if (bOnlyNonlinear)
                    return com::GuardCall([&] { return UxGePoint2dArray::Create(self().CornerPoints(), pRes); });
            }
            LONG count = 0;
            const HRESULT hr = DensifyCount(self().CurveLength(), step, &count);
            return FAILED(hr) ? hr : self().getSamplePoints(count, pRes);
        } else {
            return E_NOTIMPL;
        }
    }

    HRESULT boundBlock(IUxGeBound2d** pRes) override {
        if (!pRes) return E_POINTER;
        *pRes = nullptr;
        Box box;
        const HRESULT hr = self().CachedBox(&box);
        return hr == S_OK ? UxGeBound2d::Create(box, pRes) : hr == S_FALSE ? S_OK : hr;
    }

    HRESULT GetExtent(double* XMin, double* XMax, double* YMin, double* YMax) override {
        if (!XMin || !XMax || !YMin || !YMax) return E_POINTER;
        Box box;
        const HRESULT hr = self().CachedBox(&box);
        if (hr == S_OK) *XMin = box.xMin, *XMax = box.xMax, *YMin = box.yMin, *YMax = box.yMax;
        return hr;
    }

protected:
    // Every change of a cached curve's box comes through here: the cache goes stale and whoever
    // watches the box hears of it.
    void MarkStale() {
        self().f_.stale = true;
        TellBoxChanged();
    }
    // For a change that takes another curve's fields, cache and all.
    void TellBoxChanged() {
        if constexpr (std::is_base_of_v<IUxBoxWatch, Base>) Base::TellBoxChanged();
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};

}  // namespace ux
