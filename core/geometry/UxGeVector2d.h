/*
 * Declares a 2D vector object that can be changed in place, compared, cloned and stored in a
 * stream. The arithmetic methods overwrite the object itself, while perpVector and normal leave it
 * alone and hand out a new vector made by Create. Its whole state is one coordinate pair, with no
 * cached length or angle, so a setter has nothing else to keep up to date.
 */
#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Vector2d.h"

namespace ux {

class UxGeVector2d : public UxObject<IUxGeVector2d, IClone, IPersistObject> {
public:
    // A new vector for a result; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(ge::Vector2d xy, IUxGeVector2d** result);

    // IUxGeVector2d
    HRESULT get_X(double* pVal) override;
    HRESULT put_X(double newVal) override;
    HRESULT get_Y(double* pVal) override;
    HRESULT put_Y(double newVal) override;
    HRESULT set(double X, double Y) override;
    // Needs both pointers and writes neither when one is null. It is also how vector arguments are
    // read by the other methods.
    HRESULT get(double* X, double* Y) override;
    HRESULT setValue(IUxGeVector2d* pVector) override;
    HRESULT Rotate(double Angle) override;
    HRESULT mirror(IUxGeVector2d* pLine) override;
    HRESULT multiply(double scl) override;
    // Division by zero is a successful call without effect.
    HRESULT divide(double scl) override;
    HRESULT plus(IUxGeVector2d* pVec) override;
    HRESULT subtract(IUxGeVector2d* pVec) override;
    HRESULT setToSum(IUxGeVector2d* pVec1, IUxGeVector2d* pVec2) override;
    HRESULT negate() override;
    HRESULT perpVector(IUxGeVector2d** pVector) override;
    HRESULT Angle(double* pAngle) override;
    HRESULT angleTo(IUxGeVector2d* pVec, double* pAngle) override;
    // pTol may be null, since it is not used.
    HRESULT normal(IUxGeTol* pTol, IUxGeVector2d** pVec) override;
    HRESULT length(double* pLength) override;
    HRESULT lengthSqrd(double* pLengthSqrd) override;
    HRESULT isUnitLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isZeroLength(IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isParallelTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isPerpendicularTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    // Takes no tolerance, whereas isEqualTo refuses a null one.
    HRESULT isAbsEqualTo(IUxGeVector2d* pVec, VARIANT_BOOL* pVal) override;
    HRESULT isEqualTo(IUxGeVector2d* pVec, IUxGeTol* pTol, VARIANT_BOOL* pVal) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    double Length() const;

    ge::Vector2d xy_;
};

}  // namespace ux
