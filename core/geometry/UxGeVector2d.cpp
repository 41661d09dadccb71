/*
 * Implements a mutable 2D vector whose methods work on one stored coordinate pair. Other vectors
 * are read through their interface by ReadVector into locals, and the stored pair changes only
 * after that read succeeds, so a failed call leaves the vector as it was. Tests that take another
 * vector and a tolerance go through CompareWith, and results that are new vectors go through
 * Create. Rotation, mirroring, angles and the parallel and perpendicular tests are left to
 * ge::Vector2d.
 */
#include "core/geometry/UxGeVector2d.h"

#include <cmath>

#include "core/base/ResultHelpers.h"
#include "core/geometry/UxGePoint2d.h"
#include "core/geometry/UxGeTol.h"

namespace ux {

namespace {

// Only equalVector counts in the direction tests.
ge::Tol OnlyVectorTolerance(double equalVector) { return ge::Tol(ge::Tol::kDefaultValue, equalVector); }

// Turns a null argument into E_POINTER and otherwise passes on the result of get, so callers can
// return this result unchanged.
HRESULT ReadVector(IUxGeVector2d* vector, ge::Vector2d* xy) {
    if (!vector) return E_POINTER;
    return vector->get(&xy->x, &xy->y);
}

// Runs a test against another vector and a tolerance, all three pointers required.
template <class Test>
HRESULT CompareWith(IUxGeVector2d* other, IUxGeTol* tol, VARIANT_BOOL* result, Test test) {
    // A null tolerance is refused here, although ReadTolerance alone would answer it with the
    // defaults.
    if (!other || !tol || !result) return E_POINTER;
    *result = VARIANT_FALSE;
    ge::Vector2d xy;
    const HRESULT hr = ReadVector(other, &xy);
    // When the read fails the answer stays VARIANT_FALSE and the caller gets the error code.
    if (SUCCEEDED(hr)) *result = ToVariantBool(test(xy, ReadTolerance(tol)));
    return hr;
}

}  // namespace

HRESULT UxGeVector2d::Create(ge::Vector2d xy, IUxGeVector2d** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    auto vector = com::MakeObject<UxGeVector2d>();
    // A failed allocation is not reported here; HandOut receives the empty pointer and supplies
    // the result code.
    if (vector) vector->xy_ = xy;
    return HandOut(vector, result);
}

// std::hypot avoids overflow in the squares: for (3e200, 4e200) it gives 5e200, where lengthSqrd
// gives infinity.
double UxGeVector2d::Length() const { return std::hypot(xy_.x, xy_.y); }

HRESULT UxGeVector2d::get_X(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = xy_.x;
    return S_OK;
}

HRESULT UxGeVector2d::put_X(double newVal) {
    xy_.x = newVal;
    return S_OK;
}

HRESULT UxGeVector2d::get_Y(double* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = xy_.y;
    return S_OK;
}

HRESULT UxGeVector2d::put_Y(double newVal) {
    xy_.y = newVal;
    return S_OK;
}

HRESULT UxGeVector2d::set(double X, double Y) {
    xy_ = {X, Y};
    return S_OK;
}

HRESULT UxGeVector2d::get(double* X, double* Y) {
    if (!X || !Y) return E_POINTER;
    *X = xy_.x;
    *Y = xy_.y;
    return S_OK;
}

HRESULT UxGeVector2d::setValue(IUxGeVector2d* pVector) {
    ge::Vector2d other;
    const HRESULT hr = ReadVector(pVector, &other);
    if (SUCCEEDED(hr)) xy_ = other;
    return hr;
}

HRESULT UxGeVector2d::Rotate(double Angle) {
    xy_.rotateBy(Angle);
    return S_OK;
}

HRESULT UxGeVector2d::mirror(IUxGeVector2d* pLine) {
    ge::Vector2d direction;
    const HRESULT hr = ReadVector(pLine, &direction);
    if (SUCCEEDED(hr)) xy_.mirror(direction);
    return hr;
}

HRESULT UxGeVector2d::multiply(double scl) {
    xy_ = {xy_.x * scl, xy_.y * scl};
    return S_OK;
}

HRESULT UxGeVector2d::divide(double scl) {
    // A zero divisor leaves the vector unchanged and still returns S_OK, so no infinity or NaN
    // gets stored.
    if (scl != 0.0) xy_ = {xy_.x / scl, xy_.y / scl};
    return S_OK;
}

HRESULT UxGeVector2d::plus(IUxGeVector2d* pVec) {
    ge::Vector2d other;
    const HRESULT hr = ReadVector(pVec, &other);
    if (SUCCEEDED(hr)) xy_ = {xy_.x + other.x, xy_.y + other.y};
    return hr;
}

HRESULT UxGeVector2d::subtract(IUxGeVector2d* pVec) {
    ge::Vector2d other;
    // The argument may be this same object: its coordinates are copied before xy_ is written, so
    // subtracting a vector from itself gives (0, 0).
    const HRESULT hr = ReadVector(pVec, &other);
    if (SUCCEEDED(hr)) xy_ = {xy_.x - other.x, xy_.y - other.y};
    return hr;
}

HRESULT UxGeVector2d::setToSum(IUxGeVector2d* pVec1, IUxGeVector2d* pVec2) {
    if (!pVec1 || !pVec2) return E_POINTER;
    ge::Vector2d a, b;
    HRESULT hr = ReadVector(pVec1, &a);
    if (SUCCEEDED(hr)) hr = ReadVector(pVec2, &b);
    // Both operands are in locals by now, so either one may be this vector, and its old value
    // takes no part in the sum otherwise.
    if (SUCCEEDED(hr)) xy_ = {a.x + b.x, a.y + b.y};
    return hr;
}

HRESULT UxGeVector2d::negate() {
    xy_ = {-xy_.x, -xy_.y};
    return S_OK;
}

// A quarter turn counterclockwise with the length kept: (3, 4) gives (-4, 3), and the dot product
// -12 + 12 is 0. This vector itself does not change.
HRESULT UxGeVector2d::perpVector(IUxGeVector2d** pVector) { return Create({-xy_.y, xy_.x}, pVector); }

HRESULT UxGeVector2d::Angle(double* pAngle) {
    if (!pAngle) return E_POINTER;
    *pAngle = xy_.angle();
    return S_OK;
}

HRESULT UxGeVector2d::angleTo(IUxGeVector2d* pVec, double* pAngle) {
    if (!pVec || !pAngle) return E_POINTER;
    ge::Vector2d other;
    const HRESULT hr = ReadVector(pVec, &other);
    // On a failed read the caller's angle is left unwritten, unlike the tests, which set their
    // answer to false first.
    if (SUCCEEDED(hr)) *pAngle = xy_.angleTo(other);
    return hr;
}

HRESULT UxGeVector2d::normal(IUxGeTol*, IUxGeVector2d** pVec) {
    // The tolerance argument is ignored: only an exactly zero vector takes this branch, which
    // avoids dividing by a zero length. However short, another vector is scaled, as (3, 4) with
    // length 5 becomes (0.6, 0.8).
    if (xy_.x == 0.0 && xy_.y == 0.0) return Create({}, pVec);
    const double len = Length();
    return Create({xy_.x / len, xy_.y / len}, pVec);
}

HRESULT UxGeVector2d::length(double* pLength) {
    if (!pLength) return E_POINTER;
    *pLength = Length();
    return S_OK;
}

HRESULT UxGeVector2d::lengthSqrd(double* pLengthSqrd) {
    if (!pLengthSqrd) return E_POINTER;
    *pLengthSqrd = xy_.x * xy_.x + xy_.y * xy_.y;
    return S_OK;
}

// With equalVector at 0.01, a length of 1.005 passes and 1.02 does not.
HRESULT UxGeVector2d::isUnitLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pTol || !pRes) return E_POINTER;
    *pRes = ToVariantBool(std::fabs(Length() - 1.0) <= ReadTolerance(pTol).equalVector);
    return S_OK;
}

