/*
 * Looks for gaps between curves: a click gathers the candidate curves of one layer code, chains
 * them by their end points within a tolerance, turns the chains into gap markers and, if so set,
 * snaps the joints inside them. The marker list is the state the methods share: the click fills
 * it, SelectGapEnds selects the curves it names, a repaint draws it, and a new click or
 * deactivation empties it. Without an application the click, the enabled test and the repaint do
 * nothing and still return S_OK.
 */
#include "commands/edit/check/CheckDataCloseCmd.h"

#include <algorithm>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/edit/ChainJoints.h"
#include "commands/edit/EditEntities.h"
#include "commands/edit/ProgressWindow.h"
#include "core/interfaces/LineSegInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kCloseCheckSection = "CheckDataCloseCmd";
// "find no close data"
constexpr int kProgressText = 493;
// Dark blue (0x00BBGGRR), dash-dot-dot.
constexpr MarkerStyle kOpenEndMarker{8192000, SymLS_DASHDOTDOT, 1.0, 1.0};

bool HasCurveKind(IUxDbEntity* entity) {
    if (!HasGeometry(entity)) return false;
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    const UXGEOTYPE kind = KindOf(geometry.Get());
    // A range test, so it rests on the curve types lying together in the enumeration, from line to
    // Bezier.
    return kind >= UxLine2dType && kind <= UxBezierCurve2dType;
}

// The end of the chain's first curve that starts it, or of its last curve that ends it.
ge::Point2d ChainEnd(IUxDbObjectTable* shapes, const ChainLink& link, bool last) {
    const auto curve = CurveOf(FindEntity(shapes, link.objectId).Get());
    // The two flags act as an exclusive or. For the first link (last = false) an unreversed curve
    // gives its start and a reversed one its end; for the last link (last = true) an unreversed
    // curve gives its end and a reversed one its start.
    return last != (link.reversed != 0) ? EndOf(curve.Get()) : StartOf(curve.Get());
}

// Takes the list by value, so the caller's own list keeps its order.
IdList Sorted(IdList ids) {
    SortIndexList(ids, 1);
    return ids;
}

}  // namespace

HRESULT CheckDataCloseCmd::get_DataLayerCode(LONG* pVal) {
    return Guard(pVal, [&] {
        *pVal = dataLayerCode_;
        return S_OK;
    });
}

HRESULT CheckDataCloseCmd::put_DataLayerCode(LONG newVal) {
    dataLayerCode_ = newVal;
    return S_OK;
}

HRESULT CheckDataCloseCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    com::ComPtr<IUxLayer> layer;
    // A code that no layer has leaves the command disabled and is not reported as an error.
    if (FAILED(LayerTableOf(app)->FindLayerByCode(dataLayerCode_, layer.Put())) || !layer) return S_OK;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (entity && IsPathEntity(entity.Get()) && HasCurveKind(entity.Get())) {
            *pVal = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

IdList CheckDataCloseCmd::CollectCandidates() {
    IZvApplication* app = application_.Get();
    const auto shapes = ShapeTableOf(app);
    IdList ids;
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        // An id without an entity and an entity without a layer both end here, before the layer is
        // asked for its code.
        if (!layer) continue;
        LONG code = 0;
        Call(layer, &IUxLayer::get_LayerCode, &code);
        if (code == dataLayerCode_ && IsPathEntity(entity.Get()) && HasCurveKind(entity.Get())) ids.push_back(id);
    }
    return ids;
}

HRESULT CheckDataCloseCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    // Old markers go before the enabled test, so a click that finds nothing to check still removes
    // the previous result.
    markers_.clear();
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EnabledBody(&enabled);
    if (enabled == VARIANT_FALSE) return S_OK;
    const auto selection = SelectionOf(app);
    // Must be read before the selection is cleared: SelectGapEnds compares against it to see
    // whether the click changed anything.
    const IdList selectedBefore = SelectedIds(selection.Get());
    Call(selection, &ISelection::Clear);

    ProgressWindow progress(kProgressText, ViewWidgetOf(app));
    const IdList candidates = CollectCandidates();
    const auto& settings = LibrarySettings();
    const double tolerance = shell::ParseDouble(settings.ReadProfileString(kCloseCheckSection, "tol", "0.01"));
    const bool adjust = shell::ParseInt(settings.ReadProfileString(kCloseCheckSection, "AdjustPoint", "1")) != 0;
    std::vector<Chain> chains;
    ChainCurvesByEndPoints(chains, app, candidates, tolerance, progress.Window());

    const auto shapes = ShapeTableOf(app);
    ModificationStep step(app);
    int counter = 0;
    for (const Chain& chain : chains) {
        // A stop leaves the loop but not the method: gaps found so far are still selected, and
        // joints adjusted so far are still recorded.
        if (progress.Step(++counter)) break;
        if (chain.empty()) continue;
        // Both ends are read before AdjustChainJoints runs on this chain, so its marker shows the
        // gap as it was found.
        const ge::Point2d from = ChainEnd(shapes.Get(), chain.front(), false);
        const ge::Point2d to = ChainEnd(shapes.Get(), chain.back(), true);
        if (chain.size() == 1) {
            // With a tolerance of 0.01, a single curve whose ends are 0.5 apart gets a marker with
            // second id -1; one whose ends coincide gets none.
            if (from.distanceTo(to) > tolerance) AddGapMarker(chain.front().objectId, -1, from, to);
            continue;
        }
        AddGapMarker(chain.front().objectId, chain.back().objectId, from, to);
        if (adjust) AdjustChainJoints(app, chain, step);
    }
    SelectGapEnds(selectedBefore);
    step.Record();
    Call(ViewOf(app), &IUxView::Refresh);
    return S_OK;
}

void CheckDataCloseCmd::AddGapMarker(LONG firstId, LONG secondId, ge::Point2d from, ge::Point2d to) {
    const auto segment = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(segment, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
    markers_.push_back({firstId, secondId, QueryCore<IUxGeEntity2d>(segment)});
}

void CheckDataCloseCmd::SelectGapEnds(const IdList& selectedBefore) {
    IZvApplication* app = application_.Get();
    const auto selection = SelectionOf(app);
    for (const CloseGapMarker& marker : markers_)
        for (LONG id : {marker.firstId, marker.secondId})
            if (id >= 0) Call(selection, &ISelection::Add, id);
    // Both lists are sorted because only membership matters: {7, 3} before and {3, 7} after is no
    // change, and no event is fired.
    if (Sorted(SelectedIds(selection.Get())) != Sorted(selectedBefore))
        Call(MapOf(app), &IUxMap::FireMapChanged, ChangeType_SelectionChange);
}

HRESULT CheckDataCloseCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(kSelectCursor), pVal);
}

HRESULT CheckDataCloseCmd::RefreshBody(OLE_HANDLE hdc) {
    if (!application_) return S_OK;
    MarkerList segments;
    for (const CloseGapMarker& marker : markers_) segments.push_back(marker.segment);
    DrawMarkers(application_.Get(), hdc, kOpenEndMarker, segments);
    return S_OK;
}

HRESULT CheckDataCloseCmd::DeactivateBody(VARIANT_BOOL* pRes) {
    markers_.clear();
    *pRes = VARIANT_TRUE;
    return S_OK;
}

}  // namespace kestrix
