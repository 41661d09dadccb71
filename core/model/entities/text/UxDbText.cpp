/*
 * A text entity that keeps character items on an anchor, a point or a curve, and derives from them
 * the outlines and boxes used for drawing, bounds, hit tests and conversion to curves. Changes to
 * the content mark the layout as outdated, and the operations that need current outlines lay the
 * text out first. Move shifts a current layout, while Rotate, Scale and mirror change the anchor
 * and lay out again. Copying and reading collect a separate Content, which Adopt takes over in one
 * step after success. Write and ReadContent must keep the same field order.
 */
#include "core/model/entities/text/UxDbText.h"

#include <array>
#include <functional>
#include <numbers>

#include "core/base/StoredValues.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/Topo.h"
#include "core/geometry/UxGeTol.h"
#include "core/model/document/ExternAttrib.h"
#include "core/model/entities/EntityOwnedState.h"
#include "core/model/entities/text/UxCharItem.h"

namespace ux {

namespace {

using Curves = std::vector<com::ComPtr<IUxGeCurve2d>>;

constexpr char kTextSource[] = "Ux.UxDbText";

// Records why a call failed for the caller to show, and gives the failure back.
HRESULT Refuse(HRESULT hr, std::string_view why, REFIID interfaceId) {
    // Setting the description next to the return keeps the text and the failure code together, so
    // call sites can return the result directly.
    com::SetErrorDescription(why, kTextSource, interfaceId);
    return hr;
}

// The smallest stored character item: code, parameter, line-break mark, style flag and end mark.
constexpr uint32_t kMinCharItemBytes = kMinI4Bytes + kMinR8Bytes + (2 + 2) + kMinI4Bytes + (2 + 1);

bool HasRecord(IUnknown* object) { return static_cast<bool>(com::ComPtr<IUnknown>(object).As<IPersistObject>()); }

HRESULT WriteRecordOf(IUnknown* object, IStream* stream) {
    const auto persist = com::ComPtr<IUnknown>(object).As<IPersistObject>();
    // The record is asked for through IUnknown, so one helper serves anchors, characters and
    // attributes. An object without a record gives E_NOINTERFACE rather than a silent gap in the
    // stream.
    return persist ? persist->Write(stream) : E_NOINTERFACE;
}

HRESULT ReadRecordInto(IUnknown* object, IStream* stream, LONG version) {
    const auto persist = com::ComPtr<IUnknown>(object).As<IPersistObject>();
    return persist ? persist->Read(stream, version) : E_NOINTERFACE;
}

// A text record recreates its anchor from the type code, which every geometry class of the library
// but the NURBS curve can be made from.
bool IsStorableAnchor(IUxGeEntity2d* geometry) {
    UXGEOTYPE type = UxPointEnt2dType;
    if (FAILED(geometry->get_type(&type))) return false;
    // The range test relies on the order of the type codes: a new geometry kind outside these two
    // ends is refused until the range is widened, and one inside them must be creatable from its
    // code.
    return type >= UxPointEnt2dType && type <= UxEnvelopeType && type != UxNurbCurve2dType && HasRecord(geometry);
}

// The plain entity values of any entity, read through its interface.
HRESULT ReadCommonState(IUxDbEntity* entity, EntityCommonState* state) {
    HRESULT hr = S_OK;
    // After the first failure the remaining getters are skipped and that failure is returned. The
    // values read up to then stay in the state, so the caller must discard it when the call fails.
    const auto read = [&](auto getter, auto* field) {
        if (SUCCEEDED(hr)) hr = (entity->*getter)(field);
    };
    read(&IUxDbEntity::get_AlignPosition, &state->alignPosition);
    read(&IUxDbEntity::get_LockScale, &state->lockScale);
    read(&IUxDbEntity::get_Output, &state->output);
    read(&IUxDbEntity::get_RotateAngle, &state->rotateAngle);
    read(&IUxDbEntity::get_IsArray, &state->isArray);
    read(&IUxDbEntity::get_Row, &state->rows);
    read(&IUxDbEntity::get_Column, &state->columns);
    read(&IUxDbEntity::get_RowOffset, &state->rowOffset);
    read(&IUxDbEntity::get_ColumnOffset, &state->columnOffset);
    read(&IUxDbEntity::get_bFill, &state->fill);
    read(&IUxDbEntity::get_FillMode, &state->fillMode);
    read(&IUxDbEntity::get_FillAngle, &state->fillAngle);
    read(&IUxDbEntity::get_FillGap, &state->fillGap);
    read(&IUxDbEntity::get_OutEdge, &state->outEdge);
    read(&IUxDbEntity::get_OffsetCWRow, &state->offsetCWRow);
    read(&IUxDbEntity::get_OffsetCWCol, &state->offsetCWCol);
    return hr;
}

// Adds the curves to the set: the curves themselves, or copies that the caller may change freely.
HRESULT AddCurves(ISet* set, const Curves& curves, bool copies) {
    for (const auto& curve : curves) {
        com::ComPtr<IUxGeCurve2d> entry = curve;
        // Handing out the laid-out curves themselves would let a caller who moves one change the
        // text's own layout.
        if (copies) {
            const HRESULT hr = CopyByClone(curve.Get(), &entry);
            if (FAILED(hr)) return hr;
        }
        const HRESULT hr = set->Add(entry.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The later blocks of the record, each announced by a UI1 0; older writers stop after any of them.
void ReadLaterBlocks(RecordReader& reader, EntityCommonState& s) {
    // The order of the blocks and of the values in them must match Write. Neighbouring values of
    // the same type, such as columnOffset and rowOffset, would change places unnoticed if only one
    // side were reordered.
    const std::array<std::function<void()>, 3> blocks = {
        [&] {
            reader.Flag(s.output).I4(s.reserved).I2(s.alignPosition).Flag(s.lockScale).Flag(s.fill).I4(s.fillMode);
            reader.Flag(s.isArray).I4(s.rows).I4(s.columns).R8(s.columnOffset).R8(s.rowOffset);
        },
        [&] { reader.R8(s.fillAngle).R8(s.fillGap).Flag(s.outEdge); },
        [&] { reader.R8(s.offsetCWRow).R8(s.offsetCWCol); },
    };
    for (const auto& block : blocks) {
        // A record that stops early leaves the remaining values as the caller set them: without
        // the second block, fillGap keeps the 1.0 from ConstructionState.
        if (!reader.MoreBlocks()) return;
        block();
    }
    // Reached only when all three blocks were read, since the early return above covers the
    // shorter records.
    reader.End();
}

}  // namespace

UxDbText::UxDbText() {
    state_ = SharedValues<EntityCommonState>::SharedDefaults([] { return ConstructionState(); });
}

EntityCommonState UxDbText::ConstructionState() {
    EntityCommonState state;
    // Both a new text and ReadContent start from this state, so a record that lacks the fill block
    // ends up with the same gap as a new text.
    state.fillGap = 1.0;
    return state;
}

HRESULT UxDbText::FinalConstruct() {
    return com::GuardCall([&] {
        // A new text starts with a point as its anchor, so it can be laid out and stored before a
        // geometry is assigned.
        geometry_ = CreateGeometryByType(UxPointEnt2dType);
        const auto attributes = com::MakeObject<ExternAttrib>();
        if (!geometry_ || !attributes) return E_OUTOFMEMORY;
        attributes_ = com::ComPtr<IExternAttrib>(attributes.Get());
        return S_OK;
    });
}

void UxDbText::Adopt(Content content) {
    placement_ = content.placement;
    // Counts from a record or another text arrive here without passing through a setter, so they
    // are clamped at this point.
    content.state.rows = ClampArrayCount(content.state.rows);
    content.state.columns = ClampArrayCount(content.state.columns);
    state_ = content.state;
    geometry_ = std::move(content.geometry);
    characters_ = std::move(content.characters);
    attributes_ = std::move(content.attributes);
    // The old outlines stay in laidOut_ until the next layout; the mark is what keeps them from
    // being used as current.
    Mark();
}

// --- IUxDbText: placement

HRESULT UxDbText::get_TextAngle(double* pVal) { return Get(placement_.textAngle, pVal); }

HRESULT UxDbText::put_TextAngle(double newVal) {
    placement_.textAngle = newVal;
    Mark();
    return S_OK;
}

HRESULT UxDbText::get_AlongTangent(VARIANT_BOOL* pVal) { return Get(placement_.alongTangent, pVal); }

HRESULT UxDbText::put_AlongTangent(VARIANT_BOOL newVal) {
    placement_.alongTangent = newVal;
    Mark();
    return S_OK;
}

HRESULT UxDbText::get_NormalShift(double* pVal) { return Get(placement_.normalShift, pVal); }

HRESULT UxDbText::put_NormalShift(double newVal) {
    placement_.normalShift = newVal;
    Mark();
    return S_OK;
}

HRESULT UxDbText::get_Position(UxEnvelopePosition* pVal) { return Get(placement_.position, pVal); }
HRESULT UxDbText::put_Position(UxEnvelopePosition newVal) { return Put(placement_.position, newVal); }
HRESULT UxDbText::get_bHorizonMode(VARIANT_BOOL* pVal) { return Get(placement_.horizonMode, pVal); }
HRESULT UxDbText::put_bHorizonMode(VARIANT_BOOL newVal) { return Put(placement_.horizonMode, newVal); }

// --- IUxDbText: characters

HRESULT UxDbText::Add(IUxCharItem* pItem) { return InsertAt(static_cast<LONG>(characters_.size()), pItem); }

HRESULT UxDbText::InsertAt(LONG nIndex, IUxCharItem* pItem) {
    // Whatever was passed must really be a character item: it is asked, not trusted.
    auto item = com::ComPtr<IUnknown>(pItem).As<IUxCharItem>();
    // Null and foreign objects are ignored with success, so the list holds no empty entries from
    // this call.
    if (!item) return S_OK;
    return com::GuardCall([&] {
        const LONG count = static_cast<LONG>(characters_.size());
        // Out-of-range positions are pulled to the nearest end. With three characters, -1 inserts
        // at 0, 1 inserts at 1, and 7 appends at 3.
        const LONG at = nIndex <= 0 ? 0 : (nIndex < count ? nIndex : count);
        characters_.insert(characters_.begin() + at, std::move(item));
        Mark();
        return S_OK;
    });
}

HRESULT UxDbText::RemoveAt(LONG nIndex) {
    // An index outside the list is no error: nothing is removed and the layout is not marked.
    if (!IsIndexIn(nIndex, characters_.size())) return S_OK;
    characters_.erase(characters_.begin() + nIndex);
    Mark();
    return S_OK;
}

HRESULT UxDbText::RemoveAll() {
    characters_.clear();
    Mark();
    return S_OK;
}

HRESULT UxDbText::GetItemCount(LONG* pVal) { return Get(static_cast<LONG>(characters_.size()), pVal); }

HRESULT UxDbText::GetAt(LONG nIndex, IUxCharItem** pResItem) {
    if (!pResItem) return E_POINTER;
    *pResItem = nullptr;
    // An index outside the list succeeds with a null item, so callers have to test the pointer as
    // well as the result.
    if (!IsIndexIn(nIndex, characters_.size())) return S_OK;
    return characters_[nIndex].CopyTo(pResItem);
}

// --- IUxDbText: layout

HRESULT UxDbText::Refresh() {
    // Lays out whether or not the text is marked. That makes it the way to pick up a change made
    // directly on a UxCharItem or its style, because their setters do not mark the text that holds
    // them.
    return com::GuardCall([&] {
        text::TextLayoutInput input;
        input.anchor = geometry_;
        // Copies the list of pointers, not the items, so the layout sees the current state of each
        // character.
        input.characters = characters_;
        input.alongTangent = placement_.alongTangent != VARIANT_FALSE;
        input.normalShift = placement_.normalShift;
        input.rotateAngle = state_->rotateAngle;
        // The layout is built in a local, so a failure keeps both the previous outlines and the
        // mark, and a later use tries again.
        std::vector<text::LaidOutCharacter> laidOut;
        const HRESULT hr = text::LayOutText(input, &laidOut);
        if (FAILED(hr)) return hr;
        laidOut_ = std::move(laidOut);
        layoutNeeded_ = false;
        return S_OK;
    });
}

HRESULT UxDbText::Convert2Curves(ISet** pSetCurves) {
    if (!pSetCurves) return E_POINTER;
    *pSetCurves = nullptr;
    return com::GuardCall([&] {
        HRESULT hr = LayOutIfMarked();
        if (FAILED(hr)) return hr;
        const auto set = CreateSetObject();
        if (!set) return E_OUTOFMEMORY;
        for (const auto& character : laidOut_) {
            // Copies are put into the set, so the caller may change them without touching the
            // layout. The set reaches the caller only when every curve was added.
            hr = AddCurves(set.Get(), character.outlines, true);
            if (FAILED(hr)) return hr;
        }
        return set.CopyTo(pSetCurves);
    });
}

HRESULT UxDbText::GetItemBound(LONG nIndex, IUxGePolyline2d** pBound) {
    if (!pBound) return E_POINTER;
    *pBound = nullptr;
    // Answers from the last finished layout and does not start a new one. Before the first layout,
    // or for an index beyond it, the result is null with success.
    if (!IsIndexIn(nIndex, laidOut_.size())) return S_OK;
    return laidOut_[nIndex].box.CopyTo(pBound);
}

HRESULT UxDbText::GetItemOutlines(LONG nIndex, ISet** pSet) {
    if (!pSet) return E_POINTER;
    *pSet = nullptr;
    return com::GuardCall([&] {
        HRESULT hr = LayOutIfMarked();
        // The index is tested only after the layout, whose size it is compared with. An index
        // outside it returns the layout's success with a null set.
        if (FAILED(hr) || !IsIndexIn(nIndex, laidOut_.size())) return hr;
        const auto set = CreateSetObject();
        if (!set) return E_OUTOFMEMORY;
        hr = AddCurves(set.Get(), laidOut_[nIndex].outlines, true);
        return SUCCEEDED(hr) ? set.CopyTo(pSet) : hr;
    });
}

// --- IUxDbEntity

HRESULT UxDbText::get_type(UXDBTYPE* pVal) { return Get(UxDbTextType, pVal); }

HRESULT UxDbText::get_Geometry(IUxGeEntity2d** pVal) { return geometry_.CopyTo(pVal); }

HRESULT UxDbText::put_Geometry(IUxGeEntity2d* newVal) {
    // Null leaves the present anchor in place, so this setter cannot take the anchor away from a
    // text.
    if (!newVal) return S_OK;
    return com::GuardCall([&] {
        // Refused here and not first in Write, so a text does not take on an anchor that would
        // later make it impossible to save.
        if (!IsStorableAnchor(newVal)) {
            return Refuse(E_INVALIDARG, "A text cannot be anchored on a geometry that its record cannot store.",
                          IID_IUxDbEntity);
        }
        // The geometry is shared, not copied: moving or rotating the text changes the object the
        // caller passed in, and a change the caller makes to it does not mark the text.
        geometry_ = com::ComPtr<IUxGeEntity2d>(newVal);
        Mark();
        return S_OK;
    });
}

HRESULT UxDbText::put_RotateAngle(double newVal) {
    // The layout reads this angle, so the present outlines are outdated once it changes.
    state_.Edit().rotateAngle = newVal;
    Mark();
    return S_OK;
}

HRESULT UxDbText::OwnBound(com::ComPtr<IUxGeBound2d>* bound) {
    *bound = nullptr;
    HRESULT hr = LayOutIfMarked();
    // Without an anchor the call succeeds with a null bound, so callers check the pointer as well
    // as the result.
    if (FAILED(hr) || !geometry_) return hr;
    com::ComPtr<IUxGeBound2d> all;
    // The bound starts from the anchor and is then widened by the outlines. A text whose
    // characters have no outlines is therefore as large as its anchor alone; the character boxes
    // do not count.
    hr = geometry_->boundBlock(all.Put());
    if (FAILED(hr) || !all) return hr;
    ForEachOutline([&](IUxGeCurve2d* curve) {
        com::ComPtr<IUxGeBound2d> part;
        // The failure is assigned inside the condition. Once one step fails, the test at the front
        // skips the remaining curves and the first failure is returned.
        if (SUCCEEDED(hr) && SUCCEEDED(hr = curve->boundBlock(part.Put())) && part) hr = all->UnionBound(part.Get());
    });
    if (SUCCEEDED(hr)) *bound = std::move(all);
    return hr;
}

HRESULT UxDbText::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeBound2d> bound;
        const HRESULT hr = OwnBound(&bound);
        // Detach passes the reference on to the caller, who then owns it.
        if (SUCCEEDED(hr)) *pRes = bound.Detach();
        return hr;
    });
}

HRESULT UxDbText::GetExtension(IUxGeBound2d** pBound) { return GetArrayBound(pBound); }

// A base curve is shown dotted under its characters; the symbol's own line type is put back.
void UxDbText::DrawBaseCurve(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset) const {
    UXGEOTYPE type = UxPointEnt2dType;
    // A point anchor has no line to show, so straight text stops here.
    if (FAILED(geometry_->get_type(&type)) || type == UxPointEnt2dType) return;
    SymbolLineType lineType = SymLS_SOLID;
    // If the line type cannot be read it could not be put back afterwards, so the curve is left
    // undrawn and the symbol untouched.
    if (FAILED(symbol->get_LineType(&lineType))) return;
    symbol->put_LineType(SymLS_DOT);
    // The result of drawing is not acted on, so that the line type is restored in either case.
    display->Draw(geometry_.Get(), symbol, nullptr, xOffset, yOffset);
    symbol->put_LineType(lineType);
}

HRESULT UxDbText::DrawText(IDisplay* display, IUxSymbol* given, double xOffset, double yOffset, bool selected) {
    if (!display) return S_OK;
    const auto symbol = SymbolFor(display, given, selected);
    // A text without characters draws nothing at all, its base curve included.
    if (!symbol || !geometry_ || characters_.empty()) return S_OK;
    return com::GuardCall([&] {
        // The layout has to be current before the outline drawing is built from it below.
        HRESULT hr = LayOutIfMarked();
        if (FAILED(hr)) return hr;
        const text::GlyphOutlineDrawing outlines(laidOut_, state_->fillMode != 0);
        outlines.Draw(display, symbol.Get(), xOffset, yOffset);
        if (state_->isArray) {
            // The size handed to the array step is that of a single text, taken from its own bound
            // and not from the bound of the whole array.
            com::ComPtr<IUxGeBound2d> bound;
            hr = OwnBound(&bound);
            if (FAILED(hr) || !bound) return hr;
            double width = 0.0, height = 0.0;
            bound->GetWidth(&width);
            bound->GetHeight(&height);
            const auto copySymbol = ArrayCopySymbol(display);
            // Copies are drawn shifted from the same outlines, so the text is laid out once
            // however many there are. If the helper returns false, the outline of the array is
            // drawn.
            if (!ForEachArrayCopy(display, state_, width, height, [&](double dx, double dy) {
                    outlines.Draw(display, copySymbol.Get(), xOffset + dx, yOffset + dy);
                }))
                DrawArrayOutline(display, this, xOffset, yOffset);
        }
        // Drawn last and once, for the text itself and not for its array copies.
        DrawBaseCurve(display, symbol.Get(), xOffset, yOffset);
        return S_OK;
    });
}

HRESULT UxDbText::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawText(pDisplay, pSym, xOffset, yOffset, false);
}

