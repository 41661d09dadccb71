/*
 * Moves the start point of a closed contour, with or without lead lines, and copies it to contours
 * of the same shape, recording each kept edit for undo. The start is stored as a curve parameter
 * while the lead-in and lead-out points are coordinates, so a new parameter does not carry them
 * along and they are written separately. Both move functions go through PickStart, which checks
 * the entity, finds the parameter and takes the snapshot; the edit follows, and RecordEntityEdit
 * comes last. Selection, events and redrawing are left to the caller.
 */
#include "commands/machining/StartPointEdits.h"

#include <cmath>

#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/machining/LeadLineBuilder.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/Bstr.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// A lead point this close to the old start point lies on it and moves with it.
constexpr double kCoincidence = 1e-6;
// The largest difference of width, height, length and area between contours of one shape.
constexpr double kSimilarity = 0.1;

struct Xy {
    double x = 0.0;
    double y = 0.0;
};

Xy Read(IUxGePoint2d* point) {
    Xy p;
    Call(point, &IUxGePoint2d::get, &p.x, &p.y);
    return p;
}

Xy XyAt(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
    // Without a point the result is NaN. Comparisons with NaN are false, so such a place does not
    // count as coincident with a lead point.
    return point ? Read(point.Get()) : Xy{NAN, NAN};
}

com::ComPtr<IUxGePoint2d> NewPoint(Xy p) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, p.x, p.y);
    return point;
}

bool IsClosedCurve(IUxGeCurve2d* curve) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    return closed != VARIANT_FALSE;
}

// The closed curve of an entity of the drawing that may be edited; null otherwise.
com::ComPtr<IUxGeCurve2d> EditableContour(IUxDbEntity* entity) {
    if (!entity || IsOnLockedLayer(entity)) return nullptr;
    auto curve = CurveOf(entity);
    return curve && IsClosedCurve(curve.Get()) ? curve : nullptr;
}

// Gives the curve parameter nearest the picked place, or a negative number when the curve is not
// within the tolerance.
double ParamOf(IUxGeCurve2d* curve, Xy at, double tol) {
    double param = -1.0;
    Call(curve, &IUxGeCurve2d::GetParam, NewPoint(at).Get(), tol, &param);
    return param;
}

// The lead point of one side, or none.
com::ComPtr<IUxGePoint2d> LeadPoint(ITechnicsProp* technics, bool exportSide) {
    com::ComPtr<IUxGePoint2d> point;
    Call(technics, exportSide ? &ITechnicsProp::get_ExportPoint : &ITechnicsProp::get_ImportPoint, point.Put());
    return point;
}

void PutLeadPoint(ITechnicsProp* technics, bool exportSide, Xy at) {
    Call(technics, exportSide ? &ITechnicsProp::put_ExportPoint : &ITechnicsProp::put_ImportPoint, NewPoint(at).Get());
}

double Distance(Xy a, Xy b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The four sizes are compared between contours. The corner is not: it is the origin from which the
// start's place is measured, so that contours can be matched wherever they lie.
struct ContourShape {
    double width = 0.0, height = 0.0, length = 0.0, area = 0.0;
    Xy corner;  // the box's lower left corner
};

// Fails only when the curve has no box, because then there is no corner to measure from.
bool ShapeOf(IUxGeCurve2d* curve, ContourShape& shape) {
    com::ComPtr<IUxGeBound2d> box;
    Call(curve, &IUxGeEntity2d::boundBlock, box.Put());
    if (!box) return false;
    Call(box, &IUxGeBound2d::GetWidth, &shape.width);
    Call(box, &IUxGeBound2d::GetHeight, &shape.height);
    Call(box, &IUxGeBound2d::get_XMin, &shape.corner.x);
    Call(box, &IUxGeBound2d::get_YMin, &shape.corner.y);
    Call(curve, &IUxGeCurve2d::get_length, &shape.length);
    VARIANT_BOOL valid = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::area, &shape.area, &valid);
    return true;
}

// The limit is absolute for all four values, which makes area the strictest on large contours.
// Rectangles of 100 x 50 and 100.04 x 50 differ by 0.04 in width and 0.08 in length, but by 2 in
// area, and so do not match. Different outlines with the same four values do pass.
bool SameShape(const ContourShape& a, const ContourShape& b) {
    return std::fabs(a.width - b.width) <= kSimilarity && std::fabs(a.height - b.height) <= kSimilarity &&
           std::fabs(a.length - b.length) <= kSimilarity && std::fabs(a.area - b.area) <= kSimilarity;
}

bool HasValidLeadLines(IUxDbEntity* entity) {
    if (!com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>()) return false;
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    if (!attributes) return false;
    LeadValues values;
    ReadLeadAttributes(attributes.Get(), values);
    return values.valid == 1;
}

