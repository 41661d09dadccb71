/*
 * Reads point and segment arguments into plain coordinates, puts coordinates into streams and
 * takes them out again, and implements the point object over a single coordinate pair, xy_.
 * Arguments are read through their interface getters, so a point of another implementation serves
 * as well as one of ours. The transforms, comparisons and differences first read the argument into
 * a local ge::Point2d and only then use or change xy_, which leaves the point as it was when a
 * read fails. The free functions at the top are the shared way in for the other geometry classes,
 * and new points leave through Create or Clone.
 */
#include "core/geometry/UxGePoint2d.h"

#include <cmath>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/geometry/UxGeTol.h"
#include "core/geometry/UxGeVector2d.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "platform/com/ErrorInfo.h"
#include "platform/ge/Line2d.h"

namespace ux {

HRESULT ReadPoint(IUxGePoint2d* point, ge::Point2d* xy) {
    if (!point) return E_POINTER;
    // The getter writes straight into *xy, so the coordinates count only when the result is a
    // success.
    return point->get(&xy->x, &xy->y);
}

HRESULT ReadPointOrOrigin(IUxGePoint2d* point, ge::Point2d* xy) {
    *xy = {};
    return point ? ReadPoint(point, xy) : S_OK;
}

// The ends are read one after the other, so *start may already be filled when reading the end
// fails. Callers must look at the result before they use either point.
HRESULT ReadSegmentEnds(IUxGeLineSeg2d* segment, ge::Point2d* start, ge::Point2d* end) {
    if (!segment) return E_POINTER;
    com::ComPtr<IUxGePoint2d> startPoint, endPoint;
    HRESULT hr = segment->startPoint(startPoint.Put());
    if (SUCCEEDED(hr)) hr = segment->endPoint(endPoint.Put());
    if (FAILED(hr)) return hr;
    // A segment that could not make its points answers S_FALSE with a null point.
    if (!startPoint || !endPoint) return E_OUTOFMEMORY;
    hr = ReadPoint(startPoint.Get(), start);
    return SUCCEEDED(hr) ? ReadPoint(endPoint.Get(), end) : hr;
}

HRESULT WriteXyRecord(IStream* stream, ge::Point2d xy) { return RecordWriter(stream).R8(xy.x).R8(xy.y).End().Result(); }

// Ok is asked only after End, so a failure at the very end of the record also leaves *xy alone.
HRESULT ReadXyRecord(IStream* stream, ge::Point2d* xy) {
    ge::Point2d read;
    RecordReader reader(stream);
    reader.FiniteR8(read.x).FiniteR8(read.y).End();
    if (reader.Ok()) *xy = read;
    return reader.Result();
}

HRESULT WritePointChainRecord(IStream* stream, std::span<const ge::Point2d> points) {
    return com::GuardCall([&] {
        RecordWriter writer(stream);
        // The count goes first because the reader sizes its vector from it before it reads any
        // point.
        writer.Count(static_cast<LONG>(points.size()));
        for (const ge::Point2d& p : points) writer.R8(p.x).R8(p.y);
        return writer.End().Result();
    });
}

HRESULT ReadPointChainRecord(IStream* stream, std::vector<ge::Point2d>* points) {
    return com::GuardCall([&] {
        RecordReader reader(stream);
        LONG count = 0;
        // Each point is two R8 values, hence twice kMinR8Bytes as the least room one element
        // takes.
        reader.Count(count, 2 * kMinR8Bytes);
        // Only a count that was read successfully sizes the vector. After a failure it is empty
        // and the loop below has nothing to fill.
        std::vector<ge::Point2d> read(reader.Ok() ? static_cast<size_t>(count) : 0);
        for (ge::Point2d& p : read) reader.FiniteR8(p.x).FiniteR8(p.y);
        reader.End();
        if (reader.Ok()) *points = std::move(read);
        return reader.Result();
    });
}

HRESULT UxGePoint2d::Create(ge::Point2d xy, IUxGePoint2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto point = com::MakeObject<UxGePoint2d>();
    // MakeObject can come back empty, so the coordinates are stored behind a check and HandOut
    // gets the empty pointer to report.
    if (point) point->xy_ = xy;
    return HandOut(point, result);
}

HRESULT UxGePoint2d::get_X(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = xy_.x;
    return S_OK;
}

HRESULT UxGePoint2d::put_X(double newVal) {
    xy_.x = newVal;
    return S_OK;
}

HRESULT UxGePoint2d::get_Y(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = xy_.y;
    return S_OK;
}

HRESULT UxGePoint2d::put_Y(double newVal) {
    xy_.y = newVal;
    return S_OK;
}

HRESULT UxGePoint2d::get(double* X, double* Y) {
    // Both pointers are tested before either is written, so a refused call leaves no half result.
    if (!X || !Y) return E_POINTER;
    *X = xy_.x;
    *Y = xy_.y;
    return S_OK;
}

HRESULT UxGePoint2d::set(double X, double Y) {
    xy_ = {X, Y};
    return S_OK;
}

HRESULT UxGePoint2d::SetValueByPoint(IUxGePoint2d* pPt) {
    if (!pPt) return E_POINTER;
    // Both coordinates go to a local first: if get_Y fails after get_X succeeded, the point must
    // not end up with a mixture of old and new.
    ge::Point2d read;
    HRESULT hr = pPt->get_X(&read.x);
    if (SUCCEEDED(hr)) hr = pPt->get_Y(&read.y);
    if (SUCCEEDED(hr)) xy_ = read;
    return hr;
}

HRESULT UxGePoint2d::Rotate(double Angle, IUxGePoint2d* pPt) {
    ge::Point2d centre;
    // A null centre means the origin here, in Curvescale and in distanceTo, but not in Scale.
    const HRESULT hr = ReadPointOrOrigin(pPt, &centre);
    if (SUCCEEDED(hr)) xy_.rotateBy(Angle, centre);
    return hr;
}

// The segment's two ends give the line to reflect in. There is no default line, so a null segment
// is E_POINTER, unlike a null centre in Rotate.
HRESULT UxGePoint2d::mirror(IUxGeLineSeg2d* pLine) {
    ge::Point2d start, end;
    const HRESULT hr = ReadSegmentEnds(pLine, &start, &end);
    if (SUCCEEDED(hr)) xy_.mirror(ge::Line2d(start, end));
    return hr;
}

HRESULT UxGePoint2d::Curvescale(double scaleFactor, IUxGePoint2d* pPt) {
    ge::Point2d centre;
    const HRESULT hr = ReadPointOrOrigin(pPt, &centre);
    if (SUCCEEDED(hr)) xy_.scaleBy(scaleFactor, centre);
    return hr;
}

HRESULT UxGePoint2d::subtract(IUxGePoint2d* pPt, IUxGeVector2d** pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = nullptr;
    ge::Point2d other;
    const HRESULT hr = ReadPoint(pPt, &other);
    if (FAILED(hr)) return hr;
    // The vector runs from the argument to this point: (5, 4) subtract (2, 3) gives (3, 1).
    return UxGeVector2d::Create({xy_.x - other.x, xy_.y - other.y}, pRes);
}

HRESULT UxGePoint2d::asVector(IUxGeVector2d** pRes) { return UxGeVector2d::Create(xy_.asVector(), pRes); }

HRESULT UxGePoint2d::distanceTo(IUxGePoint2d* pPt, double* pVal) {
    if (!pVal) return E_POINTER;
    ge::Point2d other;
    const HRESULT hr = ReadPointOrOrigin(pPt, &other);
    // With a null argument this is the distance from the origin, 5 for the point (3, 4). hypot
    // does not overflow on the squares of large coordinates.
    if (SUCCEEDED(hr)) *pVal = std::hypot(xy_.x - other.x, xy_.y - other.y);
    return hr;
}

HRESULT UxGePoint2d::isIdenticalTo(IUnknown* pObj, VARIANT_BOOL* pRes) {
    if (!pObj || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUnknown>(pObj).As<IUxGePoint2d>();
    ge::Point2d xy;
    // An object that is no point, or whose coordinates cannot be read, counts as different and not
    // as an error. The comparison has no tolerance, so a NaN coordinate makes even the point
    // itself differ.
    if (other && SUCCEEDED(ReadPoint(other.Get(), &xy))) *pRes = ToVariantBool(xy.x == xy_.x && xy.y == xy_.y);
    return S_OK;
}

HRESULT UxGePoint2d::get_type(UXGEOTYPE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = UxPointEnt2dType;
    return S_OK;
}

HRESULT UxGePoint2d::isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(type == UxPointEnt2dType);
    return S_OK;
}

HRESULT UxGePoint2d::setValue(IUxGeEntity2d*) { return S_OK; }

// The caller must have checked result, which is written at once so that a failed read still leaves
// VARIANT_FALSE.
HRESULT UxGePoint2d::MatchesWithin(IUxGePoint2d* other, IUxGeTol* tol, VARIANT_BOOL* result) const {
    *result = VARIANT_FALSE;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(other, &xy);
    if (FAILED(hr)) return hr;
    // Each axis is tested on its own, so the accepted region is a square and not a circle: with a
    // tolerance of 0.5, an offset of (0.5, 0.5) matches although the distance is about 0.71.
    const double t = ReadTolerance(tol).equalPoint;
    *result = ToVariantBool(std::fabs(xy.x - xy_.x) <= t && std::fabs(xy.y - xy_.y) <= t);
    return S_OK;
}

HRESULT UxGePoint2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pEntity || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGePoint2d>();
    // An entity of another kind is simply not equal: VARIANT_FALSE with S_OK.
    return other ? MatchesWithin(other.Get(), pTol, pRes) : S_OK;
}

