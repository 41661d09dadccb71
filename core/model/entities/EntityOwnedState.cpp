/*
 * Copies, writes and reads back what entities own beside their geometry: shared values, machining
 * data, attribute list and lead points. Write and Read functions come in pairs, and each pair has
 * to handle the same fields in the same order, because the record carries no field names. Optional
 * objects start with a presence flag and sit in a nested record of their own. Errors collect in
 * the reader or writer, so callers check its result after a run of calls; running out of memory
 * leaves as std::bad_alloc instead.
 */
#include "core/model/entities/EntityOwnedState.h"

#include <cmath>
#include <new>

#include "core/base/StoredValues.h"
#include "core/geometry/GeometryBridge.h"
#include "core/model/document/ExternAttrib.h"
#include "platform/com/ErrorInfo.h"

namespace ux {

HRESULT CopyOwnedParts(const SharedValues<EntityCommonState>& common, const TechnicsState& technics,
                       IExternAttrib* attributes, OwnedParts* copy) {
    copy->common = common;
    // The assignment makes the copy point at the source's own lead points until the two clones
    // below replace them. After a failure one may still be shared, so a caller has to drop the
    // copy.
    copy->technics = technics;
    HRESULT hr = CopyByClone(technics.leadIn.Get(), &copy->technics.leadIn);
    if (SUCCEEDED(hr)) hr = CopyByClone(technics.leadOut.Get(), &copy->technics.leadOut);
    if (SUCCEEDED(hr)) hr = CopyByClone(attributes, &copy->attributes);
    return hr;
}

// Infinities are refused like NaN; an empty list counts as finite.
bool AllFinite(std::initializer_list<double> values) {
    for (const double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

void FailDamagedRecord(RecordReader& reader, const char* description, const char* source) {
    com::SetErrorDescription(description, source, IID_IPersistObject);
    reader.Fail(STG_E_DOCFILECORRUPT);
}

void WriteAttributeList(RecordWriter& writer, IExternAttrib* attributes) {
    // The flag goes out before the list is asked for IPersistObject, so a list without that
    // interface fails the writer with the flag already written.
    writer.Presence(attributes != nullptr);
    if (!attributes) return;
    const auto persist = com::ComPtr<IExternAttrib>(attributes).As<IPersistObject>();
    writer.Nested([&](IStream* stream) { return persist ? persist->Write(stream) : E_NOINTERFACE; });
}

void WriteEmptyAttributeList(RecordWriter& writer) {
    writer.Presence(true);
    writer.Nested([](IStream* stream) {
        RecordWriter list(stream);
        // The count and end marker are the two items that ReadAttributeListUnlessEmpty takes from
        // an empty list's record.
        return list.Count(0).End().Result();
    });
}

void ReadAttributeList(RecordReader& reader, LONG version, com::ComPtr<IExternAttrib>* attributes) {
    bool present = false;
    reader.Presence(present);
    // When not even the flag could be read, the caller's list stays as it was.
    if (!reader.Ok()) return;
    *attributes = nullptr;
    if (!present) return;
    const auto list = com::MakeObject<ExternAttrib>();
    if (!list) throw std::bad_alloc();
    // The new list is handed over even if this nested read fails, so the reader's state decides
    // whether it may be used.
    reader.Nested([&](IStream* stream) { return list->Read(stream, version); });
    *attributes = com::ComPtr<IExternAttrib>(list.Get());
}

void ReadAttributeListUnlessEmpty(RecordReader& reader, com::ComPtr<IExternAttrib>* attributes, bool* empty) {
    bool present = false;
    reader.Presence(present);
    if (!reader.Ok()) return;
    *attributes = nullptr;
    *empty = false;
    if (!present) return;
    // Nearly every entity stores an empty list, and making one only to drop it cost as much as
    // reading the entity's geometry.
    reader.Nested([&](IStream* stream) {
        RecordReader list(stream);
        LONG count = 0;
        list.I4(count);
        // A count of 0 or below makes no list, and `empty` becomes true once the end marker has
        // been read too. With a count of 2 the list is made below and `empty` stays false.
        if (list.Ok() && count <= 0) {
            list.End();
            *empty = list.Ok();
            return list.Result();
        }
        const auto made = com::MakeObject<ExternAttrib>();
        if (!made) throw std::bad_alloc();
        *attributes = com::ComPtr<IExternAttrib>(made.Get());
        // The count has already left the stream, so the list continues with the same reader and is
        // told the count instead of reading it again.
        return made->ReadAfterCount(list, count);
    });
}

void WriteLeadPoint(RecordWriter& writer, IUxGePoint2d* lead) {
    writer.Presence(lead != nullptr);
    if (!lead) return;
    const auto persist = com::ComPtr<IUxGePoint2d>(lead).As<IPersistObject>();
    // The type stands outside the nested record, so ReadLeadPoint can refuse a wrong one before it
    // creates an object.
    writer.I4(UxPointEnt2dType).Nested([&](IStream* stream) {
        return persist ? persist->Write(stream) : E_NOINTERFACE;
    });
}

void ReadLeadPoint(RecordReader& reader, LONG version, com::ComPtr<IUxGePoint2d>* lead, const char* source) {
    bool present = false;
    reader.Presence(present);
    if (!reader.Ok()) return;
    *lead = nullptr;
    if (!present) return;
    LONG type = -1;
    reader.I4(type);
    if (!reader.Ok()) return;
    if (type != UxPointEnt2dType) return FailDamagedRecord(reader, "A lead point of an entity is not a point.", source);
    const auto point = CreateGeometryByType(UxPointEnt2dType);
    const auto persist = point.As<IPersistObject>();
    if (!persist) throw std::bad_alloc();
    reader.Nested([&](IStream* stream) { return persist->Read(stream, version); });
    *lead = point.As<IUxGePoint2d>();
}

void WriteCommonValues(RecordWriter& writer, const EntityCommonState& c) {
    writer.Flag(c.output).I4(c.reserved).I2(c.alignPosition).Flag(c.lockScale).Flag(c.fill).I4(c.fillMode);
    writer.Flag(c.isArray).I4(c.rows).I4(c.columns).R8(c.columnOffset).R8(c.rowOffset).R8(c.rotateAngle);
}

void ReadCommonValues(RecordReader& reader, EntityCommonState& c) {
    // Reading goes into a copy, so a record that breaks off halfway leaves the entity's values
    // whole.
    EntityCommonState read = c;
    reader.Flag(read.output).I4(read.reserved).I2(read.alignPosition).Flag(read.lockScale).Flag(read.fill);
    reader.I4(read.fillMode).Flag(read.isArray).I4(read.rows).I4(read.columns).R8(read.columnOffset);
    reader.R8(read.rowOffset).R8(read.rotateAngle);
    if (!reader.Ok()) return;
    read.fillMode = ClampFillMode(read.fillMode);
    read.rows = ClampArrayCount(read.rows);
    read.columns = ClampArrayCount(read.columns);
    c = read;
}

void WriteEntityTail(RecordWriter& writer, const EntityCommonState& state) {
    WriteCommonValues(writer, state);
    writer.R8(state.fillAngle).R8(state.fillGap).Flag(state.outEdge);
    // This marks that another block follows; ReadEntityTail asks for it to tell whether the
    // staggers are there.
    writer.MoreBlocks();
    writer.R8(state.offsetCWRow).R8(state.offsetCWCol);
    writer.End();
}

void ReadEntityTail(RecordReader& reader, EntityCommonState& state) {
    ReadCommonValues(reader, state);
    // Unlike the common values, these go straight into the state, so a failing read can leave some
    // of them changed.
    reader.R8(state.fillAngle).R8(state.fillGap).Flag(state.outEdge);
    if (reader.MoreBlocks()) reader.R8(state.offsetCWRow).R8(state.offsetCWCol).End();
}

ArrayDrawing PrepareArrayDrawing(IUxDbEntity* entity, const EntityCommonState& state, IDisplay* display) {
    ArrayDrawing drawing;
    // An entity that is no array keeps the defaults: draw is true, the sizes are 0 and there is no
    // symbol for copies.
    if (!state.isArray) return drawing;
    com::ComPtr<IUxGeBound2d> bound;
    entity->GetBound(bound.Put());
    // The pointer decides, not the result of GetBound, since an entity may answer S_OK without a
    // bound, as UxDbGraphics does.
    if (!bound) {
        drawing.draw = false;
        return drawing;
    }
    bound->GetWidth(&drawing.width);
    bound->GetHeight(&drawing.height);
    drawing.copySymbol = ArrayCopySymbol(display);
    return drawing;
}

}  // namespace ux