HRESULT UxDbText::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawText(pDisplay, pSymbol, xOffset, yOffset, true);
}

// A laid-out text moves its outlines and boxes along instead of laying them out again.
HRESULT UxDbText::MoveLayout(double xOffset, double yOffset) {
    for (const auto& character : laidOut_) {
        HRESULT hr = S_OK;
        for (const auto& curve : character.outlines) {
            if (SUCCEEDED(hr)) hr = curve->Move(xOffset, yOffset);
        }
        const auto box = character.box.As<IUxGeEntity2d>();
        // Each laid-out character is expected to have a box that can be moved; a character without
        // one ends the move with E_NOINTERFACE.
        if (SUCCEEDED(hr)) hr = box ? box->Move(xOffset, yOffset) : E_NOINTERFACE;
        if (FAILED(hr)) {
            // Part of the layout moved: the next use lays it out afresh.
            Mark();
            return hr;
        }
    }
    return S_OK;
}

HRESULT UxDbText::Move(double xOffset, double yOffset) {
    if (!geometry_) return S_OK;
    return com::GuardCall([&] {
        // The anchor goes first. If it cannot be moved, the layout still fits its old place and
        // nothing else has to be undone.
        const HRESULT hr = geometry_->Move(xOffset, yOffset);
        if (FAILED(hr)) return hr;
        // A current layout is shifted, which saves reading the glyphs again. An outdated one has
        // to be rebuilt and takes its place from the anchor already moved.
        return layoutNeeded_ ? Refresh() : MoveLayout(xOffset, yOffset);
    });
}

