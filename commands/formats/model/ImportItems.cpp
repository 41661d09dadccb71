/*
 * Implements the drawing elements that readers fill and exporters take, with their box, signed
 * area, moves and copies. Analyse returns early when nothing is left to find; otherwise it takes
 * box and area from the geometry itself or from the first polyline that ToPolylines yields. A box
 * still holding kUnsetBound and an area of 0.0 mean "not known yet", and both are filled only in
 * that state, so calling Analyse again keeps earlier results. Attribute rows are shared between
 * copies until one of them is written.
 */
#include "commands/formats/model/ImportItems.h"

#include <algorithm>
#include <cmath>

#include "commands/base/geometry/BezierFlattening.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/VertexLists.h"
#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/base/Angles.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ge/detail/SlotArena.h"

namespace kestrix {

namespace {

// A curve counts as closed for its area when its ends lie this close.
constexpr double kClosedCurveGap = 0.2;
// A vertex list counts as closed at this many vertices and a squared end gap below the limit.
constexpr size_t kClosedVertexCount = 4;
// Compared with dx² + dy² to spare a square root: ends up to about 0.316 apart count as closed.
constexpr double kClosedVertexGapSquared = 0.1;
using platform::kPi;

// The type tag is tested before the cast, so a null pointer and a curve of another kind both come
// back as null, and callers need one test only.
const ge::Polyline2d* AsPolyline(const ge::Curve2d* curve) {
    return curve && curve->type() == ge::EntityId::kPolyline2d ? static_cast<const ge::Polyline2d*>(curve) : nullptr;
}

// The four values go through locals and reach the item together, after the call has returned. A
// call that raises therefore leaves the item's box as it was.
void ReadCoreBound(IUxGeBound2d* bound, GeoEntity& item) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    item.SetBounds(xMin, xMax, yMin, yMax);
}

}  // namespace

// No closing edge is added, so the list has to end on its first point to give the full area. For
// (0,0), (0,1), (1,1), (1,0), (0,0) the terms are 0, 0, 1 and 0: area 1, positive because the
// square runs clockwise. Writing the limit as i + 1 < size keeps an empty list from wrapping the
// unsigned count.
double TrapezoidArea(const std::vector<ge::Point2d>& points) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        area += (points[i].y - points[i + 1].y) * (points[i + 1].x + points[i].x) * 0.5;
    return area;
}

// ---- The base ------------------------------------------------------------------------------------

void GeoEntity::ToPolylines(const DiscretizeOptions&, CurveList&) {}

void GeoEntity::Analyse(double) {}

void GeoEntity::Translate(double dx, double dy) {
    xMin += dx;
    xMax += dx;
    yMin += dy;
    yMax += dy;
}

void GeoEntity::SetParam(std::string_view group, std::string_view key, std::string_view value) {
    // A table shared with copies is copied before it changes, so that they keep their rows.
    if (!params_) {
        params_ = std::make_shared<AttribTable>();
    } else if (params_.use_count() > 1) {
        // use_count tells whether another item holds the table. The write then goes to a private
        // copy, and the others keep the old table through their own pointers.
        params_ = std::make_shared<AttribTable>(*params_);
    }
    params_->SetValue(group, key, value);
}

// The existence of the row decides, not its content: a row stored with an empty value gives that
// empty value and not the default. The result is a copy, so a later SetParam does not affect it.
std::string GeoEntity::GetParam(std::string_view group, std::string_view key, std::string_view defaultValue) const {
    const AttribEntry* row = params_ ? params_->Find(group, key) : nullptr;
    return row ? row->value : std::string(defaultValue);
}

// All four have to hold the marker; a real box with one edge at that value still counts as set.
bool GeoEntity::BoundsUnset() const {
    return xMin == kUnsetBound && xMax == kUnsetBound && yMin == kUnsetBound && yMax == kUnsetBound;
}

void GeoEntity::SetBounds(double xMinimum, double xMaximum, double yMinimum, double yMaximum) {
    xMin = xMinimum;
    xMax = xMaximum;
    yMin = yMinimum;
    yMax = yMaximum;
}

