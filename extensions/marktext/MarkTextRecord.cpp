// The stored record of UxDbMarkText and its copies (IClone). The record holds the text, the
// settings and the history of transforms, never the curves: Read rebuilds them.
#include <utility>

#include "core/base/StoredValues.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/EntityValues.h"
#include "platform/com/ErrorInfo.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace {

constexpr const char* kSource = "Marrowby.UxDbMarkText";
// The stored geometry types of the history's point and line.
constexpr LONG kPointType = 0;
constexpr LONG kLineType = 1;
// The fewest bytes one history record takes (its kind and a geometry type), so that a count
// larger than the bytes left can be refused before anything is read.
constexpr uint32_t kSmallestHistoryRecord = 12;

void Damaged(ux::RecordReader& reader, const char* why) {
    if (!reader.Ok()) return;
    com::SetErrorDescription(why, kSource);
    reader.Fail(STG_E_DOCFILECORRUPT);
}

void WriteNested(ux::RecordWriter& writer, LONG type, IUnknown* object) {
    writer.I4(type);
    const auto persist = QueryCore<IPersistObject>(com::ComPtr<IUnknown>(object));
    writer.Nested([&](IStream* stream) { return persist->Write(stream); });
}

// The point or line of a history record: its type must be the one the record's kind takes.
template <class I>
com::ComPtr<I> ReadNested(ux::RecordReader& reader, LONG expected, const char* why) {
    LONG type = -1;
    reader.I4(type);
    if (!reader.Ok()) return nullptr;
    if (type != expected) {
        Damaged(reader, why);
        return nullptr;
    }
    const auto object = CreateGeometryByType(type);
    const auto persist = QueryCore<IPersistObject>(object);
    reader.Nested([&](IStream* stream) { return persist->Read(stream, 0); });
    return reader.Ok() ? QueryCore<I>(object) : nullptr;
}

void WriteHistory(ux::RecordWriter& writer, const std::vector<MarkTransform>& history) {
    writer.I4(static_cast<LONG>(history.size()));
    for (const MarkTransform& record : history) {
        writer.I4(record.kind);
        switch (record.kind) {
        case MarkTransform::kScale:
            writer.R8(record.first).R8(record.second);
            WriteNested(writer, kPointType, record.point.Get());
            break;
        case MarkTransform::kMove:
            writer.R8(record.first).R8(record.second);
            break;
        case MarkTransform::kRotate:
            writer.R8(record.first);
            WriteNested(writer, kPointType, record.point.Get());
            break;
        case MarkTransform::kMirror:
            WriteNested(writer, kLineType, record.line.Get());
            break;
        default:
            break;
        }
    }
}

std::vector<MarkTransform> ReadHistory(ux::RecordReader& reader) {
    std::vector<MarkTransform> history;
    LONG count = 0;
    reader.Count(count, kSmallestHistoryRecord);
    for (LONG i = 0; i < count && reader.Ok(); ++i) {
        MarkTransform record;
        LONG kind = -1;
        reader.I4(kind);
        record.kind = kind;
        switch (kind) {
        case MarkTransform::kScale:
            reader.R8(record.first).R8(record.second);
            record.point = ReadNested<IUxGePoint2d>(reader, kPointType, "a mark text's scaling centre is no point");
            break;
        case MarkTransform::kMove:
            reader.R8(record.first).R8(record.second);
            break;
        case MarkTransform::kRotate:
            reader.R8(record.first);
            record.point = ReadNested<IUxGePoint2d>(reader, kPointType, "a mark text's rotation centre is no point");
            break;
        case MarkTransform::kMirror:
            record.line = ReadNested<IUxGeLineSeg2d>(reader, kLineType, "a mark text's mirror line is no line segment");
            break;
        default:
            Damaged(reader, "a mark text's transform record has an unknown kind");
            break;
        }
        if (reader.Ok()) history.push_back(std::move(record));
    }
    return history;
}