HRESULT UxGeVector2d::isZeroLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    if (!pTol || !pRes) return E_POINTER;
    *pRes = ToVariantBool(Length() <= ReadTolerance(pTol).equalVector);
    return S_OK;
}

HRESULT UxGeVector2d::isParallelTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    return CompareWith(pVec, pTol, pRes, [this](ge::Vector2d other, const Tolerance& tol) {
        return xy_.isParallelTo(other, OnlyVectorTolerance(tol.equalVector));
    });
}

HRESULT UxGeVector2d::isPerpendicularTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) {
    return CompareWith(pVec, pTol, pRes, [this](ge::Vector2d other, const Tolerance& tol) {
        return xy_.isPerpendicularTo(other, OnlyVectorTolerance(tol.equalVector));
    });
}

HRESULT UxGeVector2d::isAbsEqualTo(IUxGeVector2d* pVec, VARIANT_BOOL* pVal) {
    if (!pVec || !pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    ge::Vector2d other;
    const HRESULT hr = ReadVector(pVec, &other);
    // Exact comparison without a tolerance: 0.0 equals -0.0, and a NaN coordinate makes the answer
    // false even against itself.
    if (SUCCEEDED(hr)) *pVal = ToVariantBool(other.x == xy_.x && other.y == xy_.y);
    return hr;
}

HRESULT UxGeVector2d::isEqualTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pVal) {
    return CompareWith(pVec, pTol, pVal, [this](ge::Vector2d other, const Tolerance& tol) {
        // Each coordinate is tested alone, so the accepted region is a square and not a circle.
        // With equalVector at 0.1, differences of 0.09 and 0.09 count as equal although the
        // vectors lie about 0.127 apart.
        return std::fabs(other.x - xy_.x) <= tol.equalVector && std::fabs(other.y - xy_.y) <= tol.equalVector;
    });
}

HRESULT UxGeVector2d::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    auto copy = com::MakeObject<UxGeVector2d>();
    if (copy) copy->xy_ = xy_;
    return HandOut(copy, pRes);
}

HRESULT UxGeVector2d::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IClone>(pClone).As<IUxGeVector2d>();
    ge::Vector2d xy;
    // Unlike setValue, a source of another kind or a failed read is not reported: the vector keeps
    // its value and the call returns S_OK.
    if (source && SUCCEEDED(ReadVector(source.Get(), &xy))) xy_ = xy;
    return S_OK;
}

HRESULT UxGeVector2d::Write(IStream* pStream) { return WriteXyRecord(pStream, {xy_.x, xy_.y}); }

HRESULT UxGeVector2d::Read(IStream* pStream, LONG) {
    ge::Point2d xy;
    // The record helper works on points, so the pair is read as a point and copied over only on
    // success, matching what Write stores.
    const HRESULT hr = ReadXyRecord(pStream, &xy);
    if (SUCCEEDED(hr)) xy_ = {xy.x, xy.y};
    return hr;
}

}  // namespace ux
