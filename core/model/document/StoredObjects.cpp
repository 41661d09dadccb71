#include "core/model/document/StoredObjects.h"

#include "core/base/StoredClasses.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"

namespace ux {

namespace {
// In the static TLS block (which makes the library's whole TLS static): a dlopen'ed library's
// TLS is otherwise allocated with malloc at its first use, and the leak checker of the GCC 12
// sanitizers misreads such a block when malloc happens to place it 16 bytes into a page, and
// crashes at exit.
[[gnu::tls_model("initial-exec")]] thread_local int g_nesting = 0;
}  // namespace

HRESULT StoredProgId(IUnknown* object, com::Bstr* progId) {
    if (!object || !progId) return E_POINTER;
    com::ComPtr<IPersist> persist;
    HRESULT hr = object->QueryInterface(IID_IPersist, persist.PutVoid());
    if (FAILED(hr)) return hr;
    CLSID clsid{};
    hr = persist->GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    LPOLESTR name = nullptr;
    hr = ProgIDFromCLSID(clsid, &name);
    if (FAILED(hr)) return hr;
    *progId = com::Bstr(name);
    CoTaskMemFree(name);
    return S_OK;
}

HRESULT CreateStoredObject(BSTR progId, REFIID iid, void** result) {
    if (!result) return E_POINTER;
    *result = nullptr;
    CLSID clsid{};
    const HRESULT hr = FindStoredClass(progId, &clsid);
    if (FAILED(hr)) return hr;
    return CreateStoredClassObject(clsid, iid, result);
}

StoredNestingGuard::StoredNestingGuard() : entered_(++g_nesting <= kMaxStoredNesting) {}

StoredNestingGuard::~StoredNestingGuard() { --g_nesting; }

}  // namespace ux