std::vector<MarkTransform> CopyOfHistory(const std::vector<MarkTransform>& history) {
    std::vector<MarkTransform> copies;
    copies.reserve(history.size());
    for (const MarkTransform& record : history)
        copies.push_back(
            {record.kind, record.first, record.second, CopyOf(record.point.Get()), CopyOf(record.line.Get())});
    return copies;
}

com::ComPtr<ISet> CopyOfSet(ISet* set) {
    if (!set) return nullptr;
    auto copy = CreateCoreObject<ISet>(CLSID_Set);
    const LONG count = CurveCount(set);
    for (LONG i = 0; i < count; ++i) Call(copy, &ISet::Add, CopyOf(CurveAt(set, i).Get()).Get());
    return copy;
}

// The fields of the record's steps 2 to 6 and 8 to 10, read or written by one visit in the order
// of the record. `Link` joins the reader's or writer's calls.
struct EntityFields {
    MarkTextSettings settings;
    std::int32_t output = 1, lockScale = 1, fillMode = 0, bFill = 0, isArray = 0, row = 1, column = 1, outEdge = 1;
    double rotateAngle = 0.0, rowOffset = 0.0, columnOffset = 0.0, fillAngle = 0.0, fillGap = 0.1;
    std::string activePage;
};

template <class Stream, class Fields>
void VisitLayout(Stream& s, Fields& f) {
    auto& t = f.settings;
    s.R8(t.Height).R8(t.Width).R8(t.FAngle).R8(t.HItalic).R8(t.VItalic);
    s.I4(t.bEllipse).I2(t.AlignType).I2(t.Directory);
    s.R8(t.ExtendX).R8(t.ExtendY).R8(t.ColSpace).R8(t.RowSpace);
    s.I4(t.UpEllipse).R8(t.RadioX).R8(t.RadioY).R8(t.EllipseAngle).R8(t.StartAngle);
    s.I4(t.FontType).Utf8(t.DefaultName).Utf8(t.SecondName);
}

template <class Stream, class Fields>
void VisitOutput(Stream& s, Fields& f) {
    s.I4(f.output).I4(f.lockScale).R8(f.rotateAngle).I4(f.fillMode).I4(f.bFill).I4(f.isArray);
    s.I4(f.row).I4(f.column).R8(f.rowOffset).R8(f.columnOffset);
    s.Utf8(f.activePage);
    s.R8(f.fillAngle).R8(f.fillGap).I4(f.outEdge);
}

}  // namespace

// ---- The record ----------------------------------------------------------------------------------

HRESULT UxDbMarkText::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        ux::RecordWriter writer(pStream);
        writer.Nested([&](IStream* stream) { return variableText_.WriteBlock(stream); });
        EntityFields f{settings_, Output,      LockScale, FillMode,     bFill,     IsArray, Row,       Column,
                       OutEdge,   RotateAngle, RowOffset, ColumnOffset, FillAngle, FillGap, ActivePage};
        VisitLayout(writer, f);
        WriteHistory(writer, transformHistory_);
        VisitOutput(writer, f);
        return writer.Result();
    });
}

HRESULT UxDbMarkText::Read(IStream* pStream, LONG) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        // Everything goes into fresh values first; the entity takes them only when all were read.
        VariableText text;
        text.CopyFrom(variableText_);
        ux::RecordReader reader(pStream);
        reader.Nested([&](IStream* stream) { return text.ReadBlock(stream); });
        EntityFields f;
        f.settings = settings_;
        VisitLayout(reader, f);
        std::vector<MarkTransform> history = ReadHistory(reader);
        VisitOutput(reader, f);
        if (!reader.Ok()) return reader.Result();
        variableText_.CopyFrom(text);
        settings_ = f.settings;
        transformHistory_ = std::move(history);
        Output = Low16(f.output);
        LockScale = Low16(f.lockScale);
        bFill = Low16(f.bFill);
        IsArray = Low16(f.isArray);
        FillMode = f.fillMode;
        // The counts as stored, however many copies they ask for: copies are made to a bound
        // where they are made, and another program may have written any count.
        Row = f.row;
        Column = f.column;
        OutEdge = f.outEdge;
        RotateAngle = f.rotateAngle;
        RowOffset = f.rowOffset;
        ColumnOffset = f.columnOffset;
        FillAngle = f.fillAngle;
        FillGap = f.fillGap;
        ActivePage = f.activePage;
        // Opening a project is no edit of the operator's: the defaults stay as they are. A
        // record whose text the core geometry cannot draw (sizes beyond its range) is still the
        // entity's: it keeps no outlines and draws its frame.
        try {
            Regenerate(false);
        } catch (const com::ComError&) {
            ReleaseOutlines();
            noOutlines_ = 1;
        }
        return S_OK;
    });
}