HRESULT UxDbText::Rotate(IUxGePoint2d* pPt, double radian) {
    // The angle is in degrees, whatever the argument is called.
    const double degrees = radian;
    if (!pPt || degrees == 0.0 || !geometry_) return S_OK;
    return com::GuardCall([&] {
        // The anchor expects radians: 90 degrees is passed on as 90 * pi / 180, about 1.5708.
        const HRESULT hr = geometry_->Rotate(degrees * std::numbers::pi / 180.0, pPt);
        if (FAILED(hr)) return hr;
        // The turn must be recorded before Refresh, which reads the rotate angle. For a point
        // anchor, turning the geometry moves only the insertion point, and the slant of the
        // letters comes from this angle.
        AddRotation(degrees);
        return Refresh();
    });
}

HRESULT UxDbText::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt || !geometry_) return S_OK;
    return com::GuardCall([&] {
        // Only the anchor is scaled. The character items and their styles stay unchanged, so the
        // new layout uses the same font heights, and a straight text changes its place but not its
        // size.
        const HRESULT hr = geometry_->Scale(pPt, xScale, yScale);
        return SUCCEEDED(hr) ? Refresh() : hr;
    });
}

HRESULT UxDbText::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine || !geometry_) return S_OK;
    return com::GuardCall([&] {
        // The anchor is mirrored and the letters are laid out from it again; the outlines
        // themselves are not flipped.
        const HRESULT hr = geometry_->mirror(pMirrorLine);
        return SUCCEEDED(hr) ? Refresh() : hr;
    });
}

