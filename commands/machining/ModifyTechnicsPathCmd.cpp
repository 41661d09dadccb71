/*
 * Turns clicks and keys into edits of the start point, lead points and output direction of drawing
 * entities, and matches the cursor to what lies under the pointer. A handler finds the entity and
 * changes it, mostly through the functions of StartPointEdits, giving them the batch of one
 * ActionStep so that the whole action is undone together. Changed ids then go out in a
 * modify-geometry event, and the bounds gathered in a RefreshRegion are redrawn. From one call to
 * the next the command carries the current cursor and the browse position.
 */
#include "commands/machining/ModifyTechnicsPathCmd.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadInOutOptionsDlg.h"
#include "commands/machining/LeadLineBuilder.h"
#include "commands/machining/RefreshRegion.h"
#include "commands/machining/StartPointEdits.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

// These are Windows virtual-key codes: letters have the value of their ASCII capital (F, A, Z),
// 0x20 is Space and 0x2E is Delete.
constexpr LONG kFlipKey = 0x46;
constexpr LONG kOptionsKey = 0x20;
constexpr LONG kResetLeadKey = 0x2E;
constexpr LONG kNextKey = 0x41;
constexpr LONG kPreviousKey = 0x5A;
// The margin around an entity shown by A and Z, as a share of its width and height.
constexpr double kBrowseMargin = 0.1;

// Read twice: the first reading may still hold a press that has ended.
bool IsAHeld() {
    GetAsyncKeyState(kNextKey);
    // Any nonzero value counts as held. The high bit says the key is down now, and the low bit
    // that it was pressed since the previous reading, which the discarded call above has used up.
    return GetAsyncKeyState(kNextKey) != 0;
}

bool IsEngrave(const com::ComPtr<IUxDbEntity>& entity) { return entity && entity.As<IUxDbMachineEngrave>(); }

// Visits the lead attributes and takes only the text "1" under Lead_Valid as yes. An entity that
// is no engrave, or has no such key, gives false; if several keys match, the last one visited
// decides.
bool HasLeadLines(const com::ComPtr<IUxDbEntity>& entity) {
    if (!IsEngrave(entity)) return false;
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    bool valid = false;
    VisitLeadAttributes(attributes.Get(), [&](std::string_view name, std::string_view value) {
        if (IsLeadKey(name, "Lead_Valid")) valid = value == "1";
    });
    return valid;
}

bool IsEditableKind(const com::ComPtr<IUxDbEntity>& entity) {
    if (!entity) return false;
    // Starts at a kind that does not pass the test below, so a type that is never filled in does
    // not count as geometry.
    UXDBTYPE type = UxDbCustomType;
    Call(entity, &IUxDbEntity::get_type, &type);
    return type == UxDbGeometryType || IsEngrave(entity);
}

// An entity the keys may edit: of an editable kind, with technics properties, on no locked layer.
bool IsEditablePath(const com::ComPtr<IUxDbEntity>& entity) {
    return IsEditableKind(entity) && entity.As<ITechnicsProp>() && !IsOnLockedLayer(entity.Get());
}

bool IsClosed(IUxGeCurve2d* curve) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    return closed != VARIANT_FALSE;
}

// One undo step of an action: the edits made through it; placed on the stack only when the action
// changed something.
class ActionStep {
public:
    // The batch is made at once, before anything is known to change, because the edit functions
    // add their records to it as they go.
    explicit ActionStep(IZvApplication* app) : batch_(NewOperation<IBatchOperation>(CLSID_BatchOperation, app)) {}
    IBatchOperation* Batch() const { return batch_.Get(); }
    void Changed() { changed_ = true; }
    // Has to be called on each way out that may have edited something: there is no destructor to
    // do it, and a batch that is not placed leaves the edits without an undo entry.
    void Finish() {
        if (changed_) PlaceOnUndoStack(batch_);
    }

private:
    com::ComPtr<IBatchOperation> batch_;
    bool changed_ = false;
};

// Keeps the event's id list and the selection together: each copied contour is reported as changed
// and also shown as selected.
void AddAll(const IdList& from, IdList& ids, ISelection* selection) {
    for (LONG id : from) {
        ids.push_back(id);
        Call(selection, &ISelection::Add, id);
    }
}

}  // namespace

