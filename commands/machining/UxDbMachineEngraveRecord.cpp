// The machine-engrave entity's record: the contour, the technics values, the attribute list and
// lead points, the entity values, the path items stored by class, and the array offsets in an
// extension block.
//
// A record is read whole before the entity takes any of it, so a short or damaged record fails
// with an error and leaves the entity as it was.
#include <string>
#include <utility>

#include "commands/base/library/CoreCalls.h"
#include "commands/machining/StoredGeometry.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/base/StoredValues.h"

namespace kestrix {

namespace {

constexpr char kSource[] = "Kestrix.UxDbMachineEngrave";
// A stored path item takes at least its ProgID value.
constexpr uint32_t kMinPathItemBytes = ux::kMinBstrBytes;

UXGEOTYPE KindOf(IUxGeEntity2d* geometry) {
    UXGEOTYPE kind{};
    Call(geometry, &IUxGeEntity2d::get_type, &kind);
    return kind;
}

// Pairs a path item's ProgID with its persist interface. Both are fetched in a first pass over the
// items, so the later write loop has nothing left to look up.
struct StoredItem {
    com::Bstr progId;
    com::ComPtr<IPersistObject> persist;
};

void WriteNested(ux::RecordWriter& writer, IPersistObject* persist) {
    writer.Nested([&](IStream* stream) { return persist->Write(stream); });
}

// The nested part gets the version number of the enclosing record unchanged, so the entity and its
// parts are read under the same one.
void ReadNested(ux::RecordReader& reader, IPersistObject* persist, LONG version) {
    reader.Nested([&](IStream* stream) { return persist->Read(stream, version); });
}

// A missing point is stored as the presence value alone. Otherwise the kind comes before the
// point's own record, because ReadLeadPoint must create an object of that kind before it has
// anything to read the record into.
void WriteLeadPoint(ux::RecordWriter& writer, const com::ComPtr<IUxGePoint2d>& point) {
    writer.Presence(static_cast<bool>(point));
    if (!point) return;
    const auto geometry = QueryCore<IUxGeEntity2d>(point);
    writer.I4(KindOf(geometry.Get()));
    WriteNested(writer, QueryCore<IPersistObject>(point).Get());
}

// Fails the read (with `hr`) when `what` went wrong, keeping the first failure.
void Refuse(ux::RecordReader& reader, HRESULT hr, const char* what) {
    // A later failure is often a result of the first, so its text must not replace the description
    // already set.
    if (!reader.Ok()) return;
    com::SetErrorDescription(what, kSource, IID_IPersistObject);
    reader.Fail(hr);
}

// A flag of 0 leaves the point as it was.
void ReadLeadPoint(ux::RecordReader& reader, LONG version, com::ComPtr<IUxGePoint2d>* point) {
    LONG present = 0;
    reader.I4(present);
    if (!reader.Ok() || present == 0) return;
    LONG kind = 0;
    reader.I4(kind);
    if (!reader.Ok()) return;
    // The kind comes from the stream and may be any number. An unknown kind, a geometry that is no
    // point and one that cannot be read back all end in a null pointer here and share one refusal.
    const auto geometry = NewGeometryOfType(kind);
    const auto asPoint = geometry ? geometry.As<IUxGePoint2d>() : nullptr;
    const auto persist = geometry ? geometry.As<IPersistObject>() : nullptr;
    if (!asPoint || !persist)
        return Refuse(reader, E_POINTER, "A machine-engrave record holds a lead point that is no point.");
    // A failure inside the nested record stays in the reader. The point is still assigned below,
    // which does no harm because Read drops all the parts when the reader is not Ok.
    ReadNested(reader, persist.Get(), version);
    *point = asPoint;
}

}  // namespace

HRESULT UxDbMachineEngrave::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        ux::RecordWriter writer(pStream);
        WriteRecord(writer);
        return writer.Result();
    });
}

// Every part is asked for its writer before a value is written, so a part that cannot be stored
// fails the write without leaving half a record.
void UxDbMachineEngrave::WriteRecord(ux::RecordWriter& writer) const {
    // The geometry has no presence value in the record, unlike the attributes and the lead points,
    // so an entity without one has no stored form.
    if (!geometry_) throw com::ComError(E_POINTER, IID_IPersistObject, "The machine-engrave entity has no geometry.");
    const auto geometryRecord = QueryCore<IPersistObject>(geometry_);
    const auto attributeRecord = attributes_ ? QueryCore<IPersistObject>(attributes_) : nullptr;
    std::vector<StoredItem> items;
    for (const auto& item : PathItems()) {
        StoredItem stored;
        com::ThrowIfFailed(StoredProgIdOf(item.Get(), &stored.progId), IID_IPersist);
        stored.persist = QueryCore<IPersistObject>(item);
        items.push_back(std::move(stored));
    }
    const EngraveFields& f = fields_;
    // From here on the order and width of the values are the file format. ReadRecord takes them in
    // the same sequence, so a change on one side needs the same change on the other.
    writer.I4(KindOf(geometry_.Get()));
    WriteNested(writer, geometryRecord.Get());
    writer.I2(f.outPrintDir).R8(f.importPointParam).I2(f.showTechnics);
    writer.Presence(static_cast<bool>(attributes_));
    if (attributeRecord) WriteNested(writer, attributeRecord.Get());
    WriteLeadPoint(writer, importPoint_);
    WriteLeadPoint(writer, exportPoint_);
    writer.I2(f.output).I4(f.reserved).I2(f.alignPosition).I2(f.lockScale).I2(f.fill).I4(f.fillMode);
    writer.I2(f.isArray).I4(f.row).I4(f.column).R8(f.columnOffset).R8(f.rowOffset).R8(f.rotateAngle);
    writer.Count(static_cast<LONG>(items.size()));
    for (const StoredItem& item : items) {
        writer.Bstr(item.progId);
        WriteNested(writer, item.persist.Get());
    }
    writer.MoreBlocks().R8(f.offsetCWRow).R8(f.offsetCWCol).End();
}

