/*
 * Carries the state and the drawing contract shared by the linear and the 2D barcode entity. The
 * settings and an ordered list of transform records are the stored truth; the outline set is
 * derived from them. A rebuild runs Build, which encodes and replays the records, and then Commit,
 * which swaps settings, outlines and failure text in together and asks the view to redraw. A
 * geometric edit takes the shorter path through Record, changing the present outlines and
 * appending to the list, so both paths must give the same picture. Drawing, bounds and hit tests
 * read the outlines and treat a null set as a barcode without a symbol.
 */
#include "extensions/barcode/BarcodeEntity.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "commands/base/library/CoreCalls.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/interfaces/ViewInterfaces.h"
#include "extensions/barcode/BarGeometry.h"
#include "platform/base/Angles.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "shell/settings/NumberText.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace {

using platform::kPi;
constexpr const char* kSource = "Marrowby barcode";

// The identity reader for the property macro below, which wraps each value in a reader function:
// this one for plain values, Low16 for flags.
template <class T>
T AsStored(T value) {
    return value;
}

// Hands each member of the set to `visit`, with a null set counting as empty. The count is read
// once, so `visit` must not add or remove members, and it cannot end the walk early; callers that
// have their answer return at once from the remaining visits.
template <class Visit>
void ForEachOutline(ISet* set, Visit&& visit) {
    if (!set) return;
    LONG count = 0;
    Call(set, &ISet::get_Count, &count);
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> object;
        Call(set, &ISet::GetAt, i, object.Put());
        visit(object);
    }
}

// Changes the outlines in place, so a caller that needs the old shape must copy the set first.
// Each kind uses its own part of the record: scaling the point and both numbers, moving both
// numbers, rotation the point and the first number, mirroring the line.
void Apply(const TransformRecord& record, ISet* outlines) {
    ForEachOutline(outlines, [&](const com::ComPtr<IUnknown>& object) {
        const auto outline = QueryCore<IUxGeEntity2d>(object);
        switch (record.kind) {
        case TransformScale:
            Call(outline, &IUxGeEntity2d::Scale, record.point.Get(), record.first, record.second);
            break;
        case TransformMove:
            Call(outline, &IUxGeEntity2d::Move, record.first, record.second);
            break;
        case TransformRotate:
            // The record holds degrees and the geometry call gets radians: 90 becomes 90 * pi /
            // 180, about 1.5708.
            Call(outline, &IUxGeEntity2d::Rotate, record.first * kPi / 180.0, record.point.Get());
            break;
        case TransformMirror:
            Call(outline, &IUxGeEntity2d::mirror, record.line.Get());
            break;
        }
    });
}

// Clones each member, so transforms applied to one entity's outlines do not reach the copy's. Null
// stays null and does not become an empty set, because null is how an entity says that it has no
// symbol.
com::ComPtr<ISet> CopyOfOutlines(ISet* outlines) {
    if (!outlines) return nullptr;
    auto copy = CreateCoreObject<ISet>(CLSID_Set);
    ForEachOutline(outlines, [&](const com::ComPtr<IUnknown>& object) {
        com::ComPtr<IClone> made;
        Call(QueryCore<IClone>(object), &IClone::Clone, made.Put());
        Call(copy, &ISet::Add, made.Get());
    });
    return copy;
}

// Copying the vector alone would share the point and line objects between two entities, since the
// records hold them by COM pointer; each record therefore gets copies of its own.
std::vector<TransformRecord> CopyOfTransforms(const std::vector<TransformRecord>& records) {
    std::vector<TransformRecord> copies;
    copies.reserve(records.size());
    for (const TransformRecord& record : records)
        copies.push_back(
            {record.kind, record.first, record.second, CopyOf(record.point.Get()), CopyOf(record.line.Get())});
    return copies;
}

// The bound interface takes both x values first and then both y values, while BarRect is filled as
// x0, y0, x1, y1. Keep the two orders apart when editing here, in BoxOf or in Union.
com::ComPtr<IUxGeBound2d> NewBound(const BarRect& r) {
    auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
    Call(bound, &IUxGeBound2d::set, r.x0, r.x1, r.y0, r.y1);
    return bound;
}

// Turns a missing symbol into an empty optional, which ArrayBound, Join and the bound getters pass
// on without a special case.
std::optional<BarRect> OutlineBound(ISet* outlines) {
    if (!outlines) return std::nullopt;
    return barcode::BoundsOfSet(outlines);
}

