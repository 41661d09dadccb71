#pragma once
// The classes of the core's geometry objects by their stored type code, for the readers of
// records that name a geometry by its UXGEOTYPE instead of its ProgID.
#include <cstdint>

#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

// 0 point, 1 line segment, 2 polyline, 3 circular arc, 4 elliptical arc, 5 composite, 7 Bezier
// chain, 8 bound; null for any other code (6, NURBS, included: it is never made empty).
inline const CLSID* GeometryClassOfType(int32_t type) {
    switch (type) {
    case 0:
        return &CLSID_UxGePoint2d;
    case 1:
        return &CLSID_UxGeLineSeg2d;
    case 2:
        return &CLSID_UxGePolyline2d;
    case 3:
        return &CLSID_UxGeCircArc2d;
    case 4:
        return &CLSID_UxGeEllipArc2d;
    case 5:
        return &CLSID_UxGeCompositeCurve2d;
    case 7:
        return &CLSID_UxGeBezier;
    case 8:
        return &CLSID_UxGeBound2d;
    default:
        return nullptr;
    }
}

}  // namespace kestrix
