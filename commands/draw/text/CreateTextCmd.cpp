/*
 * Makes a new text, or opens an existing one, from a box dragged on the view. OnMouseDownBody
 * tracks the box and decides: the first text it touches goes to EditTouchedText, an empty area to
 * MakeText. MakeText gathers everything first, namely base curve, window input, character codes
 * and styles, and touches the drawing only in its last part, so a cancelled or refused text leaves
 * nothing behind. EnterText then adds the result to the selection, which is why MakeText clears
 * that beforehand.
 */
#include "commands/draw/text/CreateTextCmd.h"

#include <algorithm>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/draw/DialogSupport.h"
#include "commands/draw/DrawingToolSupport.h"
#include "commands/draw/text/TextDialogs.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kAlongCurveQuestion = 155;
constexpr LONG kSpaceKey = 0x20;
constexpr const char* kCreateTextSection = "CreateTextCmd";

// Sets the flag for the time it lives and clears it again on every way out.
class ClearedWhileAlive {
public:
    // The flag goes to false here and to true in the destructor, whatever it held before. Two of
    // these on one flag must therefore not overlap: the inner one would set it to true while the
    // outer one still lives.
    explicit ClearedWhileAlive(bool& flag) : flag_(flag) { flag_ = false; }
    ~ClearedWhileAlive() { flag_ = true; }
    // A copy would set the flag to true when it is destroyed, too early for the original.
    ClearedWhileAlive(const ClearedWhileAlive&) = delete;
    ClearedWhileAlive& operator=(const ClearedWhileAlive&) = delete;

private:
    bool& flag_;
};

// The box the operator drags, or null without one.
com::ComPtr<IUxGeBound2d> TrackBox(IZvApplication* app) {
    const auto rubber = CreateCoreObject<IRubberEnvelope>(CLSID_RubberEnvelope);
    com::ComPtr<IUxGeBound2d> box;
    Call(rubber, &IRubberEnvelope::TrackNew, DisplayOf(app).Get(), nullptr, box.Put());
    return box;
}

// Compares the box with the drag threshold in map units. ToPoints gives the pixels of one unit;
// with 2 pixels per unit the threshold is kDragPixels / 2 units. One side over it is enough, so a
// long flat box counts as a drag.
bool IsDrag(IZvApplication* app, IUxGeBound2d* box) {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    Call(box, &IUxGeBound2d::get, &xMin, &xMax, &yMin, &yMax);
    double pixelsPerUnit = 0;
    Call(TransformationOf(app), &IDisplayTransformation::ToPoints, 1.0, &pixelsPerUnit);
    const double drag = kDragPixels / pixelsPerUnit;
    return xMax - xMin > drag || yMax - yMin > drag;
}