// Whether a contour of the drawing may receive a copied start point.
bool TakesCopiedStart(IUxDbEntity* entity) {
    UXDBTYPE kind = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &kind);
    const bool engrave = static_cast<bool>(com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>());
    // Contours with valid lead lines are left out, because copying writes the start and lead
    // points but does not rebuild lead lines.
    if ((kind != UxDbGeometryType && !engrave) || !HasGeometry(entity) || HasValidLeadLines(entity)) return false;
    const auto layer = LayerOf(entity);
    // An entity without a layer has no flags that could forbid the edit.
    if (!layer) return true;
    const LayerFlags flags = FlagsOf(layer.Get());
    // A lock always rules the contour out. Otherwise one of the two flags is enough, so a hidden
    // layer that is still selectable takes the copy.
    return !flags.locked && (flags.selectable || flags.visible);
}

// An editable closed contour with technics properties and the contour point picked on it.
struct PickedStart {
    com::ComPtr<IUxDbEntity> entity;
    com::ComPtr<IUxGeCurve2d> curve;
    com::ComPtr<ITechnicsProp> technics;
    double param = -1.0;
    com::ComPtr<IUxDbEntity> before;  // the entity's state before the edit
};

// Fills the record step by step and gives false at the first thing missing; a null entity is
// caught through its missing curve. The snapshot comes last, so a miss costs no clone, yet it
// still precedes any edit by the caller.
bool PickStart(IZvApplication* app, LONG id, double x, double y, double tol, PickedStart& picked) {
    picked.entity = FindEntity(ShapeTableOf(app).Get(), id);
    picked.curve = EditableContour(picked.entity.Get());
    picked.technics = picked.entity ? picked.entity.As<ITechnicsProp>() : nullptr;
    if (!picked.curve || !picked.technics) return false;
    picked.param = ParamOf(picked.curve.Get(), {x, y}, tol);
    if (picked.param < 0.0) return false;
    picked.before = SnapshotEntity(picked.entity.Get());
    return true;
}

}  // namespace

// Clones the entity through IClone. It has to be called before the first change, since the clone
// serves as the old state for undo and for taking back a refused edit.
com::ComPtr<IUxDbEntity> SnapshotEntity(IUxDbEntity* entity) {
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(com::ComPtr<IUxDbEntity>(entity)), &IClone::Clone, copy.Put());
    return QueryCore<IUxDbEntity>(copy);
}

// Pairs the old state with the live entity in one operation of the batch. Without a batch nothing
// is recorded, and the edit itself stands.
void RecordEntityEdit(IBatchOperation* undo, IUxDbEntity* before, IUxDbEntity* entity) {
    if (!undo) return;
    const auto edit = CreateCoreObject<IModifyElementOperation>(CLSID_ModifyElementOperation);
    Call(edit, &IModifyElementOperation::SetRefObject, before, entity);
    Call(undo, &IBatchOperation::Add, QueryCore<IOperation>(edit).Get());
}

int32_t MoveStartPoint(IZvApplication* app, LONG id, double x, double y, double tol, IBatchOperation* undo) {
    PickedStart picked;
    if (!PickStart(app, id, x, y, tol, picked)) return 0;
    const auto& [entity, curve, technics, param, before] = picked;
    // The old start must be worked out before the new parameter is written, because the lead
    // points are compared with it below.
    double oldParam = 0.0;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &oldParam);
    const Xy oldStart = XyAt(curve.Get(), oldParam);
    const auto leadIn = LeadPoint(technics.Get(), false);
    const auto leadOut = LeadPoint(technics.Get(), true);
    Call(technics, &ITechnicsProp::put_ImportPointParam, param);
    const Xy start = XyAt(curve.Get(), param);
    // Only a lead point lying on the old start follows it. With the old start at (10, 0), a
    // lead-in at (10, 0) moves to the new start, while one at (12, 0) is 2 away and stays.
    if (leadIn && Distance(Read(leadIn.Get()), oldStart) < kCoincidence) PutLeadPoint(technics.Get(), false, start);
    if (leadOut && Distance(Read(leadOut.Get()), oldStart) < kCoincidence) PutLeadPoint(technics.Get(), true, start);
    RecordEntityEdit(undo, before.Get(), entity.Get());
    return 1;
}

