#pragma once
// How the circular and the elliptical arc split themselves: the same walk over either kind of arc
// values and either kind of platform/ge arc.
#include <cmath>
#include <vector>

#include "core/geometry/CurveOperations.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeTol.h"
#include "platform/ge/Curve2d.h"

namespace ux::arc {

// The pieces of an arc cut at its parameter x: a copy of the whole arc (`copyWhole` appends it)
// when x lies at an end, the two halves made by `create` from the arc's values when it lies
// inside, nothing when it lies outside.
template <class Values, class CopyWhole, class Create>
HRESULT SplitValuesAt(const Values& values, double x, CopyWhole&& copyWhole, Create&& create,
                      std::vector<com::ComPtr<IUxGeCurve2d>>* pieces) {
    if (std::fabs(x) <= kParamSnap || std::fabs(x - 1.0) <= kParamSnap) return copyWhole();
    if (!(x > 0.0 && x < 1.0)) return S_OK;
    const Extent extent = values.Extent();
    const double cut = extent.AngleAt(x);
    Values first = values, second = values;
    first.startAng = extent.start;
    first.endAng = cut;
    second.startAng = cut;
    second.endAng = extent.end;
    for (const Values& piece : {first, second}) {
        com::ComPtr<IUxGeCurve2d> made;
        const HRESULT hr = create(piece, made.Put());
        if (FAILED(hr)) return hr;
        pieces->push_back(std::move(made));
    }
    return S_OK;
}

// The two pieces of a platform/ge arc cut where its length from the start reaches `length`.
template <class GeArc>
HRESULT SplitGeArcByLength(const GeArc& arc, double length, IUxGeCurve2d** piece1, IUxGeCurve2d** piece2) {
    const double cut = arc.paramAtLength(arc.getInterval().lowerBound(), length, true, kDefaultTolerance);
    ge::CurvePtr first, second;
    arc.getSplitCurves(cut, first, second);
    *piece1 = CreateUxCurveFromAcGe(first.get()).Detach();
    *piece2 = CreateUxCurveFromAcGe(second.get()).Detach();
    return S_OK;
}

}  // namespace ux::arc
