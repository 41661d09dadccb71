// Snapping a map point to the vertices or curves of visible objects, moving every feature object,
// and fitting the view to the work table.
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"

namespace kestrix {

namespace {

// The geometry of an object on a visible feature layer whose bound, widened by the tolerance,
// holds the point; null for any other object.
com::ComPtr<IUxGeEntity2d> SnapCandidate(IUxDbObjectTable* shapes, LONG id, const ge::Point2d& p, double tol) {
    const auto entity = FindEntity(shapes, id);
    const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
    if (!layer) return nullptr;
    UxLayerType type = UxUnkownLayer;
    VARIANT_BOOL visible = VARIANT_FALSE;
    Call(layer, &IUxLayer::get_LayerType, &type);
    if (type != UxFeatureLayer) return nullptr;
    Call(layer, &IUxLayer::get_Visible, &visible);
    if (visible == VARIANT_FALSE) return nullptr;

    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    if (!geometry) return nullptr;
    com::ComPtr<IUxGeBound2d> bound;
    Call(geometry, &IUxGeEntity2d::boundBlock, bound.Put());
    if (!bound) return nullptr;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    // The bound is tested as if grown by the tolerance on all four sides, edges included: with tol
    // 0.5 and xMax 10, a point at x 10.4 passes because 9.9 <= 10. This is only a cheap sieve; the
    // vertex or curve test still decides.
    const bool near = p.x + tol >= xMin && p.x - tol <= xMax && p.y + tol >= yMin && p.y - tol <= yMax;
    return near ? geometry : nullptr;
}

// The first characteristic point of the curve within the tolerance of the point, in list order.
std::optional<ge::Point2d> FirstVertexNear(IUxGeCurve2d* curve, const ge::Point2d& p, double tol) {
    const auto vertices = CurveSnapPoints(curve);
    if (!vertices) return std::nullopt;
    LONG count = 0;
    Call(vertices, &IUxGePoint2dArray::GetCount, &count);
    for (LONG index = 0; index < count; ++index) {
        double vx = 0, vy = 0;
        Call(vertices, &IUxGePoint2dArray::GetAtXY, index, &vx, &vy);
        // Each axis is compared on its own, so the catch area is a square: with tol 1, a vertex
        // off by 0.9 in both x and y is taken although it lies about 1.27 away. The first match
        // wins, even if a later vertex is closer.
        if (std::fabs(vx - p.x) <= tol && std::fabs(vy - p.y) <= tol) return ge::Point2d(vx, vy);
    }
    return std::nullopt;
}

// Has GetParam look for the point on the curve within the tolerance, then turns the parameter
// found into coordinates. A negative parameter means no hit, which is also the preset; zero counts
// as a hit.
std::optional<ge::Point2d> PointOnCurveNear(IUxGeCurve2d* curve, const ge::Point2d& p, double tol) {
    double param = -1.0;
    Call(curve, &IUxGeCurve2d::GetParam, NewPoint(p).Get(), tol, &param);
    if (param < 0.0) return std::nullopt;
    com::ComPtr<IUxGePoint2d> onCurve;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, onCurve.Put());
    return Coordinates(onCurve.Get());
}

}  // namespace

// Reads the point from x and y and overwrites both only when something is snapped to; with
// kSnapNone they keep their values. The first hit in list order ends the search, not the nearest
// one.
LONG SnapPointToEntities(IZvApplication* app, double* x, double* y, double tolerance, LONG snapToCurves) {
    if (!x || !y) throw com::ComError(E_POINTER);
    const ge::Point2d point(*x, *y);
    const auto shapes = ShapeTableOf(app);
    // The absolute value keeps the lower limits of the query box from passing the upper ones.
    const double reach = std::fabs(tolerance);
    const IdList order =
        DrawingOrderNear(SystemTableOf(app).Get(), point.x - reach, point.x + reach, point.y - reach, point.y + reach);

    // Vertices win over curves: every object is asked for its vertices before any curve is.
    for (const bool vertices : {true, false}) {
        // With snapToCurves zero the search ends after the vertex pass.
        if (!vertices && !snapToCurves) break;
        for (LONG id : order) {
            const auto geometry = SnapCandidate(shapes.Get(), id, point, tolerance);
            const auto curve = geometry ? geometry.As<IUxGeCurve2d>() : nullptr;
            if (!curve) continue;
            const auto snapped = vertices ? FirstVertexNear(curve.Get(), point, tolerance)
                                          : PointOnCurveNear(curve.Get(), point, tolerance);
            if (!snapped) continue;
            *x = snapped->x;
            *y = snapped->y;
            return vertices ? kSnapVertex : kSnapCurve;
        }
    }
    return kSnapNone;
}

// Only the layer type is checked, so objects on hidden or locked feature layers move too. The id
// list is complete before the first move.
void MoveAllFeatureObjects(IZvApplication* app, double dx, double dy) {
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (layer && FlagsOf(layer.Get()).type == UxFeatureLayer) Call(entity, &IUxDbEntity::Move, dx, dy);
    }
}

void ZoomToTable(IZvApplication* app) {
    com::ComPtr<IBackGround> table;
    Call(ViewOf(app), &IUxView::GetBackGround, table.Put());
    LONG width = 0, height = 0;
    double ox = 0, oy = 0;
    VARIANT_BOOL centred = VARIANT_FALSE;
    Call(table, &IBackGround::get_BackWidth, &width);
    Call(table, &IBackGround::get_BackHeight, &height);
    Call(table, &IBackGround::GetOrignPosition, &ox, &oy);
    Call(table, &IBackGround::get_IsCenterCoordinate, &centred);
    // As doubles the halves below stay exact: a width of 601 gives 300.5, not 300.
    const double w = width, h = height;
    const double mx = 0.05 * w, my = 0.05 * h;
    const auto transformation = TransformationOf(app);
    if (centred != VARIANT_FALSE) {
        // Here the origin is the middle of the table: 600 by 400 at 0,0 gives -330 to 330 and -220
        // to 220, a margin of 5 percent per side.
        Call(transformation, &IDisplayTransformation::SetVisibleBounds, ox - w / 2 - mx, ox + w / 2 + mx,
             oy - h / 2 - my, oy + h / 2 + my);
        return;
    }
    // In this branch a table without a positive width and height leaves the view as it was.
    if (width < 1 || height < 1) return;
    Call(transformation, &IDisplayTransformation::SetVisibleBounds, ox, ox + w, oy, oy + h);
    // Here the origin is the table's lower corner in x and y: 600 by 400 at 0,0 ends with -30 to
    // 630 and -20 to 420.
    Call(transformation, &IDisplayTransformation::SetVisibleBounds, ox - mx, ox + w + mx, oy - my, oy + h + my);
}

}  // namespace kestrix
