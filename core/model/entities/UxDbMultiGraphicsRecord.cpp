// The multi-geometry entity's record: its geometries stored by class, the technics values, the
// attribute list and lead points, and the values every entity record ends with.
#include "core/base/StoredValues.h"
#include "core/model/document/StoredObjects.h"
#include "core/model/entities/UxDbMultiGraphics.h"
#include "platform/com/Bstr.h"

namespace ux {

namespace {

constexpr char kMultiGraphicsSource[] = "Ux.UxDbMultiGraphics";
// One stored geometry at least: an empty ProgID and the closing UI1.
constexpr uint32_t kMinGeometryBytes = kMinBstrBytes + 2 + 1;

struct StoredGeometry {
    com::Bstr progId;
    com::ComPtr<IPersistObject> persist;
};

// Every geometry with its ProgID and record writer, or the reason why one cannot be stored.
HRESULT StoredGeometries(const std::vector<com::ComPtr<IUxGeEntity2d>>& geometries,
                         std::vector<StoredGeometry>* stored) {
    for (const auto& geometry : geometries) {
        StoredGeometry item;
        HRESULT hr = StoredProgId(geometry.Get(), &item.progId);
        if (SUCCEEDED(hr)) hr = geometry.As(&item.persist);
        if (FAILED(hr)) return hr;
        stored->push_back(std::move(item));
    }
    return S_OK;
}

com::ComPtr<IUxGeEntity2d> ReadGeometry(RecordReader& reader, LONG version) {
    com::Bstr progId;
    reader.Bstr(progId);
    if (!reader.Ok()) return nullptr;
    com::ComPtr<IUxGeEntity2d> geometry;
    HRESULT hr = CreateStoredObject(progId, &geometry);
    com::ComPtr<IPersistObject> persist;
    if (SUCCEEDED(hr)) hr = geometry.As(&persist);
    if (FAILED(hr)) {
        com::SetErrorDescription("A multi-geometry entity holds a geometry of a class that cannot be made here.",
                                 kMultiGraphicsSource, IID_IPersistObject);
        reader.Fail(hr);
        return nullptr;
    }
    reader.Nested([&](IStream* stream) { return persist->Read(stream, version); });
    BYTE closing = 0;
    reader.UI1(closing);
    return geometry;
}

}  // namespace

// Every geometry is checked before anything is written, so a geometry without a class to store it
// by fails the write without leaving half a record.
HRESULT UxDbMultiGraphics::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        RecordWriter writer(pStream);
        return WriteRecord(writer);
    });
}

HRESULT UxDbMultiGraphics::WriteRecord(RecordWriter& writer) const {
    std::vector<StoredGeometry> stored;
    const HRESULT hr = StoredGeometries(geometries_, &stored);
    if (FAILED(hr)) {
        com::SetErrorDescription("The multi-geometry entity holds a geometry that cannot be stored.",
                                 kMultiGraphicsSource, IID_IPersistObject);
        return hr;
    }
    writer.Count(static_cast<LONG>(stored.size()));
    for (const StoredGeometry& item : stored) {
        writer.Bstr(item.progId).Nested([&](IStream* stream) { return item.persist->Write(stream); }).End();
    }
    writer.Flag(technics_.alongCurve).R8(technics_.startParam).Flag(technics_.showTechnics);
    WriteAttributeList(writer, attributes_.Get());
    WriteLeadPoint(writer, technics_.leadIn.Get());
    WriteLeadPoint(writer, technics_.leadOut.Get());
    WriteEntityTail(writer, state_);
    return writer.Result();
}

// The entity changes only once the whole record has been read, so a damaged record leaves it as
// it was.
HRESULT UxDbMultiGraphics::Read(IStream* pStream, LONG nVersion) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        OwnedState state;
        state.common = state_;
        state.technics = technics_;
        RecordReader reader(pStream);
        ReadRecord(reader, nVersion, &state);
        if (!reader.Ok()) return reader.Result();
        TakeOwnedState(std::move(state));
        return S_OK;
    });
}

void UxDbMultiGraphics::ReadRecord(RecordReader& reader, LONG version, OwnedState* state) {
    LONG count = 0;
    reader.Count(count, kMinGeometryBytes);
    for (LONG index = 0; reader.Ok() && index < count; ++index) {
        auto geometry = ReadGeometry(reader, version);
        if (geometry) state->geometries.push_back(std::move(geometry));
    }
    TechnicsState& technics = state->technics;
    reader.Flag(technics.alongCurve).R8(technics.startParam).Flag(technics.showTechnics);
    ReadAttributeList(reader, version, &state->attributes);
    ReadLeadPoint(reader, version, &technics.leadIn, kMultiGraphicsSource);
    ReadLeadPoint(reader, version, &technics.leadOut, kMultiGraphicsSource);
    EntityCommonState common = state->common;
    ReadEntityTail(reader, common);
    state->common = common;
}

}  // namespace ux