// A copy of the first selected curve of a geometry entity, offered to the operator as the text's
// base curve; null when there is none or the operator declines.
com::ComPtr<IUxGeCurve2d> ChosenBaseCurve(IZvApplication* app) {
    const auto shapes = ShapeTableOf(app);
    com::ComPtr<IUxGeCurve2d> base;
    for (LONG id : SelectedIds(SelectionOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto curve = entity && EntityTypeOf(entity.Get()) == UxDbGeometryType ? CurveOf(entity.Get()) : nullptr;
        if (!curve) continue;
        com::ComPtr<IClone> copy;
        // The text gets a clone, so the curve in the drawing and the base curve of the text stay
        // separate objects.
        Call(As<IClone>(curve.Get()), &IClone::Clone, copy.Put());
        base = QueryCore<IUxGeCurve2d>(copy);
        // Only the first curve found is offered; a declined question does not move on to the next
        // one.
        break;
    }
    if (!base) return nullptr;
    const int answer =
        MessageBox(ViewWidgetOf(app), LibraryText(kAlongCurveQuestion), LibraryText(kCaptionText), MB_YESNO);
    return answer == IDYES ? base : nullptr;
}

// The style of one character as the window chose it; null for an SHX character its fonts cannot draw.
com::ComPtr<IUxTextStyle> CharacterStyle(const CCreateTextDlg& dialog, IUxExternObj* service, LONG code) {
    com::ComPtr<IUxTextStyle> style;
    if (dialog.trueType) {
        const auto trueType = CreateCoreObject<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
        Call(trueType, &IUxTrueTypeTextStyle::put_FontName, com::Bstr(dialog.trueTypeFontName.toStdU16String()).Get());
        style = QueryCore<IUxTextStyle>(trueType);
    } else {
        const auto shx = CreateCoreObject<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        Call(shx, &IUxShxTextStyle::SetShxFontName, com::Bstr(dialog.mainShxName.toStdU16String()).Get(),
             com::Bstr(dialog.subShxName.toStdU16String()).Get());
        // The space is let through without asking the fonts. Other codes are checked one by one,
        // and null makes FillCharacters stop and report.
        if (code != kSpaceKey && !CanDrawWithShx(service, shx.Get(), {code})) return nullptr;
        style = QueryCore<IUxTextStyle>(shx);
    }
    Call(style, &IUxTextStyle::put_FontHeight, dialog.fontHeight);
    Call(style, &IUxTextStyle::put_FontSpace, dialog.fontSpace);
    return style;
}

// Fills the text with one character per code, character k at arc length k × L / n of the base
// curve. False, with the operator told, when a character cannot be drawn.
bool FillCharacters(IZvApplication* app, IUxDbText* text, const std::vector<LONG>& codes, const CCreateTextDlg& dialog,
                    IUxGeCurve2d* base) {
    double length = 0;
    if (base) Call(base, &IUxGeCurve2d::get_length, &length);
    const auto service = ShxServiceOf(app);
    // A double, so that the division below is not done in integers.
    const double n = static_cast<double>(codes.size());
    for (size_t k = 0; k < codes.size(); ++k) {
        const auto item = CreateCoreObject<IUxCharItem>(CLSID_UxCharItem);
        Call(item, &IUxCharItem::put_CharItem, codes[k]);
        double param = 0;
        // With a length of 100 and 4 characters the positions are 0, 25, 50 and 75. The end of the
        // curve stays free, which on a closed curve keeps the last character off the first.
        // Without a base curve the parameter stays 0.
        if (base) Call(base, &IUxGeCurve2d::GetParamByLength, static_cast<double>(k) * length / n, &param);
        Call(item, &IUxCharItem::put_ParamOnCurve, param);
        const auto style = CharacterStyle(dialog, service.Get(), codes[k]);
        // The text may be partly filled at this point, but it is not in the drawing yet, so the
        // caller can simply drop it.
        if (!style) {
            ReportUndrawableCharacter(ViewWidgetOf(app));
            return false;
        }
        Call(item, &IUxCharItem::put_TextStyle, style.Get());
        Call(text, &IUxDbText::Add, item.Get());
    }
    return true;
}

// Enters the entity on the current layer, selected, and lists its id.
void EnterSelected(IZvApplication* app, IUxDbEntity* entity, IArrayLong* ids) {
    com::ComPtr<IUxLayer> layer;
    Call(MapOf(app), &IUxMap::get_CurrentLayer, layer.Put());
    // The layer is set before the entity enters the table; the id that Add gives is needed for
    // both the list and the selection.
    Call(entity, &IUxDbEntity::put_Layer, layer.Get());
    LONG id = -1;
    Call(ShapeTableOf(app), &IUxDbObjectTable::Add, entity, &id);
    Call(ids, &IArrayLong::Add, id);
    Call(SelectionOf(app), &ISelection::Add, id);
}

// Enters the text itself, or the curves of its outline, in one creation record.
void EnterText(IZvApplication* app, IUxDbText* text) {
    const auto record = NewOperation<ICreateObjectOperation>(CLSID_CreateObjectOperation, app);
    const auto ids = NewIdList({});
    // A missing setting reads as "1" and gives curves; just a value that parses to 0 keeps the
    // text as one entity.
    const bool asCurves =
        shell::ParseInt(LibrarySettings().ReadProfileString(kCreateTextSection, "Convert2Curve", "1")) != 0;
    if (asCurves) {
        for (const auto& curve : OutlineCurvesOf(text)) {
            const auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
            Call(entity, &IUxDbEntity::put_Geometry, curve.Get());
            if (const auto technics = entity.As<ITechnicsProp>())
                Call(technics, &ITechnicsProp::put_bShowTechnics, VARIANT_TRUE);
            EnterSelected(app, entity.Get(), ids.Get());
        }
    } else {
        EnterSelected(app, QueryCore<IUxDbEntity>(com::ComPtr<IUxDbText>(text)).Get(), ids.Get());
    }
    // The record gets its ids after they are all collected, and it is on the undo stack before the
    // event announces the new objects.
    Call(record, &ICreateObjectOperation::SetRefObjects, ids.Get());
    PlaceOnUndoStack(record);
    FireElementEvent(app, ids.Get(), ChangeType_NewGeo);
}

}  // namespace

