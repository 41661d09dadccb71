/*
 * Offsets the selected curves to one or both sides and adds the results to the drawing as new
 * polylines. After the options dialog, Run asks about curves that cross themselves, collects the
 * candidates, sorts them into an outer and an inner list, and offsets the first by the positive
 * and the second by the negative distance. With both sides and connecting chosen, JoinEnds then
 * links the two offsets of an open curve. One CreationStep is passed through the helpers and
 * recorded at the end, and the selection, first the source of ids, is cleared and refilled with
 * the new entities.
 */
#include "commands/edit/curves/BufferCmd.h"

#include <algorithm>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/ProgressWindow.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

// "Checking data ", "Calculating Data", the crossing question and its caption.
constexpr int kCheckingText = 149;
constexpr int kCalculatingText = 161;
constexpr int kCrossingQuestion = 157;
constexpr int kMessageCaption = 111;
// Distances below this offset nothing.
constexpr double kSmallestDistance = 1e-6;
// The offsets go onto this layer of the layer table (counted from 1), or the last one.
constexpr LONG kTargetLayer = 20;
// Closed curves are those whose ends meet within this.
constexpr double kClosedTolerance = 1e-6;
// Samples of the inside test: per unit of length, at least and at most.
constexpr double kSamplesPerLength = 5.0;
constexpr double kFewestSamples = 5.0;
constexpr int kMostSamples = 2000;
// Ends nearer than this are one point: a closed offset, or a joining segment not worth drawing.
constexpr double kSamePoint = 1e-6;

bool IsGeometryEntity(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbImageType;
    Call(entity, &IUxDbEntity::get_type, &type);
    return type == UxDbGeometryType;
}

std::vector<ge::Point2d> SamplesOf(const ge::Curve2d& curve) {
    double lower = 0, upper = 0;
    ge::Interval interval(ge::Interval::kDefaultTolerance);
    curve.getInterval(interval);
    interval.getBounds(lower, upper);
    const double length = curve.length(lower, upper);
    // A length of 10 gives 50 samples; 0.4 would give 2 and is raised to 5; 1000 would give 5000
    // and is cut to 2000.
    const int count = std::min(static_cast<int>(std::max(kSamplesPerLength * length, kFewestSamples)), kMostSamples);
    return curve.getSamplePoints(count);
}

com::ComPtr<ILayerObjectTable> Layers(IZvApplication* app) { return LayerTableOf(app); }

com::ComPtr<IUxLayer> TargetLayer(IZvApplication* app) {
    const auto layers = Layers(app);
    LONG count = 0;
    Call(layers, &ILayerObjectTable::GetCount, &count);
    com::ComPtr<IUxLayer> layer;
    // GetLayer counts from 0: a table of 30 layers gives index 19, one of 7 gives index 6, and an
    // empty table leaves the layer null.
    if (count > 0) Call(layers, &ILayerObjectTable::GetLayer, std::min(count, kTargetLayer) - 1, layer.Put());
    return layer;
}

// The area of the bounding box, not of the curve itself; ClassifyCurves needs it just for ordering
// by size.
double BoxArea(IUxGeCurve2d* curve) {
    const NodeBound box = EditBoundOf(As<IUxGeEntity2d>(curve).Get());
    return (box.xMax - box.xMin) * (box.yMax - box.yMin);
}

bool IsClosedWithin(IUxGeCurve2d* curve, double tolerance) {
    const auto tol = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
    Call(tol, &IUxGeTol::put_equalPoint, tolerance);
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, tol.Get(), &closed);
    return closed != VARIANT_FALSE;
}

// The comparisons are strict, so boxes that share an edge, and equal boxes, do not count as one
// inside the other.
bool StrictlyInside(const ge::BoundBlock2d& inner, const ge::BoundBlock2d& outer) {
    const ge::Point2d a = inner.minPoint(), b = inner.maxPoint(), c = outer.minPoint(), d = outer.maxPoint();
    return a.x > c.x && b.x < d.x && a.y > c.y && b.y < d.y;
}

}  // namespace

