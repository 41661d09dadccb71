#pragma once
#include <vector>

#include "core/base/UxModule.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The list of points that passes between the curves and their callers; never stored.
class UxGePoint2dArray : public UxObject<IUxGePoint2dArray, IClone, IPersist> {
public:
    // A new array holding the points, for a result; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(std::vector<ge::Point2d> points, IUxGePoint2dArray** result);

    // IUxGePoint2dArray
    HRESULT Add(IUxGePoint2d* pPt) override;
    HRESULT GetCount(LONG* pRes) override;
    HRESULT RemoveAt(LONG nIndex) override;
    HRESULT InsertAt(LONG nIndex, IUxGePoint2d* pPt) override;
    HRESULT RemoveAll() override;
    HRESULT GetAt(LONG nIndex, IUxGePoint2d** pRes) override;
    HRESULT AddXY(double X, double Y) override;
    HRESULT GetAtXY(LONG nIndex, double* X, double* Y) override;
    HRESULT InsertAtXY(LONG nIndex, double X, double Y) override;
    HRESULT SetAt(LONG nIndex, IUxGePoint2d* pPt) override;
    HRESULT SetAtXY(LONG nIndex, double X, double Y) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

    const std::vector<ge::Point2d>& Points() const { return points_; }

private:
    HRESULT Insert(LONG index, ge::Point2d xy);

    std::vector<ge::Point2d> points_;
};

// Every point of an array argument, in order, read through its GetCount and GetAtXY.
HRESULT ReadPoints(IUxGePoint2dArray* array, std::vector<ge::Point2d>* points);

}  // namespace ux