BarRect Union(const BarRect& a, const BarRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The bound of every array copy, from the symbol's own bound (walking the outlines is the dear
// part, so callers that need both walk them once); Row and Column below 1 are corrected to 1 on
// the way. A negative pitch (an offset larger than the symbol, backwards) grows the bound left or down.
std::optional<BarRect> ArrayBound(BarcodeSettings& settings, std::optional<BarRect> b) {
    // Without a bound the function leaves before the correction, so row and column keep even a
    // value below 1.
    if (!b) return std::nullopt;
    if (settings.row <= 0) settings.row = 1;
    if (settings.column <= 0) settings.column = 1;
    const double w = b->x1 - b->x0;
    const double h = b->y1 - b->y0;
    // The pitch is the symbol's width plus the gap. Width 10, offset 2 and 3 columns give a pitch
    // of 12 and a right edge at x0 + 10 + 24 = x0 + 34. With offset -15 the pitch is -5, so the
    // left edge moves to x0 - 10 and the right edge stays.
    const double sx = w + settings.columnOffset;
    if (sx >= 0)
        b->x1 = b->x0 + w + sx * (settings.column - 1);
    else
        b->x0 = b->x0 + sx * (settings.column - 1);
    const double sy = h + settings.rowOffset;
    if (sy >= 0)
        b->y1 = b->y0 + h + sy * (settings.row - 1);
    else
        b->y0 = b->y0 + sy * (settings.row - 1);
    return b;
}

std::optional<BarRect> BoxOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    BarRect r;
    Call(bound, &IUxGeBound2d::get, &r.x0, &r.x1, &r.y0, &r.y1);
    return r;
}

// Grows `area` by `more`, with an empty optional as the neutral element: empty plus a box is that
// box, and a box plus empty is unchanged.
void Join(std::optional<BarRect>& area, const std::optional<BarRect>& more) {
    if (!more) return;
    area = area ? Union(*area, *more) : *more;
}

// Leaves the reason as the error description and returns the code, so a caller can do both in one
// expression.
HRESULT Refuse(HRESULT hr, const std::string& why) {
    com::SetErrorDescription(why, kSource);
    return hr;
}

// The first failure wins: once the reader has failed, its own error and description stay and are
// not replaced by a follow-on complaint about a value that was never read.
void Damaged(ux::RecordReader& reader, const char* why) {
    if (!reader.Ok()) return;
    com::SetErrorDescription(why, kSource);
    reader.Fail(STG_E_DOCFILECORRUPT);
}

}  // namespace

std::string BarcodeSettings::EncodedText() const { return bVariant ? preFix + serialNum + sufFix : barText; }

// ---- Construction, copies and the record -----------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::FinalConstruct() {
    return com::GuardCall([&] {
        LoadDefaults(settings_);
        com::ComPtr<IUxGePoint2d> point;
        const HRESULT hr = com::CreateInstance(CLSID_UxGePoint2d, &point);
        // A missing interface is tolerated and leaves the point null, which get_Geometry makes
        // good on demand; another failure stops the construction. No symbol is encoded here, so a
        // new entity has no outlines until its first rebuild.
        if (FAILED(hr) && hr != E_NOINTERFACE) return hr;
        geoPoint_ = point;
        // A new entity starts its series at the current number from the defaults, whatever serial
        // number LoadDefaults put in.
        settings_.serialNum = settings_.curNum;
        return S_OK;
    });
}

template <class Own>
BarcodeEntity<Own>::~BarcodeEntity() = default;

template <class Own>
HRESULT BarcodeEntity<Own>::IsContinue(LONG* bRet) {
    return Get<LONG>(settings_.bVariant ? 1 : 0, bRet);
}

