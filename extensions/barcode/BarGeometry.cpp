/*
 * Builds closed rectangles as core polylines, measures curves as BarRect boxes and copies members
 * between sets. BoundsOfSet asks BoundsOf for each member and merges the boxes into one.
 */
#include "extensions/barcode/BarGeometry.h"

#include <algorithm>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ExtentInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"

namespace marrowby::barcode {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

com::ComPtr<IUxGePolyline2d> RectangleOf(const BarRect& r) {
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    const double corners[5][2] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}, {r.x0, r.y0}};
    for (const auto& corner : corners) Call(polyline, &IUxGePolyline2d::Add, corner[0], corner[1]);
    return polyline;
}

BarRect BoundsOf(IUnknown* object) {
    // The geometry's extent gives the box of boundBlock without a bound object made for each call:
    // a symbol's outlines are hundreds of bars and glyph curves, bounded at every rebuild.
    if (const auto extent = com::ComPtr<IUnknown>(object).As<IUxGeExtent>()) {
        // Local to this attempt, so values left by a failing GetExtent do not reach the fallback
        // below.
        BarRect r;
        // The arguments run x0, x1, y0, y1, both x values first. Only S_OK is accepted, so another
        // success code also goes to boundBlock.
        if (extent->GetExtent(&r.x0, &r.x1, &r.y0, &r.y1) == S_OK) return r;
    }
    const auto entity = QueryCore<IUxGeEntity2d>(com::ComPtr<IUnknown>(object));
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxGeEntity2d::boundBlock, bound.Put());
    BarRect r;
    Call(bound, &IUxGeBound2d::get, &r.x0, &r.x1, &r.y0, &r.y1);
    return r;
}

std::optional<BarRect> BoundsOfSet(ISet* set) {
    LONG count = 0;
    Call(set, &ISet::get_Count, &count);
    std::optional<BarRect> total;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(set, &ISet::GetAt, i, object.Put());
        const BarRect r = BoundsOf(object.Get());
        // The first box starts the union. Starting from a zero box would pull in the origin:
        // members spanning x 5 to 8 and 10 to 12 must give 5 to 12, not 0 to 12.
        if (!total) {
            total = r;
            continue;
        }
        total = BarRect{std::min(total->x0, r.x0), std::min(total->y0, r.y0), std::max(total->x1, r.x1),
                        std::max(total->y1, r.y1)};
    }
    return total;
}

void AppendAll(ISet* from, ISet* to) {
    LONG count = 0;
    // Read once, so the loop ends even if both pointers name the same set.
    Call(from, &ISet::get_Count, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(from, &ISet::GetAt, i, object.Put());
        Call(to, &ISet::Add, object.Get());
    }
}

}  // namespace marrowby::barcode