void GeoEntity::SetBoundsOf(const PointArray& points) {
    // For an empty range minmax_element returns the end iterator, which must not be dereferenced
    // below.
    if (points.empty()) return;
    const auto [xLow, xHigh] =
        std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [yLow, yHigh] =
        std::minmax_element(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    SetBounds(xLow->x, xHigh->x, yLow->y, yHigh->y);
}

// ToPolylines is virtual and, for a curve item, may already store the area as it runs.
// AnalysePolyline then finds a nonzero area and adds nothing, so the area is not counted twice.
// The curves are temporary and go with the local list.
void GeoEntity::AnalyseByPolylines(double tolerance, bool closed) {
    DiscretizeOptions options;
    options.tolerance = tolerance;
    CurveList curves;
    ToPolylines(options, curves);
    AnalysePolyline(curves.empty() ? nullptr : AsPolyline(curves.front().get()), closed);
}

void GeoEntity::AnalysePolyline(const ge::Polyline2d* polyline, bool closed) {
    if (!polyline || polyline->points().empty()) return;
    const auto& points = polyline->points();
    if (BoundsUnset()) SetBoundsOf(points);
    // A closed list repeats its first point, so a triangle has four points; with three or fewer
    // nothing is enclosed.
    if (enclosedArea == 0.0 && closed && points.size() > 3) enclosedArea += TrapezoidArea(points);
}

// ---- Curve items ---------------------------------------------------------------------------------

void* GeoCurveEntity::operator new(std::size_t bytes) { return ge::detail::TakeObjectSlot<GeoCurveEntity>(bytes); }

// The base destructor is virtual, so deleting through a GeoEntity pointer, as a GeoEntityList
// does, still arrives here with the size of the real object. The slot goes back to the same arena
// that operator new took it from.
void GeoCurveEntity::operator delete(void* item, std::size_t bytes) noexcept {
    ge::detail::GiveObjectSlot<GeoCurveEntity>(item, bytes);
}

void GeoCurveEntity::ToPolylines(const DiscretizeOptions& options, CurveList& curves) {
    // The caller's list may already hold curves of other items. Only when it has grown is its last
    // curve known to come from this item, and only then may it supply the area.
    const size_t before = curves.size();
    if (!DiscretizeByKind(geoCurve.get(), options, curves) || curves.size() == before) return;
    if (const ge::Polyline2d* appended = AsPolyline(curves.back().get())) AddClosedArea(*appended);
}

// Here the curve itself says whether it is closed, while Analyse accepts any end gap below 0.2. A
// polyline passed over here can therefore still get its area from AnalysePolyline.
void GeoCurveEntity::AddClosedArea(const ge::Polyline2d& polyline) {
    if (enclosedArea == 0.0 && polyline.numFitPoints() > 3 && geoCurve->isClosed())
        enclosedArea += TrapezoidArea(polyline.points());
}

void GeoCurveEntity::Analyse(double tolerance) {
    if (!geoCurve) return;
    ge::Point2d start, end;
    // A curve that cannot give a start or an end point counts as open.
    const bool closed =
        geoCurve->hasStartPoint(start) && geoCurve->hasEndPoint(end) && start.distanceTo(end) < kClosedCurveGap;
    // Stops when the box is known and the area is either known or not to be had, the curve being
    // open. A closed curve with a box but no area goes on, as does any curve without a box.
    if ((enclosedArea != 0.0 || !closed) && !BoundsUnset()) return;
    if (geoCurve->type() == ge::EntityId::kCircArc2d) {
        const auto& arc = static_cast<const ge::CircArc2d&>(*geoCurve);
        if (BoundsUnset()) {
            const auto core = AcGeCircArcToCore(arc);
            com::ComPtr<IUxGeBound2d> bound;
            Call(core, &IUxGeCurve2d::boundBlock, bound.Put());
            ReadCoreBound(bound.Get(), *this);
        }
        if (enclosedArea == 0.0 && closed) enclosedArea = arc.radius() * arc.radius() * kPi;
        return;
    }
    if (geoCurve->type() == ge::EntityId::kLineSeg2d) {
        // A line's discretisation is its two ends, and two points enclose no area: their box, as
        // the discretisation's would be (the same comparisons), without making it. Drawings hold
        // hundreds of thousands of lines.
        const auto& line = static_cast<const ge::LineSeg2d&>(*geoCurve);
        const ge::Point2d first = line.startPoint(), last = line.endPoint();
        if (BoundsUnset()) {
            // Each axis is ordered by itself: a line from (5,1) to (2,4) swaps x only and gives x
            // 2 to 5, y 1 to 4.
            const bool xSwapped = last.x < first.x, ySwapped = last.y < first.y;
            SetBounds(xSwapped ? last.x : first.x, xSwapped ? first.x : last.x, ySwapped ? last.y : first.y,
                      ySwapped ? first.y : last.y);
        }
    } else if (const ge::Polyline2d* polyline = AsPolyline(geoCurve.get())) {
        // A polyline is its own discretisation (ToPolylines copies it): analysed where it is. Plots
        // hold paths of thousands of points, and the copies were a fifth of reading one.
        AddClosedArea(*polyline);
        // Runs after AddClosedArea, the same order as when a discretised curve passes through
        // ToPolylines; an area found there is kept, and the box is still filled here.
        AnalysePolyline(polyline, closed);
    } else {
        AnalyseByPolylines(tolerance, closed);
    }
    // A curve too long to discretise at the tolerance (the arc of a huge polyline bulge runs to
    // hundreds of kilometres) still has its exact box; only its area stays unknown.
    if (BoundsUnset()) {
        const ge::BoundBlock2d box = geoCurve->orthoBoundBlock();
        const ge::Point2d low = box.minPoint(), high = box.maxPoint();
        // An infinite or NaN value would replace the marker and make the box look computed. Left
        // unset, the item is passed over by TakeInItemBounds.
        if (!box.isEmpty() && std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) &&
            std::isfinite(high.y))
            SetBounds(low.x, high.x, low.y, high.y);
    }
}

