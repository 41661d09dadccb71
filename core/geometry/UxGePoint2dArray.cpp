/*
 * Keeps a growing list of coordinate pairs behind the array interface and reads any such array
 * back into a vector. Points are held as plain values: a point object passed in is read once and
 * not kept, and one handed out is newly made, so changing it does not change the list. Null points
 * and indexes outside the list are mostly ignored with S_OK, so callers that need to know must
 * compare with the count themselves.
 */
#include "core/geometry/UxGePoint2dArray.h"

#include <algorithm>

#include "core/base/ResultHelpers.h"
#include "core/geometry/UxGePoint2d.h"

namespace ux {

HRESULT ReadPoints(IUxGePoint2dArray* array, std::vector<ge::Point2d>* points) {
    if (!array) return E_POINTER;
    return com::GuardCall([&] {
        LONG count = 0;
        HRESULT hr = array->GetCount(&count);
        // A failed, zero or negative count gives an empty vector, and the loop is then skipped.
        std::vector<ge::Point2d> read(SUCCEEDED(hr) && count > 0 ? count : 0);
        for (LONG i = 0; SUCCEEDED(hr) && i < count; ++i) hr = array->GetAtXY(i, &read[i].x, &read[i].y);
        // The caller's vector is replaced only after every point was read, so a failure halfway
        // leaves it unchanged.
        if (SUCCEEDED(hr)) *points = std::move(read);
        return hr;
    });
}

HRESULT UxGePoint2dArray::Create(std::vector<ge::Point2d> points, IUxGePoint2dArray** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto array = com::MakeObject<UxGePoint2dArray>();
    if (array) array->points_ = std::move(points);
    return HandOut(array, result);
}

HRESULT UxGePoint2dArray::Insert(LONG index, ge::Point2d xy) {
    if (index < 0) return S_OK;
    return com::GuardCall([&] {
        // An index past the end appends: with 3 points, index 10 inserts at position 3. The
        // negative ones must be gone by now, since the cast would turn them into huge positions.
        const size_t at = std::min(static_cast<size_t>(index), points_.size());
        points_.insert(points_.begin() + static_cast<std::ptrdiff_t>(at), xy);
        return S_OK;
    });
}

HRESULT UxGePoint2dArray::Add(IUxGePoint2d* pPt) {
    if (!pPt) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    return FAILED(hr) ? hr : AddXY(xy.x, xy.y);
}

HRESULT UxGePoint2dArray::GetCount(LONG* pRes) {
    // A null pointer is accepted silently here, unlike in the polyline's numFitPoints.
    if (pRes) *pRes = static_cast<LONG>(points_.size());
    return S_OK;
}

HRESULT UxGePoint2dArray::RemoveAt(LONG nIndex) {
    if (IsIndexIn(nIndex, points_.size())) points_.erase(points_.begin() + nIndex);
    return S_OK;
}

HRESULT UxGePoint2dArray::InsertAt(LONG nIndex, IUxGePoint2d* pPt) {
    if (!pPt || nIndex < 0) return S_OK;
    ge::Point2d xy;
    const HRESULT hr = ReadPoint(pPt, &xy);
    return FAILED(hr) ? hr : Insert(nIndex, xy);
}

HRESULT UxGePoint2dArray::RemoveAll() {
    points_.clear();
    return S_OK;
}

// A null result pointer leaves nothing to write; a bad index gives null.
HRESULT UxGePoint2dArray::GetAt(LONG nIndex, IUxGePoint2d** pRes) {
    if (!pRes) return S_OK;
    if (!IsIndexIn(nIndex, points_.size())) return ReportNone(pRes);
    // The caller gets a copy of the coordinates; to change the list it has to go through SetAt or
    // SetAtXY.
    return UxGePoint2d::Create(points_[nIndex], pRes);
}

HRESULT UxGePoint2dArray::AddXY(double X, double Y) {
    return com::GuardCall([&] {
        points_.push_back({X, Y});
        return S_OK;
    });
}

// A bad index gives (0, 0), as the number arrays give 0; null pointers with it are ignored.
HRESULT UxGePoint2dArray::GetAtXY(LONG nIndex, double* X, double* Y) {
    const bool inside = IsIndexIn(nIndex, points_.size());
    if (!X || !Y) return inside ? E_POINTER : S_OK;
    const ge::Point2d xy = inside ? points_[nIndex] : ge::Point2d{};
    *X = xy.x;
    *Y = xy.y;
    return S_OK;
}

HRESULT UxGePoint2dArray::InsertAtXY(LONG nIndex, double X, double Y) { return Insert(nIndex, {X, Y}); }

HRESULT UxGePoint2dArray::SetAt(LONG nIndex, IUxGePoint2d* pPt) {
    if (!pPt || !IsIndexIn(nIndex, points_.size())) return S_OK;
    ge::Point2d xy;
    // The new point is read into a local, so a failing getter leaves the old one in place.
    const HRESULT hr = ReadPoint(pPt, &xy);
    if (SUCCEEDED(hr)) points_[nIndex] = xy;
    return hr;
}

HRESULT UxGePoint2dArray::SetAtXY(LONG nIndex, double X, double Y) {
    if (IsIndexIn(nIndex, points_.size())) points_[nIndex] = {X, Y};
    return S_OK;
}

HRESULT UxGePoint2dArray::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    // Copying the points can run out of memory, so the copy is made inside the guard.
    return com::GuardCall([&] {
        auto copy = com::MakeObject<UxGePoint2dArray>();
        if (copy) copy->points_ = points_;
        return HandOut(copy, pRes);
    });
}

HRESULT UxGePoint2dArray::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGePoint2dArray>();
    // Copying the array onto itself would change nothing, so it stops before reading.
    if (!source || com::SameObject(source.Get(), DefaultInterface())) return S_OK;
    std::vector<ge::Point2d> points;
    // A source that fails halfway leaves the present points standing, and the answer is still
    // S_OK.
    if (SUCCEEDED(ReadPoints(source.Get(), &points))) points_ = std::move(points);
    return S_OK;
}

HRESULT UxGePoint2dArray::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxGePoint2dArray;
    return S_OK;
}

}  // namespace ux
