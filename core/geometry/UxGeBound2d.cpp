/*
 * Holds an axis-aligned box as four doubles and answers questions about it: sides, size, centre,
 * overlap, containment, and its outline as a polyline. Another box argument is read through its
 * interface with ReadBox into a local value first, so a failed read leaves this box as it was.
 * Rotation and mirroring take the corners from Outline, transform them and fit a new upright box
 * with BoxAround. The setters keep minimum and maximum in order, but Scale may reverse a pair, so
 * code that works on the stored values can't assume xMin <= xMax.
 */
#include "core/geometry/UxGeBound2d.h"

#include <algorithm>
#include <cmath>

#include "core/base/ResultHelpers.h"
#include "core/base/StoredValues.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGeTol.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/com/Runtime.h"
#include "platform/ge/Line2d.h"

namespace ux {

// The first point seeds all four sides, which is why the span must not be empty. Points (1, 5) and
// (3, 2) give x from 1 to 3 and y from 2 to 5.
Box BoxAround(std::span<const ge::Point2d> points) {
    Box box{points.front().x, points.front().x, points.front().y, points.front().y};
    for (const ge::Point2d& p : points.subspan(1)) {
        box.xMin = std::min(box.xMin, p.x);
        box.xMax = std::max(box.xMax, p.x);
        box.yMin = std::min(box.yMin, p.y);
        box.yMax = std::max(box.yMax, p.y);
    }
    return box;
}

// The caller's box is written only after get succeeds; UnionBound and Clonefrom rely on this to
// keep their old values on failure.
HRESULT ReadBox(IUxGeBound2d* bound, Box* box) {
    if (!bound) return E_POINTER;
    Box read;
    const HRESULT hr = bound->get(&read.xMin, &read.xMax, &read.yMin, &read.yMax);
    if (SUCCEEDED(hr)) *box = read;
    return hr;
}

HRESULT UxGeBound2d::Create(const Box& box, IUxGeBound2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto bound = com::MakeObject<UxGeBound2d>();
    // The values are stored without sorting, so a reversed pair passes through unchanged.
    if (bound) bound->box_ = box;
    return HandOut(bound, result);
}

namespace {

HRESULT GetValue(double value, double* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

HRESULT UxGeBound2d::get_XMin(double* pVal) { return GetValue(box_.xMin, pVal); }
HRESULT UxGeBound2d::get_XMax(double* pVal) { return GetValue(box_.xMax, pVal); }
HRESULT UxGeBound2d::get_YMin(double* pVal) { return GetValue(box_.yMin, pVal); }
HRESULT UxGeBound2d::get_YMax(double* pVal) { return GetValue(box_.yMax, pVal); }

// The single-value setters refuse a value that would cross the opposite side (NaN included).
HRESULT UxGeBound2d::put_XMin(double newVal) {
    // A refused value still returns S_OK, so the order of calls matters. On a new box, put_XMin(5)
    // is dropped because 5 is above 1e-10; put_XMax(8) followed by put_XMin(5) gives 5 to 8.
    if (newVal <= box_.xMax) box_.xMin = newVal;
    return S_OK;
}

HRESULT UxGeBound2d::put_XMax(double newVal) {
    if (newVal >= box_.xMin) box_.xMax = newVal;
    return S_OK;
}

HRESULT UxGeBound2d::put_YMin(double newVal) {
    if (newVal <= box_.yMax) box_.yMin = newVal;
    return S_OK;
}

HRESULT UxGeBound2d::put_YMax(double newVal) {
    if (newVal >= box_.yMin) box_.yMax = newVal;
    return S_OK;
}

HRESULT UxGeBound2d::set(double XMin, double XMax, double YMin, double YMax) {
    // Unlike the single-value setters, this sorts each pair instead of refusing it: X values 8 and
    // 5 are stored as 5 to 8.
    box_ = {std::min(XMin, XMax), std::max(XMin, XMax), std::min(YMin, YMax), std::max(YMin, YMax)};
    return S_OK;
}

HRESULT UxGeBound2d::get(double* XMin, double* XMax, double* YMin, double* YMax) {
    // All four pointers are checked before the first write, so E_POINTER means no output was
    // touched.
    if (!XMin || !XMax || !YMin || !YMax) return E_POINTER;
    *XMin = box_.xMin;
    *XMax = box_.xMax;
    *YMin = box_.yMin;
    *YMax = box_.yMax;
    return S_OK;
}

HRESULT UxGeBound2d::UnionBound(IUxGeBound2d* pBound) {
    if (!pBound) return S_OK;
    Box other;
    const HRESULT hr = ReadBox(pBound, &other);
    if (FAILED(hr)) return hr;
    box_.xMin = std::min(box_.xMin, other.xMin);
    box_.yMin = std::min(box_.yMin, other.yMin);
    box_.xMax = std::max(box_.xMax, other.xMax);
    box_.yMax = std::max(box_.yMax, other.yMax);
    return S_OK;
}

HRESULT UxGeBound2d::ExpandBound(double X, double Y) {
    // In an ordered box a value can lie beyond one side at most, so one branch per axis is enough.
    // NaN fails both comparisons and changes nothing.
    if (X < box_.xMin)
        box_.xMin = X;
    else if (X > box_.xMax)
        box_.xMax = X;
    if (Y < box_.yMin)
        box_.yMin = Y;
    else if (Y > box_.yMax)
        box_.yMax = Y;
    return S_OK;
}

HRESULT UxGeBound2d::OffsetBound(double xOffset, double yOffset) { return Move(xOffset, yOffset); }

// The comparisons are inclusive, so boxes that only touch count as intersecting: x ranges 0 to 10
// and 10 to 20 meet at 10.
HRESULT UxGeBound2d::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pBound || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    Box other;
    const HRESULT hr = ReadBox(pBound, &other);
    if (FAILED(hr)) return hr;
    *pRes = ToVariantBool(other.xMax >= box_.xMin && other.xMin <= box_.xMax && other.yMax >= box_.yMin &&
                          other.yMin <= box_.yMax);
    return S_OK;
}

std::array<ge::Point2d, 5> UxGeBound2d::Outline() const {
    return {{{box_.xMin, box_.yMax},
             {box_.xMax, box_.yMax},
             {box_.xMax, box_.yMin},
             {box_.xMin, box_.yMin},
             {box_.xMin, box_.yMax}}};
}

HRESULT UxGeBound2d::ConvertToPolyline(IUxGePolyline2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The local pointer owns the polyline until every corner is in; on a failure the caller's
    // result stays null.
    com::ComPtr<IUxGePolyline2d> polyline;
    // The polyline class is reached by class identifier: it builds on this one.
    HRESULT hr = com::CreateInstance(CLSID_UxGePolyline2d, &polyline);
    if (FAILED(hr)) return hr;
    // The fifth corner repeats the first, which closes the ring by its points.
    for (const ge::Point2d& corner : Outline()) {
        hr = polyline->Add(corner.x, corner.y);
        if (FAILED(hr)) return hr;
    }
    *pVal = polyline.Detach();
    return S_OK;
}

HRESULT UxGeBound2d::GetWidth(double* width) { return GetValue(box_.xMax - box_.xMin, width); }

HRESULT UxGeBound2d::GetHeight(double* height) { return GetValue(box_.yMax - box_.yMin, height); }

// The edges count as inside, and the margin widens every side: with x from 0 to 10 and a margin of
// 0.5, x = 10.5 is still contained.
bool UxGeBound2d::Contains(ge::Point2d point, double margin) const {
    return box_.xMin - margin <= point.x && point.x <= box_.xMax + margin && box_.yMin - margin <= point.y &&
           point.y <= box_.yMax + margin;
}

HRESULT UxGeBound2d::IsIncludePoint(IUxGePoint2d* pPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    // A null or unreadable point is answered with false and S_OK, whereas isOn returns an error
    // for both.
    if (!pPt || FAILED(ReadPoint(pPt, &point))) return S_OK;
    *pRes = ToVariantBool(Contains(point, std::fabs(tol)));
    return S_OK;
}

HRESULT UxGeBound2d::GetCenter(IUxGePoint2d** pVal) {
    return UxGePoint2d::Create({(box_.xMin + box_.xMax) / 2, (box_.yMin + box_.yMax) / 2}, pVal);
}

HRESULT UxGeBound2d::get_type(UXGEOTYPE* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = UxEnvelopeType;
    return S_OK;
}

HRESULT UxGeBound2d::isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = ToVariantBool(type == UxEnvelopeType);
    return S_OK;
}

HRESULT UxGeBound2d::setValue(IUxGeEntity2d*) { return S_OK; }

// Another box with all four values within the tolerance's equalPoint of this one's.
HRESULT UxGeBound2d::isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    const auto other = com::ComPtr<IUxGeEntity2d>(pEntity).As<IUxGeBound2d>();
    Box box;
    // An entity that isn't a box, or can't be read, counts as not equal rather than as an error.
    if (!other || FAILED(ReadBox(other.Get(), &box))) return S_OK;
    const double t = ReadTolerance(pTol).equalPoint;
    const auto near = [t](double a, double b) { return std::fabs(a - b) <= t; };
    *pRes = ToVariantBool(near(box.xMin, box_.xMin) && near(box.xMax, box_.xMax) && near(box.yMin, box_.yMin) &&
                          near(box.yMax, box_.yMax));
    return S_OK;
}