void GeoCurveEntity::Translate(double dx, double dy) {
    GeoEntity::Translate(dx, dy);
    if (geoCurve) geoCurve->translateBy({dx, dy});
    importPointX += dx;
    importPointY += dy;
}

// ---- Vertex-list items ---------------------------------------------------------------------------

namespace {

constexpr double kRepeatedVertexGap = 0.0001;

// The vertices of one run of equal kind, starting with the last vertex of the run before it:
// a straight run as it is, a cubic run flattened, a run of any other kind nothing.
void AppendRun(const PathVertices& vertices, size_t first, size_t end, double tolerance, PointArray& points) {
    // A segment's kind is stored on its end vertex, so the run's kind is read from its second
    // vertex; the first belongs to the run before. The caller guarantees at least two vertices in
    // a run.
    const int16_t kind = vertices[first + 1].kind;
    if (kind == 0) {
        for (size_t i = first; i < end; ++i) points.emplace_back(vertices[i].x, vertices[i].y);
    } else if (kind == 1) {
        VertexArray cubic{vertices[first]};
        for (size_t i = first; i < end; ++i) cubic.push_back(vertices[i]);
        VertexArray flat;
        FlattenBezierPath(cubic, false, flat, tolerance);
        for (const Vertex& v : flat) points.emplace_back(v.x, v.y);
    }
}

}  // namespace

void GeoVertexListEntity::ToPolylines(const DiscretizeOptions& options, CurveList& curves) {
    if (vertices.empty()) return;
    PointArray points;
    if (vertices.size() >= 2) {
        size_t first = 0;
        while (first + 1 < vertices.size()) {
            // Kinds 0,0,1,1,1,0 split into vertices 0 to 1 straight, 1 to 4 cubic and 4 to 5
            // straight. The kind of vertex 0 plays no part in the split.
            size_t end = first + 2;
            while (end < vertices.size() && vertices[end].kind == vertices[first + 1].kind) ++end;
            AppendRun(vertices, first, end, options.tolerance, points);
            // Steps back to the shared vertex, which joins the runs without a gap; where both runs
            // emit it, the filter below drops the repeat. As end is at least first + 2, first
            // still advances.
            first = end - 1;
        }
        // Each point is tested against the one before it in the list as built.
        PointArray kept;
        kept.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // The neighbour may itself have been dropped: with x at 0, 0.00006 and 0.00012 and
            // equal y, only the first point stays.
            if (i == 0 || std::fabs(points[i].x - points[i - 1].x) >= kRepeatedVertexGap ||
                std::fabs(points[i].y - points[i - 1].y) >= kRepeatedVertexGap)
                kept.push_back(points[i]);
        }
        points = std::move(kept);
    }
    // A single vertex skips the block above and gives a polyline without points, which
    // AnalysePolyline ignores, so the box of such an item stays unset.
    curves.push_back(std::make_unique<ge::Polyline2d>(std::move(points)));
}

