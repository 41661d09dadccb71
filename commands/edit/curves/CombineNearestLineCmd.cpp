/*
 * Turns loose curves whose ends meet into joined ones, one layer at a time. A click asks for the
 * tolerance and hands it to Run, which groups the candidate ids by layer, has each group linked
 * into chains and passes the chains one by one to JoinChain. A single ReplacementStep gathers the
 * removed and added entities of the whole run and is recorded after the loops. The selection is
 * both input and output: it is read for the candidates, cleared, and then filled with the new
 * entities.
 */
#include "commands/edit/curves/CombineNearestLineCmd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "shell/settings/NumberText.h"

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveJoints.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/ProgressWindow.h"
#include "commands/edit/curves/UniteLinesOptionsDlg.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/base/Angles.h"

namespace kestrix {

namespace {

constexpr const char* kSection = "RUNTIMECFG";
// "Unite conjoint Lines"
constexpr int kUniteText = 147;
// Curves smaller than this in both directions add nothing to a joined curve.
constexpr double kNegligibleSize = 1e-10;
// Points nearer than this count as one when the corners of a joined outline are looked for.
constexpr double kRepeatedPoint = 1e-5;
// The turn, in degrees, above which a vertex is a corner where the lead may start.
constexpr double kCornerTurn = 30.0;
using platform::kDegreesPerRadian;

// Both directions must be tiny: a vertical line has no width but is kept for its height. A curve
// without a valid box does not count as negligible.
bool IsNegligible(IUxGeCurve2d* curve) {
    const NodeBound box = EditBoundOf(As<IUxGeEntity2d>(curve).Get());
    return box.valid && box.xMax - box.xMin < kNegligibleSize && box.yMax - box.yMin < kNegligibleSize;
}

// The change of direction at b in degrees, from 0 (straight on) to 180 (straight back), the same
// for left and right turns.
double TurnAt(ge::Point2d a, ge::Point2d b, ge::Point2d c) {
    const double a1 = std::atan2(b.y - a.y, b.x - a.x);
    const double a2 = std::atan2(c.y - b.y, c.x - b.x);
    double d = std::fabs(a2 - a1) * kDegreesPerRadian;
    // The two directions may lie on either side of the half turn: 170 and -170 degrees differ by
    // 340, which folds to the real turn of 20.
    if (d > 180.0) d = 360.0 - d;
    return d;
}

bool IsClosedCurve(IUxGeCurve2d* curve) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    return closed != VARIANT_FALSE;
}

}  // namespace

// For the square (0,0), (10,0), (10,10), (0,10), (0,0) the count is 5, so vertex 0 is measured
// between points[3] and points[1]; the turn is 90 degrees and the result is 0.
int FindFirstCorner(const std::vector<ge::Point2d>& points) {
    const int count = static_cast<int>(points.size());
    if (count < 3) return -1;
    if (TurnAt(points[count - 2], points[0], points[1]) > kCornerTurn) return 0;
    // The bound keeps points[k + 1] inside the vector and leaves out the closing point, which is
    // vertex 0 again.
    for (int k = 2; k <= count - 2; ++k)
        if (TurnAt(points[k - 1], points[k], points[k + 1]) > kCornerTurn) return k;
    return -1;
}

HRESULT CombineNearestLineCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto& settings = LibrarySettings();
    const double stored = shell::ParseDouble(settings.ReadProfileString(kSection, "CombineLine_TOL", "0.01"));
    CUniteLinesOptionsDlg dialog(stored, ViewWidgetOf(app));
    const auto tolerance = dialog.Ask();
    if (!tolerance) return S_OK;
    // Stored only after OK, so a cancelled dialog leaves the remembered tolerance as it was.
    settings.WriteProfileDouble(kSection, "CombineLine_TOL", *tolerance);
    Run(*tolerance);
    return S_OK;
}