// Turns the pixel radius into drawing units, so that the reach on screen stays the same at any
// zoom. At a resolution of 0.2 units per pixel, 5 pixels give 1.0 unit; at 2.0 they give 10.
double ModifyTechnicsPathCmd::Tolerance() const {
    double resolution = 1.0;
    Call(TransformationOf(application_.Get()), &IDisplayTransformation::get_Resolution, &resolution);
    return kPickRadius * resolution;
}

HRESULT ModifyTechnicsPathCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_FALSE;
    IZvApplication* app = application_.Get();
    // One suitable entity on an unlocked feature layer is enough: it needs geometry and must be an
    // engrave or a graphics entity.
    const bool any = app && AnyOnUnlockedFeatureLayer(app, [](const com::ComPtr<IUxDbEntity>& entity) {
                         return HasGeometry(entity.Get()) && (IsEngrave(entity) || entity.As<IUxDbGraphics>());
                     });
    *pVal = any ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ModifyTechnicsPathCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(currentCursor_), pVal);
}

HRESULT ModifyTechnicsPathCmd::DeactivateBody(VARIANT_BOOL*) { return S_OK; }

HRESULT ModifyTechnicsPathCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    // Falls back to the select cursor first, so that leaving a path takes the cross away without a
    // separate case.
    currentCursor_ = kSelectCursor;
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const ge::Point2d p = MapPointOf(app, X, Y);
    const double tol = Tolerance();
    const auto point = NewPoint(p);
    const auto shapes = ShapeTableOf(app);
    // Paths on locked layers count: the cross tells the operator a path lies there. Only paths
    // whose boxes reach within the tolerance can pass that near; the first of them in drawing
    // order wins, as on a walk of the whole table.
    for (LONG id : DrawingOrderNear(SystemTableOf(app).Get(), p.x - tol, p.x + tol, p.y - tol, p.y + tol)) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer) continue;
        const LayerFlags flags = FlagsOf(layer.Get());
        if (flags.type != UxFeatureLayer || !flags.visible || !entity.As<ITechnicsProp>()) continue;
        const auto curve = CurveOf(entity.Get());
        if (!curve || !IsClosed(curve.Get())) continue;
        // A negative parameter means that no point of the curve lies within the tolerance.
        // Starting at -1 makes a call that sets nothing count as a miss.
        double param = -1.0;
        Call(curve, &IUxGeCurve2d::GetParam, point.Get(), tol, &param);
        if (param >= 0.0) {
            currentCursor_ = kCrossCursor;
            break;
        }
    }
    return S_OK;
}

// Replaces the selection with the entity under the pointer and then moves its start. Without lead
// lines the start alone moves, and A adds the similar contours; with lead lines the path is
// rebuilt as well and nothing is copied.
HRESULT ModifyTechnicsPathCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const ge::Point2d p = MapPointOf(app, X, Y);
    const double tol = Tolerance();
    const auto selection = SelectionOf(app);
    RefreshRegion region;
    // Read before the selection is cleared, since afterwards the place of the old highlight could
    // no longer be found for the redraw.
    region.Unite(SelectionBoundOf(selection.Get(), false));
    Call(selection, &ISelection::Clear);
    const LONG id = FindCurveAtPoint(app, tol, p.x, p.y, CurvePick::kGeometryAndMachining);
    if (id >= 0) {
        const auto entity = FindEntity(ShapeTableOf(app).Get(), id);
        Call(selection, &ISelection::Add, id);
        if (entity && entity.As<ITechnicsProp>()) {
            // The key is read before the edit, so that letting go of A while the edit runs does
            // not change what the click does.
            const bool aHeld = IsAHeld();
            // Taken before the move, because rebuilding the lead lines can change how far the
            // entity reaches.
            const auto extension = EntityBoundOf(entity.Get(), true);
            ActionStep step(app);
            IdList ids;
            if (!HasLeadLines(entity)) {
                if (MoveStartPoint(app, id, p.x, p.y, tol, step.Batch()) == 1) {
                    step.Changed();
                    if (aHeld) {
                        IdList copies;
                        CopyStartPointToSimilar(app, id, copies, tol, step.Batch());
                        AddAll(copies, ids, selection.Get());
                    }
                }
                step.Finish();
                FireElementEvent(app, NewIdList(ids).Get(), ChangeType_ModifyGeo);
            } else if (MoveLeadStartPoint(app, id, p.x, p.y, tol, step.Batch()) == 1) {
                step.Changed();
                step.Finish();
                if (region.Exists()) region.Unite(extension);
                ids.push_back(id);
                FireElementEvent(app, NewIdList(ids).Get(), ChangeType_ModifyGeo);
            }
            // Read after the edits, when the selection also holds the copies, so that the redraw
            // takes in their new state.
            region.Unite(SelectionBoundOf(selection.Get(), true));
        }
    }
    region.Redraw(app);
    return S_OK;
}

