#pragma once
// Creating components by class identifier or ProgID.
//
// Component libraries are shared libraries in the program's folder (libUx.so, libKestrix.so,
// libMarrowby.so). Each exports DllGetClassObject, DllCanUnloadNow, DllRegisterServer,
// DllUnregisterServer and ComServerDescription, which lists its classes. A class is found in
// the runtime's own table first; on a miss the runtime loads the component libraries of the
// program's folder one by one and adds their classes, and last it follows the registration in
// the registry store (only to a library inside the program's folder). Libraries stay loaded for
// the life of the process.
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Object.h"

// Initialises the calling thread for components. Nesting is counted: S_OK the first time, S_FALSE
// after, as on Windows.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();
HRESULT OleInitialize(void* reserved);
void OleUninitialize();

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID riid, void** ppv);

// Both the versioned ("Ux.UxGeContext.1") and the version-independent ("Ux.UxGeContext") ProgID,
// compared case-insensitively. CO_E_CLASSSTRING for a ProgID that names no class.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// The versioned ProgID, allocated with CoTaskMemAlloc. REGDB_E_CLASSNOTREG when unknown.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// Asks every loaded library whether it can be unloaded; none is, so that interface pointers held
// anywhere stay valid.
void CoFreeUnusedLibraries();

namespace com {

// Registers a class served by this process itself (the main program's own classes, test doubles);
// the registration lasts until RevokeClass.
bool RegisterProcessClass(REFCLSID clsid, std::string_view progId, CreateInstanceFunction create);
void RevokeClass(REFCLSID clsid);

// True when the class can be created in process here (registered, or found in a component library
// of the program's folder). Readers of stored files ask this before creating a class a file names.
bool IsInProcessClass(REFCLSID clsid);

// Typed creation: the interface I of a new object of the class, or the failure.
template <class I>
HRESULT CreateInstance(REFCLSID clsid, ComPtr<I>* result) {
    if (!result) return E_POINTER;
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, result->PutVoid());
}

template <class I>
ComPtr<I> CreateInstance(REFCLSID clsid) {
    ComPtr<I> result;
    CreateInstance(clsid, &result);
    return result;
}

// Names of the component libraries looked for in the program's folder.
const std::vector<std::string>& ComponentLibraryNames();

}  // namespace com