CombineNearestLineCmd::LayerGroups CombineNearestLineCmd::CollectLayerGroups() {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    const bool fromSelection = !selected.empty();
    LayerGroups groups;
    for (LONG id : fromSelection ? selected : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        // Locked layers are passed over either way, but a hidden layer only when the whole drawing
        // is taken: a selected object counts even if its layer is not visible.
        if (flags.type != UxFeatureLayer || flags.locked || (!fromSelection && !flags.visible)) continue;
        LONG code = 0;
        Call(layer, &IUxLayer::get_LayerCode, &code);
        // A linear search instead of a sorted map keeps the layers in the order they were met, and
        // the ids within each layer likewise.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == code; });
        if (group == groups.end()) group = groups.insert(groups.end(), {code, {}});
        group->second.push_back(id);
    }
    return groups;
}

void CombineNearestLineCmd::Run(double tolerance) {
    IZvApplication* app = application_.Get();
    if (!app) return;
    ProgressWindow progress(kUniteText, ViewWidgetOf(app));
    // Must come before the selection is cleared: CollectLayerGroups reads it, and with an empty
    // one would take the whole drawing instead.
    const LayerGroups groups = CollectLayerGroups();
    Call(SelectionOf(app), &ISelection::Clear);
    ReplacementStep step(app);
    const JoinOptions options{tolerance,
                              shell::ParseInt(LibrarySettings().ReadProfileString(kSection, "AdjustStartPt", "0")) != 0,
                              &NewEntityClass()};
    int handled = 0;
    for (const auto& [code, ids] : groups) {
        std::vector<Chain> chains;
        // Only ids of one layer go in together, so curves on different layers are not joined even
        // when their ends touch.
        ChainCurvesByEndPoints(chains, app, ids, tolerance, progress.Window());
        if (progress.Cancelled()) break;
        bool cancelled = false;
        for (const Chain& chain : chains) {
            // Asked before the chain is touched, so the chain at hand when the operator cancels
            // stays as it is. The count runs on across the layers.
            if (progress.Step(++handled)) {
                cancelled = true;
                break;
            }
            JoinChain(chain, code, options, step);
        }
        if (cancelled) break;
    }
    // Both cancel paths leave the loops by break rather than return, so that this is still reached
    // and the chains already replaced can be undone.
    step.Record();
    Call(ViewOf(app), &IUxView::Refresh);
}

bool CombineNearestLineCmd::LeavesChainAlone(const Chain& chain, double tolerance) {
    if (chain.size() != 1 || chain.front().reversed) return false;
    const auto curve = CurveOf(FindEntity(ShapeTableOf(application_.Get()).Get(), chain.front().objectId).Get());
    // A negligible curve is not left alone: JoinChain then goes on, removes it and finds no piece
    // to put in its place.
    if (!curve || IsNegligible(curve.Get())) return false;
    const double gap = StartOf(curve.Get()).distanceTo(EndOf(curve.Get()));
    // With a tolerance of 0.01, a gap of 0.004 is about to be closed and needs a new entity; a gap
    // of 0.02 stays open and a gap of 0 is closed already, so both keep theirs.
    return gap == 0.0 || gap > tolerance;
}

