// UxDbMarkText as an entity of the drawing: its properties, drawing, bounds, transforms and
// queries. What it draws and tests are the curves of the last regeneration; a transform moves
// them at once and goes into the history that the next regeneration replays.
#include <cmath>
#include <numbers>
#include <string>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/TopoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/TextLayout.h"
#include "extensions/marktext/TextPropertySheet.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/EntityValues.h"
#include "platform/base/Angles.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/settings/NumberText.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace {

using platform::kRadiansPerDegree;

// Makes a new core object on every call, so the bound handed to a caller and the one kept in
// lastBound_ are separate objects. A failing core call raises, which is why the callers run inside
// GuardCall.
com::ComPtr<IUxGeBound2d> NewBound(const Box& box) {
    auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(bound, &IUxGeBound2d::set, box.xMin, box.xMax, box.yMin, box.yMax);
    return bound;
}

// Having no box is a success with a null result, so whoever receives S_OK must still test the
// pointer. `out` is written without a check; the public methods test it first.
HRESULT HandOutBound(const std::optional<Box>& box, IUxGeBound2d** out) {
    *out = nullptr;
    return box ? NewBound(*box).CopyTo(out) : S_OK;
}

// The meaning of first and second depends on the kind: factors in x and y for a scale, offsets in
// x and y for a move, and for a rotation the angle in radians in first alone. Scale and rotation
// take their centre from point, a mirror its axis from line. An unknown kind changes nothing.
void Apply(const MarkTransform& record, IUxGeEntity2d* entity) {
    switch (record.kind) {
    case MarkTransform::kScale:
        Call(entity, &IUxGeEntity2d::Scale, record.point.Get(), record.first, record.second);
        break;
    case MarkTransform::kMove:
        Call(entity, &IUxGeEntity2d::Move, record.first, record.second);
        break;
    case MarkTransform::kRotate:
        Call(entity, &IUxGeEntity2d::Rotate, record.first, record.point.Get());
        break;
    case MarkTransform::kMirror:
        Call(entity, &IUxGeEntity2d::mirror, record.line.Get());
        break;
    default:
        break;
    }
}

}  // namespace

// Visits the curves character by character, in the order of charOutlines_; a null set counts as
// empty, and members that are no geometry are passed over. The walk cannot be ended early, so a
// visitor that has its answer returns at once on the remaining curves, as HitTest does.
template <class Visit>
void UxDbMarkText::ForEachCurve(Visit&& visit) const {
    for (const auto& set : charOutlines_) {
        const LONG count = CurveCount(set.Get());
        for (LONG i = 0; i < count; ++i)
            if (const auto curve = CurveAt(set.Get(), i)) visit(curve.Get());
    }
}

// ---- Properties ----------------------------------------------------------------------------------

HRESULT UxDbMarkText::get_type(UXDBTYPE* pVal) { return Get(UxDbCustomType, pVal); }

HRESULT UxDbMarkText::get_Layer(IUxLayer** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // A text without a layer answers S_OK with a null pointer. DrawWith accepts that state too and
    // draws nothing unless it is given a symbol.
    return layer_ ? layer_.CopyTo(pVal) : S_OK;
}

HRESULT UxDbMarkText::put_Layer(IUxLayer* newVal) {
    layer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

HRESULT UxDbMarkText::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // What is handed out is frameCenter_, not the outlines, which Convert2BaseEntity gives;
    // without one the result is null and still S_OK.
    return com::GuardCall([&] { return frameCenter_ ? QueryCore<IUxGeEntity2d>(frameCenter_).CopyTo(pVal) : S_OK; });
}

// Accepted and ignored, so S_OK here does not mean that the text took the geometry.
HRESULT UxDbMarkText::put_Geometry(IUxGeEntity2d*) { return S_OK; }

HRESULT UxDbMarkText::get_UxAttribute(IExternAttrib** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] {
        // A fresh object is filled from the fields at every call. As put_UxAttribute ignores its
        // argument, changes made to this object do not reach the text; the fill and edge values
        // are set through their own properties.
        const auto attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
        const auto set = [&](const char* name, const std::string& value) {
            Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(name).Get(),
                 com::Bstr::FromUtf8(value).Get());
        };
        set("ISFILL", std::to_string(bFill));
        set("FILLANGLE", shell::FormatFixed(FillAngle, 6));
        set("FILLSTEP", shell::FormatFixed(FillGap, 6));
        set("OUTBOUND", std::to_string(OutEdge));
        return attributes.CopyTo(pVal);
    });
}

