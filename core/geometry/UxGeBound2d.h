#pragma once
#include <array>
#include <span>

#include "core/base/UxModule.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/ge/Point2d.h"

namespace ux {

// The four values of a box. A new box is the tiny square from (0, 0) to (1e-10, 1e-10).
struct Box {
    double xMin = 0.0;
    double xMax = 1e-10;
    double yMin = 0.0;
    double yMax = 1e-10;
};

// The smallest box holding the points (which must not be empty).
Box BoxAround(std::span<const ge::Point2d> points);

class UxGeBound2d : public UxObject<IUxGeBound2d, IUxGeEntity2d, IClone, IPersistObject, IPersist> {
public:
    // A new box holding the values as given; E_OUTOFMEMORY when it cannot be made.
    static HRESULT Create(const Box& box, IUxGeBound2d** result);

    // IUxGeBound2d
    HRESULT get_XMin(double* pVal) override;
    HRESULT put_XMin(double newVal) override;
    HRESULT get_XMax(double* pVal) override;
    HRESULT put_XMax(double newVal) override;
    HRESULT get_YMin(double* pVal) override;
    HRESULT put_YMin(double newVal) override;
    HRESULT get_YMax(double* pVal) override;
    HRESULT put_YMax(double newVal) override;
    HRESULT set(double XMin, double XMax, double YMin, double YMax) override;
    HRESULT get(double* XMin, double* XMax, double* YMin, double* YMax) override;
    HRESULT UnionBound(IUxGeBound2d* pBound) override;
    HRESULT ExpandBound(double X, double Y) override;
    HRESULT OffsetBound(double xOffset, double yOffset) override;
    HRESULT IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT ConvertToPolyline(IUxGePolyline2d** pVal) override;
    HRESULT GetWidth(double* width) override;
    HRESULT GetHeight(double* height) override;
    HRESULT IsIncludePoint(IUxGePoint2d* pPt, double tol, VARIANT_BOOL* pRes) override;
    HRESULT GetCenter(IUxGePoint2d** pVal) override;

    // IUxGeEntity2d
    HRESULT get_type(UXGEOTYPE* pVal) override;
    HRESULT isKindOf(UXGEOTYPE type, VARIANT_BOOL* pRes) override;
    HRESULT setValue(IUxGeEntity2d* pEntity) override;
    HRESULT isEqualTo(IUxGeEntity2d* pEntity, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT isOn(IUxGePoint2d* pPt, IUxGeTol* pTol, VARIANT_BOOL* pRes) override;
    HRESULT boundBlock(IUxGeBound2d** pRes) override;
    HRESULT Move(double X, double Y) override;
    HRESULT Scale(IUxGePoint2d* pPt, double xScale, double yScale) override;
    HRESULT Rotate(double Angle, IUxGePoint2d* pPoint) override;
    HRESULT mirror(IUxGeLineSeg2d* pLine) override;

    // IClone
    HRESULT Clone(IClone** pRes) override;
    HRESULT Clonefrom(IClone* pClone) override;

    // IPersistObject
    HRESULT Write(IStream* pStream) override;
    HRESULT Read(IStream* pStream, LONG nVersion) override;

    // IPersist
    HRESULT GetClassID(CLSID* pClassID) override;

private:
    // The box's outline as a closed ring: top left, top right, bottom right, bottom left, top left.
    std::array<ge::Point2d, 5> Outline() const;
    bool Contains(ge::Point2d point, double margin) const;

    Box box_;
};

// The four values of a box argument, read through its get.
HRESULT ReadBox(IUxGeBound2d* bound, Box* box);

}  // namespace ux