HRESULT UxDbText::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pHitPt) return S_OK;
    return com::GuardCall([&] {
        const HRESULT hr = LayOutIfMarked();
        if (FAILED(hr)) return hr;
        const auto tolerance = com::MakeObject<UxGeTol>();
        if (!tolerance) return E_OUTOFMEMORY;
        // The one tolerance given by the caller serves both for distances between points and for
        // comparing vectors.
        tolerance->put_equalPoint(tol);
        tolerance->put_equalVector(tol);
        bool hit = false;
        // A hit means the point lies on an outline within the tolerance. Neither the character
        // boxes nor a base curve are tested here.
        ForEachOutline([&](IUxGeCurve2d* curve) {
            VARIANT_BOOL on = VARIANT_FALSE;
            // A curve whose test fails counts as not hit and does not end the search. After the
            // first hit the remaining curves are passed over without a test.
            if (!hit && SUCCEEDED(curve->isOn(pHitPt, tolerance.Get(), &on)) && on) hit = true;
        });
        *pRes = ToVariantBool(hit);
        return S_OK;
    });
}

HRESULT UxDbText::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    if (!pBound) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxGeBound2d> own;
        const HRESULT hr = OwnBound(&own);
        VARIANT_BOOL overlaps = VARIANT_FALSE;
        // Comparing the bounds first avoids the curve tests when the rectangles lie apart. In that
        // case the result stays false and the call succeeds.
        if (FAILED(hr) || !own || FAILED(own->IsIntersectRect(pBound, &overlaps)) || !overlaps) return hr;
        const auto topo = com::MakeObject<Topo>();
        if (!topo) return E_OUTOFMEMORY;
        const auto crosses = [&](IUxGeCurve2d* curve) {
            VARIANT_BOOL meets = VARIANT_FALSE;
            return SUCCEEDED(topo->GetIsIntersectBound(curve, pBound, &meets)) && meets;
        };
        UXGEOTYPE type = UxPointEnt2dType;
        const auto baseCurve = geometry_.As<IUxGeCurve2d>();
        // A base curve belongs to the text here, so a rectangle that touches only the curve still
        // meets it. A point anchor is left out.
        bool meets =
            baseCurve && SUCCEEDED(geometry_->get_type(&type)) && type != UxPointEnt2dType && crosses(baseCurve.Get());
        // Once something meets the rectangle, the remaining outlines are no longer tested.
        ForEachOutline([&](IUxGeCurve2d* curve) { meets = meets || crosses(curve); });
        *pRes = ToVariantBool(meets);
        return S_OK;
    });
}