HRESULT UxDbMarkText::put_UxAttribute(IExternAttrib*) { return S_OK; }

namespace {
// The reader for fields that need no conversion: the macro below wraps each field in a function
// when reading it, and flags pass Low16 there instead.
template <class T>
T AsIs(T value) {
    return value;
}
}  // namespace

// The properties that read and write one field as it is; a flag reads as its low 16 bits.
#define MARKTEXT_FIELD_PROPERTY(Name, Type, field, read)                                  \
    HRESULT UxDbMarkText::get_##Name(Type* pVal) { return Get<Type>(read(field), pVal); } \
    HRESULT UxDbMarkText::put_##Name(Type newVal) {                                       \
        field = newVal;                                                                   \
        return S_OK;                                                                      \
    }
// These setters only store the value: they neither check it nor regenerate. The drawing code reads
// bFill, Output, IsArray and the two offsets afresh, so a change shows at the next draw, while
// anything that shapes the outlines waits for the next Regenerate.
MARKTEXT_FIELD_PROPERTY(AlignPosition, short, AlignPosition, AsIs)
MARKTEXT_FIELD_PROPERTY(LockScale, VARIANT_BOOL, LockScale, Low16)
MARKTEXT_FIELD_PROPERTY(Output, VARIANT_BOOL, Output, Low16)
MARKTEXT_FIELD_PROPERTY(RotateAngle, double, RotateAngle, AsIs)
MARKTEXT_FIELD_PROPERTY(IsArray, VARIANT_BOOL, IsArray, Low16)
MARKTEXT_FIELD_PROPERTY(RowOffset, double, RowOffset, AsIs)
MARKTEXT_FIELD_PROPERTY(ColumnOffset, double, ColumnOffset, AsIs)
MARKTEXT_FIELD_PROPERTY(bFill, VARIANT_BOOL, bFill, Low16)
MARKTEXT_FIELD_PROPERTY(FillMode, LONG, FillMode, AsIs)
MARKTEXT_FIELD_PROPERTY(FillAngle, double, FillAngle, AsIs)
MARKTEXT_FIELD_PROPERTY(FillGap, double, FillGap, AsIs)
#undef MARKTEXT_FIELD_PROPERTY

HRESULT CheckMarkTextArray(UxDbMarkText& text, std::int32_t rows, std::int32_t columns) {
    // Without an application the map stays null and the check is made all the same. The proposed
    // counts are passed as arguments and not stored first, so a refusal leaves the text as it was.
    com::ComPtr<IUxMap> map;
    if (text.Application()) text.Application()->GetMap(map.Put());
    std::string reason;
    if (ux::ArrayChangeTaken(map.Get(), {static_cast<IUxDbEntity*>(&text), true, rows, columns}, LibraryString,
                             &reason))
        return S_OK;
    com::SetErrorDescription(reason, "Marrowby.UxDbMarkText");
    return E_INVALIDARG;
}

namespace {

// The refusals' texts of the library: a row count, a column count.
constexpr int kMarkTextNoRowsText = 1007;
constexpr int kMarkTextNoColumnsText = 1008;

// The count is filled into the library's message, which becomes the COM error description that
// goes with E_INVALIDARG.
HRESULT RefuseMarkTextCount(int text, std::int32_t count) {
    com::SetErrorDescription(ux::FilledText(LibraryString(text), {std::to_string(count)}), "Marrowby.UxDbMarkText");
    return E_INVALIDARG;
}

}  // namespace

// A count is taken from 1 up to what keeps the array within the copies that are made of it, and
// any count that asks for no more copies than the text holds (CheckMarkTextArray).
//
// Unlike the other plain properties, which store what they are given, a count below 1 is
// refused: an array of no rows would draw and output nothing while the text still stands there,
// and the operator is better told than shown a text that has quietly gone from the output.
HRESULT UxDbMarkText::get_Row(LONG* pVal) { return Get<LONG>(Row, pVal); }
HRESULT UxDbMarkText::get_Column(LONG* pVal) { return Get<LONG>(Column, pVal); }

