/*
 * Turns the operator's mouse and key events into selections, drags, nudges, copies and deletions
 * of drawing objects. A left press is hit-tested against the present selection and either starts a
 * drag, kept in drag_ and a feedback object, or makes a new selection; pointer moves feed the
 * drag, and the release applies its offset or scale to the drawing. Changes follow one order: read
 * the covered extent, change, read it again, redraw the union, because the old extent cannot be
 * read afterwards. flags_ carries Shift, Ctrl and the copy key between events, and the options
 * window is refreshed after nearly every event so that it follows the selection.
 */
#include "commands/draw/select/SelectCommand.h"

#include <QString>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/select/MoveDataOptionsDlg.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextEntityInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kCantScaleText = 137;

// The keyboard's state of the key at a press: only its down bit, so non-zero (and never 1) while
// the key is held. Windows' second reading of the asynchronous state carries nothing else; the
// tracker's low bit is the toggle state, which would make a released key read 1.
int32_t HeldReading(int virtualKey) { return static_cast<int16_t>(GetAsyncKeyState(virtualKey) & 0x8000); }

bool IsCorner(UxEnvelopeEdge edge) {
    return edge == UxEnvelopeEdgeTopLeft || edge == UxEnvelopeEdgeTopRight || edge == UxEnvelopeEdgeBottomLeft ||
           edge == UxEnvelopeEdgeBottomRight;
}

// The test is for exactly 1, so the -32768 that SelectAt stores for a held key gives no
// constraint. Shift and Ctrl cannot both be 1, because KeyDown clears one as it sets the other.
UXEnvelopeMoveConstraints MoveConstraint(const SelectionKeyFlags& flags) {
    if (flags.shift == 1) return UxEnvelopeMoveConstraintsVertical;
    if (flags.ctrl == 1) return UxEnvelopeMoveConstraintsHorizontal;
    return UxEnvelopeMoveConstraintsNone;
}

// The keep-scale property comes first, but it governs corners alone: a side handle still stretches
// freely, or with Ctrl takes the Oppose constraint. On a corner Ctrl gives the same Aspect
// constraint that keep-scale does.
UxResizeRectConstraints ResizeConstraint(UxEnvelopeEdge edge, bool keepScale, const SelectionKeyFlags& flags) {
    if (keepScale && IsCorner(edge)) return UxEnvelopeConstraintsAspect;
    if (flags.ctrl == 1) return IsCorner(edge) ? UxEnvelopeConstraintsAspect : UxEnvelopeConstraintsOppose;
    return UxEnvelopeConstraintsNone;
}

com::ComPtr<IUxGePoint2d> NewCorePoint(ge::Point2d at) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, at.x, at.y);
    return point;
}

com::ComPtr<IUxGeBound2d> ApplicationSelectionBound(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(SelectionOf(app), &ISelection::GetBound, bound.Put());
    return bound;
}

// A moved copy of the entity added to the shape table (at the end of the drawing order); its id.
LONG AddMovedCopy(IUxDbObjectTable* shapes, const com::ComPtr<IUxDbEntity>& entity, double dx, double dy) {
    com::ComPtr<IClone> clone;
    Call(QueryCore<IClone>(entity), &IClone::Clone, clone.Put());
    const auto copy = QueryCore<IUxDbEntity>(clone);
    // The copy is moved before it joins the table, so it enters the drawing already at its final
    // place.
    Call(copy, &IUxDbEntity::Move, dx, dy);
    LONG id = -1;
    Call(shapes, &IUxDbObjectTable::Add, copy.Get(), &id);
    UXDBTYPE kind = UxDbGeometryType;
    Call(copy, &IUxDbEntity::get_type, &kind);
    // A text lays its glyphs out again where it now stands.
    if (kind == UxDbTextType) Call(QueryCore<IUxDbText>(copy), &IUxDbText::Refresh);
    return id;
}