// ---- Copies --------------------------------------------------------------------------------------

HRESULT UxDbMarkText::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        const auto copy = com::MakeObject<UxDbMarkText>();
        if (!copy) return E_OUTOFMEMORY;
        copy->CopyFrom(*this);
        return copy->QueryInterface(IID_IClone, reinterpret_cast<void**>(pRes));
    });
}

HRESULT UxDbMarkText::Clonefrom(IClone* pClone) {
    if (!pClone) return E_POINTER;
    return com::GuardCall([&] {
        const auto own = com::ComPtr<IClone>(pClone).As<IUxDbMarkText>();
        const auto* source = dynamic_cast<const UxDbMarkText*>(own.Get());
        if (!source || source == this) return S_OK;
        CopyFrom(*source);
        return S_OK;
    });
}

void UxDbMarkText::CopyFrom(const UxDbMarkText& source) {
    // Everything that can fail is made first, so that a failed copy leaves the entity as it was.
    std::vector<com::ComPtr<ISet>> outlines;
    outlines.reserve(source.charOutlines_.size());
    for (const auto& set : source.charOutlines_) outlines.push_back(CopyOfSet(set.Get()));
    std::vector<MarkTransform> history = CopyOfHistory(source.transformHistory_);
    auto rectFrame = CopyOf(source.rectFrame_.Get());
    auto ellipseFrame = CopyOf(source.ellipseFrame_.Get());
    auto frameCenter = CopyOf(source.frameCenter_.Get());
    auto lastBound = CopyOf(source.lastBound_.Get());
    auto lastArrayBound = CopyOf(source.lastArrayBound_.Get());

    ClearContent();
    charOutlines_ = std::move(outlines);
    drawCache_.Forget();
    transformHistory_ = std::move(history);
    if (rectFrame) rectFrame_ = std::move(rectFrame);
    if (ellipseFrame) ellipseFrame_ = std::move(ellipseFrame);
    if (frameCenter) frameCenter_ = std::move(frameCenter);
    lastBound_ = std::move(lastBound);
    lastArrayBound_ = std::move(lastArrayBound);
    layer_ = source.layer_;
    // The attribute bar serves the entity it was given to; the application is the host's.
    application_ = source.application_;
    AlignPosition = source.AlignPosition;
    variableText_.CopyFrom(source.variableText_);
    formatTemplate_ = source.formatTemplate_;
    charAdjustments_ = source.charAdjustments_;
    settings_ = source.settings_;
    contourAlign_ = source.contourAlign_;
    textLines_ = source.textLines_;
    Output = source.Output;
    LockScale = source.LockScale;
    RotateAngle = source.RotateAngle;
    FillMode = source.FillMode;
    bFill = source.bFill;
    IsArray = source.IsArray;
    Row = source.Row;
    Column = source.Column;
    RowOffset = source.RowOffset;
    ColumnOffset = source.ColumnOffset;
    ActivePage = source.ActivePage;
    FillAngle = source.FillAngle;
    FillGap = source.FillGap;
    OutEdge = source.OutEdge;
    charPlacements_ = source.charPlacements_;
    contourMode_ = source.contourMode_;
    singleText_ = source.singleText_;
}

}  // namespace marrowby