// The new count is judged together with the present Column, so the order of two changes matters.
// Going from 1 row and 100 columns to 100 rows and 1 column, setting Row first asks for 100 × 100
// copies; setting Column first never asks for more than 100.
HRESULT UxDbMarkText::put_Row(LONG newVal) {
    if (newVal < 1) return RefuseMarkTextCount(kMarkTextNoRowsText, newVal);
    if (const HRESULT refused = CheckMarkTextArray(*this, newVal, Column); FAILED(refused)) return refused;
    Row = newVal;
    return S_OK;
}

// Judged against the present Row, in the same way as put_Row; Column keeps its old value when the
// count is refused.
HRESULT UxDbMarkText::put_Column(LONG newVal) {
    if (newVal < 1) return RefuseMarkTextCount(kMarkTextNoColumnsText, newVal);
    if (const HRESULT refused = CheckMarkTextArray(*this, Row, newVal); FAILED(refused)) return refused;
    Column = newVal;
    return S_OK;
}

HRESULT UxDbMarkText::get_OutEdge(VARIANT_BOOL* pVal) {
    return Get<VARIANT_BOOL>(OutEdge ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}

HRESULT UxDbMarkText::put_OutEdge(VARIANT_BOOL newVal) {
    // Only VARIANT_TRUE, which is -1, switches the edge on; any other value, 1 included, stores 0.
    OutEdge = newVal == VARIANT_TRUE ? 1 : 0;
    return S_OK;
}

// The two OffsetCW properties hold nothing: they read as 0 and accept any value without keeping
// it.
HRESULT UxDbMarkText::get_OffsetCWRow(double* pVal) { return Get(0.0, pVal); }
HRESULT UxDbMarkText::put_OffsetCWRow(double) { return S_OK; }
HRESULT UxDbMarkText::get_OffsetCWCol(double* pVal) { return Get(0.0, pVal); }
HRESULT UxDbMarkText::put_OffsetCWCol(double) { return S_OK; }

// ---- Drawing -------------------------------------------------------------------------------------

void UxDbMarkText::DrawOutlines(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) {
    if (bFill == 0) {
        // The cache answers for this display with pieces that are each either a polyline or a
        // single curve. A null answer falls through to the loop below, which draws the same sets
        // curve by curve.
        if (const auto* pieces = drawCache_.For(display, charOutlines_)) {
            for (const OutlineDrawCache::Piece& piece : *pieces) {
                if (piece.polyline)
                    Call(display, &IDisplay::DrawPolyline, piece.polyline.Get(), symbol, nullptr, xOffset, yOffset);
                else
                    Call(display, &IDisplay::Draw, piece.curve.Get(), symbol, nullptr, xOffset, yOffset);
            }
            return;
        }
    }
    for (const auto& set : charOutlines_) {
        if (!set) continue;
        // A filled character goes out as its whole set in one call, so the display receives all
        // its contours together.
        if (bFill != 0) {
            Call(display, &IDisplay::DrawPolygon, set.Get(), symbol, xOffset, yOffset);
            continue;
        }
        const LONG count = CurveCount(set.Get());
        for (LONG i = 0; i < count; ++i)
            if (const auto curve = CurveAt(set.Get(), i))
                Call(display, &IDisplay::Draw, curve.Get(), symbol, nullptr, xOffset, yOffset);
    }
}

// The frame of a text without outlines, so that it stays visible and selectable: the ellipse
// with the disable symbol, or the rectangle dashed in that symbol's fill colour.
void UxDbMarkText::DrawFrame(IDisplay* display) const {
    const com::ComPtr<IUxGeEntity2d> frame = CurrentFrame();
    if (!frame) return;
    com::ComPtr<IUxSymbol> disable;
    Call(display, &IDisplay::GetDisableSymbol, disable.Put());
    Call(display, &IDisplay::Draw, frame.Get(), disable.Get(), nullptr, 0.0, 0.0);
    if (settings_.bEllipse != 0) {
        Call(display, &IDisplay::Draw, frame.Get(), disable.Get(), nullptr, 0.0, 0.0);
        return;
    }
    // Without a disable symbol the colour stays 0, which is black as an OLE_COLOR.
    OLE_COLOR colour = 0;
    if (disable) Call(disable, &IUxSymbol::get_FillColor, &colour);
    const auto dashed = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    Call(dashed, &IUxSymbol::put_LineColor, colour);
    Call(dashed, &IUxSymbol::put_LineType, SymLS_DASH);
    Call(display, &IDisplay::Draw, frame.Get(), dashed.Get(), nullptr, 0.0, 0.0);
}

void UxDbMarkText::DrawArrayCopies(IDisplay* display, double xOffset, double yOffset) {
    if (IsArray == 0) return;
    const std::optional<Box> bound = GetOutlineBound(false);
    // The spacing of the copies is measured from this bound, so a text that has none gets no
    // copies.
    if (!bound) return;
    com::ComPtr<IUxSymbol> symbol;
    Call(display, &IDisplay::GetSimpleArraySymbol, symbol.Put());
    // Past the bound of copies, whatever counts the text holds, the array shows as its outline.
    const ux::ArrayCopies copies = ux::ArrayCopiesDrawn(display, Row, Column);
    if (copies.outlined) return ux::DrawArrayOutline(display, static_cast<IUxDbEntity*>(this), xOffset, yOffset);
    // Copy (i, j) stands i steps along x and j along y, a step being the size of the bound plus
    // the gap. With a width of 10 and a ColumnOffset of 2, the columns after the first are shifted
    // by 12, 24 and so on. Copy (0, 0) is left out because DrawWith has already drawn it with the
    // text's own symbol.
    for (std::int32_t i = 0; i < copies.columns; ++i) {
        for (std::int32_t j = 0; j < copies.rows; ++j) {
            if (i == 0 && j == 0) continue;
            DrawOutlines(display, symbol.Get(), xOffset + (bound->Width() + ColumnOffset) * i,
                         yOffset + (bound->Height() + RowOffset) * j);
        }
    }
}

HRESULT UxDbMarkText::DrawWith(IDisplay* display, IUxSymbol* given, bool selected, double xOffset, double yOffset) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxSymbol> symbol(given);
        // A given symbol wins over the layer's; `selected` chooses between the layer's two symbols
        // only when none is given. With neither, nothing is drawn and the call still succeeds.
        if (!symbol && layer_) Call(layer_, selected ? &IUxLayer::get_SelSymbol : &IUxLayer::get_Symbol, symbol.Put());
        if (!symbol) return S_OK;
        // A text that is not output shows in the disable symbol, which replaces even a given one.
        // The pointer is emptied first, so the old symbol is let go before Put hands out its
        // address.
        if (Output == 0) {
            symbol = nullptr;
            Call(display, &IDisplay::GetDisableSymbol, symbol.Put());
        }
        // The frame is drawn first, so the outlines lie over it where they meet.
        if (selected || noOutlines_ != 0) DrawFrame(display);
        DrawOutlines(display, symbol.Get(), xOffset, yOffset);
        DrawArrayCopies(display, xOffset, yOffset);
        return S_OK;
    });
}