template <class Own>
HRESULT BarcodeEntity<Own>::GetEncodeRefusal(BSTR* pWhy) {
    if (!pWhy) return E_POINTER;
    *pWhy = nullptr;
    // S_OK with a null string means that there is a symbol and nothing to explain; S_FALSE comes
    // with the sentence. The stock reason below serves when no reason was kept, as before the
    // first rebuild.
    if (outlines_) return S_OK;
    return com::GuardCall([&] {
        *pWhy = com::Bstr::FromUtf8(Refusal(settings_, failure_.empty() ? "the encoder made no symbol" : failure_))
                    .Detach();
        return S_FALSE;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::GetClassID(CLSID* pClassID) {
    return Get(ClassId(), pClassID);
}

template <class Own>
HRESULT BarcodeEntity<Own>::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        const auto copy = NewSibling();
        if (!copy) return E_OUTOFMEMORY;
        // `true` lets the clone keep the geometry point made in its own construction and not share
        // the source's.
        copy->CopyFrom(*this, true);
        // QueryInterface takes the reference that the caller receives; the local pointer then
        // gives up its own.
        return copy->QueryInterface(IID_IClone, reinterpret_cast<void**>(pRes));
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Clonefrom(IClone* pClone) {
    if (!pClone) return E_POINTER;
    return com::GuardCall([&] {
        const auto own = com::ComPtr<IClone>(pClone).As<Own>();
        auto* source = dynamic_cast<BarcodeEntity*>(own.Get());
        // A source that is not this kind of barcode is ignored with S_OK. Copying from itself must
        // be skipped too: ResetEntity would clear the point and the application pointer before
        // CopyFrom reads them back from the source.
        if (!source || source == this) return S_OK;
        CopyFrom(*source, false);
        return S_OK;
    });
}

template <class Own>
void BarcodeEntity<Own>::CopyFrom(const BarcodeEntity& source, bool keepOwnPoint) {
    // Everything that can fail is made first, so a failed copy leaves the entity as it was.
    com::ComPtr<ISet> outlines = CopyOfOutlines(source.outlines_.Get());
    std::vector<TransformRecord> transforms = CopyOfTransforms(source.settings_.transforms);
    // This plain copy still points at the source's transform objects; the next line replaces them
    // with the copies made above.
    BarcodeSettings settings = source.settings_;
    settings.transforms = std::move(transforms);

    // Only Clonefrom comes this way. It drops the old point and takes the source's, which both
    // entities then share.
    if (!keepOwnPoint) {
        ResetEntity();
        geoPoint_ = source.geoPoint_;
    }
    // The layer and the cached bounds are shared by pointer. Sharing a cached bound works because
    // the bound methods here put a new object in the cache and do not write into the old one.
    layer_ = source.layer_;
    alignPosition_ = source.alignPosition_;
    refAttribEditBar_ = source.refAttribEditBar_;
    boundCache_ = source.boundCache_;
    arrayBoundCache_ = source.arrayBoundCache_;
    refApp_ = source.refApp_;
    settings_ = std::move(settings);
    outlines_ = std::move(outlines);
    failure_ = source.failure_;
}

// Drops the point, the transform records and the application pointer, but neither the outlines nor
// the other settings. CopyFrom calls it only after its copies are made, as the source's values are
// then already in hand.
template <class Own>
void BarcodeEntity<Own>::ResetEntity() {
    geoPoint_ = nullptr;
    settings_.transforms.clear();
    refApp_ = nullptr;
}

template <class Own>
HRESULT BarcodeEntity<Own>::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        // The order and width of the writes below are the storage format, and Read takes the same
        // fields in the same order. A field added, moved or dropped here needs the same change
        // there, and records already stored still have the old layout.
        const BarcodeSettings& s = settings_;
        ux::RecordWriter writer(pStream);
        writer.Utf8(s.barText);
        WriteSymbology(writer, s);
        writer.I4(s.bVariant).Utf8(s.preFix).Utf8(s.serialNum).Utf8(s.sufFix).I4(s.step).Utf8(s.curNum);
        writer.I4(static_cast<LONG>(s.transforms.size()));
        // Stores a geometry object as its type number followed by the object's own record, so that
        // Read can check the type before it creates anything.
        const auto nested = [&](IUnknown* object) {
            UXGEOTYPE type{};
            Call(QueryCore<IUxGeEntity2d>(com::ComPtr<IUnknown>(object)), &IUxGeEntity2d::get_type, &type);
            writer.I4(static_cast<LONG>(type));
            const auto persist = QueryCore<IPersistObject>(com::ComPtr<IUnknown>(object));
            writer.Nested([&](IStream* stream) { return persist->Write(stream); });
        };
        // Each record carries only what its kind uses: a move is the kind and two numbers, a
        // rotation the kind, one number and a point, a mirroring the kind and a line.
        for (const TransformRecord& record : s.transforms) {
            writer.I4(record.kind);
            switch (record.kind) {
            case TransformScale:
                writer.R8(record.first).R8(record.second);
                nested(record.point.Get());
                break;
            case TransformMove:
                writer.R8(record.first).R8(record.second);
                break;
            case TransformRotate:
                writer.R8(record.first);
                nested(record.point.Get());
                break;
            case TransformMirror:
                nested(record.line.Get());
                break;
            }
        }
        writer.I4(s.output).I4(s.lockScale).R8(s.rotateAngle).I4(s.fillMode).I4(s.bFill).I4(s.isArray);
        writer.I4(s.row).I4(s.column).R8(s.rowOffset).R8(s.columnOffset).Utf8(s.activePage);
        writer.R8(s.fillAngle).R8(s.fillGap).I4(s.outEdge);
        return writer.Result();
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Read(IStream* pStream, LONG) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        // Read into a fresh state and take it over only when the whole record was read.
        BarcodeSettings s = settings_;
        // The fresh state starts as a copy of the present settings, so the old transforms must go,
        // or the stored ones would be appended to them.
        s.transforms.clear();
        ux::RecordReader reader(pStream);
        reader.Utf8(s.barText);
        ReadSymbology(reader, s);
        // The check comes directly after the symbology fields, while the sizes are new, and only
        // when they were really read. It tests the magnitude, so 0 passes and -150 fails.
        if (reader.Ok() && !(IsStorableModuleSize(s.barWidth) && IsStorableModuleSize(s.barHeight)))
            Damaged(reader, "a barcode's module size lies beyond 100 mm");
        reader.I4(s.bVariant).Utf8(s.preFix).Utf8(s.serialNum).Utf8(s.sufFix).I4(s.step).Utf8(s.curNum);
        LONG count = 0;
        reader.I4(count);
        // Reads a nested geometry object and returns null unless the type matches and the whole
        // object was read. The type is compared before CreateGeometryByType, so a wrong number in
        // the record creates no object.
        const auto nested = [&](std::int32_t expected, const char* why) -> com::ComPtr<IUnknown> {
            LONG type = -1;
            reader.I4(type);
            if (!reader.Ok()) return nullptr;
            if (type != expected) {
                Damaged(reader, why);
                return nullptr;
            }
            auto object = CreateGeometryByType(type);
            const auto persist = QueryCore<IPersistObject>(object);
            reader.Nested([&](IStream* stream) { return persist->Read(stream, 0); });
            return reader.Ok() ? object : nullptr;
        };
        // The stored count is not trusted for an allocation: a negative one reads no transforms,
        // and one that is too large ends at the first failed read.
        for (LONG i = 0; i < count && reader.Ok(); ++i) {
            LONG kind = -1;
            reader.I4(kind);
            if (!reader.Ok()) break;
            TransformRecord record;
            // The cast comes before the check; an unknown number goes to the default branch, fails
            // the reader and is not added to the list.
            record.kind = static_cast<TransformKind>(kind);
            switch (kind) {
            case TransformScale:
                reader.R8(record.first).R8(record.second);
                if (auto point = nested(0, "a barcode's scaling centre is stored as no point"))
                    record.point = QueryCore<IUxGePoint2d>(point);
                break;
            case TransformMove:
                reader.R8(record.first).R8(record.second);
                break;
            case TransformRotate:
                reader.R8(record.first);
                if (auto point = nested(0, "a barcode's rotation centre is stored as no point"))
                    record.point = QueryCore<IUxGePoint2d>(point);
                break;
            case TransformMirror:
                if (auto line = nested(1, "a barcode's mirror line is stored as no line segment"))
                    record.line = QueryCore<IUxGeLineSeg2d>(line);
                break;
            default:
                Damaged(reader, "a barcode's transform record has an unknown kind");
                break;
            }
            if (reader.Ok()) s.transforms.push_back(std::move(record));
        }
        // These flags are stored as 32-bit numbers but only their low 16 bits count, so they pass
        // through locals: 65536 has none of those bits set and reads as off.
        LONG output = 0, lockScale = 0, fill = 0, isArray = 0;
        reader.I4(output).I4(lockScale).R8(s.rotateAngle).I4(s.fillMode).I4(fill).I4(isArray);
        reader.I4(s.row).I4(s.column).R8(s.rowOffset).R8(s.columnOffset).Utf8(s.activePage);
        reader.R8(s.fillAngle).R8(s.fillGap).I4(s.outEdge);
        // The last exit for a bad record. Up to here only the local state has changed, so the
        // entity still has its old settings and outlines.
        if (!reader.Ok()) return reader.Result();
        s.output = Low16(output);
        s.lockScale = Low16(lockScale);
        s.bFill = Low16(fill);
        s.isArray = Low16(isArray);
        std::string failure;
        // Build may raise, so it runs before Commit and the entity changes only afterwards. A
        // refused encoding is no read error: the settings are taken over, the outlines become null
        // and the reason is kept.
        com::ComPtr<ISet> outlines = Build(s, failure);
        Commit(std::move(s), std::move(outlines), std::move(failure));
        return S_OK;
    });
}