void CombineNearestLineCmd::JoinChain(const Chain& chain, LONG layerCode, const JoinOptions& options,
                                      ReplacementStep& step) {
    if (chain.empty() || LeavesChainAlone(chain, options.tolerance)) return;
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    std::vector<CoreCurve> pieces;
    for (const ChainLink& link : chain) {
        const auto curve = CurveOf(FindEntity(shapes.Get(), link.objectId).Get());
        if (!curve) continue;
        // Works on a copy, since the reversal below must not turn the geometry of the entity that
        // an undo brings back.
        auto copy = QueryCore<IUxGeCurve2d>(CloneGeometry(As<IUxGeEntity2d>(curve.Get()).Get()));
        if (IsNegligible(copy.Get())) continue;
        if (link.reversed) Call(copy, &IUxGeCurve2d::reverseParam);
        pieces.push_back(std::move(copy));
    }
    const auto joined = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    AppendCurvesToComposite(joined.Get(), pieces);
    // All links go, including those whose curves were too small to become a piece. The pieces are
    // copies, so they are still usable afterwards.
    for (const ChainLink& link : chain) step.Remove(link.objectId);
    const LONG members = MemberCount(joined.Get());
    // When every piece was dropped, the chain ends here: its entities are removed and no new one
    // is added.
    if (members < 1) return;

    // Has to run before the geometry is handed to the entity and before the closed test below,
    // which both rely on its result.
    CloseNearlyClosedCurve(joined.Get(), options.tolerance);
    const auto entity = CreateCoreObject<IUxDbEntity>(*options.entityClass);
    // A single member is stored as the plain curve it is, not wrapped in a composite of one.
    const auto geometry = members == 1 ? CloneGeometry(As<IUxGeEntity2d>(Member(joined.Get(), 0).Get()).Get())
                                       : As<IUxGeEntity2d>(joined.Get());
    Call(entity, &IUxDbEntity::put_Geometry, geometry.Get());
    com::ComPtr<IUxLayer> layer;
    Call(LayerTableOf(app), &ILayerObjectTable::FindLayerByCode, layerCode, layer.Put());
    Call(entity, &IUxDbEntity::put_Layer, layer.Get());
    const LONG id = step.Add(entity.Get());
    // Comes before PlaceStartAtCorner, so that the corner's values are the last ones written.
    InitTechnicsOf(entity.Get());
    if (options.adjustStart && IsClosedCurve(As<IUxGeCurve2d>(joined.Get()).Get()))
        PlaceStartAtCorner(entity.Get(), joined.Get());
    Call(SelectionOf(app), &ISelection::Add, id);
}

void CombineNearestLineCmd::PlaceStartAtCorner(IUxDbEntity* entity, IUxGeCompositeCurve2d* joined) {
    std::vector<ge::Point2d> points = PointsOf(CollectCurvePoints(joined).Get());
    // Near repeats are thinned out first, because a segment of almost no length has a meaningless
    // direction and could pass for a corner. Going backwards keeps the indexes still to be visited
    // valid. Of two near points the later stays, and the first and last points are not erased, as
    // FindFirstCorner needs the closing point.
    for (int n = static_cast<int>(points.size()) - 2; n >= 1; --n)
        if (points[n].distanceTo(points[n + 1]) < kRepeatedPoint) points.erase(points.begin() + n);
    const int corner = FindFirstCorner(points);
    if (corner < 0) return;
    const auto technics = QueryCore<ITechnicsProp>(com::ComPtr<IUxDbEntity>(entity));
    const auto point = NewPoint(points[corner]);
    double param = 0;
    // The parameter is taken on the entity's own curve, not on the joined composite, because the
    // two differ when a single member was stored. Import and export then share this one corner.
    Call(CurveOf(entity), &IUxGeCurve2d::GetParam, point.Get(), 0.0, &param);
    Call(technics, &ITechnicsProp::put_ImportPointParam, param);
    Call(technics, &ITechnicsProp::put_ExportPoint, point.Get());
    Call(technics, &ITechnicsProp::put_ImportPoint, point.Get());
}

HRESULT CombineNearestLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto shapes = ShapeTableOf(app);
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (!selected.empty()) {
        // One selected object on a locked layer is enough to disable the command.
        for (LONG id : selected) {
            const auto entity = FindEntity(shapes.Get(), id);
            if (entity && IsOnLockedLayer(entity.Get())) return S_OK;
        }
        *pVal = VARIANT_TRUE;
        return S_OK;
    }
    // Without a selection, the first entity in drawing order that lies on a feature layer decides
    // alone, by whether that layer is locked.
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (flags.type != UxFeatureLayer) continue;
        *pVal = flags.locked ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    return S_OK;
}

}  // namespace kestrix