// --- IClone

HRESULT UxDbText::Clone(IClone** pRes) { return CloneEntity(*this, pRes); }

HRESULT UxDbText::CopyContentOf(IUxDbText* source, Content* content) const {
    const auto entity = com::ComPtr<IUxDbText>(source).As<IUxDbEntity>();
    // Everything is read through interfaces, so a text of another class can be the source. Results
    // go into the content alone, and this text is unchanged if a getter fails.
    if (!entity) return E_NOINTERFACE;
    Placement& placement = content->placement;
    HRESULT hr = source->get_TextAngle(&placement.textAngle);
    if (SUCCEEDED(hr)) hr = source->get_AlongTangent(&placement.alongTangent);
    if (SUCCEEDED(hr)) hr = source->get_NormalShift(&placement.normalShift);
    if (SUCCEEDED(hr)) hr = source->get_Position(&placement.position);
    if (SUCCEEDED(hr)) hr = source->get_bHorizonMode(&placement.horizonMode);
    if (SUCCEEDED(hr)) hr = ReadCommonState(entity.Get(), &content->state);
    // No interface exposes the reserved value; a text of this class hands it on.
    if (const auto* ours = dynamic_cast<const UxDbText*>(source)) content->state.reserved = ours->state_->reserved;
    LONG count = 0;
    if (SUCCEEDED(hr)) hr = source->GetItemCount(&count);
    for (LONG i = 0; i < count && SUCCEEDED(hr); ++i) {
        com::ComPtr<IUxCharItem> item, copy;
        hr = source->GetAt(i, item.Put());
        if (SUCCEEDED(hr) && item) hr = CopyByClone(item.Get(), &copy);
        // Empty entries of the source are skipped, so the copy can hold fewer characters than the
        // source reports.
        if (SUCCEEDED(hr) && copy) content->characters.push_back(std::move(copy));
    }
    com::ComPtr<IUxGeEntity2d> geometry;
    if (SUCCEEDED(hr)) hr = entity->get_Geometry(geometry.Put());
    if (SUCCEEDED(hr)) hr = geometry ? CopyByClone(geometry.Get(), &content->geometry) : S_OK;
    // A source without an anchor leaves this text with the one it already has.
    if (SUCCEEDED(hr) && !content->geometry) content->geometry = geometry_;
    com::ComPtr<IExternAttrib> attributes;
    if (SUCCEEDED(hr)) hr = entity->get_UxAttribute(attributes.Put());
    if (SUCCEEDED(hr)) hr = CopyByClone(attributes.Get(), &content->attributes);
    return hr;
}