// Keys act on release, so holding one down does not repeat its action. Keys not listed are
// ignored, and the result is S_OK either way.
HRESULT ModifyTechnicsPathCmd::OnKeyUpBody(LONG keyCode, LONG) {
    if (!application_) return S_OK;
    switch (keyCode) {
    case kFlipKey:
        FlipDirections();
        break;
    case kOptionsKey:
        OpenOptions();
        break;
    case kResetLeadKey:
        ResetLeadPoint();
        break;
    case kNextKey:
        Browse(1);
        break;
    case kPreviousKey:
        Browse(-1);
        break;
    default:
        break;
    }
    return S_OK;
}

// The first selected entity decides whether anything happens at all: if it may not be edited, the
// rest stay as they are. After that each entity is tested by itself, and those that fail are
// passed over.
void ModifyTechnicsPathCmd::FlipDirections() {
    IZvApplication* app = application_.Get();
    const auto selection = SelectionOf(app);
    const auto shapes = ShapeTableOf(app);
    const IdList selected = SelectedIds(selection.Get());
    if (selected.empty()) return;
    const LONG first = selected.front();
    const auto firstEntity = FindEntity(shapes.Get(), first);
    if (!IsEditablePath(firstEntity)) return;
    ActionStep step(app);
    RefreshRegion region;
    IdList ids;
    for (LONG id : selected) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!IsEditablePath(entity)) continue;
        // The copy must be made before the direction is written, since it is the state that undo
        // goes back to.
        const auto before = SnapshotEntity(entity.Get());
        const auto technics = entity.As<ITechnicsProp>();
        VARIANT_BOOL along = VARIANT_FALSE;
        Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
        Call(technics, &ITechnicsProp::put_OutPrintDir, along == VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
        // Every flipped path with lead lines is rebuilt, not only the first.
        if (HasLeadLines(entity)) {
            LeadLineBuilder builder;
            builder.entity = entity;
            builder.entityId = id;
            builder.Apply();
        }
        // Recorded after the rebuild, so that direction and lead lines belong to the same undo
        // record.
        RecordEntityEdit(step.Batch(), before.Get(), entity.Get());
        step.Changed();
        region.Unite(EntityBoundOf(entity.Get(), true));
        ids.push_back(id);
    }
    // The copy carries the new direction as well as the start point. The step needs no further
    // mark here, because the first path passed the check above and was flipped in the loop.
    if (!HasLeadLines(firstEntity) && IsAHeld()) {
        IdList copies;
        CopyStartPointToSimilar(app, first, copies, Tolerance(), step.Batch());
        AddAll(copies, ids, selection.Get());
    }
    step.Finish();
    region.Unite(SelectionBoundOf(selection.Get(), true));
    region.Redraw(app);
    FireElementEvent(app, NewIdList(ids).Get(), ChangeType_ModifyGeo);
}

// Opens only when the first selected entity may be edited and has a curve. The dialog is handed
// the application alone, and no undo step is made here.
void ModifyTechnicsPathCmd::OpenOptions() {
    IZvApplication* app = application_.Get();
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.empty()) return;
    const auto entity = FindEntity(ShapeTableOf(app).Get(), selected.front());
    if (!IsEditablePath(entity) || !CurveOf(entity.Get())) return;
    CLeadInOutOptionsDlg dialog;
    dialog.application = application_;
    dialog.DoModal();
}

