/*
 * Edits a placed text directly on the view: characters are dragged along the base curve, and keys
 * move a caret or remove characters. No handler keeps a pointer to the text; each one looks it up
 * again as the first text in the selection, so a deleted text is simply not found. A drag starts
 * in OnMouseDownBody, moves only dragParam_ in OnMouseMoveBody and reaches the character in
 * OnMouseUpBody. The caret blinks through repeated calls of EnabledBody, and DeactivateBody resets
 * the drag, the picked character and the caret.
 */
#include "commands/draw/text/EditTextCmd.h"

#include <algorithm>
#include <chrono>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/text/TextDialogs.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/KeyState.h"

namespace kestrix {

namespace {

constexpr double kPickPixels = 3.0;
constexpr double kHandleSize = 2.0;
constexpr double kHighlightSize = 4.0;
constexpr OLE_COLOR kHighlightColour = 0xFF0000;

// Milliseconds since some fixed moment, wrapping like the Windows tick count.
uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast drops the high bits, so the value wraps after 2^32 milliseconds, about 49.7 days.
    // Just differences of two values mean anything. The steady clock keeps changes of the system
    // time out of the blinking.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Callers multiply a number of pixels by this to get a distance in map units.
double Resolution(IZvApplication* app) {
    double resolution = 0;
    Call(TransformationOf(app), &IDisplayTransformation::get_Resolution, &resolution);
    return resolution;
}

com::ComPtr<IUxSymbol> NewPointSymbol(OLE_COLOR colour, SymbolPointType type) {
    auto symbol = NewRubberSymbol(colour);
    Call(symbol, &IUxSymbol::put_PointType, type);
    return symbol;
}

// Changes the shared symbol itself and returns the same pointer. The size holds until the next
// call, so it is set right before each drawing.
IUxSymbol* Sized(IUxSymbol* symbol, double size) {
    Call(symbol, &IUxSymbol::put_PointSize, size);
    return symbol;
}

com::ComPtr<IUxDbEntity> EntityOf(IUxDbText* text) { return QueryCore<IUxDbEntity>(com::ComPtr<IUxDbText>(text)); }

com::ComPtr<IUxGeCurve2d> BaseCurveOfText(IUxDbText* text) { return kestrix::BaseCurveOf(EntityOf(text).Get()); }

com::ComPtr<IUxGePoint2d> InsertionPointOf(IUxDbText* text) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(EntityOf(text), &IUxDbEntity::get_Geometry, geometry.Put());
    // Null when the text stands on a base curve, since its geometry is then not a point.
    return geometry ? geometry.As<IUxGePoint2d>() : nullptr;
}

LONG CountOf(IUxDbText* text) {
    LONG count = 0;
    Call(text, &IUxDbText::GetItemCount, &count);
    return count;
}

com::ComPtr<IUxCharItem> ItemOf(IUxDbText* text, LONG index) {
    com::ComPtr<IUxCharItem> item;
    Call(text, &IUxDbText::GetAt, index, item.Put());
    return item;
}

double ParamOf(IUxDbText* text, LONG index) {
    double param = 0;
    Call(ItemOf(text, index), &IUxCharItem::get_ParamOnCurve, &param);
    return param;
}

com::ComPtr<IUxGePoint2d> PointAtParam(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
    return point;
}

// Where character i sits on the base curve: its parameter held to the curve's range.
com::ComPtr<IUxGePoint2d> AnchorOf(IUxDbText* text, IUxGeCurve2d* curve, LONG index) {
    double total = 0;
    Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
    // The clamp affects the returned point, not the stored parameter: on a curve with a total of
    // 4, a character at 5.5 is shown and picked at 4, and one at -1 at 0.
    return PointAtParam(curve, std::clamp(ParamOf(text, index), 0.0, total));
}

double Distance(IUxGePoint2d* a, ge::Point2d b) {
    const ge::Point2d p = Coordinates(a);
    return std::hypot(p.x - b.x, p.y - b.y);
}

// The index of a character whose anchor lies within the tolerance of the point, or -1.
LONG HitTestCharacter(IUxDbText* text, ge::Point2d point, double tolerance) {
    const auto curve = BaseCurveOfText(text);
    // A text without a base curve has one anchor, its insertion point, which answers as character
    // 0 for the whole text.
    if (!curve) {
        const auto insertion = InsertionPointOf(text);
        return insertion && Distance(insertion.Get(), point) < tolerance ? 0 : -1;
    }
    // Where several anchors lie within the tolerance, the lowest index wins, not the nearest.
    for (LONG i = 0, n = CountOf(text); i < n; ++i)
        if (Distance(AnchorOf(text, curve.Get(), i).Get(), point) < tolerance) return i;
    return -1;
}

bool IsOnWithin(IUxGeEntity2d* geometry, IUxGePoint2d* point, IUxGeTol* tol) {
    VARIANT_BOOL on = VARIANT_FALSE;
    Call(geometry, &IUxGeEntity2d::isOn, point, tol, &on);
    return on != VARIANT_FALSE;
}

// The id of a text under the point, or -1.
LONG FindTextAtPoint(IZvApplication* app, ge::Point2d at, double tolerance) {
    const auto tol = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
    Call(tol, &IUxGeTol::put_equalPoint, tolerance);
    Call(tol, &IUxGeTol::put_equalVector, tolerance);
    const auto point = NewPoint(at);
    const auto shapes = ShapeTableOf(app);
    // The first text hit in drawing order is returned; the search does not look for a closer one.
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || EntityTypeOf(entity.Get()) != UxDbTextType || !HasGeometry(entity.Get())) continue;
        if (const auto layer = LayerOf(entity.Get())) {
            const LayerFlags flags = FlagsOf(layer.Get());
            if (!flags.selectable && !flags.visible) continue;
        }
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        // The geometry, a base curve or an insertion point, is tested first, so the outline is
        // worked out only when that misses.
        if (IsOnWithin(geometry.Get(), point.Get(), tol.Get())) return id;
        for (const auto& curve : OutlineCurvesOf(QueryCore<IUxDbText>(entity).Get()))
            if (IsOnWithin(curve.Get(), point.Get(), tol.Get())) return id;
    }
    return -1;
}

