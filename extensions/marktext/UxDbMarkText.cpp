/*
 * Sets up a mark text object and answers questions about its finished outlines: their bounds, the
 * bound of the array of copies, and their curves as clones or handed over. FinalConstruct must run
 * before the rest, since it creates the frames and the character template. The outlines are held
 * as one set per character, where a null set means no outline, and noOutlines_ makes the frame
 * stand in for them in GetOutlineBound.
 */
#include "extensions/marktext/UxDbMarkText.h"

#include <algorithm>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/UxIdentifiers.h"
#include "extensions/marktext/TextLayout.h"
#include "extensions/text/MarrowbyClasses.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

UxDbMarkText::UxDbMarkText() = default;

UxDbMarkText::UxDbMarkText(const UxDbMarkText& defaults, TakeDefaults)
    : settings_(defaults.settings_), variableText_(defaults.variableText_), defaultsTaken_(true) {}

UxDbMarkText::~UxDbMarkText() = default;

HRESULT UxDbMarkText::FinalConstruct() {
    return com::GuardCall([&] {
        // Must come before MakeTemplate, which copies size, angle and italics out of the settings.
        if (!defaultsTaken_) settings_.LoadDefaults();
        formatTemplate_ = MakeTemplate();
        frameCenter_ = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
        rectFrame_ = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        ellipseFrame_ = CreateCoreObject<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
        return S_OK;
    });
}

HRESULT UxDbMarkText::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_UxDbMarkText;
    return S_OK;
}

CharPlacement UxDbMarkText::MakeTemplate() const {
    CharPlacement placement;
    placement.height = settings_.Height;
    placement.width = settings_.Width;
    placement.angle = settings_.FAngle;
    placement.hItalic = settings_.HItalic;
    placement.vItalic = settings_.VItalic;
    return placement;
}

com::ComPtr<IUxGeEntity2d> UxDbMarkText::CurrentFrame() const {
    if (settings_.bEllipse != 0) return ellipseFrame_ ? ellipseFrame_.As<IUxGeEntity2d>() : nullptr;
    return rectFrame_ ? rectFrame_.As<IUxGeEntity2d>() : nullptr;
}

// Covers the characters from `first` up to, but not including, `last`; a `last` beyond the end is
// cut to the number of sets.
std::optional<Box> UxDbMarkText::UnionOfOutlines(std::size_t first, std::size_t last) const {
    std::optional<Box> bound;
    for (std::size_t k = first; k < last && k < charOutlines_.size(); ++k)
        Unite(bound, BoundOfSet(charOutlines_[k].Get()));
    return bound;
}

std::optional<Box> UxDbMarkText::GetOutlineBound(bool withFrame) const {
    std::optional<Box> bound = UnionOfOutlines(0, charOutlines_.size());
    if (withFrame || noOutlines_ != 0) {
        if (const auto frame = CurrentFrame()) Unite(bound, BoundOf(frame.Get()));
    }
    return bound;
}

std::optional<Box> UxDbMarkText::ComputeArrayBound() {
    const std::optional<Box> bound = GetOutlineBound(false);
    if (!bound) return std::nullopt;
    // The corrected counts are stored in the fields, not just used: a Row of 0 reads as 1
    // afterwards. Without a bound the function has already returned and they stay as they were.
    Row = std::max(Row, 1);
    Column = std::max(Column, 1);
    return ArrayBound(*bound, Row, Column, RowOffset, ColumnOffset);
}

std::int32_t UxDbMarkText::AllOutlinesEmpty() const {
    // Only null counts as empty; a set that exists but holds no curves gives 0.
    for (const auto& set : charOutlines_)
        if (set) return 0;
    return 1;
}

com::ComPtr<ISet> UxDbMarkText::CloneOutlines() const {
    auto copy = CreateCoreObject<ISet>(CLSID_Set);
    for (const auto& set : charOutlines_) {
        const LONG count = CurveCount(set.Get());
        for (LONG i = 0; i < count; ++i) {
            com::ComPtr<IClone> made;
            // Cloning keeps the caller's changes to the copy away from this object's curves,
            // unlike TakeOutlines, which passes on the curves themselves.
            Call(QueryCore<IClone>(CurveAt(set.Get(), i)), &IClone::Clone, made.Put());
            Call(copy, &ISet::Add, QueryCore<IUxGeEntity2d>(made).Get());
        }
    }
    return copy;
}

com::ComPtr<ISet> UxDbMarkText::TakeOutlines() {
    auto taken = CreateCoreObject<ISet>(CLSID_Set);
    for (const auto& set : charOutlines_) {
        const LONG count = CurveCount(set.Get());
        for (LONG i = 0; i < count; ++i)
            if (const auto curve = CurveAt(set.Get(), i)) Call(taken, &ISet::Add, curve.Get());
    }
    // Every character keeps its place, without an outline.
    for (auto& set : charOutlines_) set = nullptr;
    drawCache_.Forget();
    // From here on GetOutlineBound includes the frame even when not asked to, so the object still
    // has an extent.
    noOutlines_ = 1;
    return taken;
}

HRESULT CreateUxDbMarkText(REFIID riid, void** ppv) { return com::CreateObject<UxDbMarkText>(riid, ppv); }

}  // namespace marrowby