void ModifyTechnicsPathCmd::ResetLeadPoint() {
    IZvApplication* app = application_.Get();
    const auto selection = SelectionOf(app);
    const IdList selected = SelectedIds(selection.Get());
    if (selected.empty()) return;
    const LONG first = selected.front();
    const auto entity = FindEntity(ShapeTableOf(app).Get(), first);
    if (!IsEditablePath(entity)) return;
    const auto curve = CurveOf(entity.Get());
    if (!curve) return;
    const auto technics = entity.As<ITechnicsProp>();
    // The target is worked out from the stored curve parameter, so the lead point lands on the
    // start that the contour has now.
    double param = 0.0;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &param);
    com::ComPtr<IUxGePoint2d> start;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, start.Put());
    if (!start) return;
    // A key event brings no position, so the pointer is read from the screen and mapped into the
    // view. Without a view widget the view's origin stands in for it.
    QWidget* view = ViewWidgetOf(app);
    const QPoint at = view ? view->mapFromGlobal(QCursor::pos()) : QPoint();
    const ge::Point2d c = MapPointOf(app, at.x(), at.y());
    const double tol = Tolerance();
    com::ComPtr<IUxGePoint2d> in, out;
    Call(technics, &ITechnicsProp::get_ImportPoint, in.Put());
    Call(technics, &ITechnicsProp::get_ExportPoint, out.Put());
    const auto near = [&](const com::ComPtr<IUxGePoint2d>& point, ge::Point2d& read) {
        if (!point) return false;
        Call(point, &IUxGePoint2d::get, &read.x, &read.y);
        return std::hypot(read.x - c.x, read.y - c.y) < tol;
    };
    ge::Point2d inAt, outAt;
    // The lead-in point wins when both lie within the tolerance, so that one key press moves a
    // single point.
    const bool inNear = near(in, inAt);
    const bool outNear = !inNear && near(out, outAt);
    ActionStep step(app);
    if (inNear || outNear) {
        const auto before = SnapshotEntity(entity.Get());
        Call(technics, inNear ? &ITechnicsProp::put_ImportPoint : &ITechnicsProp::put_ExportPoint, start.Get());
        RecordEntityEdit(step.Batch(), before.Get(), entity.Get());
        step.Changed();
    }
    RefreshRegion bound;
    bound.Unite(EntityBoundOf(entity.Get(), false));
    // The step is finished on this way out too, since an edit may already be in its batch when the
    // entity gives no bound.
    if ((!in && !out) || !bound.Exists()) {
        step.Finish();
        return;
    }
    if (in) bound.Expand(inAt.x, inAt.y);
    if (out) bound.Expand(outAt.x, outAt.y);
    IdList ids;
    // Copying does not depend on a lead point having been under the pointer, so the step is marked
    // as changed only if a contour really took the copy.
    if (IsAHeld()) {
        IdList copies;
        CopyStartPointToSimilar(app, first, copies, tol, step.Batch());
        if (!copies.empty()) step.Changed();
        AddAll(copies, ids, selection.Get());
    }
    step.Finish();
    FireElementEvent(app, NewIdList(ids).Get(), ChangeType_ModifyGeo);
    bound.Unite(SelectionBoundOf(selection.Get(), true));
    bound.Redraw(app);
}

void ModifyTechnicsPathCmd::Browse(int step) {
    IZvApplication* app = application_.Get();
    const IdList order = DrawingOrder(SystemTableOf(app).Get());
    const auto count = static_cast<int32_t>(order.size());
    // Moves one place and stays inside the list: with 5 entities, A at index 4 remains at 4 and Z
    // at 0 remains at 0. In an empty drawing A gives -1, and the loop below does not run.
    browseIndex_ = step > 0 ? std::min(browseIndex_ + 1, count - 1) : std::max(browseIndex_ - 1, 0);
    const auto shapes = ShapeTableOf(app);
    // Goes on in the same direction past entities that are not on a feature layer. If entries 0
    // and 2 qualify but 1 does not, A from 0 tries 1, shows 2 and stores 2.
    for (int32_t index = browseIndex_; index >= 0 && index < count; index += step) {
        const auto entity = FindEntity(shapes.Get(), order[static_cast<size_t>(index)]);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) continue;
        const auto bound = EntityBoundOf(entity.Get(), false);
        const auto selection = SelectionOf(app);
        Call(selection, &ISelection::Clear);
        Call(selection, &ISelection::Add, order[static_cast<size_t>(index)]);
        if (bound) {
            double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
            Call(bound, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
            // The margin goes on both sides: a box from 0 to 100 is shown from -10 to 110.
            const double w = xMax - xMin, h = yMax - yMin;
            Call(TransformationOf(app), &IDisplayTransformation::SetVisibleBounds, xMin - kBrowseMargin * w,
                 xMax + kBrowseMargin * w, yMin - kBrowseMargin * h, yMax + kBrowseMargin * h);
        }
        Call(ViewOf(app), &IUxView::Refresh);
        // Stores the place where the search ended, so that the next key goes on from the entity
        // shown and not from one that was skipped.
        browseIndex_ = index;
        return;
    }
}

}  // namespace kestrix
