/*
 * Stores an entity as the ProgID of its class followed by its own nested record, and makes a new
 * entity from that pair when reading. Reading first settles the class, from the name used last, a
 * stored ProgID or an old numeric code, and creates an empty object; only then does that object
 * read its record through IPersistObject. Once the result pointer is accepted, a failure is also
 * set in the reader, so a holder reading a run of entities can check the reader alone. The
 * caller's pointer is filled only after the whole record was read.
 */
#include "core/model/document/StoredEntities.h"

#include <string>

#include "core/base/StoredClasses.h"
#include "core/interfaces/ObjectContracts.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {

constexpr char kUnmadeClass[] = "The file holds an entity of a class that cannot be made here.";

HRESULT CreateByOldTypeCode(LONG code, com::ComPtr<IUxDbEntity>* entity) {
    switch (code) {
    case UxDbGeometryType:
        return com::CreateInstance(CLSID_UxDbGraphics, entity);
    case UxDbImageType:
        return com::CreateInstance(CLSID_UxDbImage, entity);
    case UxDbTextType:
        return com::CreateInstance(CLSID_UxDbText, entity);
    default:
        com::SetErrorDescription("The file names an entity type that this program does not know.");
        return STG_E_READFAULT;
    }
}

// A string is taken as a ProgID. Any other value is tried as a number, and only when the holder
// accepts old codes.
HRESULT CreateFromClassValue(const com::Variant& value, OldTypeCodes oldCodes, com::ComPtr<IUxDbEntity>* entity) {
    if (value.vt == VT_BSTR) {
        const HRESULT hr = CreateStoredObject(value.bstrVal, entity);
        if (FAILED(hr)) com::SetErrorDescription(kUnmadeClass);
        return hr;
    }
    if (oldCodes == OldTypeCodes::Refused) return STG_E_READFAULT;
    com::Variant code;
    if (FAILED(VariantChangeType(&code, &value, 0, VT_I4))) return STG_E_READFAULT;
    return CreateByOldTypeCode(code.lVal, entity);
}

}  // namespace

HRESULT WriteStoredEntity(RecordWriter& writer, IUxDbEntity* entity) {
    if (!entity) return E_POINTER;
    com::Bstr progId;
    HRESULT hr = StoredProgId(entity, &progId);
    if (FAILED(hr)) return hr;
    com::ComPtr<IPersistObject> persist;
    hr = entity->QueryInterface(IID_IPersistObject, persist.PutVoid());
    if (FAILED(hr)) return hr;
    writer.Bstr(progId).Nested([&](IStream* stream) { return persist->Write(stream); });
    return writer.Result();
}

HRESULT ReadStoredEntity(RecordReader& reader, LONG version, IUxMap* refMap, OldTypeCodes oldCodes,
                         com::ComPtr<IUxDbEntity>* entity) {
    if (!entity) return E_POINTER;
    *entity = nullptr;
    // Lives to the end of the function, so members that a group reads inside the Nested call below
    // count one level deeper: depth 64 is still read, depth 65 fails.
    StoredNestingGuard nesting;
    if (!nesting.Entered()) {
        com::SetErrorDescription("The file nests its entities too deeply.");
        reader.Fail(STG_E_READFAULT);
        return reader.Result();
    }
    com::ComPtr<IUxDbEntity> created;
    HRESULT hr = S_OK;
    // Entities of one class follow each other: their class name is compared where it is stored
    // instead of being read into a string of its own and looked up again.
    std::u16string_view lastName;
    CLSID lastClass{};
    // The other branch reads the class value from its start, so SkipString must leave the position
    // alone when the stored name is a different one.
    if (LastStoredClass(&lastName, &lastClass) && reader.SkipString(lastName)) {
        hr = CreateStoredClassObject(lastClass, IUxDbEntity::iid, created.PutVoid());
        if (FAILED(hr)) com::SetErrorDescription(kUnmadeClass);
    } else {
        com::Variant classValue;
        reader.Value(classValue);
        if (!reader.Ok()) return reader.Result();
        hr = CreateFromClassValue(classValue, oldCodes, &created);
    }
    if (FAILED(hr)) {
        reader.Fail(hr);
        return hr;
    }
    if (const auto group = created.As<IUxDbGroup>()) group->SetRefMap(refMap);
    const auto persist = created.As<IPersistObject>();
    if (!persist) {
        reader.Fail(E_NOINTERFACE);
        return E_NOINTERFACE;
    }
    reader.Nested([&](IStream* stream) { return persist->Read(stream, version); });
    // The half-read object goes away with `created`; its ProgID is only asked for to name the
    // record in the error.
    if (!reader.Ok()) {
        com::Bstr progId;
        StoredProgId(created.Get(), &progId);
        return WithRecordContext(reader.Result(), "its " + progId.Utf8() + " record");
    }
    *entity = std::move(created);
    return S_OK;
}

}  // namespace ux