// An object can be deleted when it has a layer, the layer permits deletion and the layer is not
// locked. DeleteSelection tells the locked case apart afterwards, since this result does not say
// which condition failed.
bool CanDelete(IUxDbEntity* entity) {
    const auto layer = LayerOf(entity);
    if (!layer) return false;
    VARIANT_BOOL canDelete = VARIANT_FALSE;
    Call(layer, &IUxLayer::get_CanDelete, &canDelete);
    return canDelete != VARIANT_FALSE && !FlagsOf(layer.Get()).locked;
}

}  // namespace

// ---- What both selection tools share ------------------------------------------------------------

void SelectionKeyFlags::KeyDown(LONG key) {
    // All three flags are rewritten at each press, so the last key pressed decides. Shift followed
    // by the plus key leaves shift 0 and copy 1; an arrow key pressed while Ctrl is held leaves
    // ctrl 0.
    shift = key == VK_SHIFT ? 1 : 0;
    ctrl = key == VK_CONTROL ? 1 : 0;
    copy = key == kKeyPlus ? 1 : 0;
}

void SelectionKeyFlags::KeyUp(LONG key) {
    if (key == VK_SHIFT) shift = 0;
    if (key == VK_CONTROL) ctrl = 0;
    if (key == kKeyPlus) copy = 0;
}

bool IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

com::ComPtr<IUxGeBound2d> SelectionExtent(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> extent;
    Call(SelectionOf(app), &ISelection::GetExtension, extent.Put());
    return extent;
}