HRESULT UxGeBound2d::isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pPt || !pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    ge::Point2d point;
    const HRESULT hr = ReadPoint(pPt, &point);
    // The whole filled rectangle is tested, so an interior point is "on" the box as well as one on
    // its edge.
    if (SUCCEEDED(hr)) *pRes = ToVariantBool(Contains(point, ReadTolerance(pTol).equalPoint));
    return hr;
}

HRESULT UxGeBound2d::boundBlock(IUxGeBound2d** pRes) { return Create(box_, pRes); }

HRESULT UxGeBound2d::Move(double X, double Y) {
    box_.xMin += X;
    box_.xMax += X;
    box_.yMin += Y;
    box_.yMax += Y;
    return S_OK;
}

// Each value moves about the centre; a negative factor leaves the pair reversed on purpose.
HRESULT UxGeBound2d::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    ge::Point2d centre;
    const HRESULT hr = ReadPoint(pPt, &centre);
    if (FAILED(hr)) return hr;
    const auto scaleX = [&](double v) { return centre.x + (v - centre.x) * xScale; };
    const auto scaleY = [&](double v) { return centre.y + (v - centre.y) * yScale; };
    // With a factor of -1 about x = 0, the sides 2 and 4 become xMin = -2 and xMax = -4, and
    // GetWidth then gives -2.
    box_ = {scaleX(box_.xMin), scaleX(box_.xMax), scaleY(box_.yMin), scaleY(box_.yMax)};
    return S_OK;
}