HRESULT UxDbText::CopyFrom(IUxDbText* source) {
    Content content;
    com::ComPtr<IUxLayer> layer;
    HRESULT hr = CopyContentOf(source, &content);
    // The entity interface is known to exist here, because CopyContentOf fails with E_NOINTERFACE
    // without it. The layer is fetched before anything is adopted, so a failure leaves this text
    // whole.
    if (SUCCEEDED(hr)) hr = com::ComPtr<IUxDbText>(source).As<IUxDbEntity>()->get_Layer(layer.Put());
    if (FAILED(hr)) return hr;
    Adopt(std::move(content));
    // The layer is shared with the source, unlike the characters, the anchor and the attributes,
    // which are cloned where possible.
    layer_ = std::move(layer);
    return S_OK;
}

HRESULT UxDbText::CopyFrom(UxDbText& source) { return CopyFrom(static_cast<IUxDbText*>(&source)); }

HRESULT UxDbText::Clonefrom(IClone* pClone) {
    const auto source = com::ComPtr<IUnknown>(pClone).As<IUxDbText>();
    // Copying a text onto itself does nothing, and a source that is no text is ignored with
    // success.
    if (!source || source.Get() == static_cast<IUxDbText*>(this)) return S_OK;
    return com::GuardCall([&] { return CopyFrom(source.Get()); });
}

