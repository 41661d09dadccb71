// The geometry entity's record: a base block with the geometry, the technics values and the
// attribute list, then blocks that later writers added one by one.
#include <new>

#include "core/base/StoredValues.h"
#include "core/geometry/GeometryBridge.h"
#include "core/geometry/UxGeNurbCurve2d.h"
#include "core/model/document/ExternAttrib.h"
#include "core/model/entities/UxDbGraphics.h"

namespace ux {

namespace {

constexpr char kSource[] = "Ux.UxDbGraphics";

// An empty geometry of a stored type code. A NURBS curve has no row of its own among the empty
// objects, but its record says everything about it, so an entity that holds one reads back.
com::ComPtr<IUxGeEntity2d> CreateStoredGeometry(LONG code) {
    if (code == UxNurbCurve2dType) {
        const auto nurbs = com::MakeObject<UxGeNurbCurve2d>();
        return nurbs ? com::ComPtr<IUxGeEntity2d>(static_cast<IUxGeCurve2d*>(nurbs.Get())) : nullptr;
    }
    if (code < UxPointEnt2dType || code > UxEnvelopeType) return nullptr;
    return CreateGeometryByType(static_cast<UXGEOTYPE>(code));
}

}  // namespace

// An object without a record of its own fails the write before anything is written.
HRESULT UxDbGraphics::Write(IStream* pStream) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        const auto geometry = geometry_.As<IPersistObject>();
        const auto attributes = attributes_.As<IPersistObject>();
        if (!geometry || (attributes_ && !attributes)) {
            com::SetErrorDescription("The geometry entity holds an object that cannot be stored.", kSource,
                                     IID_IPersistObject);
            return E_NOINTERFACE;
        }
        RecordWriter writer(pStream);
        WriteRecord(writer, geometry.Get());
        return writer.Result();
    });
}

void UxDbGraphics::WriteRecord(RecordWriter& writer, IPersistObject* geometry) const {
    UXGEOTYPE type = UxPointEnt2dType;
    writer.Nested([&](IStream*) { return geometry_->get_type(&type); });
    writer.I4(type).Nested([&](IStream* stream) { return geometry->Write(stream); });
    writer.Flag(technics_.alongCurve).R8(technics_.startParam).Flag(technics_.showTechnics);
    // A due list is stored as the empty list it stands for, without making one for every entity.
    if (attributesDue_)
        WriteEmptyAttributeList(writer);
    else
        WriteAttributeList(writer, attributes_.Get());
    writer.MoreBlocks();
    WriteLeadPoint(writer, technics_.leadIn.Get());
    WriteLeadPoint(writer, technics_.leadOut.Get());
    writer.MoreBlocks();
    WriteCommonValues(writer, state_);
    writer.MoreBlocks();
    writer.R8(state_->fillAngle).R8(state_->fillGap).Flag(state_->outEdge);
    writer.MoreBlocks();
    writer.R8(state_->offsetCWRow).R8(state_->offsetCWCol);
    writer.End();
}

// The entity changes only once the whole record has been read, so a damaged record leaves it
// as it was, with its geometry.
HRESULT UxDbGraphics::Read(IStream* pStream, LONG nVersion) {
    if (!pStream) return E_POINTER;
    return com::GuardCall([&] {
        OwnedState state;
        state.common = state_;
        state.technics = technics_;
        RecordReader reader(pStream);
        ReadRecord(reader, nVersion, &state);
        if (reader.Ok() && !state.geometry) reader.Fail(E_UNEXPECTED);
        if (!reader.Ok()) return reader.Result();
        LONG listed = -1;
        if (state.attributes && SUCCEEDED(state.attributes->get_Count(&listed)) && listed == 0) {
            state.attributes = nullptr;
            state.attributesDue = true;
        }
        TakeOwnedState(std::move(state));
        return S_OK;
    });
}

// Made without FinalConstruct: the read replaces its point and its attribute list.
HRESULT UxDbGraphics::NewBlankForRead(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The answer holds the only reference; a class that does not answer `riid` goes again at once.
    auto* const blank = new (std::nothrow) UxDbGraphics;
    if (!blank) return E_OUTOFMEMORY;
    const HRESULT hr = blank->QueryInterface(riid, ppv);
    if (FAILED(hr)) delete blank;
    return hr;
}

// Records of older writers end after any block; the values of the blocks they lack stay as they
// are in `state`.
void UxDbGraphics::ReadRecord(RecordReader& reader, LONG version, OwnedState* state) {
    LONG type = -1;
    reader.I4(type);
    if (!reader.Ok()) return;
    state->geometry = CreateStoredGeometry(type);
    const auto geometry = state->geometry.As<IPersistObject>();
    if (!geometry)
        return FailDamagedRecord(reader, "A geometry entity's record names an unknown kind of geometry.", kSource);
    reader.Nested([&](IStream* stream) { return geometry->Read(stream, version); });

    TechnicsState& technics = state->technics;
    reader.Flag(technics.alongCurve).R8(technics.startParam).Flag(technics.showTechnics);
    bool emptyList = false;
    ReadAttributeListUnlessEmpty(reader, &state->attributes, &emptyList);
    if (emptyList) state->attributesDue = true;
    if (reader.MoreBlocks()) {
        ReadLeadPoint(reader, version, &technics.leadIn, kSource);
        ReadLeadPoint(reader, version, &technics.leadOut, kSource);
    }
    EntityCommonState c = state->common;
    if (reader.MoreBlocks()) ReadCommonValues(reader, c);
    if (reader.MoreBlocks()) reader.R8(c.fillAngle).R8(c.fillGap).Flag(c.outEdge);
    if (reader.MoreBlocks()) reader.R8(c.offsetCWRow).R8(c.offsetCWCol);
    reader.End();
    state->common = c;
}

}  // namespace ux