HRESULT UxGePoint2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    return MatchesWithin(pPt, pTol, pRes);
}

// The box has no extent; the x value is given twice, then the y value twice.
HRESULT UxGePoint2d::boundBlock(IUxGeBound2d** pRes) { return UxGeBound2d::Create({xy_.x, xy_.x, xy_.y, xy_.y}, pRes); }

HRESULT UxGePoint2d::Move(double X, double Y) {
    xy_.x += X;
    xy_.y += Y;
    return S_OK;
}

HRESULT UxGePoint2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    // Without a centre nothing is scaled, whereas Curvescale falls back to the origin.
    if (!pPt) return S_OK;
    ge::Point2d centre;
    const HRESULT hr = ReadPoint(pPt, &centre);
    // Only the offset from the centre is scaled: centre (1, 1), point (3, 2) and factors 2 and 3
    // give (1 + 2 * 2, 1 + 1 * 3) = (5, 4).
    if (SUCCEEDED(hr)) xy_ = {centre.x + (xy_.x - centre.x) * xScale, centre.y + (xy_.y - centre.y) * yScale};
    return hr;
}

HRESULT UxGePoint2d::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    auto copy = com::MakeObject<UxGePoint2d>();
    if (copy) copy->xy_ = xy_;
    return HandOut(copy, pRes);
}

HRESULT UxGePoint2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGePoint2d>();
    ge::Point2d xy;
    // A source that is no point or cannot be read is passed over, and the result is S_OK all the
    // same, so callers cannot learn from it whether anything was copied.
    if (source && SUCCEEDED(ReadPoint(source.Get(), &xy))) xy_ = xy;
    return S_OK;
}

HRESULT UxGePoint2d::Write(IStream* pStream) { return WriteXyRecord(pStream, xy_); }

// The version number is ignored; the record is read in the one layout that Write produces.
HRESULT UxGePoint2d::Read(IStream* pStream, LONG) { return ReadXyRecord(pStream, &xy_); }

HRESULT UxGePoint2d::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxGePoint2d;
    return S_OK;
}

}  // namespace ux
