#include "extensions/text/EntityValues.h"

#include "core/interfaces/UxIdentifiers.h"

namespace marrowby {

com::ComPtr<IUnknown> CreateGeometryByType(std::int32_t type) {
    const CLSID* clsid = nullptr;
    switch (type) {
    case 0: clsid = &CLSID_UxGePoint2d; break;
    case 1: clsid = &CLSID_UxGeLineSeg2d; break;
    case 2: clsid = &CLSID_UxGePolyline2d; break;
    case 3: clsid = &CLSID_UxGeCircArc2d; break;
    case 4: clsid = &CLSID_UxGeEllipArc2d; break;
    case 5: clsid = &CLSID_UxGeCompositeCurve2d; break;
    case 7: clsid = &CLSID_UxGeBezier; break;
    case 8: clsid = &CLSID_UxGeBound2d; break;
    default: return nullptr;
    }
    return kestrix::CreateCoreObject<IUnknown>(*clsid);
}

}  // namespace marrowby