// --- IPersistObject

// Everything the record holds must be able to write itself, or nothing is written: a record cut
// short would put every later reader of the stream out of step.
HRESULT UxDbText::WriteCheck() const {
    // An anchor is required, while missing attributes are allowed because the record has a
    // presence mark for them.
    bool storable = geometry_ && HasRecord(geometry_.Get()) && (!attributes_ || HasRecord(attributes_.Get()));
    for (const auto& item : characters_) storable = storable && HasRecord(item.Get());
    if (storable) return S_OK;
    return Refuse(E_NOINTERFACE, "The text holds an object that cannot be stored.", IID_IPersistObject);
}

HRESULT UxDbText::Write(IStream* pStream) {
    return com::GuardCall([&] {
        // The check and the type query both come before the writer is created, so a refusal leaves
        // the stream untouched.
        HRESULT hr = WriteCheck();
        UXGEOTYPE type = UxPointEnt2dType;
        if (SUCCEEDED(hr)) hr = geometry_->get_type(&type);
        if (FAILED(hr)) return hr;
        const auto recordOf = [](IUnknown* object) {
            return [object](IStream* stream) { return WriteRecordOf(object, stream); };
        };
        const EntityCommonState& s = state_;
        RecordWriter writer(pStream);
        writer.R8(placement_.textAngle).R8(s.rotateAngle).R8(placement_.normalShift).Flag(placement_.alongTangent);
        writer.I4(placement_.position).Flag(placement_.horizonMode);
        // The type code precedes the geometry's record, because the reader must create an object
        // of that kind before it can read into it.
        writer.I4(type).Nested(recordOf(geometry_.Get()));
        writer.Count(static_cast<LONG>(characters_.size()));
        for (const auto& item : characters_) writer.Nested(recordOf(item.Get()));
        writer.Presence(attributes_ != nullptr);
        if (attributes_) writer.Nested(recordOf(attributes_.Get()));
        // The values from here on form blocks that older records may lack. A new value belongs in
        // a further block at the end, since inserting it here would shift what existing records
        // hold.
        writer.MoreBlocks().Flag(s.output).I4(s.reserved).I2(s.alignPosition).Flag(s.lockScale).Flag(s.fill);
        writer.I4(s.fillMode).Flag(s.isArray).I4(s.rows).I4(s.columns).R8(s.columnOffset).R8(s.rowOffset);
        writer.MoreBlocks().R8(s.fillAngle).R8(s.fillGap).Flag(s.outEdge);
        writer.MoreBlocks().R8(s.offsetCWRow).R8(s.offsetCWCol);
        writer.End();
        return writer.Result();
    });
}

