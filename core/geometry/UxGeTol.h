#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/BoundInterfaces.h"

namespace ux {

// The library's default for both tolerances; no setting changes it.
constexpr double kDefaultTolerance = 1e-10;

struct Tolerance {
    double equalPoint = kDefaultTolerance;
    double equalVector = kDefaultTolerance;
};

// The values of a tolerance argument; a null tolerance means the library's default.
Tolerance ReadTolerance(IUxGeTol* tol);

class UxGeTol : public UxObject<IUxGeTol, IClone, IPersistObject> {
public:
    // IUxGeTol
    HRESULT get_equalPoint(double* pVal) override;
    HRESULT put_equalPoint(double newVal) override;
    HRESULT get_equalVector(double* pVal) override;
    HRESULT put_equalVector(double newVal) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

private:
    Tolerance values_;
};

}  // namespace ux