com::ComPtr<IUxGeBound2d> BoundOf(IUxDbText* text) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(EntityOf(text), &IUxDbEntity::GetBound, bound.Put());
    return bound;
}

// The text's bound with its base curve's.
com::ComPtr<IUxGeBound2d> TextArea(IUxDbText* text) {
    com::ComPtr<IUxGeBound2d> curveBound;
    if (const auto curve = BaseCurveOfText(text))
        Call(As<IUxGeEntity2d>(curve.Get()), &IUxGeEntity2d::boundBlock, curveBound.Put());
    return UnitedBound(BoundOf(text).Get(), curveBound.Get());
}

void DrawOnContext(IZvApplication* app, OLE_HANDLE hdc, IUxSymbol* symbol, IUxGePoint2d* point) {
    const auto display = DisplayOf(app);
    Call(display, &IDisplay::StartDrawing, hdc, symbol);
    // The result is kept and not thrown at once, so that FinishDrawing also closes the drawing
    // after a failed DrawPoint.
    const HRESULT drawn = display->DrawPoint(point, symbol, nullptr, 0.0, 0.0);
    Call(display, &IDisplay::FinishDrawing, symbol);
    com::ThrowIfFailed(drawn, IDisplay::iid);
}

}  // namespace

IUxSymbol* EditTextCmd::Marker() {
    // Made at first use and kept, so repeated repaints share one symbol.
    if (!marker_) marker_ = NewPointSymbol(0, spSquare);
    return marker_.Get();
}

IUxSymbol* EditTextCmd::Highlight() {
    if (!highlight_) highlight_ = NewPointSymbol(kHighlightColour, spFillSquare);
    return highlight_.Get();
}

