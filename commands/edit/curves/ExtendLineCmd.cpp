/*
 * Lengthens or shortens a straight line by scaling its entity rather than by moving its end
 * points. ExtendableEntity decides whether the selection qualifies, both for the enabled state and
 * again on the click. The dialog's request then goes through ScalingFor, which uses ExtendPoint to
 * find where an end should land and expresses that as a base point and two factors. The same base
 * and factors are applied to a copy for the undo record and to the entity itself.
 */
#include "commands/edit/curves/ExtendLineCmd.h"

#include <cmath>
#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/select/SelectCommand.h"
#include "commands/edit/EditSteps.h"
#include "commands/edit/curves/ExtendLineDlg.h"
#include "commands/edit/nodes/NodeModel.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The section keeps its old spelling: stored settings files use it.
constexpr const char* kExtendSection = "ExtedLine";
// Extents across which a line scales no further.
constexpr double kSmallestExtent = 0.001;

struct ExtendedLine {
    ge::Point2d start, end;
};

// The ends of the entity's line: a line segment, or a polyline of exactly two points; nothing for
// other geometry.
std::optional<ExtendedLine> ExtendedLineOf(IUxDbEntity* entity) {
    const auto curve = CurveOf(entity);
    if (!curve) return std::nullopt;
    const UXGEOTYPE kind = KindOf(As<IUxGeEntity2d>(curve.Get()).Get());
    if (kind == UxLine2dType) return ExtendedLine{StartOf(curve.Get()), EndOf(curve.Get())};
    if (kind != UxPolyline2dType) return std::nullopt;
    const auto points = PolylinePoints(As<IUxGePolyline2d>(curve.Get()).Get());
    if (points.size() != 2) return std::nullopt;
    return ExtendedLine{points[0], points[1]};
}

// The one selected geometry entity on an unlocked layer with a line of some length; null otherwise.
com::ComPtr<IUxDbEntity> ExtendableEntity(IZvApplication* app, LONG* id) {
    // The id is written only on success. The zero-length test protects ExtendPoint, which divides
    // by the distance between the ends.
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() != 1) return nullptr;
    const auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    if (!entity || IsOnLockedLayer(entity.Get())) return nullptr;
    // Starts as a type that is not geometry, so the test below passes only if the entity reports
    // geometry itself.
    UXDBTYPE type = UxDbImageType;
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type != UxDbGeometryType) return nullptr;
    const auto ends = ExtendedLineOf(entity.Get());
    if (!ends || ends->start.distanceTo(ends->end) == 0.0) return nullptr;
    *id = selected.front();
    return entity;
}

// The absolute value is needed because callers may pass the two spans with opposite signs. It
// would also turn a line shrunk past nothing into a positive size, so the length must have passed
// the dialog's check. Across an axis-parallel line the extent is about 0, and 1 avoids dividing by
// it.
double Factor(double moved, double extent) {
    return std::fabs(extent) < kSmallestExtent ? 1.0 : std::fabs(moved / extent);
}

struct Scaling {
    ge::Point2d base;
    double sx, sy;
};

// For (0,0) to (3,4) and a length of 5, type 1 moves the end to (6,8); the spans 6 and 8 over 3
// and 4 give factors of 2 about the start.
Scaling ScalingFor(const ExtendedLine& line, const ExtendRequest& request) {
    const ge::Point2d s = line.start, e = line.end;
    switch (request.type) {
    case 0: {
        const ge::Point2d p = ExtendPoint(s, e, request.length, 0);
        return {e, Factor(p.x - e.x, s.x - e.x), Factor(p.y - e.y, s.y - e.y)};
    }
    case 1: {
        const ge::Point2d p = ExtendPoint(s, e, request.length, 1);
        return {s, Factor(p.x - s.x, s.x - e.x), Factor(p.y - s.y, s.y - e.y)};
    }
    // Half the length is added beyond the end, seen from the midpoint, and scaling about the
    // midpoint moves the start by as much. For the same line m is (1.5,2) and p is (4.5,6), so the
    // factors are again 2 and the line runs from (-1.5,-2) to (4.5,6).
    default: {
        const ge::Point2d m{(s.x + e.x) / 2, (s.y + e.y) / 2};
        const ge::Point2d p = ExtendPoint(m, e, request.length / 2, 1);
        return {m, Factor(p.x - m.x, m.x - e.x), Factor(p.y - m.y, m.y - e.y)};
    }
    }
}

}  // namespace

// The shift is split along x and y in the line's proportions, and the comparisons choose its
// direction. From (0,0) to (3,4) with length 5, dx is 3 and dy is 4: mode 0 gives (-3,-4), mode 1
// gives (6,8). A negative length moves the point towards the other one.
ge::Point2d ExtendPoint(ge::Point2d s, ge::Point2d q, double length, int32_t mode) {
    const double d = s.distanceTo(q);
    const double dx = std::fabs(q.x - s.x) * length / d;
    const double dy = std::fabs(q.y - s.y) * length / d;
    switch (mode) {
    case 0:
        return {q.x > s.x ? s.x - dx : s.x + dx, q.y > s.y ? s.y - dy : s.y + dy};
    case 1:
        return {q.x > s.x ? q.x + dx : q.x - dx, q.y > s.y ? q.y + dy : q.y - dy};
    default:
        return {};
    }
}

HRESULT ExtendLineCmd::EnabledBody(VARIANT_BOOL* pVal) {
    LONG id = -1;
    *pVal = application_ && ExtendableEntity(application_.Get(), &id) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ExtendLineCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    LONG id = -1;
    const auto entity = ExtendableEntity(app, &id);
    if (!entity) return S_OK;
    // Can be dereferenced unchecked, because ExtendableEntity returns only entities for which this
    // has a value.
    const ExtendedLine line = *ExtendedLineOf(entity.Get());

    const auto& settings = LibrarySettings();
    ExtendRequest stored;
    stored.length = shell::ParseDouble(settings.ReadProfileString(kExtendSection, "ExtendLen", "0"));
    stored.type = shell::ParseInt(settings.ReadProfileString(kExtendSection, "ExtendType", "0"));
    CExtendLineDlg dialog(stored, line.start.distanceTo(line.end), ViewWidgetOf(app));
    const auto request = dialog.Ask();
    if (!request) return S_OK;
    settings.WriteProfileDouble(kExtendSection, "ExtendLen", request->length);
    settings.WriteProfileInt(kExtendSection, "ExtendType", request->type);

    // Taken before the change, so the refresh covers the old place of the line as well as the new
    // one.
    const auto before = SelectionExtent(app);
    const Scaling scaling = ScalingFor(line, *request);
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    const auto scaled = CloneGeometry(geometry.Get());
    // The scaled copy serves as the state after the change in the undo record. It must get the
    // same base and factors as the entity below, or a redo would not match what was drawn.
    Call(scaled, &IUxGeEntity2d::Scale, NewPoint(scaling.base).Get(), scaling.sx, scaling.sy);
    ModificationStep step(app);
    step.AddGeometryChange(id, entity.Get(), CloneGeometry(geometry.Get()).Get(), scaled.Get());
    Call(entity, &IUxDbEntity::Scale, NewPoint(scaling.base).Get(), scaling.sx, scaling.sy);
    step.Record();
    RefreshSelectionArea(app, before.Get(), SelectionExtent(app).Get(), false);
    return S_OK;
}

}  // namespace kestrix
