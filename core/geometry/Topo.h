#pragma once
#include "core/base/UxModule.h"
#include "core/interfaces/TopoInterfaces.h"

namespace ux {

// The stateless helper that other libraries create for curve-rectangle tests, line directions
// and conversions between curve classes.
class Topo : public UxObject<ITopo> {
public:
    // ITopo
    HRESULT GetIsIntersectBound(IUxGeCurve2d* pCurve, IUxGeBound2d* pBound, VARIANT_BOOL* pRes) override;
    HRESULT LineAngle(double x1, double y1, double x2, double y2, double* pRes) override;
    HRESULT ConvertCircle2Bezier(IUxGeCircArc2d* pArc, IUxGeBezier** pBezier) override;
    HRESULT ConvertEllipse2Bezier(IUxGeEllipArc2d* pEllipse, IUxGeBezier** pBezier) override;
    HRESULT ConvertBezier2Nurbs(IUxGeBezier* pBezier, IUxGeCurve2d** pRes) override;
};

}  // namespace ux