void GeoVertexListEntity::Analyse(double tolerance) {
    bool closed = false;
    if (vertices.size() >= kClosedVertexCount) {
        const double dx = vertices.front().x - vertices.back().x;
        const double dy = vertices.front().y - vertices.back().y;
        // Ends 0.3 apart on one axis give 0.09 and count as closed; 0.32 gives 0.1024 and does
        // not.
        closed = dx * dx + dy * dy < kClosedVertexGapSquared;
    }
    if ((enclosedArea != 0.0 || !closed) && !BoundsUnset()) return;
    AnalyseByPolylines(tolerance, closed);
}

void GeoVertexListEntity::Translate(double dx, double dy) {
    GeoEntity::Translate(dx, dy);
    vertices.Translate(dx, dy);
    importPointX += dx;
    importPointY += dy;
}

// ---- Object items --------------------------------------------------------------------------------

void GeoObjectEntity::Analyse(double) {
    if (!dbEntity || !BoundsUnset()) return;
    com::ComPtr<IUxGeBound2d> bound;
    Call(dbEntity, &IUxDbEntity::GetBound, bound.Put());
    // An entity may answer without a bound; the box then stays unset and the item takes no part in
    // a summary's box.
    if (bound) ReadCoreBound(bound.Get(), *this);
}

void GeoObjectEntity::Translate(double dx, double dy) {
    // The entity moves first: if that call raises, the box and the import point still match the
    // unmoved entity.
    if (dbEntity) Call(dbEntity, &IUxDbEntity::Move, dx, dy);
    GeoEntity::Translate(dx, dy);
    importPointX += dx;
    importPointY += dy;
}

// ---- Copies --------------------------------------------------------------------------------------

std::unique_ptr<GeoEntity> CopyOfItem(const GeoEntity& item) {
    std::unique_ptr<GeoEntity> copy;
    if (const auto* curve = dynamic_cast<const GeoCurveEntity*>(&item)) {
        auto made = std::make_unique<GeoCurveEntity>(curve->geoCurve ? curve->geoCurve->copyCurve() : nullptr);
        // Assigns the MachiningStart part only, since GeoEntity forbids copying. New fields of
        // that struct are carried over by this line without further work.
        static_cast<MachiningStart&>(*made) = *curve;
        copy = std::move(made);
    } else if (const auto* vertices = dynamic_cast<const GeoVertexListEntity*>(&item)) {
        auto made = std::make_unique<GeoVertexListEntity>();
        made->vertices = vertices->vertices;
        static_cast<MachiningStart&>(*made) = *vertices;
        copy = std::move(made);
    } else if (const auto* image = dynamic_cast<const GeoImageEntity*>(&item)) {
        copy = std::make_unique<GeoImageEntity>(image->imageFile);
    } else if (const auto* object = dynamic_cast<const GeoObjectEntity*>(&item)) {
        if (!object->dbEntity) return nullptr;
        com::ComPtr<IClone> clone;
        // The clone arrives as IClone and is queried back to the entity interface, so the new item
        // holds its own entity and moving one leaves the other in place.
        Call(QueryCore<IClone>(object->dbEntity), &IClone::Clone, clone.Put());
        auto made = std::make_unique<GeoObjectEntity>(QueryCore<IUxDbEntity>(clone));
        static_cast<MachiningStart&>(*made) = *object;
        copy = std::move(made);
    } else {
        return nullptr;
    }
    // The base fields are copied by hand for all kinds; a field added to GeoEntity has to be added
    // here too, or copies will hold its default.
    copy->colourKey = item.colourKey;
    copy->xMin = item.xMin, copy->xMax = item.xMax, copy->yMin = item.yMin, copy->yMax = item.yMax;
    copy->enclosedArea = item.enclosedArea;
    copy->ShareParamsOf(item);
    return copy;
}

// ---- Lists ---------------------------------------------------------------------------------------

void FreeGeoEntityList(GeoEntityList& items) {
    for (auto& item : items) {
        if (auto* object = dynamic_cast<GeoObjectEntity*>(item.get()); object && object->dbEntity) {
            Call(object->dbEntity, &IUxDbEntity::Exit);
            object->dbEntity = nullptr;
        }
        // Resetting one by one fixes the order of destruction, which clear() alone does not
        // promise. A null entry is harmless: the cast above gives null for it.
        item.reset();
    }
    items.clear();
}

com::ComPtr<IUxGeEntity2d> AcGeCurveToCore(const GeoCurveEntity* item, int32_t supportArc) {
    // The raw pointer selects the overload for plain curves, so this does not call itself; the
    // item keeps ownership of its curve.
    return item ? AcGeCurveToCore(item->geoCurve.get(), supportArc) : nullptr;
}

}  // namespace kestrix
