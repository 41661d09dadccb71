#pragma once
#include <functional>
#include <span>
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The coordinates of a point argument, read through its getter.
HRESULT ReadPoint(IUxGePoint2d* point, ge::Point2d* xy);
// The coordinates of a point argument, or the origin for a null point.
HRESULT ReadPointOrOrigin(IUxGePoint2d* point, ge::Point2d* xy);
// The start and end points of a mirror line, through the segment's startPoint and endPoint.
HRESULT ReadSegmentEnds(IUxGeLineSeg2d* segment, ge::Point2d* start, ge::Point2d* end);

// The record of a point or a vector: R8 X, R8 Y, UI1 1. The read changes *xy only when the whole
// record was read.
HRESULT WriteXyRecord(IStream* stream, ge::Point2d xy);
HRESULT ReadXyRecord(IStream* stream, ge::Point2d* xy);

// The record of a chain of points (a polyline's, a Bezier chain's): the count, then R8 X, R8 Y of
// each point. The read changes *points only when the whole record was read.
HRESULT WritePointChainRecord(IStream* stream, std::span<const ge::Point2d> points);
HRESULT ReadPointChainRecord(IStream* stream, std::vector<ge::Point2d>* points);

// The points of a point list of another implementation, read one at a time through its
// interface: count gives their number, pointAt each point. The first failure ends the read with
// its result and leaves *points unchanged.
template <class List, class Count, class PointAt>
HRESULT ReadPointsOneByOne(List* list, Count count, PointAt pointAt, std::vector<ge::Point2d>* points) {
    LONG number = 0;
    HRESULT hr = std::invoke(count, list, &number);
    std::vector<ge::Point2d> read;
    for (LONG i = 0; SUCCEEDED(hr) && i < number; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        hr = std::invoke(pointAt, list, i, point.Put());
        ge::Point2d xy;
        if (SUCCEEDED(hr)) hr = ReadPoint(point.Get(), &xy);
        if (SUCCEEDED(hr)) read.push_back(xy);
    }
    if (SUCCEEDED(hr)) *points = std::move(read);
    return hr;
}

class UxGePoint2d : public UxObject<IUxGePoint2d, IClone, IUxGeEntity2d, IPersistObject, IPersist> {
public:
    // A new point for a result; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(ge::Point2d xy, IUxGePoint2d** result);

    // IUxGePoint2d
    HRESULT get_X(double* pVal) override;
    HRESULT put_X(double newVal) override;
    HRESULT get_Y(double* pVal) override;
    HRESULT put_Y(double newVal) override;
    HRESULT get(double* X, double* Y) override;
    HRESULT set(double X, double Y) override;
    HRESULT SetValueByPoint(IUxGePoint2d* pPt) override;
    HRESULT Rotate(double Angle, IUxGePoint2d* pPt) override;  // also IUxGeEntity2d::Rotate
    HRESULT mirror(IUxGeLineSeg2d* pLine) override;            // also IUxGeEntity2d::mirror
    HRESULT Curvescale(double scaleFactor, IUxGePoint2d* pPt) override;
    HRESULT subtract(IUxGePoint2d* pPt, IUxGeVector2d** pRes) override;
    HRESULT asVector(IUxGeVector2d** pRes) override;
    HRESULT distanceTo(IUxGePoint2d* pPt, double* pVal) override;

    // Outside the interfaces, for code that knows the class: both coordinates exactly equal.
    HRESULT isIdenticalTo(IUnknown* pObj, VARIANT_BOOL* pRes);

    // IUxGeEntity2d
    HRESULT get_type(UXGEOTYPE* pVal) override;
    HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) override;
    HRESULT setValue(IUxGeEntity2d* pEntity) override;
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT boundBlock(IUxGeBound2d** pRes) override;
    HRESULT Move(double X, double Y) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

private:
    // Whether another point lies within the tolerance's equalPoint in x and in y.
    HRESULT MatchesWithin(IUxGePoint2d* other, IUxGeTol* tol, VARIANT_BOOL* result) const;

    ge::Point2d xy_;
};

}  // namespace ux