com::ComPtr<IUxDbText> EditTextCmd::FindSelectedText(IZvApplication* app, LONG* id) const {
    const auto shapes = ShapeTableOf(app);
    for (LONG selected : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), selected);
        if (!entity || EntityTypeOf(entity.Get()) != UxDbTextType) continue;
        // The id is optional and is written only when a text is found, so the caller must preset
        // it.
        if (id) *id = selected;
        return QueryCore<IUxDbText>(entity);
    }
    return nullptr;
}

bool EditTextCmd::IsCurrentTool(IZvApplication* app) {
    com::ComPtr<ICommandManager> manager;
    Call(app, &IZvApplication::GetCommandManager, manager.Put());
    com::ComPtr<ITool> current;
    Call(manager, &ICommandManager::get_CurrentTool, current.Put());
    if (!current) return false;
    // Two interface pointers to one COM object may differ, but its IUnknown is the same each time,
    // so both sides are compared through that.
    com::ComPtr<IUnknown> self;
    QueryInterface(IID_IUnknown, reinterpret_cast<void**>(self.Put()));
    return current.As<IUnknown>().Get() == self.Get();
}

// Besides answering, this drives the blinking of the caret. The answer is true unless this is the
// current tool and the selected text lies on a locked layer.
HRESULT EditTextCmd::EnabledBody(VARIANT_BOOL* pVal) {
    *pVal = VARIANT_TRUE;
    IZvApplication* app = application_.Get();
    if (!app || !IsCurrentTool(app)) return S_OK;
    const auto text = FindSelectedText(app);
    if (!text) return S_OK;
    if (IsOnLockedLayer(EntityOf(text.Get()).Get())) {
        *pVal = VARIANT_FALSE;
        return S_OK;
    }
    const uint32_t now = TickCount();
    // The unsigned difference stays right across the wrap: from 0xFFFFFFF0 to 0x10 it gives 32
    // milliseconds.
    if (now - lastBlink_ > blinkInterval_) {
        lastBlink_ = now;
        DrawCaret(app, text.Get());
    }
    return S_OK;
}

void EditTextCmd::DrawCaret(IZvApplication* app, IUxDbText* text) {
    if (CountOf(text) == 0) return;
    com::ComPtr<IUxGePolyline2d> box;
    // Caret position c stands behind character c - 1, so that character's box is used. Position 0
    // has none before it and borrows the box of the first character.
    Call(text, &IUxDbText::GetItemBound, caret_ > 0 ? caret_ - 1 : 0, box.Put());
    if (!box) return;
    const auto points = PolylinePoints(box.Get());
    if (points.empty()) return;
    // After a character the caret runs along its box's right side, before the first along its left.
    const auto at = [&](size_t i) { return points[i % points.size()]; };
    // The modulo makes corner 4 the first corner both for a box of 4 points and for one of 5 that
    // repeats its start.
    const ge::Point2d from = caret_ > 0 ? at(1) : at(4);
    const ge::Point2d to = caret_ > 0 ? at(2) : at(3);
    const auto line = CreateCoreObject<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    Call(line, &IUxGeLineSeg2d::set, from.x, from.y, to.x, to.y);
    DrawOnWindow(app, Sized(Highlight(), kHighlightSize), line.Get());
}