// ---- Regeneration --------------------------------------------------------------------------------

template <class Own>
com::ComPtr<ISet> BarcodeEntity<Own>::Build(const BarcodeSettings& settings, std::string& failure) {
    // Runs before the encoder, so settings that the encoder then refuses have already been written
    // as defaults.
    SaveDefaults(settings);
    com::ComPtr<ISet> outlines = Encode(settings, failure);
    if (!outlines) return nullptr;
    // The symbol comes from the encoder at the origin, and the records bring it back to its place.
    // Their order matters: the origin moved by (10, 0) and then turned 90 degrees about (0, 0)
    // ends at (0, 10), while turning first and then moving ends at (10, 0).
    for (const TransformRecord& record : settings.transforms) Apply(record, outlines.Get());
    return outlines;
}

template <class Own>
void BarcodeEntity<Own>::Commit(BarcodeSettings settings, com::ComPtr<ISet> outlines, std::string failure) {
    settings_ = std::move(settings);
    outlines_ = std::move(outlines);
    // The reason is kept only while there are no outlines, so GetEncodeRefusal cannot show a stale
    // one after a rebuild that succeeded.
    failure_ = outlines_ ? std::string() : std::move(failure);
    RefreshChangedArea();
}

template <class Own>
void BarcodeEntity<Own>::Regenerate() {
    std::string failure;
    com::ComPtr<ISet> outlines = Build(settings_, failure);
    // Commit takes its settings by value, so passing the member hands over a copy that is then
    // moved back into it.
    Commit(settings_, std::move(outlines), std::move(failure));
}