HRESULT UxDbMarkText::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSym, false, xOffset, yOffset);
}

HRESULT UxDbMarkText::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSymbol, true, xOffset, yOffset);
}

HRESULT UxDbMarkText::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) { return E_NOTIMPL; }

// ---- Bounds --------------------------------------------------------------------------------------

HRESULT UxDbMarkText::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    return com::GuardCall([&] {
        const std::optional<Box> bound = GetOutlineBound(false);
        // The kept bound is replaced on every call and becomes null when the text has none, so it
        // does not outlast the outlines it was measured from.
        lastBound_ = bound ? NewBound(*bound) : nullptr;
        return HandOutBound(bound, pRes);
    });
}

HRESULT UxDbMarkText::GetExtension(IUxGeBound2d** pBound) {
    if (!pBound) return E_POINTER;
    return com::GuardCall([&] {
        std::optional<Box> bound = GetOutlineBound(true);
        // Either part may be missing: Unite ignores an absent array bound, and takes it alone when
        // there is no outline bound.
        Unite(bound, ComputeArrayBound());
        return HandOutBound(bound, pBound);
    });
}

HRESULT UxDbMarkText::GetArrayBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    return com::GuardCall([&] {
        const std::optional<Box> bound = ComputeArrayBound();
        lastArrayBound_ = bound ? NewBound(*bound) : nullptr;
        return HandOutBound(bound, pRes);
    });
}

