/*
 * Replaces the geometry of selected polylines with a smoothed one, using limits chosen by a level.
 * A click asks for the level, remembers it in the settings and passes it to Run, which can also be
 * called directly without the dialog. Run collects the replacements in a single ModificationStep
 * and records it once after the loop, then refreshes the view.
 */
#include "commands/edit/curves/SmoothLineCmd.h"

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveSmoothing.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/curves/SmoothOptionsDlg.h"
#include "commands/edit/nodes/NodeModel.h"
#include "core/interfaces/UxIdentifiers.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kSmoothSection = "RUNTIMECFG";
constexpr const char* kLevelKey = "SmoothLine_JB";

// Whether smoothing gave the polyline's own vertices back: then it stays as it is, lead included.
bool SameVertices(const VertexArray& vertices, const std::vector<ge::Point2d>& points) {
    // The comparison is exact, without a tolerance: the smallest shift in one coordinate counts as
    // a change. The size test comes first, so the loop can index both lists with the same k.
    if (vertices.size() != points.size()) return false;
    for (size_t k = 0; k < points.size(); ++k)
        if (vertices[k].x != points[k].x || vertices[k].y != points[k].y) return false;
    return true;
}

}  // namespace

SmoothingLimits SmoothingLimitsOf(int32_t level) {
    switch (level) {
    case 0:
        return {3.0, 25.0};
    case 1:
        return {8.0, 45.0};
    default:
        return {15.0, 70.0};
    }
}

// The first entity that settles the question ends the scan: one on a locked layer leaves the
// command disabled, a geometry entity enables it. Ids without an entity are passed over. Whether
// the geometry is a polyline is left to Run.
HRESULT SmoothLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        if (IsOnLockedLayer(entity.Get())) return S_OK;
        UXDBTYPE type = UxDbImageType;
        Call(entity, &IUxDbEntity::get_type, &type);
        if (type == UxDbGeometryType) {
            *pVal = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT SmoothLineCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto& settings = LibrarySettings();
    // Level 1 is the default when nothing is stored, which means 8 mm and 45 degrees in
    // SmoothingLimitsOf.
    CSmoothOptionsDlg dialog(shell::ParseInt(settings.ReadProfileString(kSmoothSection, kLevelKey, "1")),
                             ViewWidgetOf(app));
    const auto level = dialog.Ask();
    if (!level) return S_OK;
    // Stored before the run, so the choice is remembered even if no polyline changes.
    settings.WriteProfileInt(kSmoothSection, kLevelKey, *level);
    Run(*level);
    return S_OK;
}

void SmoothLineCmd::Run(int32_t level) {
    IZvApplication* app = application_.Get();
    if (!app) return;
    const SmoothingLimits limits = SmoothingLimitsOf(level);
    const auto shapes = ShapeTableOf(app);
    ModificationStep step(app);
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        // Locked objects are skipped one by one here, since EnabledBody may have stopped at an
        // earlier entity without seeing them.
        if (!entity || IsOnLockedLayer(entity.Get())) continue;
        UXDBTYPE type = UxDbImageType;
        Call(entity, &IUxDbEntity::get_type, &type);
        // Both tests come before get_Geometry, so KindOf below is asked only about an entity that
        // has geometry.
        if (type != UxDbGeometryType || !HasGeometry(entity.Get())) continue;
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        if (KindOf(geometry.Get()) != UxPolyline2dType) continue;
        const VertexArray vertices = SmoothCurve(geometry.Get(), limits.maxLength, limits.cornerDegrees);
        if (vertices.size() < 2 || SameVertices(vertices, PolylinePoints(As<IUxGePolyline2d>(geometry.Get()).Get())))
            continue;
        // A new polyline is built rather than the old one edited, so the entity keeps its former
        // geometry until ReplaceGeometry exchanges it within the step.
        const auto smoothed = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        for (const Vertex& v : vertices) Call(smoothed, &IUxGePolyline2d::Add, v.x, v.y);
        ReplaceGeometry(step, id, entity.Get(), QueryCore<IUxGeEntity2d>(smoothed).Get());
    }
    // One step also when nothing changed, as the operator asked for one.
    step.Record(true);
    Call(ViewOf(app), &IUxView::Refresh);
}

}  // namespace kestrix