// The union is formed in place in after, so a caller that still needs the new extent on its own
// must read it before this call.
void RefreshSelectionArea(IZvApplication* app, IUxGeBound2d* before, IUxGeBound2d* after, bool refreshAll) {
    IUxGeBound2d* area = before;
    if (after) {
        if (before) Call(after, &IUxGeBound2d::UnionBound, before);
        area = after;
    }
    // This test stands ahead of refreshAll: with no extent on either side, even the full redraw is
    // skipped.
    if (!area) return;
    const auto view = ViewOf(app);
    if (refreshAll || IsArrayOutputActive(app) != 0) {
        Call(view, &IUxView::Refresh);
        return;
    }
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(area, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(view, &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
}

void SelectEverything(IZvApplication* app, LONG snapTolerance, int32_t shiftFlag, short insideOnly) {
    // The fifth argument selects what the call does: 1 takes everything here, -1 clears in
    // ClearSelectionAndRedraw, and SelectAt passes 0, or 2 with Ctrl.
    SelectByRubberBox(app, snapTolerance, 0, 0, 1, static_cast<short>(shiftFlag), 0, nullptr, insideOnly);
    Call(ViewOf(app), &IUxView::Refresh);
}

void ClearSelectionAndRedraw(IZvApplication* app, bool refreshAll) {
    // Read before clearing, because an empty selection has no extent left to redraw. If it is
    // null, nothing was covered and the view stays untouched, even with refreshAll.
    const auto before = SelectionExtent(app);
    SelectByRubberBox(app, 0, 0, 0, -1, 0, 0, nullptr, 0);
    if (!before) return;
    // The array output is not asked here: only what the selection covered changes.
    const auto view = ViewOf(app);
    if (refreshAll) {
        Call(view, &IUxView::Refresh);
        return;
    }
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(before, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    Call(view, &IUxView::PartRefresh, xMin, xMax, yMin, yMax);
}

void ShowPropertiesOfSingleSelection(IZvApplication* app) {
    const IdList selected = SelectedIds(SelectionOf(app).Get());
    if (selected.size() != 1) return;
    Call(FindEntity(ShapeTableOf(app).Get(), selected.front()), &IUxDbEntity::ShowProperty, app);
}

// ---- The selection tool -------------------------------------------------------------------------

SelectCommand::~SelectCommand() {
    // The window goes before the feedback objects and the application it holds.
    delete options_.data();
}

HRESULT SelectCommand::get_SelectMode(short* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = selectMode_;
    return S_OK;
}

HRESULT SelectCommand::put_SelectMode(short newVal) {
    // An ignored value still returns S_OK, so a caller learns the outcome by reading the property
    // back. The mode reaches SelectByRubberBox as its last argument, from SelectAt and, through
    // HandleSelectionKey, for Ctrl+A.
    if (newVal == 0 || newVal == 1) selectMode_ = newVal;
    return S_OK;
}

HRESULT SelectCommand::OnClickBody() {
    // A flag left over from an earlier use of the tool would otherwise constrain the first drag or
    // turn it into a copy.
    flags_.Clear();
    RefreshOptionsWindow();
    return S_OK;
}

HRESULT SelectCommand::DeactivateBody(VARIANT_BOOL*) {
    if (options_) options_->EnablePosition(false);
    return S_OK;
}

double SelectCommand::HitTolerance() const {
    double resolution = 0;
    Call(TransformationOf(App()), &IDisplayTransformation::get_Resolution, &resolution);
    // The resolution is asked at each call, so the tolerance follows the zoom: with the default 5,
    // a resolution of 0.02 gives 0.1 map units and 0.2 gives 1.0.
    return snapTolerance_ * resolution;
}

HRESULT SelectCommand::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    const ge::Point2d at = MapPointOf(App(), X, Y);
    if (button != 0) {
        RefreshOptionsWindow();
        return S_OK;
    }
    UxTrackerLocation location = LocationNone;
    Call(SelectionOf(App()), &ISelection::HitTest, at.x, at.y, HitTolerance(), &location);
    // Taken before anything changes, so that SelectAt can redraw the area the old selection leaves
    // behind.
    const auto extentBefore = SelectionExtent(App());
    const auto bound = ApplicationSelectionBound(App());
    if (bound && location == LocationInterior) {
        // With a locked object the press ends here without a drag. It does not fall through to
        // SelectAt, so the selection stays as it was.
        if (!HasObjectOnLockedLayer(App(), SelectedIds(SelectionOf(App()).Get()))) StartMove(bound.Get(), at);
        return S_OK;
    }
    // The range test relies on the eight handle locations being numbered without a gap from
    // LocationTopLeft to LocationBottomRight.
    if (bound && location >= LocationTopLeft && location <= LocationBottomRight) {
        // Unlike a refused move, a refused resize is announced with a message. drag_ is left
        // alone, so the following pointer moves start nothing.
        if (IsSelectionUnlocked(App()) == 0) {
            MessageBox(nullptr, QString::fromStdString(LibraryString(kCantScaleText)),
                       QString::fromStdString(LibraryString(kCaptionText)), MB_OK | MB_ICONINFORMATION);
            return S_OK;
        }
        StartResize(bound.Get(), location, at);
        return S_OK;
    }
    SelectAt(at, extentBefore.Get());
    return S_OK;
}

void SelectCommand::StartMove(IUxGeBound2d* bound, ge::Point2d at) {
    LONG cursor = 0;
    // The cursor is fixed here for the whole drag, since OnMouseMoveBody asks for one only while
    // no drag runs.
    Call(SelectionOf(App()), &ISelection::QueryCursor, LocationInterior, &cursor);
    cursor_ = cursor;
    // The feedback object is made at the first drag and used again for later ones; Start gives it
    // the new bound and start point.
    if (!moveFeedback_) moveFeedback_ = CreateCoreObject<IMoveFeedback>(CLSID_MoveFeedback);
    Call(moveFeedback_, &IMoveFeedback::Start, DisplayOf(App()).Get(),
         QueryCore<IUxGeEntity2d>(com::ComPtr<IUxGeBound2d>(bound)).Get(), NewCorePoint(at).Get());
    drag_ = kMoving;
}

void SelectCommand::StartResize(IUxGeBound2d* bound, UxTrackerLocation handle, ge::Point2d at) {
    if (!resizeFeedback_) resizeFeedback_ = CreateCoreObject<IResizeFeedback>(CLSID_ResizeFeedback);
    // The subtraction turns a handle location into an edge, LocationTopLeft becoming 0 and the
    // next handle 1. Both enumerations must therefore list the handles in the same order.
    Call(resizeFeedback_, &IResizeFeedback::put_ResizeEdge, static_cast<UxEnvelopeEdge>(handle - LocationTopLeft));
    Call(resizeFeedback_, &IResizeFeedback::Start, DisplayOf(App()).Get(), bound, NewCorePoint(at).Get());
    drag_ = kResizing;
}

void SelectCommand::SelectAt(ge::Point2d at, IUxGeBound2d* extentBefore) {
    const bool xHeld = HeldReading(kKeyX) != 0;
    // A held key reads -32768, which counts as set below and fits the casts to short. These values
    // replace what the key events left, until the next key event.
    flags_.shift = HeldReading(VK_SHIFT);
    flags_.ctrl = HeldReading(VK_CONTROL);
    const bool shiftHeld = flags_.shift != 0;
    const bool ctrlHeld = flags_.ctrl != 0;
    if (xHeld) {
        const double linkTolerance =
            shell::ParseDouble(LibrarySettings().ReadProfileString("SelectCommand", "LinkTol", "0.02"));
        // Ctrl outranks Shift: X with Ctrl gives 1, X with Shift 2, X alone 0, and X with both 1.
        const short mode = ctrlHeld ? 1 : shiftHeld ? 2 : 0;
        SelectAtPoint(App(), at.x, at.y, mode, HitTolerance(), linkTolerance, nullptr);
    } else {
        SelectByRubberBox(App(), snapTolerance_, at.x, at.y, ctrlHeld ? 2 : 0, static_cast<short>(flags_.shift),
                          ctrlHeld ? static_cast<short>(flags_.ctrl) : 0, nullptr, selectMode_);
    }
    // The press has done its work, so the release finds no drag to finish and just refreshes the
    // options window.
    drag_ = kIdle;
    RefreshSelectionArea(App(), extentBefore, SelectionExtent(App()).Get(), RefreshAll());
    RefreshOptionsWindow();
}

HRESULT SelectCommand::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    const ge::Point2d at = MapPointOf(App(), X, Y);
    if (drag_ == kMoving) {
        // The constraint is set again before each step, so Shift or Ctrl pressed or released in
        // mid-drag takes effect at the next pointer move.
        Call(moveFeedback_, &IMoveFeedback::put_Constraint, MoveConstraint(flags_));
        Call(moveFeedback_, &IMoveFeedback::MoveTo, NewCorePoint(at).Get());
    } else if (drag_ == kResizing) {
        UxEnvelopeEdge edge = UxEnvelopeEdgeTopLeft;
        Call(resizeFeedback_, &IResizeFeedback::get_ResizeEdge, &edge);
        Call(resizeFeedback_, &IResizeFeedback::put_ResizeContraints,
             ResizeConstraint(edge, keepScale_ != VARIANT_FALSE, flags_));
        Call(resizeFeedback_, &IResizeFeedback::MoveTo, NewCorePoint(at).Get());
    } else {
        UxTrackerLocation location = LocationNone;
        const auto selection = SelectionOf(App());
        Call(selection, &ISelection::HitTest, at.x, at.y, HitTolerance(), &location);
        LONG cursor = 0;
        Call(selection, &ISelection::QueryCursor, location, &cursor);
        cursor_ = cursor;
    }
    return S_OK;
}

HRESULT SelectCommand::OnMouseUpBody(LONG, LONG, LONG, LONG) {
    // FinishMove sets drag_ back to kIdle, so the second test cannot also hold after a move.
    if (drag_ == kMoving) FinishMove();
    if (drag_ == kResizing) FinishResize();
    RefreshOptionsWindow();
    return S_OK;
}

void SelectCommand::FinishMove() {
    const auto before = SelectionExtent(App());
    com::ComPtr<IUxGeEntity2d> moved;
    Call(moveFeedback_, &IMoveFeedback::Stop, moved.Put());
    double dx = 0, dy = 0;
    Call(moveFeedback_, &IMoveFeedback::GetCurrentOffset, &dx, &dy);
    // The copy flag is read at the release, not at the press: the plus key may go down during the
    // drag, but another key pressed after it turns the copy back into a move.
    if (flags_.copy != 0)
        CopySelectionBy(dx, dy);
    else
        MoveSelectionBy(dx, dy);
    drag_ = kIdle;
    RefreshSelectionArea(App(), before.Get(), SelectionExtent(App()).Get(), RefreshAll());
}

void SelectCommand::FinishResize() {
    const auto before = SelectionExtent(App());
    com::ComPtr<IUxGeBound2d> box;
    Call(resizeFeedback_, &IResizeFeedback::Stop, box.Put());
    double xBase = 0, yBase = 0, xScale = 1, yScale = 1;
    // The drawing is scaled from the base point and the two factors; the box that Stop hands back
    // is not used.
    Call(resizeFeedback_, &IResizeFeedback::GetResizeInfo, &xBase, &yBase, &xScale, &yScale);
    ScaleObjectsWithUndo(App(), xBase, yBase, xScale, yScale);
    drag_ = kIdle;
    RefreshSelectionArea(App(), before.Get(), SelectionExtent(App()).Get(), RefreshAll());
}

HRESULT SelectCommand::OnKeyDownBody(LONG keyCode, LONG) {
    flags_.KeyDown(keyCode);
    // Ctrl+A and Esc are tried first and so work during a drag as well. The arrows, Delete and the
    // space bar wait until no drag runs.
    if (!HandleSelectionKey(keyCode, selectMode_) && drag_ == kIdle) {
        switch (keyCode) {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
            NudgeSelection(keyCode);
            break;
        case VK_DELETE:
            DeleteAndResetArray();
            break;
        // The window refreshes itself as it opens.
        case VK_SPACE:
            ShowMoveOptions();
            return S_OK;
        default:
            break;
        }
    }
    RefreshOptionsWindow();
    return S_OK;
}

void SelectCommand::NudgeSelection(LONG keyCode) {
    // The keyboard is asked directly because KeyDown has just cleared flags_.ctrl for the arrow
    // key. Ctrl with Left gives dx = -0.025 and dy = 0; Up alone gives dx = 0 and dy = 1.
    const double step = IsKeyDown(VK_CONTROL) ? kFineNudgeStep : kNudgeStep;
    const double dx = keyCode == VK_LEFT ? -step : keyCode == VK_RIGHT ? step : 0.0;
    const double dy = keyCode == VK_DOWN ? -step : keyCode == VK_UP ? step : 0.0;
    const auto before = SelectionExtent(App());
    MoveSelectionBy(dx, dy);
    RefreshSelectionArea(App(), before.Get(), SelectionExtent(App()).Get(), RefreshAll());
}

void SelectCommand::DeleteAndResetArray() {
    DeleteSelection();
    // Once no feature object is left, the map's array output goes back to 1 x 1. The count is
    // taken whether or not DeleteSelection removed something.
    if (CountFeatureObjects(App()) != 0) return;
    const auto map = MapOf(App());
    Call(map, &IUxMap::put_Arraycolumn, 1);
    Call(map, &IUxMap::put_ArrayRow, 1);
}

void SelectCommand::MoveSelectionBy(double dx, double dy) {
    const IdList selected = SelectedIds(SelectionOf(App()).Get());
    // Returning here keeps an empty selection from reaching the undo code.
    if (selected.empty()) return;
    MoveObjectsWithUndo(App(), selected, dx, dy, TRUE, 1);
}

void SelectCommand::CopySelectionBy(double dx, double dy) {
    const auto selection = SelectionOf(App());
    const IdList selected = SelectedIds(selection.Get());
    if (selected.empty()) return;
    HideSelectedEntityProperties(App(), selection.Get());
    const auto record = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, App());
    const auto shapes = ShapeTableOf(App());
    IdList copies;
    for (LONG id : selected) {
        // An id the shape table does not hold is skipped, so copies can be shorter than selected.
        if (const auto entity = FindEntity(shapes.Get(), id))
            copies.push_back(AddMovedCopy(shapes.Get(), entity, dx, dy));
    }
    const auto list = NewIdList(copies);
    Call(record, &ICreateObjectOperation::SetRefObjects, list.Get());
    PlaceOnUndoStack(record);
    FireElementEvent(App(), list.Get(), ChangeType_NewGeo);
    // The selection passes from the originals to the copies, so a further drag or nudge acts on
    // the copies. FinishMove then reads their extent as the new one and redraws both places.
    Call(selection, &ISelection::Clear);
    for (LONG id : copies) Call(selection, &ISelection::Add, id);
}