// ---- Transforms ----------------------------------------------------------------------------------

void UxDbMarkText::ApplyToFrameAndCurves(const MarkTransform& record) {
    // A mirrored frame would turn the text's box inside out; the frame keeps its sense.
    if (record.kind != MarkTransform::kMirror)
        if (const auto frame = CurrentFrame()) Apply(record, frame.Get());
    ForEachCurve([&](IUxGeEntity2d* curve) { Apply(record, curve); });
    // The cached pieces were made from the curves as they stood before, so without this the next
    // unfilled draw could show the text in its old place.
    drawCache_.Forget();
}

void UxDbMarkText::Record(MarkTransform record) {
    // Applied before it is stored: if a core call raises here, the history does not receive the
    // record.
    ApplyToFrameAndCurves(record);
    // Moves in a row are one move: dragging a text makes hundreds, and each would lengthen every
    // later regeneration and the stored record.
    if (record.kind == MarkTransform::kMove && !transformHistory_.empty() &&
        transformHistory_.back().kind == MarkTransform::kMove) {
        // Only direct neighbours merge: moves by (1, 2) and (3, -1) become one by (4, 1). A
        // rotation between two moves keeps them apart, because the result depends on the order of
        // the steps.
        transformHistory_.back().first += record.first;
        transformHistory_.back().second += record.second;
        return;
    }
    transformHistory_.push_back(std::move(record));
}

HRESULT UxDbMarkText::Move(double xOffset, double yOffset) {
    return com::GuardCall([&] {
        Record({MarkTransform::kMove, xOffset, yOffset, nullptr, nullptr});
        return S_OK;
    });
}

HRESULT UxDbMarkText::Rotate(IUxGePoint2d* pPt, double degrees) {
    if (!pPt) return E_POINTER;
    return com::GuardCall([&] {
        // The angle comes in degrees and is stored in radians, the unit in which the record is
        // applied: 90 becomes about 1.5708. RotateAngle is left alone, as the turn lives in the
        // history.
        Record({MarkTransform::kRotate, degrees * kRadiansPerDegree, 0.0, CopyOf(pPt), nullptr});
        return S_OK;
    });
}

HRESULT UxDbMarkText::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return E_POINTER;
    return com::GuardCall([&] {
        // The y factor lives in Height, the x factor in the history.
        const MarkTransform record{MarkTransform::kScale, xScale, yScale, CopyOf(pPt), nullptr};
        // Record cannot be used here, because what is applied now differs from what is stored.
        // Scaling a text of Height 5 by 2 and 3 changes the curves by both factors at once, stores
        // the factors 2 and 1, and sets Height to 15. Storing the 3 as well would stretch the text
        // twice at the next regeneration, once through Height and once through the history.
        ApplyToFrameAndCurves(record);
        transformHistory_.push_back({MarkTransform::kScale, xScale, 1.0, record.point, nullptr});
        settings_.Height *= yScale;
        TellBar("TEXTCONTEXT", "HEIGHT", shell::FormatFixed(settings_.Height, 4));
        return S_OK;
    });
}

HRESULT UxDbMarkText::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine) return E_POINTER;
    return com::GuardCall([&] {
        Record({MarkTransform::kMirror, 0.0, 0.0, nullptr, CopyOf(pMirrorLine)});
        return S_OK;
    });
}

// Does nothing while no attribute bar is attached. A failing bar call raises, so callers need a
// GuardCall around them, as Scale and Next have.
void UxDbMarkText::TellBar(const char* page, const char* code, const std::string& value) const {
    if (!editManager_) return;
    Call(editManager_, &IUxAttribEditManager::SetAttribValue, com::Bstr::FromUtf8(page).Get(),
         com::Bstr::FromUtf8(code).Get(), com::Bstr::FromUtf8(value).Get());
}

