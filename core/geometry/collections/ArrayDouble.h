#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/CollectionInterfaces.h"

namespace ux {

// Doubles in order (knot vectors of NURBS curves).
class ArrayDouble : public UxObject<IArrayDouble> {
public:
    // IArrayDouble
    HRESULT Add(double value) override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT RemoveAll() override;
    HRESULT GetAt(LONG nIndex, double* pVal) override;
    HRESULT GetCount(LONG* pRes) override;

    const std::vector<double>& Values() const { return values_; }

private:
    std::vector<double> values_;
};

}  // namespace ux