void SelectCommand::DeleteSelection() {
    const auto selection = SelectionOf(App());
    const IdList selected = SelectedIds(selection.Get());
    if (selected.empty()) return;
    const auto shapes = ShapeTableOf(App());
    IdList deletable;
    bool passedLocked = false;
    for (LONG id : selected) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        // For example, with one deletable object, one on a locked layer and one whose layer
        // forbids deletion, the first alone is removed and recorded. With the locked one alone,
        // the function returns below before a record is made.
        if (CanDelete(entity.Get()))
            deletable.push_back(id);
        else
            passedLocked = passedLocked || IsOnLockedLayer(entity.Get());
    }
    // A selection of locked objects alone is refused as the drags and nudges refuse it: nothing is
    // recorded. Objects that only cannot be deleted still leave their (empty) record.
    if (deletable.empty() && passedLocked) return;

    const auto record = NewOperation<IDeleteObjectOperation>(CLSID_DeleteObjectOperation, App());
    const auto system = SystemTableOf(App());
    for (LONG id : deletable) Call(system, &ISysObjectTable::Remove, id);
    const auto list = NewIdList(deletable);
    Call(record, &IDeleteObjectOperation::SetRefObjects, list.Get());
    PlaceOnUndoStack(record);
    // Cleared after the removal so that the selection does not keep ids of objects that have left
    // the drawing.
    Call(selection, &ISelection::Clear);
    HideEntityPropertiesByIds(App(), list.Get());
    FireElementEvent(App(), list.Get(), ChangeType_DeleteGeo);
    Call(ViewOf(App()), &IUxView::Refresh);
}

void SelectCommand::ShowMoveOptions() {
    if (!options_) {
        auto dialog = std::make_unique<CMoveDataOptionsDlg>(App(), ViewWidgetOf(App()));
        // If creation fails, the unique_ptr destroys the dialog and options_ stays null, so the
        // next space-bar press tries again.
        if (!dialog->Create()) return;
        // Ownership passes to the parent view widget. options_ merely watches the window and turns
        // null if the parent destroys it first, which keeps the delete in the destructor from
        // happening twice.
        options_ = dialog.release();
        options_->show();
        // Done for a newly made window only; one that was hidden is shown again without being
        // centred.
        options_->CenterWindow();
    } else if (!options_->isVisible()) {
        options_->show();
    }
    // Runs on all three paths, new, hidden or already visible, which is why the space-bar case
    // returns without the refresh that ends OnKeyDownBody.
    options_->Refresh();
}

void SelectCommand::RefreshOptionsWindow() {
    if (options_) options_->Refresh();
}

}  // namespace kestrix