// ---- Queries -------------------------------------------------------------------------------------

HRESULT UxDbMarkText::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        const auto tolerance = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
        Call(tolerance, &IUxGeTol::put_equalPoint, tol);
        const auto test = [&](IUxGeEntity2d* entity) {
            // After the first hit the remaining curves are passed over without asking the core.
            if (*pRes) return;
            VARIANT_BOOL on = VARIANT_FALSE;
            Call(entity, &IUxGeEntity2d::isOn, pHitPt, tolerance.Get(), &on);
            if (on) *pRes = VARIANT_TRUE;
        };
        // A text whose outlines are all empty has no curve to hit, so its frame stands in for them
        // and it can still be picked.
        if (AllOutlinesEmpty() != 0) {
            if (const auto frame = CurrentFrame()) test(frame.Get());
            return S_OK;
        }
        ForEachCurve(test);
        return S_OK;
    });
}

HRESULT UxDbMarkText::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
        // Each curve is tested by itself against the rectangle, and the first that meets it
        // settles the answer.
        ForEachCurve([&](IUxGeEntity2d* curve) {
            if (*pRes) return;
            VARIANT_BOOL meets = VARIANT_FALSE;
            Call(topo, &ITopo::GetIsIntersectBound, QueryCore<IUxGeCurve2d>(com::ComPtr<IUxGeEntity2d>(curve)).Get(),
                 pBound, &meets);
            if (meets) *pRes = VARIANT_TRUE;
        });
        return S_OK;
    });
}

HRESULT UxDbMarkText::Convert2BaseEntity(ISet** pSet) {
    if (!pSet) return E_POINTER;
    *pSet = nullptr;
    return com::GuardCall([&] {
        *pSet = CloneOutlines().Detach();
        return S_OK;
    });
}

HRESULT UxDbMarkText::Next(VARIANT nIndex, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0;
    return com::GuardCall([&] {
        bool moved = true;
        // A value of -1 restarts the variable text and counts as moved. Any other value advances
        // it once, and a zero from Advance leaves the result false and the outlines as they are.
        if (nIndex.lVal == -1)
            variableText_.Restart();
        else
            moved = variableText_.Advance() != 0;
        if (moved) {
            *pRes = 1;
            std::string text, number;
            // Asked after the step, so the bar is given the new number before the outlines are
            // rebuilt. Only the number is used here; the text is an output that the call also
            // fills.
            variableText_.GetText(text, number);
            TellBar("VARIANTTEXTPAGE", "NUMBER", number);
            Regenerate();
        }
        // The map is told of a geometry change whether or not the text advanced.
        if (application_) {
            com::ComPtr<IUxMap> map;
            Call(application_, &IZvApplication::GetMap, map.Put());
            Call(map, &IUxMap::put_MapChangeType, ChangeType_ModifyGeo);
        }
        return S_OK;
    });
}

HRESULT UxDbMarkText::ShowProperty(IZvApplication* pRefApp) {
    application_ = pRefApp;
    // The application is stored before this return, so it is known in both cases; the modal sheet
    // opens only when no bar is attached.
    if (editManager_) return S_OK;  // the bar edits the text
    return com::GuardCall([&] {
        // Filling is switched off before the sheet opens, so DrawOutlines takes its unfilled path
        // unless bFill is set again.
        bFill = 0;
        CTextPropertySheet sheet(*this);
        sheet.DoModal();
        return S_OK;
    });
}

HRESULT UxDbMarkText::HideProperty() { return S_OK; }

HRESULT UxDbMarkText::Exit() {
    ClearContent();
    return S_OK;
}

// The history has to go together with the lines and frames it belongs to; left behind, its moves
// and scalings would be replayed on whatever content is laid out next.
void UxDbMarkText::ClearContent() {
    variableText_.ClearLists();
    rectFrame_ = nullptr;
    ellipseFrame_ = nullptr;
    frameCenter_ = nullptr;
    textLines_.clear();
    transformHistory_.clear();
    charPlacements_.clear();
    application_ = nullptr;
}

}  // namespace marrowby
