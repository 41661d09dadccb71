/*
 * Makes empty core geometry objects, either from a numeric kind or from the ProgID found in a
 * record, and finds the ProgID under which an object can be stored again. A ProgID is first looked
 * up as a stored class and then created through the core, and a failure at either step leaves the
 * caller with no object. RecordNesting objects share one counter per thread, so nested reads see
 * how deep they are.
 */
#include "commands/machining/StoredGeometry.h"

#include "commands/base/geometry/GeometryClasses.h"
#include "core/base/StoredClasses.h"
#include "core/interfaces/UxIdentifiers.h"
#include "core/model/document/StoredObjects.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"

namespace kestrix {

namespace {
// In the static TLS block: the library is loaded with dlopen, and a dynamically allocated TLS
// block confuses the leak checker of the GCC sanitizers at exit.
[[gnu::tls_model("initial-exec")]] thread_local int g_recordDepth = 0;
}  // namespace

// The count rises even when the limit is passed, so the destructor can take one off in every case.
RecordNesting::RecordNesting() : entered_(++g_recordDepth <= ux::kMaxStoredNesting) {}

RecordNesting::~RecordNesting() { --g_recordDepth; }

com::ComPtr<IUxGeEntity2d> NewGeometryOfType(LONG kind) {
    const CLSID* clsid = GeometryClassOfType(kind);
    if (!clsid) return nullptr;
    com::ComPtr<IUxGeEntity2d> geometry;
    com::CreateInstance(*clsid, &geometry);
    return geometry;
}

HRESULT CreateStoredGeometry(BSTR progId, const char* holder, com::ComPtr<IUxGeEntity2d>* geometry,
                             com::ComPtr<IPersistObject>* persist) {
    CLSID clsid{};
    HRESULT hr = ux::FindStoredClass(progId, &clsid);
    if (SUCCEEDED(hr)) hr = ux::CreateStoredClassObject(clsid, IUxGeEntity2d::iid, geometry->PutVoid());
    // Success without an object would leave As() working on null, so it becomes an error here.
    if (SUCCEEDED(hr) && !*geometry) hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = geometry->As(persist);
    if (FAILED(hr)) {
        *geometry = nullptr;
        *persist = nullptr;
        com::SetErrorDescription("The file names a path geometry of a class that cannot be made here.", holder,
                                 IID_IPersistObject);
    }
    return hr;
}

HRESULT StoredProgIdOf(IUnknown* object, com::Bstr* progId) {
    if (!object) return E_POINTER;
    com::ComPtr<IPersist> persist;
    HRESULT hr = object->QueryInterface(IID_IPersist, persist.PutVoid());
    CLSID clsid{};
    if (SUCCEEDED(hr)) hr = persist->GetClassID(&clsid);
    LPOLESTR name = nullptr;
    if (SUCCEEDED(hr)) hr = ProgIDFromCLSID(clsid, &name);
    if (FAILED(hr)) return hr;
    *progId = com::Bstr(name);
    // ProgIDFromCLSID allocates the name for its caller, so it is freed once the Bstr has been
    // built from it.
    CoTaskMemFree(name);
    return S_OK;
}

}  // namespace kestrix