HRESULT UxDbText::ReadContent(IStream* stream, LONG version, Content* content) const {
    RecordReader reader(stream);
    const auto recordInto = [version](IUnknown* object) {
        return [object, version](IStream* from) { return ReadRecordInto(object, from, version); };
    };
    // The state is preset because a short record does not supply all of it.
    content->state = ConstructionState();
    Placement& placement = content->placement;
    // The position is stored as an I4, so it is read into a LONG and converted to the enumeration
    // afterwards.
    LONG position = placement.position;
    reader.R8(placement.textAngle).R8(content->state.rotateAngle).R8(placement.normalShift);
    reader.Flag(placement.alongTangent).I4(position).Flag(placement.horizonMode);
    placement.position = static_cast<UxEnvelopePosition>(position);

    LONG type = UxPointEnt2dType;
    reader.I4(type);
    // The code is used only if it was really read; otherwise the preset point type would be taken
    // for stored data.
    if (reader.Ok()) {
        content->geometry = CreateGeometryByType(static_cast<UXGEOTYPE>(type));
        // Every anchor a text keeps can be made from its code; any other code is damage.
        if (!content->geometry) {
            reader.Fail(Refuse(STG_E_DOCFILECORRUPT, "The text's record names an anchor of no known kind.",
                               IID_IPersistObject));
        }
    }
    reader.Nested(recordInto(content->geometry.Get()));

    LONG count = 0;
    reader.Count(count, kMinCharItemBytes);
    // The loop ends at the first item that cannot be read, so a wrong count does not keep creating
    // objects from a failed stream.
    for (LONG i = 0; i < count && reader.Ok(); ++i) {
        const auto item = com::MakeObject<UxCharItem>();
        if (!item) return E_OUTOFMEMORY;
        reader.Nested(recordInto(static_cast<IUxCharItem*>(item.Get())));
        // Added without checking the nested read, because a failure stays in the reader and makes
        // Read discard the whole content.
        content->characters.emplace_back(item.Get());
    }

    bool hasAttributes = false;
    reader.Presence(hasAttributes);
    // Without stored attributes the content's pointer stays null and replaces the text's own in
    // Adopt, which is why Write has to cope with a text that has none.
    if (hasAttributes && reader.Ok()) {
        const auto attributes = com::MakeObject<ExternAttrib>();
        if (!attributes) return E_OUTOFMEMORY;
        reader.Nested(recordInto(static_cast<IExternAttrib*>(attributes.Get())));
        content->attributes = com::ComPtr<IExternAttrib>(attributes.Get());
    }
    ReadLaterBlocks(reader, content->state);
    return reader.Result();
}

HRESULT UxDbText::Read(IStream* pStream, LONG nVersion) {
    return com::GuardCall([&] {
        Content content;
        const HRESULT hr = ReadContent(pStream, nVersion, &content);
        // The text changes only after the complete record was read. Its layer is not part of the
        // content and stays as it was.
        if (SUCCEEDED(hr)) Adopt(std::move(content));
        return hr;
    });
}

// --- IPersist

HRESULT UxDbText::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxDbText;
    return S_OK;
}

}  // namespace ux