// The two offsets of one source curve, matched by its id. The inner one stays null until the inner
// pass delivers it, and JoinEnds skips a pair without it.
struct BufferCmd::OffsetPair {
    LONG source = -1;
    com::ComPtr<IUxGePolyline2d> outer;
    com::ComPtr<IUxGePolyline2d> inner;
};

bool IsCurveInsideCurve(const ge::Curve2d& outer, const ge::Curve2d& candidate) {
    // The cheap box test comes first: a curve whose box is not strictly inside cannot lie inside,
    // and no sampling is needed.
    if (!StrictlyInside(candidate.orthoBoundBlock(), outer.orthoBoundBlock())) return false;
    const std::vector<ge::Point2d> polygon = SamplesOf(outer);
    const std::vector<ge::Point2d> samples = SamplesOf(candidate);
    if (samples.empty()) return true;
    // The outer curve is replaced by a polygon through its samples, and the candidate's first
    // sample decides, which is enough for curves that do not cross. Any verdict other than inside
    // counts as outside.
    return PointInPolygonTest(ge::Polyline2d(polygon), samples.front().x, samples.front().y) == kPointInside;
}

HRESULT BufferCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty()) return S_OK;
    const auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    // The first selected object alone decides; unsuitable objects further on are dropped later by
    // Candidates.
    if (entity && IsGeometryEntity(entity.Get())) *pVal = VARIANT_TRUE;
    return S_OK;
}

HRESULT BufferCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    std::optional<OffsetRequest> request;
    {
        // This engine computes nothing; it supplies the default distance and corner type that the
        // dialog starts with. The block ends both before the offsetting begins.
        const CurveOffset engine;
        COffsetOptionsDlg dialog(engine.distance, static_cast<int16_t>(engine.type), ViewWidgetOf(app));
        request = dialog.Ask();
    }
    // The magnitude is tested, so a negative entry is valid; Run drops the sign, and the chosen
    // side alone sets the direction.
    if (!request || std::fabs(request->distance) < kSmallestDistance) return S_OK;
    Run(*request);
    return S_OK;
}

// Returns whether to go on. The question comes at the first crossing curve and its answer stands
// for the whole selection, so the operator is asked at most once. A stop in the progress window
// counts as a no. The counter is passed by reference, so Run carries on counting from where this
// ends.
bool BufferCmd::AcceptCrossings(ProgressWindow& progress, int& counter) {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        if (progress.Step(++counter)) return false;
        const auto entity = FindEntity(shapes.Get(), id);
        const auto curve = entity && IsGeometryEntity(entity.Get()) ? CurveOf(entity.Get()) : nullptr;
        if (!curve) continue;
        if (!CheckSelfIntersection(curve.Get()) && !CheckClosedSelfIntersection(curve.Get())) continue;
        const int answer =
            MessageBox(nullptr, QString::fromStdString(LibraryString(kCrossingQuestion)),
                       QString::fromStdString(LibraryString(kMessageCaption)), MB_YESNO | MB_ICONINFORMATION);
        return answer == IDYES;
    }
    return true;
}

// Reads the current selection, so Run has to call it before clearing that selection.
IdList BufferCmd::Candidates() {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    IdList ids;
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (entity && IsGeometryEntity(entity.Get()) && CurveOf(entity.Get())) ids.push_back(id);
    }
    return ids;
}