// Redraws one rectangle around the new symbol, its array and the places where both stood before.
// The old places come from the cached bounds, which must therefore still describe the state before
// the change; this method reads the caches and does not renew them.
template <class Own>
void BarcodeEntity<Own>::RefreshChangedArea() {
    // Without an application there is no view to refresh, and the walk over the outlines is saved
    // as well.
    if (!refApp_) return;
    const std::optional<BarRect> outline = OutlineBound(outlines_.Get());
    std::optional<BarRect> area = outline;
    Join(area, BoxOf(boundCache_.Get()));
    Join(area, ArrayBound(settings_, outline));
    Join(area, BoxOf(arrayBoundCache_.Get()));
    if (!area) return;
    com::ComPtr<IUxView> view;
    Call(refApp_, &IZvApplication::GetActiveView, view.Put());
    Call(view, &IUxView::PartRefresh, area->x0, area->x1, area->y0, area->y1);
}

// ---- Properties ----------------------------------------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::get_type(UXDBTYPE* pVal) {
    return Get(UxDbCustomType, pVal);
}

template <class Own>
HRESULT BarcodeEntity<Own>::get_Layer(IUxLayer** pVal) {
    if (!pVal) return E_POINTER;
    return layer_ ? layer_.CopyTo(pVal) : S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::put_Layer(IUxLayer* newVal) {
    // Only the reference changes; Draw and DrawSelected ask the layer for its symbol each time, so
    // no rebuild is needed.
    layer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    return com::GuardCall([&] {
        if (!geoPoint_) geoPoint_ = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
        // The coordinates go back to zero on each call, so moving the returned point does not
        // place the barcode; its position lives in the transform records, and put_Geometry ignores
        // its argument.
        Call(geoPoint_, &IUxGePoint2d::put_X, 0.0);
        Call(geoPoint_, &IUxGePoint2d::put_Y, 0.0);
        return QueryCore<IUxGeEntity2d>(geoPoint_).CopyTo(pVal);
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::put_Geometry(IUxGeEntity2d*) {
    return S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::get_UxAttribute(IExternAttrib** pVal) {
    if (!pVal) return E_POINTER;
    return com::GuardCall([&] {
        // A new attribute object is filled on each call with the present fill settings as text.
        // Changing it does not reach the entity, and put_UxAttribute takes nothing back.
        const auto attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
        const auto set = [&](const char* name, const std::string& value) {
            Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(name).Get(),
                 com::Bstr::FromUtf8(value).Get());
        };
        set("ISFILL", std::to_string(settings_.bFill));
        set("FILLANGLE", shell::FormatFixed(settings_.fillAngle, 6));
        set("FILLSTEP", shell::FormatFixed(settings_.fillGap, 6));
        set("OUTBOUND", std::to_string(settings_.outEdge));
        return attributes.CopyTo(pVal);
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::put_UxAttribute(IExternAttrib*) {
    return S_OK;
}

// The properties that read and write one stored value as it is; a flag reads as its low 16 bits.
#define MARROWBY_STORED_PROPERTY(Name, Type, value, read) \
    template <class Own>                                  \
    HRESULT BarcodeEntity<Own>::get_##Name(Type* pVal) {  \
        return Get<Type>(read(value), pVal);              \
    }                                                     \
    template <class Own>                                  \
    HRESULT BarcodeEntity<Own>::put_##Name(Type newVal) { \
        value = newVal;                                   \
        return S_OK;                                      \
    }
// These setters only store: they neither rebuild, redraw nor check a range. A row count of 0, for
// example, stays until ArrayBound corrects it. AlignPosition is the one kept outside the settings,
// and Write does not store it.
MARROWBY_STORED_PROPERTY(AlignPosition, short, alignPosition_, AsStored)
MARROWBY_STORED_PROPERTY(LockScale, VARIANT_BOOL, settings_.lockScale, Low16)
MARROWBY_STORED_PROPERTY(Output, VARIANT_BOOL, settings_.output, Low16)
MARROWBY_STORED_PROPERTY(RotateAngle, double, settings_.rotateAngle, AsStored)
MARROWBY_STORED_PROPERTY(IsArray, VARIANT_BOOL, settings_.isArray, Low16)
MARROWBY_STORED_PROPERTY(Row, LONG, settings_.row, AsStored)
MARROWBY_STORED_PROPERTY(Column, LONG, settings_.column, AsStored)
MARROWBY_STORED_PROPERTY(RowOffset, double, settings_.rowOffset, AsStored)
MARROWBY_STORED_PROPERTY(ColumnOffset, double, settings_.columnOffset, AsStored)
MARROWBY_STORED_PROPERTY(bFill, VARIANT_BOOL, settings_.bFill, Low16)
MARROWBY_STORED_PROPERTY(FillMode, LONG, settings_.fillMode, AsStored)
MARROWBY_STORED_PROPERTY(FillAngle, double, settings_.fillAngle, AsStored)
MARROWBY_STORED_PROPERTY(FillGap, double, settings_.fillGap, AsStored)
#undef MARROWBY_STORED_PROPERTY

template <class Own>
HRESULT BarcodeEntity<Own>::get_OutEdge(VARIANT_BOOL* pVal) {
    return Get<VARIANT_BOOL>(settings_.outEdge ? VARIANT_TRUE : VARIANT_FALSE, pVal);
}
template <class Own>
HRESULT BarcodeEntity<Own>::put_OutEdge(VARIANT_BOOL newVal) {
    // Only VARIANT_TRUE, which is -1, switches the edge on; another value such as 1 is stored as
    // 0. The getter, in contrast, reports a stored nonzero value as true.
    settings_.outEdge = newVal == VARIANT_TRUE ? 1 : 0;
    return S_OK;
}
template <class Own>
HRESULT BarcodeEntity<Own>::get_OffsetCWRow(double*) {
    return S_OK;
}
// The value is accepted and dropped; the array's pitch depends on rowOffset and columnOffset.
template <class Own>
HRESULT BarcodeEntity<Own>::put_OffsetCWRow(double) {
    return S_OK;
}
template <class Own>
HRESULT BarcodeEntity<Own>::get_OffsetCWCol(double*) {
    return S_OK;
}
template <class Own>
HRESULT BarcodeEntity<Own>::put_OffsetCWCol(double) {
    return S_OK;
}

// ---- Drawing -------------------------------------------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    if (!pDisplay) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxSymbol> symbol(pSym);
        // The caller's symbol takes precedence and the layer's is only the fallback; with neither,
        // nothing is drawn.
        if (!symbol && layer_) Call(layer_, &IUxLayer::get_Symbol, symbol.Put());
        if (!symbol) return S_OK;
        if (!settings_.output) {
            // The held symbol is released before Put, so the display's symbol goes into an empty
            // pointer.
            symbol = nullptr;
            Call(pDisplay, &IDisplay::GetDisableSymbol, symbol.Put());
        }
        if (!outlines_) return S_OK;
        Call(pDisplay, &IDisplay::DrawPolygon, outlines_.Get(), symbol.Get(), xOffset, yOffset);
        DrawArrayCopies(pDisplay, xOffset, yOffset);
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    if (!pDisplay) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxSymbol> symbol(pSymbol);
        if (!symbol && layer_) Call(layer_, &IUxLayer::get_SelSymbol, symbol.Put());
        if (!symbol || !outlines_) return S_OK;
        Call(pDisplay, &IDisplay::DrawPolygon, outlines_.Get(), symbol.Get(), xOffset, yOffset);
        // A barcode with output off gets the disabled look drawn over the selection look, so the
        // operator can see both states.
        if (!settings_.output) {
            symbol = nullptr;
            Call(pDisplay, &IDisplay::GetDisableSymbol, symbol.Put());
        }
        Call(pDisplay, &IDisplay::DrawPolygon, outlines_.Get(), symbol.Get(), xOffset, yOffset);
        DrawArrayCopies(pDisplay, xOffset, yOffset);
        return S_OK;
    });
}

template <class Own>
void BarcodeEntity<Own>::DrawArrayCopies(IDisplay* display, double xOffset, double yOffset) {
    if (!settings_.isArray) return;
    const std::optional<BarRect> bound = OutlineBound(outlines_.Get());
    if (!bound) return;
    // The size is measured on the transformed outlines, so the pitch follows a scaling or rotation
    // of the symbol.
    const double w = bound->x1 - bound->x0;
    const double h = bound->y1 - bound->y0;
    com::ComPtr<IUxSymbol> symbol;
    Call(display, &IDisplay::GetSimpleArraySymbol, symbol.Put());
    // Past the bound of copies, whatever counts the barcode holds, the array shows as its outline.
    const ux::ArrayCopies made = ux::ArrayCopiesDrawn(display, settings_.row, settings_.column);
    if (made.outlined) return ux::DrawArrayOutline(display, static_cast<IUxDbEntity*>(this), xOffset, yOffset);
    for (std::int32_t i = 0; i < made.columns; ++i) {
        for (std::int32_t j = 0; j < made.rows; ++j) {
            // The copy at column 0, row 0 is the symbol itself, which Draw or DrawSelected has
            // already drawn with its own symbol.
            if (i == 0 && j == 0) continue;
            // Each copy is the same outline set drawn at a shifted offset; no geometry is cloned.
            // With width 10 and offset 2, column 2 lies 2 * 12 = 24 to the right of the first.
            Call(display, &IDisplay::DrawPolygon, outlines_.Get(), symbol.Get(),
                 xOffset + i * (w + settings_.columnOffset), yOffset + j * (h + settings_.rowOffset));
        }
    }
}

template <class Own>
HRESULT BarcodeEntity<Own>::Draw2(IDisplay*, IUxSymbol*, double, double, double, double, double) {
    return E_NOTIMPL;
}

// ---- Bounds --------------------------------------------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    return com::GuardCall([&] {
        const std::optional<BarRect> bound = OutlineBound(outlines_.Get());
        // The cache and the caller get separate objects, so a caller that changes its bound does
        // not disturb the old area that RefreshChangedArea relies on.
        boundCache_ = bound ? NewBound(*bound) : nullptr;
        return bound ? NewBound(*bound).CopyTo(pRes) : S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::GetArrayBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        // Although a query, this can change the entity: ArrayBound receives the live settings and
        // raises a row or column count below 1 to 1.
        const std::optional<BarRect> bound = ArrayBound(settings_, OutlineBound(outlines_.Get()));
        arrayBoundCache_ = bound ? NewBound(*bound) : nullptr;
        return bound ? NewBound(*bound).CopyTo(pRes) : S_OK;
    });
}