// The box of the rotated rectangle, about the point or the origin when it is null.
HRESULT UxGeBound2d::Rotate(double Angle, IUxGePoint2d* pPoint) {
    ge::Point2d centre;
    const HRESULT hr = ReadPointOrOrigin(pPoint, &centre);
    if (FAILED(hr)) return hr;
    auto corners = Outline();
    for (ge::Point2d& corner : corners) corner.rotateBy(Angle, centre);
    // The fit is around the turned corners, so turning back doesn't restore the box: a square of
    // side 2 turned by an eighth of a turn gets side 2.83, and turned back it gets side 4.
    box_ = BoxAround(corners);
    return S_OK;
}

// The box of the mirrored rectangle: larger than before when the line is not parallel to an axis.
HRESULT UxGeBound2d::mirror(IUxGeLineSeg2d* pLine) {
    if (!pLine) return S_OK;
    ge::Point2d start, end;
    const HRESULT hr = ReadSegmentEnds(pLine, &start, &end);
    if (FAILED(hr)) return hr;
    auto corners = Outline();
    for (ge::Point2d& corner : corners) corner.mirror(ge::Line2d(start, end));
    // Mirroring swaps which corner is leftmost, and the new fit puts the sides in order again: x
    // from 2 to 4 mirrored in the line x = 0 becomes -4 to -2.
    box_ = BoxAround(corners);
    return S_OK;
}

HRESULT UxGeBound2d::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    auto copy = com::MakeObject<UxGeBound2d>();
    if (copy) copy->box_ = box_;
    return HandOut(copy, pRes);
}

HRESULT UxGeBound2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeBound2d>();
    // A source that isn't a box, or whose values can't be read, leaves this box unchanged, and the
    // call still returns S_OK.
    if (source) ReadBox(source.Get(), &box_);
    return S_OK;
}

HRESULT UxGeBound2d::Write(IStream* pStream) {
    // The order xMin, xMax, yMin, yMax is the stored layout; Read must take the values in the same
    // order.
    return RecordWriter(pStream).R8(box_.xMin).R8(box_.xMax).R8(box_.yMin).R8(box_.yMax).End().Result();
}

HRESULT UxGeBound2d::Read(IStream* pStream, LONG) {
    Box read;
    RecordReader reader(pStream);
    reader.R8(read.xMin).R8(read.xMax).R8(read.yMin).R8(read.yMax).End();
    // The box is replaced only once the whole record has been read, so a short or broken stream
    // can't leave it half updated.
    if (reader.Ok()) box_ = read;
    return reader.Result();
}

HRESULT UxGeBound2d::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxGeBound2d;
    return S_OK;
}

}  // namespace ux