HRESULT EditTextCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (button != kLeftButton || !app) return S_OK;
    const auto selection = SelectionOf(app);
    com::ComPtr<IUxGeBound2d> before;
    // Read before any change to the selection, since the repaint at the end must cover what was
    // selected until now.
    Call(selection, &ISelection::GetBound, before.Put());
    const ge::Point2d at = MapPointOf(app, X, Y);
    const double resolution = Resolution(app);
    LONG id = -1;
    if (const auto text = FindSelectedText(app, &id)) {
        HideSelectedEntityProperties(app, selection.Get());
        Call(selection, &ISelection::Clear);
        // The anchors of the selected text are tried before any other text is looked for, so a
        // press on one starts a drag even where texts overlap.
        const LONG index = HitTestCharacter(text.Get(), at, kPickPixels * resolution);
        if (index >= 0) {
            // The selection was cleared above; adding the id back leaves this text as the only
            // selected object.
            Call(selection, &ISelection::Add, id);
            picked_ = {index};
            dragging_ = true;
            // The drag starts from the character's own parameter, so a release without movement
            // writes back the same value.
            dragParam_ = ParamOf(text.Get(), index);
            if (const auto curve = BaseCurveOfText(text.Get()))
                DrawOnWindow(app, Sized(Highlight(), kHighlightSize), PointAtParam(curve.Get(), dragParam_).Get());
            return S_OK;
        }
    }
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
    // Reached when no character was hit. The search can find the same text again, for instance on
    // its outline, and selects it without starting a drag.
    const LONG found = FindTextAtPoint(app, at, kPickPixels * resolution);
    if (found >= 0) Call(selection, &ISelection::Add, found);
    dragging_ = false;
    com::ComPtr<IUxGeBound2d> after;
    Call(selection, &ISelection::GetBound, after.Put());
    RepaintArea(app, UnitedBound(after.Get(), before.Get()).Get());
    return S_OK;
}

HRESULT EditTextCmd::OnMouseMoveBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (!app || !dragging_ || picked_.empty()) return S_OK;
    const auto text = FindSelectedText(app);
    const auto curve = text ? BaseCurveOfText(text.Get()) : nullptr;
    // A text on a point has no curve to slide along, so the drag has no effect there.
    if (!curve) return S_OK;
    double param = -1;
    Call(curve, &IUxGeCurve2d::GetParam, NewPoint(MapPointOf(app, X, Y)).Get(), kDragPixels * Resolution(app), &param);
    // A negative parameter means that the cursor is too far from the curve; the last position on
    // it is then kept.
    if (param < 0) return S_OK;
    IUxSymbol* highlight = Sized(Highlight(), kHighlightSize);
    // The old position is drawn over before the new one. That needs dragParam_ as it was last
    // drawn, so it is updated after both.
    DrawOnWindow(app, highlight, PointAtParam(curve.Get(), dragParam_).Get());
    DrawOnWindow(app, highlight, PointAtParam(curve.Get(), param).Get());
    dragParam_ = param;
    return S_OK;
}

HRESULT EditTextCmd::OnMouseUpBody(LONG, LONG, LONG, LONG) {
    IZvApplication* app = application_.Get();
    // The drag ends here before any check, so no return below can leave it running.
    const bool wasDragging = std::exchange(dragging_, false);
    if (!app || !wasDragging || picked_.empty()) return S_OK;
    const auto text = FindSelectedText(app);
    if (!text || IsOnLockedLayer(EntityOf(text.Get()).Get())) return S_OK;
    // The index is checked again because a key pressed during the drag may have removed characters
    // since it was picked.
    if (!BaseCurveOfText(text.Get()) || picked_.front() >= CountOf(text.Get())) return S_OK;
    const auto before = BoundOf(text.Get());
    // The text changes only now; during the movement just the highlight moved. Refresh follows so
    // that the bound read for the repaint is that of the new position.
    Call(ItemOf(text.Get(), picked_.front()), &IUxCharItem::put_ParamOnCurve, dragParam_);
    Call(text, &IUxDbText::Refresh);
    RepaintArea(app, UnitedBound(TextArea(text.Get()).Get(), before.Get()).Get());
    return S_OK;
}