template <class Own>
void BarcodeEntity<Own>::RecordBounds() {
    // What GetBound and GetArrayBound keep, from one walk over the outlines; like them, a failure
    // is no error of the edit that asks.
    com::GuardCall([&] {
        const std::optional<BarRect> bound = OutlineBound(outlines_.Get());
        boundCache_ = bound ? NewBound(*bound) : nullptr;
        const std::optional<BarRect> array = ArrayBound(settings_, bound);
        arrayBoundCache_ = array ? NewBound(*array) : nullptr;
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::GetExtension(IUxGeBound2d** pBound) {
    return com::GuardCall([&] {
        std::optional<BarRect> bound = OutlineBound(outlines_.Get());
        // ArrayBound takes the box by value, so Join can widen `bound` while the array is worked
        // out from the symbol's own box.
        Join(bound, ArrayBound(settings_, bound));
        // Unlike GetBound and GetArrayBound, this accepts a null result pointer and returns S_OK;
        // the counts have been corrected by then if there is a symbol.
        if (!pBound) return S_OK;
        *pBound = nullptr;
        return bound ? NewBound(*bound).CopyTo(pBound) : S_OK;
    });
}

// ---- Transforms ----------------------------------------------------------------------------------

template <class Own>
void BarcodeEntity<Own>::Record(TransformRecord record) {
    // Applying comes first, so a transform that raises is not recorded. Without outlines Apply
    // does nothing, yet the record is kept and takes effect when a later rebuild makes a symbol.
    Apply(record, outlines_.Get());
    // Works on a copy of the list, so the stored one stays whole if shortening fails.
    // ShortestReplay must return records that place a fresh symbol where the outlines now stand,
    // or the barcode would jump at the next rebuild.
    std::vector<TransformRecord> transforms = settings_.transforms;
    transforms.push_back(std::move(record));
    settings_.transforms = ShortestReplay(std::move(transforms));
}

template <class Own>
HRESULT BarcodeEntity<Own>::Move(double xOffset, double yOffset) {
    return com::GuardCall([&] {
        // A move without outlines is dropped, unlike the other three transforms, which are
        // recorded in any case.
        if (outlines_) Record({TransformMove, xOffset, yOffset, nullptr, nullptr});
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Rotate(IUxGePoint2d* pPt, double radian) {
    if (!pPt) return E_POINTER;
    return com::GuardCall([&] {
        // The record keeps its own copy of the centre, because it is replayed at later rebuilds,
        // when the caller may have changed or released its point. The rotateAngle setting is not
        // touched.
        Record({TransformRotate, radian, 0.0, CopyOf(pPt), nullptr});
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return E_POINTER;
    return com::GuardCall([&] {
        // The two factors are kept apart, so a scaling may differ in x and y; like the other
        // transforms it acts on the outlines and leaves barWidth and barHeight as they are.
        Record({TransformScale, xScale, yScale, CopyOf(pPt), nullptr});
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::mirror(IUxGeLineSeg2d* pMirrorLine) {
    if (!pMirrorLine) return E_POINTER;
    return com::GuardCall([&] {
        Record({TransformMirror, 0.0, 0.0, nullptr, CopyOf(pMirrorLine)});
        return S_OK;
    });
}

// ---- Queries -------------------------------------------------------------------------------------

template <class Own>
HRESULT BarcodeEntity<Own>::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        if (!outlines_) return S_OK;
        const auto tolerance = CreateCoreObject<IUxGeTol>(CLSID_UxGeTol);
        Call(tolerance, &IUxGeTol::put_equalPoint, tol);
        ForEachOutline(outlines_.Get(), [&](const com::ComPtr<IUnknown>& object) {
            // The walk cannot be stopped, so the remaining outlines are skipped cheaply once one
            // is hit. Only the symbol's own outlines are tested, not its array copies.
            if (*pRes) return;
            VARIANT_BOOL on = VARIANT_FALSE;
            Call(QueryCore<IUxGeEntity2d>(object), &IUxGeEntity2d::isOn, pHitPt, tolerance.Get(), &on);
            if (on) *pRes = VARIANT_TRUE;
        });
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        if (!outlines_) return S_OK;
        const auto topo = CreateCoreObject<ITopo>(CLSID_Topo);
        ForEachOutline(outlines_.Get(), [&](const com::ComPtr<IUnknown>& object) {
            if (*pRes) return;
            VARIANT_BOOL meets = VARIANT_FALSE;
            // Each outline is tested as a curve against the rectangle, and one that meets it is
            // enough. As in HitTest, the array copies do not take part.
            Call(topo, &ITopo::GetIsIntersectBound, QueryCore<IUxGeCurve2d>(object).Get(), pBound, &meets);
            if (meets) *pRes = VARIANT_TRUE;
        });
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Convert2BaseEntity(ISet** pSet) {
    if (!pSet) return E_POINTER;
    *pSet = nullptr;
    return com::GuardCall([&] {
        com::ComPtr<ISet> copy = CopyOfOutlines(outlines_.Get());
        // The caller gets an empty set, not null, for a barcode without a symbol. The set holds
        // clones, so the caller may change them freely, and it does not include the array copies.
        if (!copy) copy = CreateCoreObject<ISet>(CLSID_Set);
        *pSet = copy.Detach();
        return S_OK;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::Next(VARIANT nIndex, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = 0;
    return com::GuardCall([&] {
        const LONG index = nIndex.lVal;
        HRESULT result = S_OK;
        // Restarting with -1 works even while the serial number is off; other indexes do something
        // only while it is on, and their value makes no difference.
        if (index == -1 || settings_.bVariant) {
            // The step is tried on a copy, so a refusal leaves the serial number, the outlines and
            // the failure text of the entity alone.
            BarcodeSettings trial = settings_;
            if (index == -1) {
                trial.serialNum = trial.curNum;
            } else {
                // The sum is made in 64 bits so that it cannot wrap before the check: 2147483647
                // with step 1 gives 2147483648, which is refused. A negative step counts down and
                // is checked against the lower limit.
                const std::int64_t sum = std::int64_t{shell::ParseInt(trial.serialNum)} + trial.step;
                if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
                    result = Refuse(DISP_E_OVERFLOW, "the next serial number lies outside the 32-bit range");
                // The number is written back as plain digits, without leading zeros: 41 with step
                // 2 becomes 43. After an overflow this text is set too, but the trial is then not
                // used.
                trial.serialNum = std::to_string(sum);
            }
            if (SUCCEEDED(result)) {
                std::string failure;
                com::ComPtr<ISet> outlines = Build(trial, failure);
                if (!outlines) {
                    result = Refuse(E_FAIL, Refusal(trial, failure));
                } else {
                    // The trial still carries the transform records, so the new symbol takes the
                    // place of the old one. The attribute bar is told only after this, from the
                    // settings now in force.
                    Commit(std::move(trial), std::move(outlines));
                    if (refAttribEditBar_)
                        Call(refAttribEditBar_, &IUxAttribEditManager::SetAttribValue,
                             com::Bstr::FromUtf8("VARIANTPAGE").Get(), com::Bstr::FromUtf8("NUMBER").Get(),
                             com::Bstr::FromUtf8(settings_.serialNum).Get());
                    *pRes = 1;
                }
            }
        }
        // This step runs whatever the outcome above, which is why a refusal is held in `result`
        // and not returned at once.
        if (refApp_) {
            com::ComPtr<IUxMap> map;
            Call(refApp_, &IZvApplication::GetMap, map.Put());
            Call(map, &IUxMap::put_MapChangeType, ChangeType_ModifyGeo);
        }
        return result;
    });
}

template <class Own>
HRESULT BarcodeEntity<Own>::ShowProperty(IZvApplication* pRefApp) {
    // The pointer is stored without taking a reference, so the application must outlive its use
    // here. Setting it is also what enables the redraw after a rebuild.
    refApp_ = pRefApp;
    return S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::HideProperty() {
    return S_OK;
}

template <class Own>
HRESULT BarcodeEntity<Own>::Exit() {
    // The application pointer is cleared here and not in HideProperty. The transform records go as
    // well, so a later rebuild would leave the symbol at the origin, while the present outlines
    // stay where they are.
    ResetEntity();
    return S_OK;
}

// The member bodies are in this source file and not in the header, so other sources link against
// these two instantiations. A further interface type for Own needs a line of its own here.
template class BarcodeEntity<IUxDbBarCode>;
template class BarcodeEntity<IUxDb2DBarCode>;

}  // namespace marrowby