HRESULT UxDbMachineEngrave::Read(IStream* pStream, LONG nVersion) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        // The guard lives until the lambda returns and so covers the nested reads as well. When it
        // is not entered, the reader is failed at once and ReadRecord is never called.
        RecordNesting nesting;
        ux::RecordReader reader(pStream);
        if (!nesting.Entered()) Refuse(reader, STG_E_READFAULT, "The file nests its records too deeply.");
        StoredParts parts;
        // These copies supply whatever the record leaves out: a lead point stored as absent, or
        // the array offsets when there is no extension block. Geometry, attributes and path items
        // are not copied, so a record without attributes leaves the entity with none.
        parts.fields = fields_;
        parts.importPoint = importPoint_;
        parts.exportPoint = exportPoint_;
        if (reader.Ok()) ReadRecord(reader, nVersion, &parts);
        if (!reader.Ok()) {
            // A more exact text set deeper in the read wins, and the general one fills in only
            // when there is none. Either way it is set again under this entity's source.
            const std::string why = com::TakeErrorDescription();
            com::SetErrorDescription(why.empty() ? "The machine-engrave record is damaged or cut short." : why, kSource,
                                     IID_IPersistObject);
            return reader.Result();
        }
        TakeParts(std::move(parts));
        return S_OK;
    });
}

// Fills only `parts` and returns no result: failures stay in the reader, so the caller must check
// Ok before it uses what was read.
void UxDbMachineEngrave::ReadRecord(ux::RecordReader& reader, LONG version, StoredParts* parts) const {
    LONG kind = 0;
    reader.I4(kind);
    if (!reader.Ok()) return;
    parts->geometry = NewGeometryOfType(kind);
    const auto geometryRecord = parts->geometry ? parts->geometry.As<IPersistObject>() : nullptr;
    if (!geometryRecord)
        return Refuse(reader, E_POINTER, "A machine-engrave record names a geometry kind that cannot be made.");
    ReadNested(reader, geometryRecord.Get(), version);

    EngraveFields& f = parts->fields;
    reader.I2(f.outPrintDir).R8(f.importPointParam).I2(f.showTechnics);
    LONG hasAttributes = 0;
    reader.I4(hasAttributes);
    if (reader.Ok() && hasAttributes != 0) {
        // A new list is created instead of reading into the entity's own, which a record that
        // fails further on would otherwise have altered already.
        parts->attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
        ReadNested(reader, QueryCore<IPersistObject>(parts->attributes).Get(), version);
    }
    ReadLeadPoint(reader, version, &parts->importPoint);
    ReadLeadPoint(reader, version, &parts->exportPoint);
    reader.I2(f.output).I4(f.reserved).I2(f.alignPosition).I2(f.lockScale).I2(f.fill).I4(f.fillMode);
    reader.I2(f.isArray).I4(f.row).I4(f.column).R8(f.columnOffset).R8(f.rowOffset).R8(f.rotateAngle);

    LONG count = 0;
    reader.Count(count, kMinPathItemBytes);
    // The reader is tested on each pass, so a bad record does not run through the rest of its
    // count. With a count of 3 and a failure in the second nested record, two items are held, the
    // third is never tried, and Read discards both.
    for (LONG index = 0; reader.Ok() && index < count; ++index) {
        com::Bstr progId;
        reader.Bstr(progId);
        if (!reader.Ok()) return;
        com::ComPtr<IUxGeEntity2d> item;
        com::ComPtr<IPersistObject> itemRecord;
        const HRESULT hr = CreateStoredGeometry(progId.Get(), kSource, &item, &itemRecord);
        if (FAILED(hr)) return reader.Fail(hr);
        ReadNested(reader, itemRecord.Get(), version);
        parts->pathItems.push_back(std::move(item));
    }
    // A record that ends before the extension block is still valid and keeps the offsets copied in
    // by Read.
    if (reader.MoreBlocks()) {
        reader.R8(f.offsetCWRow).R8(f.offsetCWCol).End();
    }
}

void UxDbMachineEngrave::TakeParts(StoredParts&& parts) {
    // The path items go first, before any member is assigned here, so an exception from this call
    // leaves the assignments below undone.
    ReplacePathItems(parts.pathItems, false);
    fields_ = parts.fields;
    // Not stored: a read entity has the fill values of a new one.
    const EngraveFields fresh;
    // Read started the fields as a copy of the entity's own, so the assignment above brought the
    // old values back. These three resets must therefore come after it.
    fields_.fillAngle = fresh.fillAngle;
    fields_.fillGap = fresh.fillGap;
    fields_.outEdge = fresh.outEdge;
    geometry_ = std::move(parts.geometry);
    attributes_ = std::move(parts.attributes);
    importPoint_ = std::move(parts.importPoint);
    exportPoint_ = std::move(parts.exportPoint);
}

}  // namespace kestrix