BufferCmd::Classified BufferCmd::ClassifyCurves(const IdList& ids, int16_t side) {
    Classified lists;
    switch (side) {
    case kOuterSide:
        lists.outer = ids;
        return lists;
    case kInnerSide:
        lists.inner = ids;
        return lists;
    case kBothOuterSides:
        lists.outer = lists.inner = ids;
        // Here every curve is offset twice, and the equal ids in the two lists are what lets Run
        // pair the results.
        return lists;
    default:
        break;
    }
    const auto shapes = ShapeTableOf(application_.Get());
    // The remaining case sorts curves by nesting. The converted curve is kept with its id and box
    // area so that the containment tests need not convert it again.
    struct Closed {
        LONG id;
        double area;
        std::unique_ptr<ge::Curve2d> curve;
    };
    std::vector<Closed> closed;
    for (LONG id : ids) {
        const auto curve = CurveOf(FindEntity(shapes.Get(), id).Get());
        if (!curve) continue;
        if (!IsClosedWithin(curve.Get(), kClosedTolerance)) {
            // An open curve has no inside, so it takes the positive distance and no part in the
            // nesting.
            lists.outer.push_back(id);
            continue;
        }
        Closed entry{id, BoxArea(curve.Get()), CoreCurveToAcGe(As<IUxGeEntity2d>(curve.Get()))};
        // Largest box first; a curve as large as the first goes to the front, any other before the
        // first smaller one.
        auto place = closed.begin();
        // With areas 50 and 20 in the list, 30 goes between them, and another 50 goes to the
        // front.
        if (!closed.empty() && entry.area < closed.front().area)
            place = std::find_if(closed.begin(), closed.end(), [&](const Closed& c) { return c.area < entry.area; });
        closed.insert(place, std::move(entry));
    }
    // The largest remaining curve is always outer, and whatever lies inside it becomes inner, at
    // any depth. If A holds B and B holds C, A is outer and both B and C are inner; a D beside A
    // stays in the list and becomes outer in its own round. This needs the descending order, so
    // that a container is taken before its contents.
    while (!closed.empty()) {
        Closed outer = std::move(closed.front());
        closed.erase(closed.begin());
        lists.outer.push_back(outer.id);
        // Runs backwards because entries are erased on the way: removing entry k shifts only those
        // already visited.
        for (size_t k = closed.size(); k-- > 0;) {
            // A curve that could not be converted is never taken as inside another, so it ends up
            // outer in its own round.
            if (!outer.curve || !closed[k].curve || !IsCurveInsideCurve(*outer.curve, *closed[k].curve)) continue;
            lists.inner.push_back(closed[k].id);
            closed.erase(closed.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    return lists;
}

// Gives the new entity its geometry and layer before adding it to the step, then selects it. As
// Run has cleared the selection beforehand, the new entities replace the sources there.
LONG BufferCmd::AddOffsetEntity(IUxGeEntity2d* geometry, IUxLayer* layer, CreationStep& step) {
    const auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
    Call(entity, &IUxDbEntity::put_Geometry, geometry);
    Call(entity, &IUxDbEntity::put_Layer, layer);
    const LONG id = step.Add(entity.Get());
    InitTechnicsOf(entity.Get());
    Call(SelectionOf(application_.Get()), &ISelection::Add, id);
    return id;
}

// Offsets one source and returns the id and polyline of each entity made. The sign of the distance
// carries the side. One curve can yield several polylines, or none when it is not a geometry curve
// or cannot be converted; an id without an entity is an error instead.
std::vector<std::pair<LONG, com::ComPtr<IUxGePolyline2d>>> BufferCmd::OffsetSource(LONG id, double distance,
                                                                                   int16_t cornerType, IUxLayer* layer,
                                                                                   CreationStep& step) {
    std::vector<std::pair<LONG, com::ComPtr<IUxGePolyline2d>>> made;
    const auto entity = FindEntity(ShapeTableOf(application_.Get()).Get(), id);
    if (!entity) throw com::ComError(E_POINTER, IUxDbEntity::iid);
    const auto curve = IsGeometryEntity(entity.Get()) ? CurveOf(entity.Get()) : nullptr;
    if (!curve) return made;
    const auto converted = CoreCurveToAcGe(As<IUxGeEntity2d>(curve.Get()));
    if (!converted) return made;
    CurveOffset engine;
    // The engine gets a raw pointer. The converted curve is declared before the engine and so
    // destroyed after it, an order to keep.
    engine.SetCurve(converted.get());
    engine.SetParams(distance, cornerType);
    engine.Compute();
    std::vector<PointArray> results;
    engine.TakeResultPolylines(results);
    for (const PointArray& points : results) {
        // A single point makes no polyline. JoinEnds can therefore take a front and a back from
        // the polylines it is given.
        if (points.size() < 2) continue;
        const auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        for (const ge::Point2d& p : points) Call(polyline, &IUxGePolyline2d::Add, p.x, p.y);
        made.emplace_back(AddOffsetEntity(QueryCore<IUxGeEntity2d>(polyline).Get(), layer, step), polyline);
    }
    return made;
}

void BufferCmd::JoinEnds(const std::vector<OffsetPair>& pairs, IUxLayer* layer, CreationStep& step) {
    for (const OffsetPair& pair : pairs) {
        if (!pair.inner) continue;
        const auto a = PolylinePoints(pair.outer.Get()), b = PolylinePoints(pair.inner.Get());
        const ge::Point2d a0 = a.front(), a1 = a.back(), b0 = b.front(), b1 = b.back();
        // If either offset is closed, it has no free ends to join.
        if (a0.distanceTo(a1) < kSamePoint || b0.distanceTo(b1) < kSamePoint) continue;
        // The nearest pair of ends decides which ends face each other.
        int chosen = 0;
        double nearest = a0.distanceTo(b0);
        const double candidates[] = {a0.distanceTo(b1), a1.distanceTo(b0), a1.distanceTo(b1)};
        // Choice 0 is start to start, 1 start to end, 2 end to start and 3 end to end. The
        // comparison is strict, so a tie keeps the earlier choice.
        for (int k = 0; k < 3; ++k)
            if (candidates[k] < nearest) nearest = candidates[k], chosen = k + 1;
        // Choices 0 and 3 mean that both offsets run the same way. For an outer from (0,1) to
        // (10,1) and an inner from (0,-1) to (10,-1), start to start is 2 and the crosswise
        // distances about 10.2, so starts and ends are joined. With the inner reversed, choice 1
        // wins and each start is joined to the other's end.
        const bool straight = chosen == 0 || chosen == 3;
        const std::pair<ge::Point2d, ge::Point2d> segments[] = {{a0, straight ? b0 : b1}, {a1, straight ? b1 : b0}};
        for (const auto& [from, to] : segments) {
            if (from.distanceTo(to) <= kSamePoint) continue;
            const auto segment = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
            Call(segment, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
            AddOffsetEntity(QueryCore<IUxGeEntity2d>(segment).Get(), layer, step);
        }
    }
}

void BufferCmd::Run(const OffsetRequest& request) {
    IZvApplication* app = application_.Get();
    if (!app) return;
    const auto layer = TargetLayer(app);
    ProgressWindow progress(kCheckingText, ViewWidgetOf(app));
    int counter = 0;
    if (!AcceptCrossings(progress, counter)) return;
    const IdList candidates = Candidates();
    progress.SetMessage(kCalculatingText);
    // Comes after the crossing question and the collecting of ids: both read the selection, and a
    // declined question leaves it as it was.
    Call(SelectionOf(app), &ISelection::Clear);
    CreationStep step(app);
    const Classified lists = ClassifyCurves(candidates, request.side);
    // Ends are joined only when both offsets of each curve are made; for the other sides the
    // connect option has no effect.
    const bool pairing = request.side == kBothOuterSides && request.connect;
    std::vector<OffsetPair> pairs;
    const double distance = std::fabs(request.distance);
    // The outer list must come first: its pass creates the pairs, and the inner pass looks them up
    // by source id.
    for (const auto& [ids, signedDistance] : {std::pair{&lists.outer, distance}, std::pair{&lists.inner, -distance}}) {
        const bool outerPass = signedDistance > 0;
        for (LONG id : *ids) {
            // A stop here leaves at once, before the ends are joined and the step is recorded.
            if (progress.Step(++counter)) return;
            for (const auto& [newId, polyline] :
                 OffsetSource(id, signedDistance, request.cornerType, layer.Get(), step)) {
                // The entities are already in the drawing at this point; what follows is
                // bookkeeping for JoinEnds.
                if (!pairing) continue;
                if (outerPass) {
                    pairs.push_back({id, polyline, nullptr});
                    continue;
                }
                const auto pair =
                    std::find_if(pairs.begin(), pairs.end(), [&](const OffsetPair& p) { return p.source == id; });
                // No pair exists when the outer offset of this source gave no polyline; the inner
                // one then stays unjoined.
                if (pair != pairs.end()) pair->inner = polyline;
            }
        }
    }
    // The joining segments go into the same step as the offsets, so this has to precede Record.
    if (pairing) JoinEnds(pairs, layer.Get(), step);
    step.Record();
    if (!step.Created().empty()) Call(ViewOf(app), &IUxView::Refresh);
}

}  // namespace kestrix