// Puts both lead points on the new start, wherever they were, and lets LeadLineBuilder make the
// path anew from there. Gives 0 when nothing was picked or the builder refuses.
int32_t MoveLeadStartPoint(IZvApplication* app, LONG id, double x, double y, double tol, IBatchOperation* undo) {
    PickedStart picked;
    if (!PickStart(app, id, x, y, tol, picked)) return 0;
    const auto& [entity, curve, technics, param, before] = picked;
    Call(technics, &ITechnicsProp::put_ImportPointParam, param);
    const Xy start = XyAt(curve.Get(), param);
    PutLeadPoint(technics.Get(), false, start);
    PutLeadPoint(technics.Get(), true, start);
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    if (attributes) {
        // The attributes keep the start as text with four decimals, so 12.34567 becomes 12.3457.
        // They are set before the builder runs, so that it finds them in step with the new
        // parameter.
        Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8("Lead_nStartPoint_X").Get(),
             com::Bstr::FromUtf8(shell::FormatFixed(start.x, 4)).Get());
        Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8("Lead_nStartPoint_Y").Get(),
             com::Bstr::FromUtf8(shell::FormatFixed(start.y, 4)).Get());
    }
    LeadLineBuilder builder;
    builder.entity = entity;
    builder.entityId = id;
    builder.Apply();
    if (builder.refused) {
        // The data cannot give a path: the entity goes back to what it was, the error info stays.
        Call(QueryCore<IClone>(entity), &IClone::Clonefrom, QueryCore<IClone>(before).Get());
        // Leaves before the edit is recorded, so a refused move adds nothing to the batch.
        return 0;
    }
    RecordEntityEdit(undo, before.Get(), entity.Get());
    return 1;
}

// Reads the source's start, direction and lead offsets, then walks the drawing for unlocked closed
// contours of the same sizes and gives each the same start relative to its box.
int32_t CopyStartPointToSimilar(IZvApplication* app, LONG id, IdList& ids, double tol, IBatchOperation* undo) {
    // The list holds this call's contours only. A caller that is collecting ids must pass a
    // separate list and append it afterwards.
    ids.clear();
    const auto shapes = ShapeTableOf(app);
    const auto source = FindEntity(shapes.Get(), id);
    const auto curve = source ? CurveOf(source.Get()) : nullptr;
    const auto technics = source ? source.As<ITechnicsProp>() : nullptr;
    if (!curve || !IsClosedCurve(curve.Get()) || !technics) return 0;
    double param = 0.0;
    VARIANT_BOOL along = VARIANT_TRUE;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &param);
    Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
    const Xy start = XyAt(curve.Get(), param);
    const auto offsetOf = [&](bool exportSide) {
        const auto lead = LeadPoint(technics.Get(), exportSide);
        // A side without a lead point gives a zero offset, so on the copies that lead point is put
        // on the start itself.
        if (!lead) return Xy{};
        const Xy p = Read(lead.Get());
        return Xy{p.x - start.x, p.y - start.y};
    };
    const Xy inOffset = offsetOf(false);
    const Xy outOffset = offsetOf(true);
    ContourShape shape;
    if (!ShapeOf(curve.Get(), shape)) return 0;
    // With the box corner at (0, 0) and the start at (10, 5), a contour whose corner is at (100,
    // 200) is searched at (110, 205).
    const Xy place{start.x - shape.corner.x, start.y - shape.corner.y};

    const auto system = SystemTableOf(app);
    LONG count = 0;
    for (LONG index = 0; Call(system, &ISysObjectTable::get_Count, &count), index < count; ++index) {
        LONG other = -1;
        Call(system, &ISysObjectTable::GetID, index, &other);
        // The source would match itself, so it is skipped by id.
        if (other == id) continue;
        const auto entity = FindEntity(shapes.Get(), other);
        if (!entity || !TakesCopiedStart(entity.Get())) continue;
        const auto contour = CurveOf(entity.Get());
        const auto otherTechnics = entity.As<ITechnicsProp>();
        ContourShape otherShape;
        if (!contour || !otherTechnics || !IsClosedCurve(contour.Get()) || !ShapeOf(contour.Get(), otherShape))
            continue;
        if (!SameShape(otherShape, shape)) continue;
        const double otherParam =
            ParamOf(contour.Get(), {otherShape.corner.x + place.x, otherShape.corner.y + place.y}, tol);
        // This also sorts out contours that share the sizes but not the outline: if theirs does
        // not pass within the tolerance of the expected place, they stay untouched.
        if (otherParam < 0.0) continue;
        const auto before = SnapshotEntity(entity.Get());
        Call(otherTechnics, &ITechnicsProp::put_ImportPointParam, otherParam);
        // Read back from the contour, because the curve may pass slightly beside the expected
        // place. The offsets are added to this real start: an offset of (-2, -3) at (110, 0) gives
        // (108, -3).
        const Xy q = XyAt(contour.Get(), otherParam);
        PutLeadPoint(otherTechnics.Get(), false, {q.x + inOffset.x, q.y + inOffset.y});
        PutLeadPoint(otherTechnics.Get(), true, {q.x + outOffset.x, q.y + outOffset.y});
        Call(otherTechnics, &ITechnicsProp::put_OutPrintDir, along);
        RecordEntityEdit(undo, before.Get(), entity.Get());
        ids.push_back(other);
    }
    // Says that the source could be copied, not that a match was found; whether any contour
    // changed is seen from ids.
    return 1;
}

}  // namespace kestrix
