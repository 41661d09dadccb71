/*
 * Turns import items into curves appended to the caller's list: a held curve is converted
 * according to its kind, while a vertex list is first built into a composite path and then sampled
 * into one polyline.
 */
#include "commands/formats/ImportItems.h"

#include "commands/base/CurveConversions.h"
#include "commands/base/VertexLists.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

void GeoEntity::ToPolylines(const DiscretizeOptions&, CurveList&) {}

void GeoCurveEntity::ToPolylines(const DiscretizeOptions& options, CurveList& curves) {
    DiscretizeByKind(geoCurve.get(), options, curves);
}

void GeoVertexListEntity::ToPolylines(const DiscretizeOptions& options, CurveList& curves) {
    if (vertices.empty()) return;
    const std::unique_ptr<ge::Curve2d> path = BuildCompositeFromVertexList(vertices);
    PointArray points;
    // When sampling fails, nothing is appended and the curves already in the list stay as they
    // were.
    if (!DiscretizeCurve(path.get(), options.tolerance, options.MinPointNum, points)) return;
    curves.push_back(std::make_unique<ge::Polyline2d>(std::move(points)));
}

com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const GeoCurveEntity* item, int32_t supportArc) {
    return item ? AcGeCurveToCore(item->geoCurve.get(), supportArc) : nullptr;
}

}  // namespace kestrix