HRESULT EditTextCmd::OnKeyDownBody(LONG keyCode, LONG) {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto text = FindSelectedText(app);
    if (!text || IsOnLockedLayer(EntityOf(text.Get()).Get())) return S_OK;
    const LONG n = CountOf(text.Get());
    switch (keyCode) {
    case VK_RIGHT:
        // The caret has n + 1 positions, from 0 before the first character to n behind the last.
        if (caret_ < n) ++caret_;
        RepaintArea(app, TextArea(text.Get()).Get());
        break;
    case VK_LEFT:
        if (caret_ > 0) --caret_;
        RepaintArea(app, TextArea(text.Get()).Get());
        break;
    case VK_BACK:
        // Backspace takes the character before the caret, Delete the one after it. In "ABC" with
        // the caret at 2, Backspace removes B and moves the caret to 1, while Delete removes C and
        // leaves it at 2.
        if (caret_ >= 1 && caret_ <= n) RemoveCharacter(app, text.Get(), caret_ - 1, true);
        break;
    case VK_DELETE:
        if (caret_ >= 0 && caret_ < n) RemoveCharacter(app, text.Get(), caret_, false);
        break;
    case VK_SPACE:
        OpenTextEditDialog(app, EntityOf(text.Get()).Get());
        // The window may have deleted the text; then there is nothing left to repaint here.
        if (const auto still = FindSelectedText(app)) RepaintArea(app, TextArea(still.Get()).Get());
        break;
    default:
        break;
    }
    return S_OK;
}

void EditTextCmd::RemoveCharacter(IZvApplication* app, IUxDbText* text, LONG index, bool backspace) {
    const auto before = BoundOf(text);
    const LONG n = CountOf(text);
    // Removing the only character deletes the whole text as an undoable step, so no empty text
    // stays in the drawing.
    if (n == 1) {
        DeleteObjectWithUndo(app, EntityOf(text).Get());
        Call(SelectionOf(app), &ISelection::Clear);
        RepaintArea(app, before.Get());
        return;
    }
    // The following characters each take the place of the one before, so no gap opens. With
    // parameters 0, 1, 2, 3 and index 1 removed, the rest stand at 0, 1, 2. The old values are
    // read first, because the loop overwrites them, and RemoveAt comes last, because the loop
    // counts by the old indices.
    const std::vector<double> params = CurveParamsOf(text);
    for (LONG j = index + 1; j < n; ++j) Call(ItemOf(text, j), &IUxCharItem::put_ParamOnCurve, params[j - 1]);
    Call(text, &IUxDbText::RemoveAt, index);
    // The characters behind the caret moved up by one, so after Backspace the caret follows; after
    // Delete it already stands right.
    if (backspace) --caret_;
    RepaintArea(app, UnitedBound(BoundOf(text).Get(), before.Get()).Get());
}

HRESULT EditTextCmd::RefreshBody(OLE_HANDLE hdc) {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto text = FindSelectedText(app);
    if (!text) return S_OK;
    // Sizes the symbol anew at each call, as the highlight is also used at this size for the caret
    // and the drag.
    const auto symbolFor = [&](bool picked) {
        return picked ? Sized(Highlight(), kHighlightSize) : Sized(Marker(), kHandleSize);
    };
    if (const auto curve = BaseCurveOfText(text.Get())) {
        for (LONG i = 0, n = CountOf(text.Get()); i < n; ++i) {
            const bool picked = std::find(picked_.begin(), picked_.end(), i) != picked_.end();
            DrawOnContext(app, hdc, symbolFor(picked), AnchorOf(text.Get(), curve.Get(), i).Get());
        }
    } else if (const auto insertion = InsertionPointOf(text.Get())) {
        // The insertion point stands for the whole text, so it is highlighted as soon as anything
        // is picked.
        DrawOnContext(app, hdc, symbolFor(!picked_.empty()), insertion.Get());
    }
    return S_OK;
}

// The tool object outlives its use, so the state is reset here and the next activation starts with
// the caret before the first character.
HRESULT EditTextCmd::DeactivateBody(VARIANT_BOOL*) {
    dragging_ = false;
    picked_.clear();
    caret_ = 0;
    return S_OK;
}

}  // namespace kestrix