HRESULT CreateTextCmd::CursorBody(OLE_HANDLE* pVal) {
    return CommandDefaults::GetCursor(cursors_.Handle(kTextCursor), pVal);
}

HRESULT CreateTextCmd::OnMouseDownBody(LONG, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    // While MakeText runs, ready_ is false and a further press ends here without tracking a second
    // box.
    if (!app || !ready_) return S_OK;
    // The press position is converted before the box is tracked, and it becomes the insertion
    // point when there is no base curve.
    const ge::Point2d at = MapPointOf(app, X, Y);
    const auto box = TrackBox(app);
    if (!box || !IsDrag(app, box.Get())) return S_OK;
    // The box may touch several texts, but just the first of the list is opened.
    const IdList touched = CollectObjectsInRect(app, box.Get(), UxDbTextType, nullptr);
    if (!touched.empty())
        EditTouchedText(app, touched.front());
    else
        MakeText(app, at);
    return S_OK;
}

void CreateTextCmd::EditTouchedText(IZvApplication* app, LONG id) {
    const auto entity = FindEntity(ShapeTableOf(app).Get(), id);
    // This test comes before the selection is changed, so a locked text leaves the selection as it
    // was.
    if (!entity || IsOnLockedLayer(entity.Get())) return;
    const auto selection = SelectionOf(app);
    const auto before = VisibleSelectionBound(selection.Get());
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
    Call(selection, &ISelection::Add, id);
    // The repaint covers what was selected before as well as the text, so that the old selection
    // marks go too.
    RefreshChangedArea(app, UnitedBound(VisibleSelectionBound(selection.Get()).Get(), before.Get()).Get());
    OpenTextEditDialog(app, entity.Get());
    // The bound is read again because the window may have changed the size of the text or removed
    // it.
    if (const auto after = VisibleSelectionBound(selection.Get())) RefreshChangedArea(app, after.Get());
}

void CreateTextCmd::MakeText(IZvApplication* app, ge::Point2d at) {
    // Held to the end of the method, so each early return below also makes the tool ready again.
    const ClearedWhileAlive busy(ready_);
    const auto base = ChosenBaseCurve(app);
    const auto text = CreateCoreObject<IUxDbText>(CLSID_UxDbText);

    CCreateTextDlg dialog(app, ViewWidgetOf(app));
    if (!dialog.Ask()) return;
    // An SHX text needs at least one of its two font names; without both, the creation ends
    // without a message.
    if (!dialog.trueType && dialog.mainShxName.isEmpty() && dialog.subShxName.isEmpty()) return;
    auto codes = AnsiCodesOfText(dialog.text);
    if (!codes) {
        ReportUndrawableCharacter(ViewWidgetOf(app));
        return;
    }
    // Reversing the codes before they are placed swaps the positions too: "ABC" puts C at 0, B at
    // a third and A at two thirds of the curve. The mask keeps the low 16 bits, so 65536 counts as
    // off.
    if (shell::ParseInt(LibrarySettings().ReadProfileString(kCreateTextSection, "SupportReverse", "0")) & 0xFFFF)
        std::reverse(codes->begin(), codes->end());
    if (codes->empty()) return;
    if (!FillCharacters(app, text.Get(), *codes, dialog, base.Get())) return;

    const auto entity = QueryCore<IUxDbEntity>(text);
    // The geometry of the text is either the base curve or the point where the drag began;
    // EditTextCmd later tells the two cases apart by it.
    const auto anchor = base ? QueryCore<IUxGeEntity2d>(base) : QueryCore<IUxGeEntity2d>(NewPoint(at));
    Call(entity, &IUxDbEntity::put_Geometry, anchor.Get());
    // Refresh follows once characters and geometry are both set, and precedes EnterText, which may
    // read the outline.
    Call(text, &IUxDbText::Refresh);

    const auto selection = SelectionOf(app);
    // Taken before the selection is cleared, so that the area of the former selection is repainted
    // together with the new text.
    const auto before = VisibleSelectionBound(selection.Get());
    HideSelectedEntityProperties(app, selection.Get());
    Call(selection, &ISelection::Clear);
    EnterText(app, text.Get());
    if (const auto after = VisibleSelectionBound(selection.Get()))
        RefreshChangedArea(app, UnitedBound(after.Get(), before.Get()).Get());
}

}  // namespace kestrix
